#include "register/chequeentry.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QScreen>

#include "core/cancelbutton.h"
#include "core/chequeprinter.h"
#include "core/controlhelpers.h"
#include "core/lang.h"
#include "core/session.h"
#include "core/theme.h"
#include "data/chequestore.h"
#include "data/connection.h"
#include "data/lookups.h"
#include "data/payeelist.h"
#include "platform/db.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "platform/typednumber.h"
#include "printing/print_record.h"
#include "register/frmRep.h"
#include "register/registerquery.h"
#include "register/reprintclaim.h"

namespace {

constexpr int windowWidth = 6840;
constexpr int windowHeight = 4935;
constexpr int stripHeight = 615;

using pv::place;

QComboBox* listBox(QWidget* parent, const char* name, int top)
{
    auto* box = place(new QComboBox(parent), name, 2160, top, 4335, 315);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr);
    return box;
}

// Focus that moves to a popup (the date picker's calendar, a list) or to
// another window has not left the field.
bool leftTheField(const QEvent* e)
{
    const Qt::FocusReason why = static_cast<const QFocusEvent*>(e)->reason();
    return why != Qt::PopupFocusReason && why != Qt::ActiveWindowFocusReason;
}

// The items of a list, "All" left out, in the box's sorted order.
void fillSorted(QComboBox* box, QStringList items)
{
    items.removeAll(pv::reg::allText());
    std::stable_sort(items.begin(), items.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    const QSignalBlocker quiet(box);
    const QString text = box->currentText();
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

void setBoxText(QComboBox* box, const QString& text)
{
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(box->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    box->setEditText(text);
}

// A received amount shows at least two digits before the point (5 reads 05.00).
QString receivedText(pv::Currency c, int decimals)
{
    QString t = c.rounded(decimals).toString(decimals);
    const int sign = t.startsWith(QLatin1Char('-')) ? 1 : 0;
    const int point = t.indexOf(QLatin1Char('.'));
    if ((point < 0 ? t.size() : point) - sign < 2)
        t.insert(sign, QLatin1Char('0'));
    return t;
}

QString numberText(qint64 n)
{
    return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
}

const QDate undatedSecurity(2000, 1, 1);

} // namespace

ChequeEntryWindow::ChequeEntryWindow(const QString& name, Kind kind) : Window(name), kind_(kind)
{
    const bool issued = kind == Kind::Issued;
    setWindowTitle(issued ? QStringLiteral("Cheque Issued") : QStringLiteral("Cheque Receive "));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(pv::twipsToPx(windowWidth), pv::twipsToPx(windowHeight));
    setFont(pv::fonts::makeFont(QStringLiteral("Tahoma"), 8.25));
    setAutoFillBackground(true);
    pv::setBackgroundColor(this, issued ? QColor(Qt::white) : QColor(0xE0, 0xE0, 0xE0));

    const char* captions[] = {issued ? "Bank Name" : "Deposit to Bank ", "Cheque Date",
                              issued ? "Pay Against" : "Received From", "Cheque Number", "Ref.", "Amout", "Status"};
    const int tops[] = {240, 660, 1080, 1500, 1920, 2760, 3180};
    for (int i = 0; i < 7; ++i) {
        Label1[i] = place(new QLabel(QString::fromLatin1(captions[i]), this), "Label1", 240, tops[i], 1815, 255);
        pv::setControlIndex(Label1[i], i);
    }
    Combo2 = listBox(this, "Combo2", 240);
    dts = place(new QDateEdit(this), "dts", 2160, 660, 1935, 315);
    dts->setCalendarPopup(true);
    Combo1 = listBox(this, "Combo1", 1080);
    TxtCno = place(new QLineEdit(this), "TxtCno", 2160, 1500, 1935, 315);
    txtRef = place(new QPlainTextEdit(this), "txtRef", 2160, 1920, 4335, 735);
    txtRef->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtRef->setTabChangesFocus(true);
    Text1 = place(new QLineEdit(this), "Text1", 2160, 2760, 1935, 315);
    Text1->setAlignment(Qt::AlignRight);
    QFont bold = Text1->font();
    bold.setBold(true);
    Text1->setFont(bold);
    cmbStatus = place(new QComboBox(this), "cmbStatus", 2160, 3180, 1935, 315);
    cmbStatus->addItems(issued ? QStringList{QString(), "Printed", "Cancelled", "Issued", "Cleared", "Prepared"}
                               : QStringList{QString(), "Received", "Cancelled", "Deposited", "Cleared"});
    if (issued)
        chkSec = place(new QCheckBox(QStringLiteral("Security Cheque"), this), "chkSec", 2160, 3600, 2535, 255);
    Label3 = place(new QLabel(this), "Label3", 4200, 3180, 2535, 315);
    Label4 = place(new QLabel(this), "Label4", 0, 0, 15, 15);
    Label4->hide();
    if (issued) {
        lbl1 = place(new QLabel(QStringLiteral("Select a bank account from the list."), this), "lbl1", 0, 0, 15, 15);
        lbl2 = place(new QLabel(QStringLiteral("Select the cheque's status."), this), "lbl2", 0, 0, 15, 15);
        lbl3 = place(new QLabel(QStringLiteral("This account has an issued cheque of this number already. Save "
                                               "this one under the same number?"),
                                this),
                     "lbl3", 0, 0, 15, 15);
        for (QLabel* l : {lbl1, lbl2, lbl3})
            l->hide();
    }

    Picture1 = place(new QFrame(this), "Picture1", 0, windowHeight - stripHeight, windowWidth, stripHeight);
    Picture1->setAutoFillBackground(true);
    Image1 = place(new QFrame(Picture1), "Image1", 0, 0, windowWidth, 45);
    Image1->setFrameShape(QFrame::HLine);
    Command4 = place(new QPushButton(QStringLiteral("Print Cheque"), Picture1), "Command4", 240, 120, 1455, 375);
    Command1 = place(new QPushButton(QStringLiteral("&Save"), Picture1), "Command1", 3720, 120, 1455, 375);
    Command2 = place(new QPushButton(QStringLiteral("Close"), Picture1), "Command2", 5220, 120, 1455, 375);
    if (!issued)
        Command4->hide();
    pv::setCancelButton(this, Command2);

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Combo2, &QComboBox::activated, this, [this] { Combo2_Click(); });
    if (chkSec)
        connect(chkSec, &QCheckBox::clicked, this, [this] { chkSec_Click(); });
    pv::installTypeAhead(Combo1);
    if (issued)
        pv::installTypeAhead(Combo2);
    for (QObject* o : std::initializer_list<QObject*>{Combo2, Text1, TxtCno, cmbStatus})
        o->installEventFilter(this);

    setTabOrder(Combo2, dts);
    setTabOrder(dts, Combo1);
    setTabOrder(Combo1, TxtCno);
    setTabOrder(TxtCno, txtRef);
    setTabOrder(txtRef, Text1);
    setTabOrder(Text1, cmbStatus);
    if (chkSec)
        setTabOrder(cmbStatus, chkSec);
}

frmAdj::frmAdj() : ChequeEntryWindow(QStringLiteral("frmAdj"), Kind::Issued) {}
frmRecieve::frmRecieve() : ChequeEntryWindow(QStringLiteral("frmRecieve"), Kind::Received) {}

void ChequeEntryWindow::Form_Load()
{
    if (kind_ == Kind::Received)
        dts->setDate(QDate::currentDate());
    pv::openMainConnection();
    adcmb1();
    adcmb2();
    dts->setDisplayFormat(pv::session().stdDateFormat);
}

void ChequeEntryWindow::Form_Activate()
{
    const pv::SessionState& s = pv::session();
    pv::applyTheme(*this, Picture1, s.curTheme);
    pv::applyLanguage(s.uiLanguageIndex, *this);
    if (chkSec)
        pv::setBackgroundColor(chkSec, palette().color(backgroundRole()));
    // The box that says a failed load makes the window active again when it
    // closes: the load is not begun a second time under it.
    if (loading_)
        return;
    const QString key = Label4->text();
    if (!key.isEmpty() && key != loadedKey_) {
        if (!getData()) {
            // Unloaded once this activation is over: the window is still in
            // its own event.
            hide();
            QMetaObject::invokeMethod(this, [this] { pv::Forms::unloadWindow(this); }, Qt::QueuedConnection);
        }
        return;
    }
    // A new cheque's window whose account list could not be read says so
    // once; the list is read again at its next opening.
    if (key.isEmpty() && !accountsNotRead_.isEmpty() && !accountsNotReadSaid_) {
        accountsNotReadSaid_ = true;
        say(QStringLiteral("The bank accounts could not be read: ") + accountsNotRead_);
    }
}

void ChequeEntryWindow::edit(const QString& key, QWidget* owner)
{
    Label4->setText(key);
    // The row is loaded before the window shows: one that cannot be read
    // whole is never shown, not even empty under the words that say so.
    if (key != loadedKey_ && !getData()) {
        pv::Forms::unloadWindow(this);
        return;
    }
    showModeless(owner);
}

void ChequeEntryWindow::showEvent(QShowEvent* e)
{
    Window::showEvent(e);
    // The issued cheque window stands over the register, the received one
    // in the middle of the screen.
    if (QWidget* owner = parentWidget(); owner && kind_ == Kind::Issued)
        move(owner->geometry().center() - rect().center());
    else if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void ChequeEntryWindow::adcmb1()
{
    // The register's payees, from the process's list, which is sorted
    // already: only a payee named as the register's "All" is left out.
    const pv::payees::PayeeListPtr payees = pv::payees::currentPayees();
    QStringList names = payees ? payees->boxNames() : QStringList();
    names.removeAll(pv::reg::allText());
    const QSignalBlocker quiet(Combo1);
    const QString text = Combo1->currentText();
    pv::setComboItems(Combo1, names);
    Combo1->setCurrentIndex(-1);
    Combo1->setEditText(text);
}

void ChequeEntryWindow::adcmb2()
{
    // A list that could not be read is no list without accounts: the
    // words are kept for the load to say.
    QString error;
    const QStringList labels = pv::reg::accountLabels(pv::db::mainCon(), pv::session().curCompAutokey, &error);
    accountsNotRead_ = error;
    if (error.isEmpty())
        fillSorted(Combo2, labels);
}

void ChequeEntryWindow::notSaved(const pv::db::Connection& con)
{
    pv::dlg::msgBox(QStringLiteral("Nothing was saved: ") + con.lastErrorInWords(), pv::dlg::Buttons::Ok, {},
                    pv::dlg::Icon::Critical, this);
}

void ChequeEntryWindow::say(const QString& text)
{
    pv::dlg::msgBox(text, pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::None, this);
}

bool ChequeEntryWindow::askYes(const QString& text)
{
    return pv::dlg::msgBox(text, pv::dlg::Buttons::YesNo, {}, pv::dlg::Icon::Question, this) == pv::dlg::Answer::Yes;
}

int ChequeEntryWindow::decimals(bool* ok) const
{
    if (ok)
        *ok = true;
    const int subUnits = kind_ == Kind::Issued ? pv::session().regDec : pv::reg::subUnitsOf(Combo2->currentText(), ok);
    return subUnits == 1000 ? 3 : 2;
}

std::optional<pv::Currency> ChequeEntryWindow::amount() const
{
    return pv::typedAmount(Text1->text());
}

std::optional<QString> ChequeEntryWindow::refusedAmount() const
{
    return pv::typedAmountRefusal(QStringLiteral("The amount"), Text1->text());
}

std::optional<qint64> ChequeEntryWindow::number() const
{
    if (TxtCno->text().trimmed().isEmpty())
        return 0;
    return pv::store::readChequeNumber(TxtCno->text());
}

bool ChequeEntryWindow::getData()
{
    const QString key = Label4->text();
    const QScopedValueRollback<bool> busy(loading_, true);
    loaded_.reset();
    loadedStatus_.reset();
    pv::db::Connection& con = pv::db::mainCon();
    // Every read of the load is the cheque's: one that failed is said, and
    // the window shows no part of the cheque (never one without its
    // account, whose Save would then blame the user).
    const auto notRead = [&] {
        loadedKey_.clear();
        say(QStringLiteral("The cheque could not be opened: ") + con.lastErrorInWords());
        return false;
    };
    if (!accountsNotRead_.isEmpty()) {
        adcmb2();
        if (!accountsNotRead_.isEmpty())
            return notRead();
    }
    pv::db::RecordSet rs(con);
    // The date as its text, so that one the register cannot show is refused
    // naming what is stored (PostgreSQL's driver hands infinity or the year
    // 10000 over without it).
    if (!rs.open(QStringLiteral("SELECT AccAutokey, party, CAST(cdate AS TEXT) AS cdate, amt, bank, ref, amtRec, cno, "
                                "status, sec FROM tblChequeDet WHERE CAutokey = ? AND compAutokey = ?"),
                 {key.toLongLong(), pv::session().curCompAutokey}))
        return notRead();
    loadedKey_ = key;
    // Deleted since the register listed it: said, never an empty window.
    if (rs.eof()) {
        say(QStringLiteral("The cheque could not be opened: it is no longer in the register (it was deleted since the "
                           "list was read). Refresh the register."));
        return false;
    }
    // A value another program left that cannot be read is never shown as
    // 0.00, 000000 or another date, which an unchanged Save would store.
    using C = pv::store::StoredColumn;
    if (const auto why = pv::store::unreadableValue(rs, key.toLongLong(),
                                                    {{"cdate", "a cheque date", C::Date},
                                                     {"cno", "a cheque number", C::Number},
                                                     {"amt", "an issued amount", C::Amount},
                                                     {"amtRec", "a received amount", C::Amount}})) {
        loadedKey_.clear();
        say(QStringLiteral("The cheque cannot be opened: %1. Nothing was changed.").arg(*why));
        return false;
    }
    // A date the date box cannot show (before its least date, the years 1
    // to 1752 among them) would show as that least date and an unchanged
    // Save would store it: the cheque is refused naming what is stored.
    if (const QDate stored = rs.date("cdate");
        stored.isValid() && (stored < dts->minimumDate() || stored > dts->maximumDate())) {
        loadedKey_.clear();
        say(QStringLiteral("The cheque cannot be opened: %1. Nothing was changed.")
                .arg(pv::store::unreadableValueText(rs.text("party"), key.toLongLong(), QStringLiteral("a cheque date"),
                                                    rs.field(QStringLiteral("cdate")))));
        return false;
    }
    // The account by its key: a label changed since the cheque was stored
    // would name no account, and saving would lose the row's account.
    bool ok = true;
    const QString label = pv::getAccBank(rs.integer("AccAutokey"), &ok);
    if (!ok)
        return notRead();
    setBoxText(Combo2, label.isEmpty() && kind_ == Kind::Received ? rs.text("bank") : label);
    if (!takeAccountDecimals())
        return notRead();
    const int d = decimals(&ok);
    if (!ok)
        return notRead();
    dts->setDate(rs.date("cdate"));
    setBoxText(Combo1, rs.text("party"));
    TxtCno->setText(numberText(rs.integer("cno")));
    Text1->setText(rs.money(kind_ == Kind::Issued ? "amt" : "amtRec").rounded(d).toString(d));
    txtRef->setPlainText(rs.text("ref"));
    const int status = cmbStatus->findText(rs.text("status"), Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (status >= 0)
        cmbStatus->setCurrentIndex(status);
    // The stored flag is shown as it is, and so is the stored date: only the
    // user's own click on the box gives a security cheque the date of one
    // without date, so an unchanged Save keeps a dated security cheque's day.
    if (chkSec)
        chkSec->setChecked(rs.text("sec").trimmed().toInt() != 0);
    const pv::printing::ShownCheque shown = shownCheque(&ok);
    if (!ok)
        return notRead();
    loaded_ = shown;
    loadedStatus_ = rs.text("status");
    loadedAt_ = frmRep::moment();
    return true;
}

pv::printing::ShownCheque ChequeEntryWindow::shownCheque(bool* ok) const
{
    pv::printing::ShownCheque c;
    // A bank text that names no account is the row's own text.
    if (const qint64 account = pv::getAccAutokey(Combo2->currentText(), ok))
        c.account = account;
    c.bank = Combo2->currentText();
    c.compAutokey = pv::session().curCompAutokey;
    // A number or amount the window cannot read is no stored cheque's.
    c.cno = number().value_or(-1);
    c.amt = amount().value_or(pv::Currency::fromWhole(-1));
    c.decimals = pv::reg::placesShown(Text1->text());
    c.received = kind_ == Kind::Received;
    c.party = Combo1->currentText();
    c.cdate = dts->date();
    return c;
}

void ChequeEntryWindow::chkSec_Click()
{
    // A security cheque without a date carries this date.
    if (chkSec && chkSec->isChecked())
        dts->setDate(undatedSecurity);
}

void ChequeEntryWindow::Combo2_Click()
{
    if (!takeAccountDecimals())
        say(QStringLiteral("The account's decimals could not be read: ") + pv::db::mainCon().lastErrorInWords());
}

bool ChequeEntryWindow::takeAccountDecimals()
{
    if (kind_ == Kind::Received)
        return true;
    const QString text = Combo2->currentText();
    bool ok = true;
    const int subUnits = text.isEmpty() ? 100 : pv::reg::subUnitsOf(text, &ok);
    // A read that failed leaves the decimals as they were: never 2 for an
    // account of 3, whose amounts a Save would then round.
    if (ok)
        pv::session().regDec = subUnits;
    return ok;
}

void ChequeEntryWindow::Combo2_LostFocus()
{
    const QString text = Combo2->currentText();
    if (text.isEmpty())
        return;
    bool ok = true;
    if (pv::getAccAutokey(text, &ok) != 0)
        return;
    // An account that could not be looked up is not one that is not there.
    say(!ok ? QStringLiteral("The bank account could not be looked up: ") + pv::db::mainCon().lastErrorInWords()
            : kind_ == Kind::Issued ? lbl1->text() : QStringLiteral("Enter a valid bank name"));
    Combo2->setFocus();
}

void ChequeEntryWindow::Text1_LostFocus()
{
    // A number mistyped or too large stays for the user to mend: it is no
    // amount, but not letters either, and is never stored as 0.00.
    if (const std::optional<QString> why = refusedAmount()) {
        say(*why);
        return;
    }
    const auto value = amount();
    const int d = decimals();
    if (kind_ == Kind::Issued) {
        Text1->setText(value ? value->rounded(d).toString(d) : pv::Currency().toString(2));
        return;
    }
    // A received cheque has an amount: a word or a zero is pointed out, and
    // the box keeps what was typed for the user to mend.
    if (Text1->text().trimmed().isEmpty())
        return;
    if (!value) {
        say(QStringLiteral("Enter a valid amount"));
        return;
    }
    if (value->rounded(d).isZero()) {
        say(QStringLiteral("Cannot be Zero value"));
        return;
    }
    Text1->setText(receivedText(*value, d));
}

void ChequeEntryWindow::TxtCno_LostFocus()
{
    if (const auto n = pv::store::readChequeNumber(TxtCno->text())) {
        TxtCno->setText(numberText(*n));
        return;
    }
    // A number the register cannot hold (a sign, a fraction, too many
    // digits, thousands separators such as a no-break space between
    // groups) is the cheque's real number mistyped: it stays for the user
    // to mend, never turned into another number. Anything else is no
    // number at all.
    static const QRegularExpression numeric(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)\\s*$"));
    const std::optional<QString> plain = pv::plainNumber(TxtCno->text());
    if (!plain || numeric.match(*plain).hasMatch() || pv::typedGroupedWholeNumber(TxtCno->text()).value)
        say(pv::store::chequeNumberRefusal(TxtCno->text().trimmed()));
    else
        TxtCno->setText(QStringLiteral("0"));
}

void ChequeEntryWindow::clr()
{
    TxtCno->setText(QStringLiteral("0"));
    Text1->clear();
}

void ChequeEntryWindow::Command1_Click()
{
    if (cmbStatus->currentText().isEmpty()) {
        say(kind_ == Kind::Issued ? lbl2->text() : QStringLiteral(" Cannot save Please select a Status"));
        return;
    }
    if (const std::optional<QString> why = refusedAmount()) {
        say(*why + QStringLiteral("\nNothing was saved."));
        return;
    }
    const auto value = amount();
    if (Combo2->currentText().isEmpty() || !value) {
        say(QStringLiteral("Enter valid Details                               "));
        return;
    }
    if (kind_ == Kind::Received && value->rounded(decimals()).isZero()) {
        say(QStringLiteral("Cannot be Zero value"));
        return;
    }
    if (!number()) {
        say(pv::store::chequeNumberRefusal(TxtCno->text().trimmed()) + QStringLiteral("\nNothing was saved."));
        return;
    }
    if (!Label4->text().isEmpty()) {
        if (updateDet())
            pv::Forms::unloadWindow(this);
        return;
    }
    const QString added = QStringLiteral("Last Added : ") + value->rounded(2).toString(2);
    if (addNew()) {
        Label3->setText(added);
        clr();
    }
}

bool ChequeEntryWindow::updateDet()
{
    pv::db::Connection& con = pv::db::mainCon();
    const QString bank = Combo2->currentText();
    bool ok = true;
    const qint64 account = pv::getAccAutokey(bank, &ok);
    const int places = ok ? decimals(&ok) : 2;
    if (!ok) {
        // Never stored on no account, nor rounded to another account's decimals.
        notSaved(con);
        return false;
    }
    const pv::Currency value = amount()->rounded(places);
    const bool issued = kind_ == Kind::Issued;
    const qint64 key = Label4->text().toLongLong();
    // The locks of the account the cheque is in and of the one it goes to.
    pv::store::ChequeLock lock(con, key, {account});
    QString error = lock.error();
    if (lock.ok()) {
        // The entry date, the company and the user who entered the cheque
        // stay as they were; so does the other kind's amount, which the
        // window does not show.
        pv::db::Values values{{QStringLiteral("AccAutokey"), account},
                              {QStringLiteral("party"), Combo1->currentText()},
                              {QStringLiteral("cdate"), dts->date()},
                              {QStringLiteral("bank"), bank},
                              {QStringLiteral("ref"), txtRef->toPlainText()},
                              {QStringLiteral("cno"), *number()},
                              {QStringLiteral("status"), cmbStatus->currentText()}};
        values.push_back({issued ? QStringLiteral("amt") : QStringLiteral("amtRec"), pv::db::moneyValue(con, value)});
        if (issued)
            values.push_back({QStringLiteral("sec"), chkSec->isChecked() ? QStringLiteral("1") : QStringLiteral("0")});
        pv::db::RecordSet there(con);
        const bool read = there.open(
            QStringLiteral("SELECT status FROM tblChequeDet WHERE CAutokey = ? AND compAutokey = ?"),
            {key, pv::session().curCompAutokey});
        if (!read) {
            error = con.lastErrorInWords();
        } else if (there.eof()) {
            say(QStringLiteral("This cheque is no longer in the register: nothing was saved."));
            return false;
        } else if (const QString now = there.text(0);
                   loadedStatus_ && !pv::store::sameStatus(now, *loadedStatus_)) {
            // What the user typed was typed over the row as loaded: a row
            // printed (or given another status) since is left as it is.
            say(statusChangedText(key, now, false));
            return false;
        } else if (!pv::db::update(con, QStringLiteral("tblChequeDet"), values,
                                   QStringLiteral("CAutokey = ? AND compAutokey = ?"),
                                   {key, pv::session().curCompAutokey})) {
            error = con.lastErrorInWords();
        } else if (lock.commit()) {
            // A status chosen by hand: the register's run names it so.
            if ((!loadedStatus_ || !pv::store::sameStatus(cmbStatus->currentText(), *loadedStatus_))
                && pv::Forms::isLoaded<frmRep>())
                pv::form<frmRep>().statusSetByHand(key, cmbStatus->currentText());
            return true;
        } else {
            error = con.lastErrorInWords();
        }
    }
    pv::dlg::msgBox(error, pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::Critical, this);
    return false;
}

bool ChequeEntryWindow::addNew()
{
    pv::db::Connection& con = pv::db::mainCon();
    const pv::SessionState& s = pv::session();
    const bool issued = kind_ == Kind::Issued;
    bool ok = true;
    const qint64 account = pv::getAccAutokey(Combo2->currentText(), &ok);
    const int places = ok ? decimals(&ok) : 2;
    if (!ok) {
        notSaved(con);
        return false;
    }
    const pv::Currency value = amount()->rounded(places);
    pv::store::ChequeRow row;
    row.accAutokey = account;
    row.compAutokey = s.curCompAutokey;
    row.party = Combo1->currentText();
    row.odate = QDate::currentDate();
    row.cdate = dts->date();
    row.amt = issued ? value : pv::Currency();
    row.amtRec = issued ? pv::Currency() : value;
    row.bank = Combo2->currentText();
    row.ref = txtRef->toPlainText();
    row.cno = *number();
    row.userAutokey = s.curUserAutokey;
    row.status = cmbStatus->currentText();
    row.sec = chkSec && chkSec->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (issued) {
        // Only an issued cheque of the same number on this account asks;
        // one confirmed is stored under the number typed.
        const QVariant same = pv::db::scalar(
            con,
            QStringLiteral("SELECT count(*) FROM tblChequeDet WHERE compAutokey = ? AND AccAutokey = ? AND cno = ? "
                           "AND COALESCE(amtRec, 0) = 0"),
            {row.compAutokey, row.accAutokey, row.cno});
        if (!same.isValid()) {
            pv::dlg::msgBox(con.lastErrorInWords(), pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::Critical, this);
            return false;
        }
        if (same.toLongLong() > 0 && !askYes(lbl3->text()))
            return false;
    }
    const pv::store::StoreResult r = pv::store::storeCheque(con, row, pv::store::Numbering::Reuse);
    if (!r.stored()) {
        pv::dlg::msgBox(r.error, pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::Critical, this);
        return false;
    }
    return true;
}

void ChequeEntryWindow::Command2_Click()
{
    pv::Forms::unloadWindow(this);
}

QString ChequeEntryWindow::statusChangedText(qint64 key, const QString& now, bool printing) const
{
    // Its leaf is said to be out only when the register's run printed it:
    // "Printed" may have been chosen by hand.
    const QString number = numberText(loaded_ ? loaded_->cno : 0);
    // A cheque "Printed" in the register may have its leaf out: the clerk
    // is never told to print it again.
    const bool printedNow = pv::store::sameStatus(now, QStringLiteral("Printed"));
    const bool printedByTheRun = printedNow && pv::Forms::isLoaded<frmRep>()
                                 && pv::form<frmRep>().leafWentOutSince(key, loadedAt_);
    const QString nothing = !printing   ? QStringLiteral("Nothing was saved: close the window, Refresh the register and "
                                                         "open the cheque again to change it.")
                            : printedNow ? QStringLiteral("Nothing was printed.")
                                         : QStringLiteral("Nothing was printed: close the window, Refresh the register "
                                                          "and open the cheque again to print it again.");
    if (printedByTheRun)
        return QStringLiteral("The cheque %1 was printed by the register's Print Selected since this window read it: "
                              "its leaf went out as the register held it then. %2")
            .arg(number, nothing);
    return QStringLiteral("The cheque %1 is \"%2\" in the register now, no longer \"%3\" as this window read it: it "
                          "was changed meanwhile. %4")
        .arg(number, now.trimmed(), loadedStatus_.value_or(QString()).trimmed(), nothing);
}

void ChequeEntryWindow::Command4_Click()
{
    const QString bank = Combo2->currentText();
    if (txtRef->toPlainText().isEmpty() && Combo1->currentText().isEmpty() && bank.isEmpty())
        return;
    pv::ChequePrinter& printer = pv::chequePrinter();
    if (printer.inDesignMode()) {
        say(pv::designModeText());
        return;
    }
    bool ok = true;
    const qint64 account = pv::getAccAutokey(bank, &ok);
    // A cheque whose account could not be looked up is printed on none.
    if (!ok) {
        pv::dlg::msgBox(QStringLiteral("Nothing was printed: ") + pv::db::mainCon().lastErrorInWords(),
                        pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::Critical, this);
        return;
    }
    pv::ChequeEntry entry;
    entry.payee = Combo1->currentText();
    entry.date = dts->date();
    entry.amount = Text1->text();
    entry.reference = txtRef->toPlainText();
    entry.number = pv::store::readChequeNumber(TxtCno->text());
    // A stored row is claimed while its leaf comes out, as the register's
    // reprint claims it: a cheque being printed on another desktop gets no
    // second leaf of its number.
    const QString key = Label4->text();
    using Claim = pv::reg::ReprintClaim;
    Claim claim;
    if (!key.isEmpty()) {
        // The leaf is the row as stored when the claim is taken: a window
        // that shows anything else prints nothing.
        // The status too: a row printed (or cancelled) since the window read
        // it gets no leaf from here, as its Save stores nothing over it.
        pv::printing::ShownCheque shown = shownCheque(&ok);
        if (!ok) {
            pv::dlg::msgBox(QStringLiteral("Nothing was printed: ") + pv::db::mainCon().lastErrorInWords(),
                            pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::Critical, this);
            return;
        }
        shown.status = loadedStatus_;
        claim = pv::reg::claimForReprint(key.toLongLong(), shown, this);
        if (claim.outcome == Claim::Outcome::Declined)
            return;
        // The row as loaded, its values (what the clerk typed since aside)
        // and its status: a row printed, or given another status, since the
        // window read it is said so.
        const bool valuesAsLoaded = loaded_ && pv::printing::holdsCheque(claim.row, *loaded_);
        const bool statusAsLoaded = !loadedStatus_ || claim.row.status.trimmed() == loadedStatus_->trimmed();
        if (claim.outcome == Claim::Outcome::PrintedAlready
            || (claim.outcome == Claim::Outcome::Changed && valuesAsLoaded && !statusAsLoaded)) {
            say(statusChangedText(key.toLongLong(), claim.row.status, true));
            return;
        }
        if (claim.outcome == Claim::Outcome::Changed) {
            const bool ownTyping = valuesAsLoaded;
            say(ownTyping ? QStringLiteral("The cheque %1 is not stored as this window shows it: save it, then open "
                                           "it again from the register to print it. Nothing was printed.")
                                .arg(numberText(claim.row.cno))
                          : QStringLiteral("The cheque %1 was changed since this window read it: "
                                           "close the window, Refresh the register and open the cheque again. "
                                           "Nothing was printed.")
                                .arg(numberText(loaded_ ? loaded_->cno : claim.row.cno)));
            return;
        }
        if (claim.outcome != Claim::Outcome::Claimed) {
            say(claim.text);
            return;
        }
    }
    // The cheque is only printed; "&Save" is what stores it, so the claim
    // is given up again without a change of status. The window is gone by
    // the time the print has come to an end: what is said then is said over
    // the window that opened it.
    QWidget* owner = parentWidget();
    pv::Forms::unloadWindow(this);
    const pv::PrintResult printed = pv::printCheque(printer, account, entry, {.account = account, .reprint = true});
    const QString left = key.isEmpty() ? QString()
                                       : pv::printing::releasePreparedRow(pv::db::mainCon(), key.toLongLong(),
                                                                          claim.token, printed.reason);
    // A refusal the cheque window has shown is not said twice.
    QString text = left;
    if (!printed.printed() && !printed.shown)
        text.prepend(QStringLiteral("Nothing was printed: ") + printed.reason);
    else if (!printed.printed() && !left.isEmpty())
        text.prepend(QStringLiteral("Nothing was printed."));
    if (!text.isEmpty())
        pv::dlg::msgBox(text.trimmed(), pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::Critical, owner);
}

bool ChequeEntryWindow::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusOut && leftTheField(e)) {
        if (watched == Combo2)
            Combo2_LostFocus();
        else if (watched == Text1)
            Text1_LostFocus();
        else if (watched == TxtCno)
            TxtCno_LostFocus();
    } else if (watched == cmbStatus && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Command1_Click();
            return true;
        }
    }
    return Window::eventFilter(watched, e);
}
