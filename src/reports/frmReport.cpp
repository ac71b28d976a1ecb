/*
 * A top-level cheque report window holding one viewer. On load it applies the session's language,
 * and every resize stretches the viewer over the whole window.
 */
#include "reports/frmReport.h"

#include "core/lang.h"
#include "core/session.h"

frmReport::frmReport() : pv::Window(QStringLiteral("frmReport"))
{
    setWindowFlags(Qt::Window);
    setWindowTitle(QStringLiteral("Cheque Report"));
    resize(pv::twipsRect(0, 0, 8370, 6690).size());
    ARV = new pv::report::Viewer(this);
}

void frmReport::Form_Load()
{
    ARV->move(0, 0);
    pv::applyLanguage(pv::session().uiLanguageIndex, *this);
    Form_Resize();
}

void frmReport::Form_Resize()
{
    ARV->resize(size());
}

void frmReport::resizeEvent(QResizeEvent* e)
{
    pv::Window::resizeEvent(e);
    Form_Resize();
}
