#pragma once
// Every cell of the register's grid as a window opening shows it, headings
// and totals too, the window closed again: what two openings are compared
// by.
#include <QStringList>

#include "platform/window.h"
#include "register/frmRep.h"

namespace pvtest {

inline QStringList openedRegisterGrid()
{
    frmRep& w = pv::form<frmRep>();
    w.showModeless();
    QStringList out;
    for (int r = 0; r < w.FG->rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < w.FG->cols(); ++c)
            cells << w.FG->textMatrix(r, c);
        out << cells.join('|');
    }
    pv::Forms::unload<frmRep>();
    return out;
}

} // namespace pvtest
