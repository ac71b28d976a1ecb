#pragma once
// "Rejected Entries": every instalment the finance user rejected, with its
// registration and cheque number. A double click hands the registration to
// the import window, which lists its rejected rows.
#include <QFrame>
#include <QPushButton>

#include "platform/grid.h"
#include "platform/window.h"

class frmRejected : public pv::Window {
    Q_OBJECT
public:
    frmRejected();

    pv::Grid* FG;
    QFrame* Picture1;       // never shown
    QPushButton* Command3;  // never shown

    void Form_Load() override;
    void setfg();
    void addFG();
    void FG_DblClick();
};
