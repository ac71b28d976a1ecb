#pragma once
// The report window "Cheque Report": shown maximised, its only control the
// report viewer ARV, which covers it (reporthost.h shows reports in it).
#include "platform/window.h"
#include "reports/reportviewer.h"

class frmReport : public pv::Window {
    Q_OBJECT
public:
    frmReport();

    pv::report::Viewer* ARV;

    void Form_Load() override;
    void Form_Resize();

protected:
    void resizeEvent(QResizeEvent* e) override;
};
