// The layout designer: entering and leaving it, the grab handles, the
// context-menu suppression of the field boxes and the rulers.
#include "chequewindow/frmMain.h"

void frmMain::newbank_Click()
{
}

void frmMain::initHandles()
{
}

void frmMain::makereadOnly()
{
}

void frmMain::makeEdit()
{
}

void frmMain::followRulers()
{
}
