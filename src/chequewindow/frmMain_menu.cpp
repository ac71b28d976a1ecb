// The commands of the popup menu and of the "Menu" and "&Add Party" buttons.
#include "chequewindow/frmMain.h"

void frmMain::Cmmand5_Click()
{
}

void frmMain::Command3_Click()
{
}

void frmMain::addParty_Click()
{
}

void frmMain::chpv_Click()
{
}

void frmMain::findV_Click()
{
}

void frmMain::createacc_Click()
{
}

void frmMain::chkAutoformat_Click()
{
}

void frmMain::upData_Click()
{
}

void frmMain::mnuSettings_Click()
{
}

void frmMain::chDate_Click()
{
}

void frmMain::backup_Click()
{
}

void frmMain::CompDet_Click()
{
}

void frmMain::rpt_Click()
{
}

void frmMain::chgpass_Click()
{
}

void frmMain::addUser_Click()
{
}

void frmMain::cbatch_Click()
{
}

void frmMain::bprint_Click()
{
}

void frmMain::impExcel_Click()
{
}

void frmMain::mbatch_Click()
{
}

void frmMain::abt_Click()
{
}
