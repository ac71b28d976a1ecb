/*
 * Builds one fixed-size voucher window for a payment or a receipt, choosing captions, fonts,
 * positions and grid layout by Kind. The hidden label lblRef holds the cheque key that every load,
 * save, delete and print uses. checkPV chooses between getDetails for a stored voucher and getData
 * for a new one prefilled from the cheque; both fill the VoucherGrid, whose totalChanged signal
 * drives getTot. A failed read is kept in notLoaded_, so that cmd_Click refuses with that reason
 * instead of saving. The session's regDec, which getSub sets, selects two or three decimals
 * throughout.
 */
#include "vouchers/frmPV.h"

#include <QKeyEvent>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScopedValueRollback>

#include "chequewindow/accountsettings.h"
#include "core/controlhelpers.h"
#include "core/lang.h"
#include "core/session.h"
#include "core/theme.h"
#include "data/connection.h"
#include "data/lookups.h"
#include "platform/db.h"
#include "platform/settings.h"
#include "vouchers/voucherprint.h"
#include "vouchers/windowparts.h"

using namespace pv::vouchers;

namespace {

// Every difference between the two windows goes through this test, so any Kind other than Payment
// is built and saved as a receipt.
bool isPayment(Kind k)
{
    return k == Kind::Payment;
}

GridLayout gridLayout(Kind kind)
{
    GridLayout g;
    g.cols = 6;
    // Form_Load later hands the grid its headings through setHeadingFormat, so none are set in the
    // layout itself.
    g.headings.clear();   // the heading format of lbl2 names them
    g.enterMovesOn = false;
    g.escapeDrops = false;
    // Only the payment grid gets a tall description cell. The receipt grid keeps each cell to one
    // line and stops the arrow keys from moving between cells.
    if (isPayment(kind)) {
        g.widths = {500, 1500, 1200, 3800, 1500, 2500};
        g.tallDescription = true;
    } else {
        g.widths = {500, 1500, 1500, 4000, 1500};
        g.singleLine = true;
        g.arrowsMove = false;
    }
    return g;
}

// The sub-units ("100" or "1000") of an account's print settings; empty
// when it has none.
QString subUnitsOf(qint64 account)
{
    // readAccountSettings gives no value when the account has no print settings. A missing ar
    // field likewise ends in an empty string, and getSub counts an empty string as 100 sub-units.
    const std::optional<pv::cheque::AccountSettings> s = pv::cheque::readAccountSettings(pv::db::mainCon(), account);
    return s && s->ar ? s->ar->trimmed() : QString();
}

} // namespace

