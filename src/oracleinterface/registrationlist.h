#pragma once
// A small list window of registrations that hands one back to its main
// window: a numbered grid (serial number, registration, one figure of the
// registration), a bottom strip and a "Close" button that stay hidden.
#include <QFrame>
#include <QPushButton>
#include <utility>

#include "platform/grid.h"
#include "platform/window.h"

namespace pv::finance {

class RegistrationList : public Window {
    Q_OBJECT
public:
    Grid* FG;
    QFrame* Picture1;       // never shown
    QPushButton* Command3;  // never shown

protected:
    // The grid at (left, top) twips; `figure` heads its third column.
    RegistrationList(const QString& name, const QString& caption, int gridLeft, int gridTop, const char* figure,
                     bool fixedSerialColumn);

    // The grid with its headings only.
    void layOutList();
    // One numbered row per (registration, figure).
    void fillList(const QVector<std::pair<QString, QString>>& rows);
    // The registration of the selected row; empty on the heading row.
    QString selectedRegistration() const;

private:
    const char* figure_;
    bool fixedSerialColumn_;
};

} // namespace pv::finance
