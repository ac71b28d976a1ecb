/*
 * A frameless tool window that edits one row of the import window's grid. It holds the cheque
 * number, bank, payee, paid-by text and printed state. Form_Load applies the session's language
 * and theme and fills the payee list. OK writes the fields into the row selected at that moment,
 * then closes. Unlike the tracking editor, a numeric cheque number is rewritten in a fixed form
 * rather than kept as typed. Enter in the paid-by box acts as OK.
 */
#include "oracleinterface/frmDedit.h"

#include <QKeyEvent>

#include "core/cancelbutton.h"
#include "core/controlhelpers.h"
#include "core/lang.h"
#include "core/session.h"
#include "core/theme.h"
#include "oracleinterface/frmVelmor.h"
#include "oracleinterface/interfacecontrols.h"
#include "oracleinterface/numbertext.h"

using pv::twipsRect;

namespace fi = pv::finance;

frmDedit::frmDedit() : pv::Window(QStringLiteral("frmDedit"))
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setFixedSize(twipsRect(0, 0, 12165, 2655).size());

    Label1_0 = fi::makeLabel(this, "Label1", QStringLiteral("Cheque No"), 0);
    Label1_0->setGeometry(twipsRect(720, 960, 1935, 255));
    Text1 = fi::makeTextBox(this, "Text1", {}, true);
    Text1->setGeometry(twipsRect(600, 1320, 1095, 375));
    Label2 = fi::makeLabel(this, "Label2", QStringLiteral("Bank"));
    Label2->setGeometry(twipsRect(1800, 960, 3975, 255));
    Text2 = fi::makeTextBox(this, "Text2", {}, true);
    Text2->setGeometry(twipsRect(1800, 1320, 3495, 375));
    Label1_2 = fi::makeLabel(this, "Label1", QStringLiteral("Payee"), 2);
    Label1_2->setGeometry(twipsRect(5400, 960, 3735, 255));
    cmbPayee = new QComboBox(this);
    cmbPayee->setObjectName(QStringLiteral("cmbPayee"));
    cmbPayee->setGeometry(twipsRect(5400, 1320, 4335, 315));
    pv::installTypeAhead(cmbPayee);
    Label1_1 = fi::makeLabel(this, "Label1", QStringLiteral("Paid By"), 1);
    Label1_1->setGeometry(twipsRect(9720, 960, 3735, 255));
    Text3 = fi::makeTextBox(this, "Text3");
    Text3->setGeometry(twipsRect(9720, 1320, 1935, 375));
    chkPrinted = new QCheckBox(QStringLiteral("Printed"), this);
    chkPrinted->setObjectName(QStringLiteral("chkPrinted"));
    chkPrinted->setGeometry(twipsRect(600, 1680, 1695, 375));

    Picture1 = new QFrame(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAutoFillBackground(true);
    Picture1->setGeometry(twipsRect(0, 2655 - 495, 12165, 495));
    Command1 = new QPushButton(QStringLiteral("OK"), Picture1);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twipsRect(8400, 60, 1815, 375));
    Command2 = new QPushButton(QStringLiteral("Close"), Picture1);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(twipsRect(10320, 60, 1695, 375));

    connect(Command1, &QPushButton::clicked, this, &frmDedit::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmDedit::Command2_Click);
    pv::setCancelButton(this, Command2);
    Text1->installEventFilter(this);
    // Text3 is filtered so that Enter there runs OK.
    Text3->installEventFilter(this);
}

void frmDedit::Form_Load()
{
    const pv::SessionState& s = pv::session();
    pv::applyLanguage(s.uiLanguageIndex, *this);
    pv::applyTheme(*this, Picture1, s.curTheme);
    // The payee list is filled on each Form_Load, before the check box takes the themed background
    // colour.
    addcomp();
    pv::setBackgroundColor(chkPrinted, palette().color(backgroundRole()));
}

void frmDedit::addcomp()
{
    fi::copyChequeWindowPayees(cmbPayee);
}

void frmDedit::Text1_LostFocus()
{
    const QString t = Text1->text();
    // A number is rebuilt from leadingNumber, widened to qint64 and formatted by chequeNumberText.
    // Any other text empties the box.
    Text1->setText(pv::finance::isNumber(t) ? pv::finance::chequeNumberText(qint64(pv::finance::leadingNumber(t)))
                                            : QString());
}

void frmDedit::Command1_Click()
{
    // Normalises Text1 first, so the grid never receives a cheque number that is raw or not a
    // number.
    Text1_LostFocus();
    // With the import window not loaded, nothing is written, but the editor still closes.
    if (pv::Forms::isLoaded<frmVelmor>()) {
        frmVelmor& import = pv::form<frmVelmor>();
        pv::Grid* g = import.FG;
        const int r = g->rowSel();
        // Only rows 1 to rows()-1 are written. Row 0 and an out-of-range selection are left alone.
        if (r >= 1 && r < g->rows()) {
            g->setTextMatrix(r, frmVelmor::ChequeNo, Text1->text());
            g->setTextMatrix(r, frmVelmor::Bank, Text2->text());
            g->setTextMatrix(r, frmVelmor::Payee, cmbPayee->currentText());
            g->setTextMatrix(r, frmVelmor::PaidBy, Text3->text());
            // The import grid takes the words "Printed" or "No", not the "Y"/"N" of the tracking
            // grid.
            g->setTextMatrix(r, frmVelmor::Printed, chkPrinted->isChecked() ? QStringLiteral("Printed") : QStringLiteral("No"));
        }
    }
    close();
}

void frmDedit::Command2_Click()
{
    close();
}

bool frmDedit::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == Text1 && e->type() == QEvent::FocusOut)
        Text1_LostFocus();
    if (watched == Text3 && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Both the main Return key and the keypad Enter run OK. Returning true consumes the key,
        // so Text3 never sees it after the editor has closed.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Command1_Click();
            return true;
        }
    }
    // All other events go on through the base filter unchanged.
    return pv::Window::eventFilter(watched, e);
}

void frmDedit::showEvent(QShowEvent* e)
{
    pv::Window::showEvent(e);
    // Centres the editor over its parent. With the parent's centre at (500,400) and the editor's
    // centre at (100,50), it moves to (400,350). Without a parent it stays where it was shown.
    if (QWidget* owner = parentWidget())
        move(owner->geometry().center() - rect().center());
}
