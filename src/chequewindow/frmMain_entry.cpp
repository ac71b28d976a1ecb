// The cheque entry fields: the key chain, the payee list, the date
// warnings, clearing, the running total, the stamps and the security cheque
// box.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "chequewindow/chequewords.h"
#include "chequewindow/frmMain.h"
#include "chequewindow/settingkeys.h"
#include "core/controlhelpers.h"
#include "core/session.h"
#include "platform/db.h"
#include "platform/dialogs.h"
#include "printing/print_run.h"

namespace {

constexpr int keyEnter = 13;

bool isEnter(const QEvent* e)
{
    const int key = static_cast<const QKeyEvent*>(e)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Focus that moves to a popup (the date picker's calendar, a menu) or to
// another application has not left the field.
bool leftTheField(const QEvent* e)
{
    const Qt::FocusReason why = static_cast<const QFocusEvent*>(e)->reason();
    return why != Qt::PopupFocusReason && why != Qt::ActiveWindowFocusReason;
}

// Routes the entry fields' key and focus events to the window's handlers.
class EntryEvents : public QObject {
public:
    explicit EntryEvents(frmMain* w) : QObject(w), w_(w) {}

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        const QEvent::Type type = e->type();
        if (watched == w_->Text3 && type == QEvent::KeyPress && isEnter(e)) {
            int key = keyEnter;
            w_->Text3_KeyPress(key);
            return key == 0;
        }
        if (watched == w_->dt) {
            if (type == QEvent::KeyPress && isEnter(e))
                w_->dt_KeyDown(keyEnter);
            else if (type == QEvent::FocusOut && leftTheField(e))
                w_->dt_LostFocus();
        } else if (watched == w_->Text1) {
            if (type == QEvent::FocusIn)
                w_->Text1_GotFocus();
            else if (type == QEvent::KeyPress && isEnter(e)) {
                int key = keyEnter;
                w_->Text1_KeyPress(key);
                return key == 0;
            }
        } else if (watched == w_->txtCno && type == QEvent::FocusOut && leftTheField(e)) {
            w_->txtCno_LostFocus();
        }
        return false;
    }

private:
    frmMain* w_;
};

} // namespace

void frmMain::connectEntry()
{
    auto* events = new EntryEvents(this);
    events->setObjectName(QStringLiteral("entryEvents"));   // removed first when the window goes
    for (QWidget* field : {static_cast<QWidget*>(Text3), static_cast<QWidget*>(dt), static_cast<QWidget*>(Text1),
                           static_cast<QWidget*>(txtCno)})
        field->installEventFilter(events);
    pv::installTypeAhead(Combo1, [this](int code) { Combo1_KeyPress(code); });
}

// ---------------------------------------------------------------- key chain

void frmMain::Text3_KeyPress(int& keyAscii)
{
    if (keyAscii != keyEnter || designing)
        return;
    // The Enter moves on; it leaves no line break in the reference.
    keyAscii = 0;
    Combo1->setFocus();
}

void frmMain::Combo1_KeyPress(int keyAscii)
{
    if (keyAscii != keyEnter || designing)
        return;
    if (Combo1->currentText().trimmed().isEmpty()) {
        pv::dlg::msgBox(lbl1->text(), pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::None, this);
        return;
    }
    dt->setFocus();
}

void frmMain::dt_KeyDown(int keyCode)
{
    if (keyCode == keyEnter)
        Text1->setFocus();
}

void frmMain::dt_LostFocus()
{
    // A print run moves the focus itself, over dates the rows brought: the
    // questions are for a date the user typed, and a run never waits for
    // an answer.
    if (pv::printing::PrintRun::active())
        return;
    switch (pv::cheque::dateWarning(QDate::currentDate(), dt->date())) {
    case pv::cheque::DateWarning::FarAhead:
        pv::dlg::msgBox(pv::cheque::farAheadText(), pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::None, this);
        Text1->setFocus();
        break;
    case pv::cheque::DateWarning::Past:
        pv::dlg::msgBox(pv::cheque::pastDateText(), pv::dlg::Buttons::Ok, pv::cheque::pastDateTitle(),
                        pv::dlg::Icon::Information, this);
        Text1->setFocus();
        break;
    case pv::cheque::DateWarning::None:
        break;
    }
}

void frmMain::Text1_GotFocus()
{
    if (designing)
        return;
    Text1->setSelection(Text1->cursorPosition(), int(Text1->text().size()));
}

void frmMain::Text1_KeyPress(int& keyAscii)
{
    if (keyAscii != keyEnter || designing)
        return;
    keyAscii = 0;
    Command1_Click();
    Command2->setFocus();
}

// ---------------------------------------------------------------- payees

bool frmMain::adcmb()
{
    Combo1->setEditText(QString());
    // A company may have hundreds of thousands of payees: the box takes the
    // process's list, which takes in only what changed, and fills again
    // only when that list is another.
    QString error;
    const pv::payees::PayeeListPtr payees = pv::payees::currentPayees(&error);
    if (!payees) {
        payees_.reset();
        pv::dlg::msgBox(error, pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::None, this);
        return false;
    }
    if (payees == payees_)
        return true;
    payees_ = payees;
    pv::setComboItems(Combo1, payees->boxNames());
    Combo1->setEditText(QString());
    return true;
}

void frmMain::savePayee()
{
    if (!pv::db::insert(pv::db::mainCon(), QStringLiteral("tblPartyName"),
                        {{QStringLiteral("compAutokey"), pv::session().curCompAutokey},
                         {QStringLiteral("partyname"), Combo1->currentText()},
                         {QStringLiteral("active"), QStringLiteral("1")}})
             .isValid())
        pv::dlg::msgBox(pv::db::mainCon().lastErrorInWords(), pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::None, this);
}

// ---------------------------------------------------------------- clearing

void frmMain::clearEntry(bool reference, bool secondPayeeLine)
{
    // The register may have changed (a cheque printed or saved).
    runningTotal_.forget();
    numberConfirmed_.reset();
    // Today first: the header's day total follows the date box.
    dt->setDate(QDate::currentDate());
    Combo1->setEditText(QString());
    Text1->clear();
    Text2->clear();
    Text6->clear();
    if (reference)
        Text3->clear();
    if (secondPayeeLine)
        txtPay2->clear();
    chSec->setChecked(false);
    Text1_Change();
}

void frmMain::clr1()
{
    clearEntry(true, true);
}

void frmMain::ren_Click()
{
    clearEntry(false, true);
}

// ---------------------------------------------------------------- running total

void frmMain::showRunningTotal(bool balance)
{
    const pv::Currency typed = pv::cheque::leadingAmount(Text1->text(), pv::session().amtSymbol);
    QString failure;
    Label8->setText(runningTotal_.text(pv::db::mainCon(), MBankauto, dt->date(), balance, typed, &failure));
    if (!failure.isEmpty())
        noteFailedRead(failure);
}

void frmMain::getgrossTotal()
{
    showRunningTotal(false);
}

void frmMain::getgross()
{
    showRunningTotal(true);
}

void frmMain::Text1_Change()
{
    if (pv::session().showBalance == QLatin1String("1"))
        getgross();
    else
        getgrossTotal();
}

// ---------------------------------------------------------------- stamps

void frmMain::apay_Click()
{
    if (apay->isChecked()) {
        Image3->clear();
        apay->setChecked(false);
        pv::cheque::keys::stamp().write(QStringLiteral("A"));
    } else {
        Image3->setPixmap(Image1->pixmap());
        apay->setChecked(true);
        noneg->setChecked(false);
        pv::cheque::keys::stamp().write(QStringLiteral("B"));
    }
}

void frmMain::noneg_Click()
{
    Image3->clear();
    if (noneg->isChecked()) {
        noneg->setChecked(false);
        pv::cheque::keys::stamp().write(QStringLiteral("A"));
    } else {
        noneg->setChecked(true);
        Image3->setPixmap(Image2->pixmap());
        apay->setChecked(false);
        pv::cheque::keys::stamp().write(QStringLiteral("C"));
    }
}

void frmMain::chSec_Click()
{
    dt->setDate(chSec->isChecked() ? pv::cheque::securityDate() : QDate::currentDate());
}
