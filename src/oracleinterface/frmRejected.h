#pragma once
// "Rejected Entries": every instalment the finance user rejected, with its
// registration and cheque number. A double click hands the registration to
// the import window, which lists its rejected rows.
#include "oracleinterface/registrationlist.h"

class frmRejected : public pv::finance::RegistrationList {
    Q_OBJECT
public:
    frmRejected();

    void Form_Load() override;
    void setfg();
    void addFG();
    void FG_DblClick();
};
