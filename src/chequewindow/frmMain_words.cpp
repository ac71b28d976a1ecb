// The words action and the cheque numbering.
#include "chequewindow/frmMain.h"
#include "words/english.h"

QString frmMain::GetFigures(const QString& digits)
{
    return pv::words::wordsInEnglish(digits).words();
}

void frmMain::Command1_Click()
{
}

void frmMain::changeAlign()
{
}

void frmMain::getPpos()
{
}

void frmMain::Command5_Click()
{
}

void frmMain::GetNewNo()
{
}

void frmMain::cngChno()
{
}

void frmMain::txtCno_Change()
{
}
