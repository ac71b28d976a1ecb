/*
 * Creates a cheque and its payment voucher together in one window. Unlike the voucher windows, the
 * payee and bank here are editable combo boxes, and the cheque's number and date are typed. The
 * chosen bank drives the next cheque number and the sub-units in lbldec, which select two or three
 * decimals. The grid's total drives the read-only amount unless keepAmount has pinned a stored
 * one. cmd_Click checks everything, then saves the cheque and voucher in one call, after which
 * lblRef and lblNew hold the cheque key used by the later print and delete buttons.
 */
#include "vouchers/frmPVCh.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>

#include "chequewindow/bankmenu.h"
#include "core/chequeprinter.h"
#include "core/controlhelpers.h"
#include "core/selectedaccount.h"
#include "core/session.h"
#include "core/theme.h"
#include "data/chequestore.h"
#include "data/connection.h"
#include "data/lookups.h"
#include "data/payeelist.h"
#include "platform/db.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "platform/settings.h"
#include "vouchers/voucherprint.h"
#include "vouchers/voucherstore.h"
#include "vouchers/windowparts.h"

using namespace pv::vouchers;

// Sizes are in twips: the window is 10155 by 7215, and the bottom strip starts at 7215 - 735 =
// 6480 twips down.
frmPVCh::frmPVCh() : Window(QStringLiteral("frmPVCh"))
{
    setWindowTitle(QStringLiteral("Create Cheque+PV"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(pv::twipsToPx(10155), pv::twipsToPx(7215));
    setFont(designFont("Tahoma", 8.25));

    // Caption labels share the object name Label1 and are told apart by their control index, which
    // is also their slot in the Label1 array.
    auto label = [this](QWidget* parent, int index, const char* caption, int left, int top) {
        auto* l = place(new QLabel(QString::fromLatin1(caption), parent), "Label1", left, top, 1455, 255);
        pv::setControlIndex(l, index);
        Label1[index] = l;
        return l;
    };
    // Each date box takes the session's date format when it is built, not later when the window
    // loads.
    auto datePicker = [](QWidget* parent, const char* name, int left, int top, int width) {
        auto* d = place(new QDateEdit(parent), name, left, top, width, 285);
        d->setDisplayFormat(pv::session().stdDateFormat);
        d->setCalendarPopup(true);
        return d;
    };

    label(this, 1, "Voucher Date", 120, 360);
    dt = datePicker(this, "dt", 1680, 360, 1335);
    label(this, 2, "Paid To", 120, 720);
    // With NoInsert, a typed payee stays as the current text but is never added to the list.
    // installTypeAhead at the end of the constructor completes names as they are typed.
    txtPay = place(new QComboBox(this), "txtPay", 1680, 720, 3855, 315);
    txtPay->setEditable(true);
    txtPay->setInsertPolicy(QComboBox::NoInsert);
    txtPay->setFont(designFont("Arial", 8.25, true));
    label(this, 3, "Being For", 120, 1080);
    txtBeing = place(new QLineEdit(this), "txtBeing", 1680, 1080, 3855, 285);
    txtBeing->setFont(designFont("Arial", 8.25, true));
    label(this, 0, "Voucher Number", 6240, 720);
    txtNo = place(new QLineEdit(this), "txtNo", 7800, 720, 1335, 285);
    txtNo->setAlignment(Qt::AlignRight);
    txtNo->setFont(designFont("Tahoma", 8.25, true));
    label(this, 7, "Amount", 6240, 1080)->setStyleSheet(QStringLiteral("color: #800000"));
    txtAmount = place(new QLineEdit(QStringLiteral("0.00"), this), "txtAmount", 7800, 1080, 1335, 285);
    txtAmount->setReadOnly(true);
    txtAmount->setAlignment(Qt::AlignRight);
    txtAmount->setFont(designFont("Tahoma", 8.25, true));
    Command13 = place(new QPushButton(QStringLiteral("New "), this), "Command13", 8520, 0, 1575, 495);

    Frame1 = place(new QGroupBox(QStringLiteral("Details"), this), "Frame1", 120, 1440, 9975, 1335);
    label(Frame1, 4, "Cheque# ", 120, 240);
    // The six zeros stay until GetNewNo or a loaded cheque replaces them.
    lblCNo = place(new QLineEdit(QStringLiteral("000000"), Frame1), "lblCNo", 1560, 240, 1575, 285);
    lblCNo->setAlignment(Qt::AlignRight);
    lblCNo->setFont(designFont("Tahoma", 8.25, true));
    label(Frame1, 5, "Cheque Date", 120, 600);
    lblDate = datePicker(Frame1, "lblDate", 1560, 600, 1575);
    label(Frame1, 6, "Bank", 120, 960);
    lblBank = place(new QComboBox(Frame1), "lblBank", 1560, 960, 3375, 315);
    lblBank->setEditable(true);
    lblBank->setInsertPolicy(QComboBox::NoInsert);
    lblBank->setFont(designFont("Tahoma", 8.25, true));
    CheckCash = place(new QCheckBox(QStringLiteral("Cash"), Frame1), "CheckCash", 5280, 960, 1695, 255);
    // Out of sight behind the frame.
    lblRef = place(new QLabel(Frame1), "lblRef", 7200, 240, 15, 255);
    lblNew = place(new QLabel(Frame1), "lblNew", 7200, 600, 15, 255);
    lbldec = place(new QLabel(Frame1), "lbldec", 7200, 960, 15, 255);
    for (QLabel* l : {lblRef, lblNew, lbldec})
        l->hide();

    Frame2 = place(new QGroupBox(QStringLiteral("Description"), this), "Frame2", 120, 2760, 9975, 3255);
    FG = place(new pv::Grid(Frame2), "FG", 120, 240, 9735, 2535);
    label(Frame2, 8, "Total", 6960, 2880);
    lblTotal = place(new QLabel(QStringLiteral("0.00"), Frame2), "lblTotal", 7800, 2880, 2055, 255);
    lblTotal->setAlignment(Qt::AlignRight);
    Command6 = place(new QPushButton(QStringLiteral("Add Row"), this), "Command6", 8160, 6120, 855, 255);
    Command7 = place(new QPushButton(QStringLiteral("Rem Row"), this), "Command7", 9120, 6120, 855, 255);
    for (QPushButton* b : {Command6, Command7})
        b->setFont(designFont("Tahoma", 6.75));

    Picture1 = place(new QWidget(this), "Picture1", 0, 7215 - 735, 10155, 735);
    Picture1->setAutoFillBackground(true);
    // Paste Excel and Print Cheque share one place in the strip, and only one of them shows at a
    // time. Paste Excel shows until a first save, Print Cheque after that, and Paste Excel again
    // once the cheque is printed.
    Command10 = place(new QPushButton(QStringLiteral("Paste Excel"), Picture1), "Command10", 120, 240, 1455, 375);
    Command11 = place(new QPushButton(QStringLiteral("Print Cheque"), Picture1), "Command11", 120, 240, 1455, 375);
    Command12 = place(new QPushButton(QStringLiteral("Print PV"), Picture1), "Command12", 1680, 240, 1455, 375);
    Command5 = place(new QPushButton(QStringLiteral("Delete"), Picture1), "Command5", 5040, 240, 1455, 375);
    cmd = place(new QPushButton(QStringLiteral("Save"), Picture1), "cmd", 6720, 240, 1455, 375);
    Command2 = place(new QPushButton(QStringLiteral("Close"), Picture1), "Command2", 8400, 240, 1455, 375);
    for (QPushButton* b : {cmd, Command2})
        b->setFont(designFont("Tahoma", 6.75, true));
    Command11->hide();
    Command12->hide();
    Command5->hide();
    Command5->setEnabled(false);
    Command3 = place(new QPushButton(this), "Command3", 0, 0, 15, 15);
    Command3->hide();

    // These controls stay hidden but live. The logo path is still read in Form_Activate and reset
    // through eventFilter.
    txtDesc = place(new QTextEdit(this), "txtDesc", 0, 0, 15, 15);
    txtDesc->hide();
    chkBlank = place(new QCheckBox(QStringLiteral("Blank PV"), this), "chkBlank", 0, 0, 1455, 255);
    chkBlank->hide();
    Check1 = place(new QCheckBox(QStringLiteral("Hide Company Name and Address"), this), "Check1", 0, 0, 3000, 255);
    Check1->hide();
    Label2 = place(new QLabel(QStringLiteral("Logo Path"), this), "Label2", 0, 0, 1455, 255);
    Label2->hide();
    txtPath = place(new QLineEdit(this), "txtPath", 0, 0, 3000, 285);
    txtPath->setReadOnly(true);
    txtPath->setToolTip(QStringLiteral("Click Delete button to Clear"));
    txtPath->hide();
    txtPath->installEventFilter(this);
    Command4 = place(new QPushButton(QStringLiteral(">>"), this), "Command4", 0, 0, 375, 285);
    Command4->hide();

    // A default layout, since this window has only one kind.
    grid_ = new VoucherGrid(FG, GridLayout{}, this);
    connect(grid_, &VoucherGrid::totalChanged, this, &frmPVCh::getTot);

    // Every change of the bank text runs lblBank_Change; addBank blocks this while it refills the
    // list.
    connect(lblBank, &QComboBox::currentTextChanged, this, [this] { lblBank_Change(); });
    connect(cmd, &QPushButton::clicked, this, &frmPVCh::cmd_Click);
    connect(Command2, &QPushButton::clicked, this, &frmPVCh::Command2_Click);
    connect(Command5, &QPushButton::clicked, this, &frmPVCh::Command5_Click);
    connect(Command6, &QPushButton::clicked, this, &frmPVCh::Command6_Click);
    connect(Command7, &QPushButton::clicked, this, &frmPVCh::Command7_Click);
    connect(Command10, &QPushButton::clicked, this, &frmPVCh::Command10_Click);
    connect(Command11, &QPushButton::clicked, this, &frmPVCh::Command11_Click);
    connect(Command12, &QPushButton::clicked, this, &frmPVCh::Command12_Click);
    connect(Command13, &QPushButton::clicked, this, &frmPVCh::Command13_Click);
    connect(Command4, &QPushButton::clicked, this, &frmPVCh::Command4_Click);
    pv::installTypeAhead(txtPay);
}

void frmPVCh::Form_Load()
{
    pv::centreOnScreen(this);
    pv::applyTheme(*this, Picture1, pv::session().curTheme);
    // A failed connection is kept in listsNotRead_, so Save refuses with that reason. addBank
    // records its own error only when nothing is kept yet, so the connection's reason wins.
    if (!pv::openMainConnection())
        listsNotRead_ = pv::db::mainCon().lastErrorInWords();
    getVno();
    addParty();
    addBank();
    dt->setDate(QDate::currentDate());
    grid_->setfg();
    FG->setBackColorFixed(Qt::white);
    lblDate->setDate(QDate::currentDate());
    // A non-zero selected account key preselects that account's bank label. Through lblBank_Change
    // this also proposes that account's next cheque number.
    if (const qint64 shown = pv::selectedAccountKey()) {
        const QString label = pv::getAccBank(shown);
        if (!label.isEmpty())
            lblBank->setCurrentText(label);
    }
}

void frmPVCh::Form_Activate()
{
    // Sub-units are refreshed from the bank text on each activation, so amountDecimals follows the
    // chosen bank.
    lbldec->setText(pv::getAccSub(lblBank->currentText()));
    FG->setBackColorSel(Qt::white);
    FG->setForeColorFixed(Qt::black);
    // Unlike the voucher windows, the logo path is read from the shared Settings section rather
    // than from a per-company section.
    txtPath->setText(pv::settings::getSetting(QStringLiteral("Quelvar"), QStringLiteral("Settings"),
                                              QStringLiteral("Logo"), QStringLiteral("None")));
}

int frmPVCh::amountDecimals() const
{
    // Only an exact "1000" gives three decimals. Anything else, an empty label included, gives
    // two.
    return lbldec->text() == QLatin1String("1000") ? 3 : 2;
}

qint64 frmPVCh::chequeKey() const
{
    // Empty lblRef text gives 0, the key that saveChequeAndVoucher receives for a cheque not saved
    // yet.
    return lblRef->text().toLongLong();
}

void frmPVCh::getVno()
{
    if (const std::optional<qint64> n =
            nextNumber(pv::db::mainCon(), Kind::Payment, pv::session().curCompAutokey))
        txtNo->setText(numberText(*n));
}

void frmPVCh::GetNewNo()
{
    // No process-wide print flag exists any more: a batch that records its
    // prints carries that in its own requests, so nothing here waits on it.
    const qint64 account = pv::getAccAutokey(lblBank->currentText());
    // Proposes the account's last cheque number plus one: after cheque 1041 the box shows 1042.
    lblCNo->setText(chequeNumberText(pv::lastChequeNo(account) + 1));
}

void frmPVCh::lblBank_Change()
{
    // The number comes first, then the sub-units, and the total last, so that amounts are shown
    // again with the new account's decimals.
    GetNewNo();
    lbldec->setText(pv::getAccSub(lblBank->currentText()));
    getTot();
}

void frmPVCh::addParty()
{
    // The cheque window's payees, from the process's list.
    const pv::payees::PayeeListPtr payees = pv::payees::currentPayees();
    // With no payee list, the box is simply left empty.
    pv::setComboItems(txtPay, payees ? payees->boxNames() : QStringList());
    // Index -1 leaves no payee chosen, so Save's check for a party name catches a box left
    // untouched.
    txtPay->setCurrentIndex(-1);
}

void frmPVCh::addBank()
{
    // The blocker keeps clear and addItems from running lblBank_Change and proposing numbers for
    // whichever item becomes current. It is released when the method returns.
    const QSignalBlocker quiet(lblBank);
    lblBank->clear();
    QString error;
    if (const std::optional<QStringList> labels =
            pv::cheque::bankMenuAccounts(pv::db::mainCon(), pv::session().curCompAutokey, &error))
        lblBank->addItems(*labels);
    else if (listsNotRead_.isEmpty())
        listsNotRead_ = error;
    lblBank->setCurrentIndex(-1);
}

void frmPVCh::getTot()
{
    const std::optional<pv::Currency> total = grid_->shownTotal(this);
    if (!total) {
        // Nothing the lines do not add up to is shown, or saved.
        lblTotal->clear();
        txtAmount->clear();
        return;
    }
    // A pinned amount stays shown only while the lines still total what they did when it was
    // pinned. For example, a voucher stored at 500.00 with empty lines shows 500.00; once its
    // lines come to 200.00, the box shows 200.00.
    if (storedAmount_ && linesWhenStored_ != total)
        storedAmount_.reset();
    const int decimals = amountDecimals();
    lblTotal->setText(total->toString(decimals));
    txtAmount->setText(storedAmount_.value_or(*total).toString(decimals));
}

void frmPVCh::keepAmount(pv::Currency amount)
{
    // The lines' total at this moment becomes the baseline that getTot compares against.
    storedAmount_ = amount;
    linesWhenStored_ = grid_->total();
    getTot();
}

std::optional<pv::Currency> frmPVCh::amountToSave(QString& refusal) const
{
    // The checks run in order: a bad cell, then a total too large to hold, then a mismatch with
    // the pinned amount, then the rules for any saved amount.
    if (const std::optional<BadAmount> bad = grid_->firstBadAmount(amountDecimals())) {
        refusal = lineAmountRefusal(*bad);
        return std::nullopt;
    }
    const std::optional<pv::Currency> total = grid_->total();
    if (!total) {
        refusal = totalTooLargeText();
        return std::nullopt;
    }
    // Lines that carry amounts add up to the voucher's amount; lines without
    // any leave the stored amount standing.
    const pv::Currency amount = storedAmount_.value_or(*total);
    if (!total->isZero() && *total != amount) {
        const int decimals = amountDecimals();
        refusal = QStringLiteral("Cannot Save. The lines add up to %1, not to the voucher's amount %2.")
                      .arg(total->toGroupedString(decimals), amount.toGroupedString(decimals));
        return std::nullopt;
    }
    if (const std::optional<QString> why = savedAmountRefusal(amount)) {
        refusal = *why;
        return std::nullopt;
    }
    return amount;
}

void frmPVCh::getData()
{
    getVno();
    dt->setDate(QDate::currentDate());
    QString error;
    const std::optional<ChequeRowData> row = loadCheque(pv::db::mainCon(), chequeKey(), &error);
    // The error of this read replaces any earlier reason, so a successful read clears it.
    notLoaded_ = error;
    if (!error.isEmpty())
        message(this, error);
    if (!row)
        return;
    // The account's label that could not be read leaves the window without
    // the cheque, its reason kept for Save: never a cheque without its bank.
    bool ok = true;
    const QString label = pv::getAccBank(row->accAutokey, &ok);
    if (!ok) {
        notLoaded_ = pv::db::mainCon().lastErrorInWords();
        message(this, notLoaded_);
        return;
    }
    lblCNo->setText(chequeNumberText(row->cno));
    lblDate->setDate(row->cdate);
    lblBank->setCurrentText(label);
    txtPay->setCurrentText(row->party);
    txtBeing->setText(row->ref);
    // The cheque's amount is pinned, so it shows even while the grid has no lines.
    keepAmount(row->amt);
}

void frmPVCh::getDetails()
{
    // A cheque that could not be read was said: nothing more is asked.
    if (!notLoaded_.isEmpty())
        return;
    QString error;
    const std::optional<Voucher> v = loadVoucher(pv::db::mainCon(), Kind::Payment, chequeKey(), &error);
    if (!error.isEmpty()) {
        // A voucher that could not be read is no cheque without a voucher.
        notLoaded_ = error;
        message(this, error);
        return;
    }
    if (v) {
        const Header& h = v->header;
        txtNo->setText(numberText(h.number));
        // A voucher written in the payment voucher window names the bank,
        // not the account: the cheque's account (from getData) stays.
        if (pv::getAccAutokey(h.bank) != 0 || lblBank->currentText().isEmpty())
            lblBank->setCurrentText(h.bank);
        txtDesc->setPlainText(h.descr);
        lblCNo->setText(chequeNumberText(h.cno));
        txtBeing->setText(h.ref);
        txtPay->setCurrentText(h.party);
        lblDate->setDate(h.cdate);
        dt->setDate(h.vdate);
        // Delete becomes usable here, although it stays hidden in this window's strip.
        Command5->setEnabled(true);
        grid_->fill(v->lines, amountDecimals());
        // The amount saved with the voucher, whatever its lines add up to.
        keepAmount(h.amount);
    } else if (error.isEmpty()) {
        // Without a header, any lines stored under the cheque key still fill the grid.
        grid_->fill(loadLines(pv::db::mainCon(), Kind::Payment, chequeKey()), amountDecimals());
    }
}

void frmPVCh::cmd_Click()
{
    // The editor is closed first, so the cell being typed counts in the amount checks below.
    grid_->closeEditor();
    // A cheque that could not be read leaves the window empty: its reason,
    // not that of an empty box.
    if (!notLoaded_.isEmpty()) {
        message(this, QStringLiteral("Nothing was saved.\n") + notLoaded_);
        return;
    }
    // So does a window whose banks could not be listed when it opened (the
    // server gone): its reason, not that of the empty bank box.
    if (!listsNotRead_.isEmpty()) {
        message(this, QStringLiteral("Nothing was saved.\n") + listsNotRead_);
        return;
    }
    QString refusal;
    const std::optional<pv::Currency> amount = amountToSave(refusal);
    if (!amount) {
        message(this, refusal);
        return;
    }
    // Names are checked only after the amount, so an amount refusal comes first.
    if (lblBank->currentText().isEmpty() || txtPay->currentText().isEmpty()) {
        message(this, QStringLiteral("Please select bank name and Party Name"));
        return;
    }
    const std::optional<qint64> voucherNumber = typedNumber(txtNo->text(), 1);
    if (!voucherNumber) {
        message(this, voucherNumberRefusal());
        return;
    }
    const std::optional<qint64> chequeNumber = typedChequeNumber(lblCNo->text());
    if (!chequeNumber) {
        message(this, chequeNumberRefusal());
        return;
    }
    // An empty lblRef means no cheque was saved from this window or loaded into it.
    const bool isNew = lblRef->text().isEmpty();
    ChequePart cheque;
    cheque.accAutokey = pv::getAccAutokey(lblBank->currentText());
    cheque.compAutokey = pv::session().curCompAutokey;
    cheque.party = txtPay->currentText();
    cheque.cdate = lblDate->date();
    cheque.amt = *amount;
    cheque.bank = lblBank->currentText();
    cheque.ref = txtBeing->text();
    cheque.cno = *chequeNumber;
    cheque.userAutokey = pv::session().curUserAutokey;
    Header header;
    header.number = *voucherNumber;
    header.bank = lblBank->currentText();
    header.descr = txtBeing->text();
    header.cno = cheque.cno;
    header.amount = *amount;
    header.party = cheque.party;
    header.ref = txtBeing->text();
    header.cdate = lblDate->date();
    header.vdate = dt->date();
    const QVector<Line> lines = *grid_->lines(amountDecimals());   // checked with the amount
    // lblNew tells the store whether a voucher was already saved for this cheque.
    const bool voucherExisted = !lblNew->text().isEmpty();
    ChequeSaveResult r =
        saveChequeAndVoucher(pv::db::mainCon(), chequeKey(), cheque, header, lines, false, voucherExisted);
    // On a taken number the user is asked. Only a yes repeats the save with that flag set; a no
    // leaves nothing saved.
    if (r.numberTaken) {
        if (!pv::dlg::ask(pv::store::numberTakenQuestion(), {}, pv::dlg::Icon::None, this))
            return;
        r = saveChequeAndVoucher(pv::db::mainCon(), chequeKey(), cheque, header, lines, true, voucherExisted);
    }
    if (r.chequeGone) {
        message(this, r.error);
        return;
    }
    if (r.voucherGone) {
        // Deleted on another desktop since it was loaded: the next Save
        // stores it as a new voucher of the cheque.
        lblNew->clear();
        message(this, r.error);
        return;
    }
    if (r.amountDiffers) {
        message(this, QStringLiteral("Cannot Save. The cheque is %1: its amount stays %2, and so must the voucher's.")
                          .arg(r.chequeStatus, r.chequeAmount.toGroupedString(amountDecimals())));
        return;
    }
    if (!r.ok) {
        // A commit without its answer may have stored them: said as that only.
        message(this, pv::db::notDoneBecause(QStringLiteral("The cheque and its voucher were not saved:\n"), r.error));
        return;
    }
    // Both labels take the stored cheque key, so the next Save updates this cheque and voucher,
    // and the print buttons can find it.
    txtNo->setText(numberText(r.voucherNumber));
    lblRef->setText(QString::number(r.chequeKey));
    lblNew->setText(QString::number(r.chequeKey));
    // When the register kept its own cheque fields, the window shows them in place of what was
    // typed.
    if (r.chequeKept)
        showKeptCheque(r.keptCheque);
    // The saved amount is pinned, so the amount box keeps showing it.
    keepAmount(*amount);
    if (r.keptChequeDiffers)
        message(this, QStringLiteral("The voucher is saved. The cheque is %1: the register keeps its payee, date, "
                                     "bank and number as they were, and the voucher takes them.")
                          .arg(r.chequeStatus));
    if (const std::optional<QString> moved = numberMovedText(header.number, r.voucherNumber, voucherExisted))
        message(this, *moved);
    if (isNew) {
        // Only the first print after the save that created the cheque asks to unload the preview.
        closePreviewAfterPrint_ = true;
        // "Print Cheque" takes the place of "Paste Excel" in the strip.
        Command10->hide();
        Command11->show();
        Command12->show();
    }
}

void frmPVCh::showKeptCheque(const ChequePart& kept)
{
    const QString label = pv::getAccBank(kept.accAutokey);
    // The bank first: choosing it proposes a cheque number of its own.
    lblBank->setCurrentText(label.isEmpty() ? kept.bank : label);
    lblCNo->setText(chequeNumberText(kept.cno));
    lblDate->setDate(kept.cdate);
    txtPay->setCurrentText(kept.party);
}

void frmPVCh::Command2_Click()
{
    pv::Forms::unloadWindow(this);
}

void frmPVCh::Command5_Click()
{
    if (!pv::dlg::ask(QStringLiteral("Do you want to Delete the Voucher "), {}, pv::dlg::Icon::None, this))
        return;
    // One deleted elsewhere already is said, and the window stays.
    QString error;
    if (!deleteVoucher(pv::db::mainCon(), Kind::Payment, chequeKey(), &error)) {
        message(this, error);
        return;
    }
    pv::Forms::unloadWindow(this);
}

void frmPVCh::Command6_Click()
{
    grid_->addRow();
}

void frmPVCh::Command7_Click()
{
    grid_->removeRow();
}

void frmPVCh::Command10_Click()
{
    // The clipboard's text goes to the grid as it is, and VoucherGrid::paste reads its rows.
    grid_->paste(QApplication::clipboard()->text());
}


void frmPVCh::Command11_Click()
{
    printCheque();
}

// Returns the reason a print is refused, or fills row with the stored cheque and returns no value.
// The order of checks is: the read, the row's presence, the voucher, the status, and then the
// match with what is shown.
std::optional<QString> frmPVCh::chequeNotPrintable(pv::vouchers::ChequeRowData& row) const
{
    QString error;
    const std::optional<ChequeRowData> stored = loadCheque(pv::db::mainCon(), chequeKey(), &error);
    if (!error.isEmpty())
        return QStringLiteral("The cheque was not printed.\n") + error;
    if (!stored)
        return QStringLiteral("The cheque is no longer in the register. Nothing was printed.");
    // The window holds a voucher another desktop deleted: it is not the
    // voucher of the cheque any more.
    bool voucherGone = false;
    if (const std::optional<QString> why =
            printRefusal(pv::db::mainCon(), Kind::Payment, chequeKey(), !lblNew->text().isEmpty(), &voucherGone))
        return voucherGone ? QStringLiteral("The voucher of this cheque is no longer in the register: it was deleted "
                                            "on another desktop. Nothing was printed.")
                           : QStringLiteral("The cheque was not printed.\n") + *why;
    if (!chequeEditable(stored->status))
        return QStringLiteral("The cheque is %1 already: it is not printed again from this window. Reprint it from "
                              "the register.")
            .arg(stored->status.trimmed());
    // What the window shows is what goes on paper: only a cheque saved as
    // shown is printed, so that its register row is the cheque printed. A
    // bank text that names no account keeps the cheque's own (as Save does).
    const qint64 account = pv::getAccAutokey(lblBank->currentText());
    const std::optional<pv::Currency> amount = readAmount(txtAmount->text());
    // A bank text that names no account gives key 0, which passes the account test. Every other
    // shown field must equal the stored one exactly.
    if ((account != 0 && account != stored->accAutokey) || txtPay->currentText() != stored->party
        || lblDate->date() != stored->cdate || !amount || *amount != stored->amt || txtBeing->text() != stored->ref
        || typedChequeNumber(lblCNo->text()) != stored->cno)
        return QStringLiteral("The cheque is not saved as the window shows it: Save it first. Nothing was printed.");
    row = *stored;
    return std::nullopt;
}

void frmPVCh::printCheque()
{
    grid_->closeEditor();
    // Nothing has been saved yet, so there is nothing to print.
    if (lblRef->text().isEmpty())
        return;
    // The cheque is read before the cheque window is reached: a database
    // that cannot be read is said once, here, not again by the cheque
    // window's own opening.
    ChequeRowData row;
    if (const std::optional<QString> why = chequeNotPrintable(row)) {
        message(this, *why);
        return;
    }
    pv::ChequePrinter& printer = pv::chequePrinter();
    if (printer.inDesignMode()) {
        message(this, QStringLiteral("The Form is in Design Mode.Cannot Continue"));
        return;
    }
    // The cheque as the register holds it, on its own account, recorded on
    // its own "Prepared" row: the print takes no second row with its number,
    // and the row becomes "Printed" once the page is out.
    pv::ChequeEntry entry;
    entry.payee = row.party;
    entry.date = row.cdate;
    entry.amount = row.amt.toString(amountDecimals());
    entry.reference = row.ref;
    entry.number = row.cno;
    const pv::PrintResult r = pv::printCheque(printer, row.accAutokey, entry,
                                              {.account = row.accAutokey,
                                               .record = true,
                                               .unloadPreview = closePreviewAfterPrint_,
                                               .preparedRow = chequeKey()});
    if (!r.printed()) {
        // One message per refusal: the cheque window may have said it.
        if (!r.shown)
            message(this, QStringLiteral("The cheque was not printed.") +
                              (r.reason.isEmpty() ? QString() : QStringLiteral("\n") + r.reason));
        return;
    }
    // After the first successful print, later prints keep their preview.
    closePreviewAfterPrint_ = false;
    // Printed: from now on the register's reprint is its road.
    Command11->hide();
    Command10->show();
}

void frmPVCh::Command12_Click()
{
    // The editor is left open when nothing has been saved yet, since nothing is printed then.
    if (lblRef->text().isEmpty())
        return;
    grid_->closeEditor();
    if (const std::optional<QString> refused = printPV1(*this, chequeKey()))
        message(this, voucherNotPrintedText(*refused));
}

void frmPVCh::Command13_Click()
{
    // The owner is read before unloadWindow, so the next window can be shown with the same owner.
    QWidget* owner = parentWidget();
    pv::Forms::unloadWindow(this);
    pv::form<frmPVCh>().showModeless(owner);
}

void frmPVCh::Command4_Click()
{
    const QString file = pv::dlg::provider().openFile(this, {}, {}, QStringLiteral("(*.jpg)|*.jpg"));
    // An empty file name means the dialog was cancelled, and the stored logo stays as it was.
    if (file.isEmpty())
        return;
    txtPath->setText(file);
    pv::settings::saveSetting(QStringLiteral("Quelvar"), QStringLiteral("Settings"), QStringLiteral("Logo"), file);
}

bool frmPVCh::eventFilter(QObject* watched, QEvent* event)
{
    // A Delete key press on the path box always writes None here. Returning true keeps the key
    // from reaching the box.
    if (watched == txtPath && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        txtPath->setText(QStringLiteral("None"));
        pv::settings::saveSetting(QStringLiteral("Quelvar"), QStringLiteral("Settings"), QStringLiteral("Logo"),
                                  QStringLiteral("None"));
        return true;
    }
    return Window::eventFilter(watched, event);
}
