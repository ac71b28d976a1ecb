#pragma once
// Pieces the interface windows build their controls from.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <initializer_list>

#include "platform/grid.h"

namespace pv::finance {

QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, int index = -1);
QLineEdit* makeTextBox(QWidget* parent, const char* name, const QString& text = {}, bool centred = false);

// A grid with one heading row of this height and only that row; a width
// below 0 keeps the grid's default. The empty area is white.
struct GridColumn {
    const char* heading;
    int width;
};
void layOutGrid(Grid& g, int headingHeight, std::initializer_list<GridColumn> columns);

// Appends the cheque window's payee list, in its order, and leaves the box's
// text empty; nothing while the cheque window is not loaded.
void copyChequeWindowPayees(QComboBox* box);

} // namespace pv::finance
