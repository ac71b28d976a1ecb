#pragma once
// "Pending Records": the registrations that still have rows not posted to
// the finance system, of any status, with the number of those rows. A double
// click takes the tracking window to the registration's confirmed rows.
#include "oracleinterface/registrationlist.h"

class frmPending : public pv::finance::RegistrationList {
    Q_OBJECT
public:
    frmPending();

    void Form_Load() override;
    void setfg();
    void addFG();
    void FG_DblClick();

protected:
    void showEvent(QShowEvent* e) override;
};
