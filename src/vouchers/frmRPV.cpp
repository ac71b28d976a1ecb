/*
 * Builds the "Print Voucher" window around one report viewer; Form_Load puts the viewer at the
 * window's top-left at full size, and every later resize keeps it the window's size.
 */
#include "vouchers/frmRPV.h"

frmRPV::frmRPV() : Window(QStringLiteral("frmRPV"))
{
    setWindowTitle(QStringLiteral("Print Voucher"));
    resize(pv::twipsToPx(7530), pv::twipsToPx(3975));
    CViewer = new pv::report::Viewer(this);
    CViewer->setObjectName(QStringLiteral("CViewer"));
}

void frmRPV::Form_Load()
{
    CViewer->move(0, 0);
    CViewer->resize(size());
}

void frmRPV::resizeEvent(QResizeEvent* e)
{
    Window::resizeEvent(e);
    CViewer->resize(size());
}
