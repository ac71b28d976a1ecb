#pragma once
// "Pending Records": the registrations that still have rows not posted to
// the finance system, of any status, with the number of those rows. A double
// click takes the tracking window to the registration's confirmed rows.
#include <QFrame>
#include <QPushButton>

#include "platform/grid.h"
#include "platform/window.h"

class frmPending : public pv::Window {
    Q_OBJECT
public:
    frmPending();

    pv::Grid* FG;
    QFrame* Picture1;       // never shown
    QPushButton* Command3;  // never shown

    void Form_Load() override;
    void setfg();
    void addFG();
    void FG_DblClick();

protected:
    void showEvent(QShowEvent* e) override;
};
