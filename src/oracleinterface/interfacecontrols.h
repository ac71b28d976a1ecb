#pragma once
// Pieces the interface windows build their controls from.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <initializer_list>

#include "platform/grid.h"

namespace pv::finance {

QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, int index = -1);
// A button in bold Arial of this size.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, double points = 8.25);
QLineEdit* makeTextBox(QWidget* parent, const char* name, const QString& text = {}, bool centred = false);

// A grid with one heading row of this height and only that row; a width
// below 0 keeps the grid's default. The empty area is white.
struct GridColumn {
    const char* heading;
    int width;
};
void layOutGrid(Grid& g, int headingHeight, std::initializer_list<GridColumn> columns);

// A counter label of the strip: red while something waits, green when
// nothing does, white text either way.
void paintCounter(QLabel* label, bool waiting);

// True when the logged-in user is of this type; otherwise says so
// ("Access denied  ") and gives false.
bool userIsOfType(const QString& type);

// Appends the cheque window's payee list, in its order, and leaves the box's
// text empty; nothing while the cheque window is not loaded.
void copyChequeWindowPayees(QComboBox* box);

} // namespace pv::finance
