/*
 * A frameless tool window that edits one row of the tracking window's grid. The constructor lays
 * out the cheque number, bank, printed and status controls, and Form_Load applies the session's
 * language and theme. OK copies the fields into whichever grid row is selected at that moment,
 * then closes. Text1 is checked when it loses focus, through the event filter, and again at OK, so
 * a cheque number that is not a number reaches the grid as empty.
 */
#include "oracleinterface/frmDEdit1.h"

#include <QEvent>

#include "core/cancelbutton.h"
#include "core/lang.h"
#include "core/session.h"
#include "core/theme.h"
#include "oracleinterface/frmVelmorTrack.h"
#include "oracleinterface/interfacecontrols.h"
#include "oracleinterface/numbertext.h"

using pv::twipsRect;

namespace fi = pv::finance;

frmDEdit1::frmDEdit1() : pv::Window(QStringLiteral("frmDEdit1"))
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setFixedSize(twipsRect(0, 0, 10110, 2805).size());

    Label1_0 = fi::makeLabel(this, "Label1", QStringLiteral("Cheque No"), 0);
    Label1_0->setGeometry(twipsRect(1680, 600, 1935, 255));
    Text1 = fi::makeTextBox(this, "Text1", {}, true);
    Text1->setGeometry(twipsRect(1560, 960, 1095, 375));
    Label2 = fi::makeLabel(this, "Label2", QStringLiteral("Bank"));
    Label2->setGeometry(twipsRect(2760, 600, 3975, 255));
    Text2 = fi::makeTextBox(this, "Text2", {}, true);
    Text2->setGeometry(twipsRect(2760, 960, 3975, 375));
    chkPrinted = new QCheckBox(QStringLiteral("Printed"), this);
    chkPrinted->setObjectName(QStringLiteral("chkPrinted"));
    chkPrinted->setGeometry(twipsRect(6840, 960, 1695, 375));
    Label3 = fi::makeLabel(this, "Label3", QStringLiteral("Status"));
    Label3->setGeometry(twipsRect(7920, 600, 1455, 255));
    // A list, not a typed text: Save knows only these two reviews.
    cmbStatus = new QComboBox(this);
    cmbStatus->setObjectName(QStringLiteral("cmbStatus"));
    cmbStatus->addItems({QStringLiteral("Rejected"), QStringLiteral("Confirmed")});
    cmbStatus->setGeometry(twipsRect(7920, 960, 1455, 315));

    Picture1 = new QFrame(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAutoFillBackground(true);
    Picture1->setGeometry(twipsRect(0, 2805 - 495, 10110, 495));
    Command1 = new QPushButton(QStringLiteral("OK"), Picture1);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twipsRect(6360, 60, 1815, 375));
    Command2 = new QPushButton(QStringLiteral("Close"), Picture1);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(twipsRect(8280, 60, 1695, 375));

    connect(Command1, &QPushButton::clicked, this, &frmDEdit1::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmDEdit1::Command2_Click);
    pv::setCancelButton(this, Command2);
    // Lets eventFilter see Text1's focus loss and run Text1_LostFocus.
    Text1->installEventFilter(this);
}

void frmDEdit1::Form_Load()
{
    const pv::SessionState& s = pv::session();
    pv::applyLanguage(s.uiLanguageIndex, *this);
    pv::applyTheme(*this, Picture1, s.curTheme);
    // The window's background is read only after applyTheme has run, so the check box takes the
    // colour left by the theme.
    pv::setBackgroundColor(chkPrinted, palette().color(backgroundRole()));
}

void frmDEdit1::Text1_LostFocus()
{
    // A number stays as typed: the finance user may keep a bank's own form.
    if (!fi::isNumber(Text1->text()))
        Text1->clear();
}

void frmDEdit1::Command1_Click()
{
    // Checks Text1 even when it never lost focus, so text typed but not yet left is also cleared
    // if it is not a number.
    Text1_LostFocus();
    // With the tracking window not loaded, nothing is written, but the editor still closes.
    if (pv::Forms::isLoaded<frmVelmorTrack>()) {
        pv::Grid* g = pv::form<frmVelmorTrack>().FG;
        const int r = g->rowSel();
        // Row 0 and a selection at or past rows() are skipped. With rows() == 5, only rows 1 to 4
        // take the values.
        if (r >= 1 && r < g->rows()) {
            g->setTextMatrix(r, frmVelmorTrack::ChequeNo, Text1->text());
            g->setTextMatrix(r, frmVelmorTrack::Bank, Text2->text());
            // The tracking grid keeps "Y"/"N" here, whereas the import editor writes
            // "Printed"/"No".
            g->setTextMatrix(r, frmVelmorTrack::Printed, chkPrinted->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"));
            g->setTextMatrix(r, frmVelmorTrack::Status, cmbStatus->currentText());
        }
    }
    close();
}

void frmDEdit1::Command2_Click()
{
    close();
}

bool frmDEdit1::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == Text1 && e->type() == QEvent::FocusOut)
        Text1_LostFocus();
    // The base filter's answer is returned, so the focus event still reaches Text1.
    return pv::Window::eventFilter(watched, e);
}

void frmDEdit1::showEvent(QShowEvent* e)
{
    pv::Window::showEvent(e);
    pv::centreOnScreen(this);
}
