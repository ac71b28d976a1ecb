// The cheque entry fields: the payee list, clearing, the running total, the
// stamps and the security cheque box.
#include "chequewindow/frmMain.h"

void frmMain::adcmb()
{
}

void frmMain::savePayee()
{
}

void frmMain::clr1()
{
}

void frmMain::getgrossTotal()
{
}

void frmMain::getgross()
{
}

void frmMain::Text1_Change()
{
}

void frmMain::apay_Click()
{
}

void frmMain::noneg_Click()
{
}

void frmMain::chSec_Click()
{
}

void frmMain::ren_Click()
{
}
