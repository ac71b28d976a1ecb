#pragma once
// "Print Voucher": the viewer of a cheque-and-voucher printed through its
// account's report layout.
#include "platform/window.h"
#include "reports/reportviewer.h"

class frmRPV : public pv::Window {
    Q_OBJECT
public:
    frmRPV();

    pv::report::Viewer* CViewer;

    void Form_Load() override;

protected:
    void resizeEvent(QResizeEvent* e) override;
};