// Sizes and positions are in twips, converted by twipsToPx. The payment window is 10785 by 6435
// and the receipt window 10260 by 6480.
VoucherWindow::VoucherWindow(const QString& name, Kind kind) : Window(name), kind_(kind)
{
    const bool pay = isPayment(kind);
    setWindowTitle(pay ? QStringLiteral("Payment Voucher") : QStringLiteral("Receipt Voucher"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    const int width = pay ? 10785 : 10260;
    const int height = pay ? 6435 : 6480;
    setFixedSize(pv::twipsToPx(width), pv::twipsToPx(height));
    setFont(designFont("Tahoma", 8.25));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    // Every caption label gets the object name Label1 and is told apart by its control index,
    // which is also its slot in the nine-slot Label1 array, so indexes run from 0 to 8.
    auto label = [this](QWidget* parent, int index, const QString& caption, int left, int top, bool bold) {
        auto* l = place(new QLabel(caption, parent), "Label1", left, top, 1455, 255);
        pv::setControlIndex(l, index);
        if (bold)
            l->setFont(designFont("Tahoma", 8.25, true));
        Label1[index] = l;
        return l;
    };
    const QFont boxFont = designFont("Arial", 8.25, true);
    const QFont plainFont = designFont("Tahoma", 8.25);

    label(this, 1, QStringLiteral("Voucher Date"), 240, 480, true);
    dt = place(new QDateEdit(this), "dt", 1800, 480, 1335, 285);
    dt->setCalendarPopup(true);
    label(this, 2, pay ? QStringLiteral("Paid To") : QStringLiteral("Received From"), 240, 840, false);
    txtPay = place(new QLineEdit(this), "txtPay", 1800, 840, 3855, 285);
    txtPay->setFont(boxFont);
    label(this, 3, QStringLiteral("Being For"), 240, 1200, false);
    txtBeing = place(new QLineEdit(this), "txtBeing", 1800, 1200, 3855, 285);
    txtBeing->setFont(pay ? boxFont : plainFont);
    label(this, 0, QStringLiteral("Voucher Number"), 6360, 840, true);
    txtNo = place(new QLineEdit(this), "txtNo", 7920, 840, 1335, 285);
    txtNo->setAlignment(Qt::AlignRight);
    txtNo->setFont(pay ? designFont("Tahoma", 8.25, true) : plainFont);
    label(this, 7, QStringLiteral("Amount"), 6360, 1200, true)->setStyleSheet(QStringLiteral("color: #800000"));
    txtAmount = place(new QLineEdit(QStringLiteral("0.00"), this), "txtAmount", 7920, 1200, 1335, 285);
    txtAmount->setAlignment(Qt::AlignRight);
    // The amount paid is the cheque's; a receipt's amount may be typed.
    txtAmount->setReadOnly(pay);
    txtAmount->setFont(pay ? designFont("Tahoma", 8.25, true) : plainFont);

    Frame1 = place(new QGroupBox(QStringLiteral("Details"), this), "Frame1", 240, 1560, 10455, 1335);
    label(Frame1, 4, QStringLiteral("Cheque# "), 120, 240, false);
    lblCno = place(new QLabel(Frame1), "lblCno", 1560, 240, 3615, 255);
    label(Frame1, 5, QStringLiteral("Cheque Date"), 120, 600, false);
    lblDate = place(new QLabel(Frame1), "lblDate", 1560, 600, 3615, 255);
    label(Frame1, 6, QStringLiteral("Bank"), 120, 960, false);
    lblBank = place(new QLabel(Frame1), "lblBank", 1560, 960, 3615, 255);
    for (QLabel* l : {lblCno, lblDate, lblBank})
        l->setFont(designFont("Tahoma", 8.25, true));
    CheckCash = place(new QCheckBox(QStringLiteral("Cash"), Frame1), "CheckCash", 5280, 960, 1695, 255);

    Frame2 = place(new QGroupBox(QStringLiteral("Description"), this), "Frame2", 240, 3000, 10455, 2295);
    FG = place(new pv::Grid(Frame2), "FG", 120, 240, 10095, 1815);
    label(Frame2, 8, pay ? QStringLiteral("Total") : QStringLiteral("Total "), 6120, 2040, true);
    // The total label's object name depends on the kind, which matters to anything that looks
    // controls up by name.
    lblTotal = place(new QLabel(QStringLiteral("0.00"), Frame2), pay ? "lblTotal" : "Label3", 9120, 2040, 1215, 255);
    lblTotal->setAlignment(Qt::AlignRight);
    lblTotal->setFont(designFont("Tahoma", 8.25, true));

    Label2 = place(new QLabel(QStringLiteral("Logo Path"), this), "Label2", 240, 5400, 975, 255);
    Label2->setVisible(!pay);
    txtPath = place(new QLineEdit(this), "txtPath", 1200, 5400, 2895, 285);
    txtPath->setReadOnly(true);
    txtPath->setToolTip(QStringLiteral("Click Delete button to Clear"));
    // Key presses on the path box reach eventFilter first, where Delete resets the stored logo
    // setting.
    txtPath->installEventFilter(this);
    Command4 = place(new QPushButton(pay ? QStringLiteral(">>") : QStringLiteral("4"), this), "Command4", 4200, 5400,
                     495, 315);
    Check1 = place(new QCheckBox(QStringLiteral("Hide Company Name and Address"), this), "Check1", 4800,
                   pay ? 5400 : 5520, pay ? 15 : 3255, 255);
    Command7 = place(new QPushButton(QStringLiteral("Rem Row"), this), "Command7", 8520, 5400, 855, 255);
    Command6 = place(new QPushButton(QStringLiteral("Add Row"), this), "Command6", 9480, 5400, 855, 255);
    for (QPushButton* b : {Command6, Command7})
        b->setFont(designFont("Tahoma", 6.75));

    // The bottom strip is placed from the window's own height, so it sits at the foot of both
    // kinds: 6435 - 615 = 5820 twips down on the payment window.
    Picture1 = place(new QWidget(this), "Picture1", 0, height - 615, width, 615);
    Picture1->setAutoFillBackground(true);
    Command5 = place(new QPushButton(QStringLiteral("Delete"), Picture1), "Command5", 4440, 160, 1575, 375);
    cmd = place(new QPushButton(QStringLiteral("Save"), Picture1), "cmd", 6120, 160, 1575, 375);
    Command2 = place(new QPushButton(QStringLiteral("Close"), Picture1), "Command2", 7800, 160, 1575, 375);
    // A payment voucher can be deleted once it is loaded.
    Command5->setEnabled(!pay);
    // The print button lies under the strip, out of the user's reach; Save
    // presses it.
    Command1 = place(new QPushButton(this), "Command1", pay ? 840 : 120, 6000, 1935, pay ? 975 : 195);
    Command1->hide();
    Command3 = place(new QPushButton(this), "Command3", 0, 0, 15, 15);
    Command3->hide();

    // These controls stay out of sight at 15 by 15 twips and carry values between methods.
    // chequeKey reads lblRef, cmd_Click reads lblNew, Command5_Click reads lbl1, and Form_Load
    // reads lbl2.
    txtDesc = place(new QTextEdit(this), "txtDesc", 0, 0, 15, 15);
    txtDesc->hide();
    if (pay) {
        chkBlank = place(new QCheckBox(QStringLiteral("Blank PV"), this), "chkBlank", 0, 0, 1455, 255);
        chkBlank->hide();
    }
    auto holder = [this](const char* name, const QString& caption = {}) {
        auto* l = place(new QLabel(caption, this), name, 0, 0, 15, 15);
        l->hide();
        return l;
    };
    lblRef = holder("lblRef");
    lblNew = holder("lblNew");
    // lblDec and lblWords exist only on the payment window. On a receipt they stay null, and
    // Form_Activate and getData test them before any use.
    if (pay) {
        lblDec = holder("lblDec");
        lblWords = holder("lblWords");
    }
    lbl1 = holder("lbl1", QStringLiteral("Do you want to Delete the Voucher "));
    lbl2 = holder("lbl2", QStringLiteral("^SN|<Bill No|<Date|<Description|>Amount"));

    // The grid helper is parented to this window, so it lives exactly as long as the window does.
    // Its totalChanged signal keeps the total label current on both kinds.
    grid_ = new VoucherGrid(FG, gridLayout(kind), this);
    connect(grid_, &VoucherGrid::totalChanged, this, &VoucherWindow::getTot);
    if (!pay)
        connect(FG, &pv::Grid::rowColChange, this, &VoucherWindow::getTot);

    connect(cmd, &QPushButton::clicked, this, &VoucherWindow::cmd_Click);
    connect(Command1, &QPushButton::clicked, this, &VoucherWindow::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &VoucherWindow::Command2_Click);
    connect(Command5, &QPushButton::clicked, this, &VoucherWindow::Command5_Click);
    connect(Command6, &QPushButton::clicked, this, &VoucherWindow::Command6_Click);
    connect(Command7, &QPushButton::clicked, this, &VoucherWindow::Command7_Click);
    connect(Command4, &QPushButton::clicked, this, &VoucherWindow::Command4_Click);
}

void VoucherWindow::Form_Load()
{
    // The language is applied before the heading format is read from lbl2, so the grid takes
    // whatever captions applyLanguage leaves there.
    pv::applyLanguage(pv::session().uiLanguageIndex, *this);
    dt->setDisplayFormat(pv::session().stdDateFormat);
    // The cell editor takes the grid's font family and size, so that text being edited looks like
    // the cells around it.
    QFont editorFont = grid_->editor()->font();
    editorFont.setFamily(FG->font().family());
    editorFont.setPointSizeF(FG->font().pointSizeF());
    grid_->editor()->setFont(editorFont);
    pv::applyTheme(*this, Picture1, pv::session().curTheme);
    pv::openMainConnection();
    grid_->setHeadingFormat(lbl2->text());
    grid_->setfg();
    FG->setBackColor(Qt::white);
    // Column widths are restored under the window's object name, so frmPV and frmRV keep separate
    // widths. Form_Unload saves them under the same name.
    pv::loadGridWidths(FG, objectName());
    FG->setAllowUserResizing(pv::GridResize::Both);
}

void VoucherWindow::Form_Activate()
{
    grid_->editor()->setFont(designFont("MS Sans Serif", 8.25, true));
    // The logo path is read again each time the window is activated, from the current company's
    // section, so a change saved elsewhere shows up. When nothing is stored, the box shows None.
    txtPath->setText(pv::settings::getSetting(QStringLiteral("Quelvar"), logoSection(), QStringLiteral("Logo"),
                                              QStringLiteral("None")));
    FG->setBackColorFixed(Qt::white);
    FG->setForeColorFixed(Qt::black);
    if (lblDec) {
        // By the cheque's account key: the bank label shows a bank name,
        // which names no account.
        const std::optional<ChequeRowData> row = loadCheque(pv::db::mainCon(), chequeKey());
        // A cheque that cannot be read leaves the sub-units label empty.
        lblDec->setText(row ? subUnitsOf(row->accAutokey) : QString());
    }
}

// Never sets cancel, so closing always goes ahead. The only work done is saving the column widths
// for Form_Load to restore.
void VoucherWindow::Form_Unload(bool& cancel)
{
    (void)cancel;
    pv::saveGridWidths(FG, objectName());
}

QString VoucherWindow::logoSection() const
{
    // Logo settings are kept per company: company key 12, for example, reads and writes section
    // "12".
    return QString::number(pv::session().curCompAutokey);
}

qint64 VoucherWindow::chequeKey() const
{
    // toLongLong gives 0 for empty or non-numeric text, so a window with no key in lblRef asks
    // every load for cheque 0.
    return lblRef->text().trimmed().toLongLong();
}

bool VoucherWindow::thousandSubUnits() const
{
    // regDec lives in the session rather than in the window, so whichever getSub call ran last
    // decides the decimals here.
    return pv::session().regDec == 1000;
}

// A payment amount is always grouped with three decimals, whatever regDec holds. A receipt amount
// uses two decimals, or three at 1000 sub-units, and is never grouped.
QString VoucherWindow::amountShown(pv::Currency amount) const
{
    if (isPayment(kind_))
        return amount.toGroupedString(3);
    return amount.toString(thousandSubUnits() ? 3 : 2);
}

void VoucherWindow::getSub()
{
    // The cheque's own account, whether or not it has a voucher yet.
    const std::optional<ChequeRowData> row = loadCheque(pv::db::mainCon(), chequeKey());
    // Any failure to read the cheque or its account settings falls back to 100 sub-units. Only an
    // exact "1000" gives 1000, which means three decimals.
    pv::session().regDec = row && subUnitsOf(row->accAutokey) == QLatin1String("1000") ? 1000 : 100;
}

void VoucherWindow::checkPV()
{
    QString error;
    // This load only decides which way to go; getDetails reads the voucher again to fill the
    // window.
    if (loadVoucher(pv::db::mainCon(), kind_, chequeKey(), &error)) {
        // A non-empty lblNew marks the next Save as an update of the stored voucher.
        lblNew->setText(lblRef->text());
        getDetails();
    } else if (!error.isEmpty()) {
        // A voucher that could not be read is no cheque without a voucher:
        // its Save would write a second one.
        notLoaded_ = error;
        sayNotLoaded(error);
    } else {
        // An empty lblNew makes the next Save insert a new voucher.
        lblNew->clear();
        getData();
    }
}

void VoucherWindow::getVno()
{
    // When nextNumber gives no value, txtNo keeps whatever text it already had.
    if (const std::optional<qint64> n = nextNumber(pv::db::mainCon(), kind_, pv::session().curCompAutokey))
        txtNo->setText(numberText(*n));
}

void VoucherWindow::getData()
{
    getVno();
    dt->setDate(QDate::currentDate());
    const bool pay = isPayment(kind_);
    QString error;
    const std::optional<ChequeRowData> row = loadCheque(pv::db::mainCon(), chequeKey(), &error);
    // notLoaded_ is overwritten with this read's error, so a successful read also clears a reason
    // left by an earlier one.
    notLoaded_ = error;
    if (!error.isEmpty())
        sayNotLoaded(error);
    // The account's bank that could not be read is no bank named by the
    // account's key, which a Save would store as the voucher's bank.
    bool bankRead = true;
    // Without a cheque row no bank is looked up, and bankRead stays true.
    const QString bank = row ? pv::getBankByAutokey(row->accAutokey, &bankRead) : QString();
    if (!bankRead) {
        notLoaded_ = pv::db::mainCon().lastErrorInWords();
        sayNotLoaded(notLoaded_);
    } else if (row) {
        lblCno->setText(chequeNumberText(row->cno));
        chequeDate_ = row->cdate;
        // The payment window shows the date in the session's format; the receipt window uses the
        // system locale's short format.
        lblDate->setText(pay ? row->cdate.toString(pv::session().stdDateFormat)
                             : QLocale::system().toString(row->cdate, QLocale::ShortFormat));
        lblBank->setText(bank);
        txtPay->setText(row->party);
        // The two kinds read different amount fields of the cheque row: amt for a payment, amtRec
        // for a receipt.
        txtAmount->setText(pay ? row->amt.toGroupedString(3) : row->amtRec.toString(2));
        if (lblWords && !row->towords.isEmpty())
            lblWords->setText(row->towords);
        txtBeing->setText(row->ref);
    }
    // Only the payment window computes its total here. The receipt window waits for the grid's
    // signals.
    if (pay)
        getTot();
}

void VoucherWindow::getDetails()
{
    // Decimals come from whatever regDec holds when this runs, so getSub must run first for the
    // cheque's own account to count.
    const int decimals = thousandSubUnits() ? 3 : 2;
    QString error;
    if (const std::optional<Voucher> v = loadVoucher(pv::db::mainCon(), kind_, chequeKey(), &error)) {
        const Header& h = v->header;
        txtNo->setText(numberText(h.number));
        lblBank->setText(h.bank);
        txtDesc->setPlainText(h.descr);
        lblCno->setText(chequeNumberText(h.cno));
        txtAmount->setText(amountShown(h.amount));
        txtBeing->setText(h.ref);
        txtPay->setText(h.party);
        chequeDate_ = h.cdate;
        lblDate->setText(h.cdate.toString(pv::session().stdDateFormat));
        dt->setDate(h.vdate);
        // Delete becomes usable only once a stored voucher has been read. The payment window
        // builds it disabled.
        Command5->setEnabled(true);
        grid_->fill(v->lines, decimals);
    } else if (error.isEmpty()) {
        // Without a header, any lines stored under the cheque key are still loaded into the grid.
        const QVector<Line> lines = loadLines(pv::db::mainCon(), kind_, chequeKey(), &error);
        if (error.isEmpty())
            grid_->fill(lines, decimals);
    }
    // A voucher that could not be read is said, and Save refuses with it:
    // never a window taken for a cheque without a voucher.
    if (!error.isEmpty()) {
        notLoaded_ = error;
        sayNotLoaded(error);
    }
    getTot();
}

void VoucherWindow::getTot()
{
    // When shownTotal gives no value, the label is emptied rather than showing a sum. A payment
    // total is grouped to three decimals only at 1000 sub-units; a receipt total always shows two.
    const std::optional<pv::Currency> total = grid_->shownTotal(this);
    if (!total)
        lblTotal->clear();
    else if (isPayment(kind_))
        lblTotal->setText(thousandSubUnits() ? total->toGroupedString(3) : total->toString(2));
    else
        lblTotal->setText(total->toString(2));
}

void VoucherWindow::cmd_Click()
{
    // The editor is closed first, so a cell still being typed counts among the lines read below.
    grid_->closeEditor();
    // A cheque that could not be read leaves the window empty: its reason,
    // not that of an empty box.
    if (!notLoaded_.isEmpty()) {
        message(this, QStringLiteral("The voucher was not saved:\n") + notLoaded_);
        return;
    }
    const int decimals = thousandSubUnits() ? 3 : 2;
    if (txtAmount->text().trimmed().isEmpty()) {
        // An empty box is refused in the words savedAmountRefusal gives for a default amount.
        message(this, *savedAmountRefusal({}));
        return;
    }
    // The text is checked against the decimals allowed by regDec before it is read, so the
    // readAmount result below is used only for text that has passed this check.
    if (const std::optional<AmountFault> fault = amountFault(txtAmount->text(), decimals)) {
        message(this, amountTextRefusal(*fault, txtAmount->text()));
        return;
    }
    const pv::Currency amount = *readAmount(txtAmount->text());
    if (const std::optional<QString> why = savedAmountRefusal(amount)) {
        message(this, *why);
        return;
    }
    const bool pay = isPayment(kind_);
    // A receipt leaves out the lines without an amount; an amount cell the
    // voucher cannot keep is refused rather than stored as another amount.
    BadAmount bad;
    const std::optional<QVector<Line>> lines = grid_->lines(decimals, !pay, &bad);
    if (!lines) {
        message(this, lineAmountRefusal(bad));
        return;
    }
    const std::optional<qint64> number = typedNumber(txtNo->text(), 1);
    if (!number) {
        message(this, voucherNumberRefusal());
        return;
    }
    // tmpVno is cleared before saving, so a refused or failed save leaves it at 0. Only a
    // successful new voucher sets it.
    tmpVno = 0;
    Header header;
    header.number = *number;
    header.bank = lblBank->text();
    header.descr = txtDesc->toPlainText();
    header.cno = leadingNumber(lblCno->text());
    header.amount = amount;
    header.party = txtPay->text();
    header.ref = txtBeing->text();
    header.cdate = chequeDate_;
    header.vdate = dt->date();
    header.chequeKey = chequeKey();
    header.compAutokey = pv::session().curCompAutokey;
    // lblNew was filled by checkPV when a stored voucher was loaded, so an empty label means an
    // insert.
    const bool isNew = lblNew->text().isEmpty();
    const SaveResult r = saveVoucher(pv::db::mainCon(), kind_, header, *lines, !isNew);
    if (r.voucherGone) {
        // Deleted on another desktop since it was loaded: the next Save
        // stores it as a new voucher.
        lblNew->clear();
        message(this, r.error);
        return;
    }
    if (!r.ok) {
        // A commit without its answer may have stored it: said as that only.
        message(this, pv::db::notDoneBecause(QStringLiteral("The voucher was not saved:\n"), r.error));
        return;
    }
    // The stored number can differ from the one typed; numberMovedText supplies the words to say
    // when it does.
    if (const std::optional<QString> moved = numberMovedText(header.number, r.number, !isNew))
        message(this, *moved);
    if (isNew)
        tmpVno = r.rowKey;
    // The voucher is stored: a reading again that fails is said as what
    // came after the Save, with what was not done, never as the Save's.
    QString notRead;
    {
        // While checkPV runs, sayNotLoaded writes into notRead instead of showing a box. The
        // rollback puts the null pointer back when the block ends.
        const QScopedValueRollback<QString*> into(notReadInto_, &notRead);
        checkPV();
    }
    if (!notRead.isEmpty()) {
        message(this, savedButNotDoneText(QStringLiteral("It could not be read again after the Save, so it was not "
                                                         "printed: "),
                                          notRead));
    } else if (const std::optional<QString> refused = printVoucher(*this)) {
        // A refusal that contains the lost-server text is said as a saved voucher that was not
        // printed. Any other refusal gets the plain not-printed words.
        message(this, refused->contains(pv::db::mainCon().lostServerText())
                          ? savedButNotDoneText(QStringLiteral("It was not printed: "), *refused)
                          : voucherNotPrintedText(*refused));
    }
    // Every path that gets past a successful save closes the window, even when printing was
    // refused.
    pv::Forms::unloadWindow(this);
}

// Outside a Save's re-read, the reason is shown at once. During a re-read only the first reason is
// kept, so getData's two possible failures still produce a single message.
void VoucherWindow::sayNotLoaded(const QString& why)
{
    if (!notReadInto_)
        message(this, why);
    else if (notReadInto_->isEmpty())
        *notReadInto_ = why;
}

void VoucherWindow::Command1_Click()
{
    if (const std::optional<QString> refused = printVoucher(*this))
        message(this, voucherNotPrintedText(*refused));
}

void VoucherWindow::Command2_Click()
{
    pv::Forms::unloadWindow(this);
}

void VoucherWindow::Command5_Click()
{
    // The payment window asks with lbl1's text, which applyLanguage may change. The receipt window
    // asks with fixed words.
    const QString question = isPayment(kind_) ? lbl1->text() : QStringLiteral("Do you want to Delete the Voucher ");
    if (!pv::dlg::ask(question, {}, pv::dlg::Icon::None, this))
        return;
    // The lines go with their header: a later voucher of the cheque starts
    // without them. One deleted elsewhere already is said, and the window
    // stays.
    QString error;
    if (!deleteVoucher(pv::db::mainCon(), kind_, chequeKey(), &error)) {
        message(this, error);
        return;
    }
    pv::Forms::unloadWindow(this);
}

void VoucherWindow::Command6_Click()
{
    grid_->addRow();
}

void VoucherWindow::Command7_Click()
{
    grid_->removeRow();
}

void VoucherWindow::Command4_Click()
{
    const QString file = pv::dlg::provider().openFile(this, {}, {}, QStringLiteral("(*.jpg)|*.jpg"));
    // An empty file name means the dialog was cancelled, and the stored logo stays as it was.
    if (file.isEmpty())
        return;
    txtPath->setText(file);
    pv::settings::saveSetting(QStringLiteral("Quelvar"), logoSection(), QStringLiteral("Logo"), file);
}

bool VoucherWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Only a Delete key press on the path box is handled here. Returning true keeps the key from
    // reaching the box; every other event goes on to Window.
    if (watched == txtPath && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        // The receipt window clears the path; the payment window writes the
        // word that means no logo. Either prints none.
        const QString none = isPayment(kind_) ? QStringLiteral("None") : QString();
        txtPath->setText(none);
        pv::settings::saveSetting(QStringLiteral("Quelvar"), logoSection(), QStringLiteral("Logo"), none);
        return true;
    }
    return Window::eventFilter(watched, event);
}
