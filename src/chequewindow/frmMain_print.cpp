// The print hand-off: the cheque on the screen goes to the print preview.
#include "chequewindow/frmMain.h"

void frmMain::Command2_Click()
{
}

void frmMain::copyToPreview()
{
}
