// The register's row actions: the print marks, the delete, the export, the
// reprint run over the marked rows, and the entry and voucher windows opened
// on a row. The tabs, their queries and the grid are in frmRep.cpp.
#include "register/frmRep.h"

#include "chequewindow/voucherwindows.h"
#include "core/rights.h"
#include "core/chequeprinter.h"
#include "core/session.h"
#include "core/timedprintrun.h"
#include "data/chequestore.h"
#include "data/lookups.h"
#include "platform/db.h"
#include "platform/dialogs.h"
#include "platform/printing.h"
#include "printing/print_record.h"
#include "register/chequeentry.h"
#include "register/exportgrid.h"
#include "register/reprintclaim.h"

using pv::Currency;
using pv::reg::cellValue;

// ---------------------------------------------------------------- marks, delete, export

bool frmRep::markable(int row) const
{
    const QString received = FG->textMatrix(row, colReceived);
    return row >= 2 && row <= FG->rows() - 3
        && (received == QLatin1String("0.00") || received == QLatin1String("0.000"));
}

bool frmRep::isMarked(int row) const
{
    return FG->cellBackColor(row, colNo) == markColour();
}

void frmRep::FG_Click()
{
    // The clerk's click is the pick now, wherever a run's closing refresh
    // left the one before.
    offListPick_.reset();
    const int row = FG->rowSel();
    if (row >= 2)
        lblRef->setText(QStringLiteral("Ref: ") + FG->textMatrix(row, colRef) + QStringLiteral("\r\nUser : ")
                        + FG->textMatrix(row, colUser));
    if (row < 2)
        return;
    FG->setRow(row);
    FG->setCol(colNo);
    if (row >= FG->rows() - 2 || !markable(row))
        return;
    // A cell without a colour of its own shows the grid's white.
    const QColor now = FG->cellBackColor(row, colNo);
    const bool white = !now.isValid() || now == QColor(Qt::white);
    FG->setCellBackColor(row, colNo, white ? markColour() : QColor(Qt::white));
}

bool frmRep::Picked::isReceived() const
{
    return !cellValue(received).isZero();
}

QString frmRep::Picked::named() const
{
    return QStringLiteral("Cheque No. %1 %2 %3, amount %4, \"%5\"")
        .arg(number, isReceived() ? QStringLiteral("from") : QStringLiteral("to"), payee,
             isReceived() ? received : issued, status);
}

std::optional<frmRep::Picked> frmRep::picked() const
{
    const int row = FG->row();
    if (row < 2 || row > FG->rows() - 3)
        return offListPick_;
    const QString key = FG->textMatrix(row, colKey).trimmed();
    if (key.isEmpty())
        return std::nullopt;
    Picked p;
    p.key = key.toLongLong();
    p.number = FG->textMatrix(row, colNumber);
    p.payee = FG->textMatrix(row, colParty);
    p.received = FG->textMatrix(row, colReceived);
    p.issued = FG->textMatrix(row, colIssued);
    p.status = FG->textMatrix(row, colStatus);
    // The amount as the list read it: every place of an issued one (the
    // cell shows the places of the account chosen last), the cell's own
    // of a received one.
    if (p.isReceived()) {
        p.amount = cellValue(p.received);
        p.decimals = pv::reg::placesShown(p.received);
    } else if (row < listedIssued_.size()) {
        p.amount = listedIssued_[row];
    } else {
        p.amount = cellValue(p.issued);
        p.decimals = pv::reg::placesShown(p.issued);
    }
    p.listedAt = listedAt_;
    return p;
}

qint64 frmRep::moment()
{
    static qint64 last = 0;
    return ++last;
}

bool frmRep::leafWentOutSince(qint64 key, qint64 since) const
{
    const auto leaf = leavesOut_.find(key);
    return leaf != leavesOut_.end() && leaf->second > since;
}

void frmRep::Command11_Click()
{
    for (int r = 2; r <= FG->rows() - 3; ++r)
        if (markable(r))
            FG->setCellBackColor(r, colNo, markColour());
}

void frmRep::Command13_Click()
{
    for (int r = 2; r <= FG->rows() - 3; ++r)
        FG->setCellBackColor(r, colNo, Qt::white);
}

void frmRep::Command3_Click()
{
    // Only an administrator deletes, whoever calls the command.
    if (!pv::rights::isAdmin(pv::session().curUserType)) {
        message(lblDenied->text(), pv::dlg::Buttons::Ok, pv::dlg::Icon::None);
        return;
    }
    if (const std::optional<Picked> cheque = picked())
        deleteCheque(*cheque);
    // A connection lost on the way lists nothing: the delete said so.
    if (pv::db::mainCon().isOpen())
        refreshShownTab();
}

void frmRep::deleteCheque(const Picked& cheque)
{
    const QString which = QStringLiteral("The cheque %1 (%2)").arg(cheque.number, cheque.payee);
    const auto refuse = [&](const QString& why) {
        message(which + why + QStringLiteral(" Nothing was deleted."), pv::dlg::Buttons::Ok,
                pv::dlg::Icon::Exclamation);
    };
    const auto printedByTheRun = [&] {
        refuse(QStringLiteral(" was printed by this window's run after the list showed it: its leaf went out, so it "
                              "stays in the register."));
    };
    // A leaf of it went out since the list showed it, its row "Printed" or
    // not (its status may have failed to be set): no question is asked.
    if (leafWentOutSince(cheque.key, cheque.listedAt)
        && !pv::store::sameStatus(cheque.status, QStringLiteral("Printed"))) {
        printedByTheRun();
        return;
    }
    pv::db::Connection& con = pv::db::mainCon();
    QString error;
    auto vouchers = pv::store::chequeVouchers(con, cheque.key, &error);
    if (!vouchers) {
        showError(error);
        return;
    }
    // A cheque goes with its vouchers, never leaving one behind: the
    // question names the cheque and them. A voucher saved or removed after
    // the question was answered asks again. The status the list showed is
    // the one the user agreed to delete: a cheque given another status
    // since stays.
    for (;;) {
        const QString question = !vouchers->isEmpty()            ? pv::store::deleteWithVouchersQuestion(*vouchers)
                                 : lblMsg->text().trimmed().isEmpty() ? QStringLiteral("Delete the selected cheque?")
                                                                      : lblMsg->text();
        if (message(cheque.named() + QStringLiteral(".\n") + question, pv::dlg::Buttons::YesNo,
                    pv::dlg::Icon::Question)
            != pv::dlg::Answer::Yes)
            return;
        const pv::store::DeleteResult r =
            pv::store::deleteCheque(con, cheque.key, pv::session().curCompAutokey, *vouchers,
                                    pv::store::SeenCheque{cheque.status,
                                                          pv::store::readChequeNumber(cheque.number).value_or(-1),
                                                          cheque.payee, cheque.amount, cheque.isReceived(),
                                                          cheque.decimals});
        if (r.outcome == pv::store::DeleteResult::Changed) {
            refuse(QStringLiteral(" is no longer in the register as the question named it: its number, payee or "
                                  "amount was changed since this list was read."));
            return;
        }
        if (r.outcome == pv::store::DeleteResult::StatusChanged) {
            if (leafWentOutSince(cheque.key, cheque.listedAt)
                && pv::store::sameStatus(r.status, QStringLiteral("Printed")))
                printedByTheRun();
            else
                refuse(QStringLiteral(" is \"%1\" in the register now, no longer \"%2\" as listed: it was changed "
                                      "since this list was read.")
                           .arg(r.status, cheque.status));
            return;
        }
        if (r.outcome == pv::store::DeleteResult::Gone) {
            message(which + QStringLiteral(" is no longer in the register: it was deleted since this list was read."),
                    pv::dlg::Buttons::Ok, pv::dlg::Icon::Exclamation);
            return;
        }
        if (r.outcome != pv::store::DeleteResult::VouchersChanged) {
            if (r.outcome == pv::store::DeleteResult::Failed)
                showError(r.error);
            return;
        }
        vouchers = r.vouchers;
    }
}

void frmRep::Command9_Click()
{
    // The export asks where to write: the run's end, which lists the
    // Prepared tab again, waits until the grid the user asked for is out.
    const pv::TimedPrintRun::Held held(*printRun_);
    pv::exportToExcel(*FG, QStringLiteral("Cheque List"), true, true, this);
}

// ---------------------------------------------------------------- reprint

void frmRep::Command10_Click()
{
    if (message(QStringLiteral("Do you want to print the selected "), pv::dlg::Buttons::YesNo,
                pv::dlg::Icon::Question)
        != pv::dlg::Answer::Yes)
        return;
    // Pressed again during a run, the run starts again at row 1 and
    // examines every row anew; the rows it printed before stay its own, so
    // that none is printed twice or named as not printed.
    if (!printing())
        printedByRun_.clear();
    printRow = 1;
    examinedByRun_.clear();
    notPrinted_.clear();
    printedAlready_.clear();
    printedNotSet_.clear();
    printRun_->start(pv::chequePrinter());
}

bool frmRep::printing() const
{
    return printRun_->running();
}

bool frmRep::Timer2_Timer()
{
    if (printRow >= FG->rows()) {
        showRunAt(-1);
        return false;
    }
    const int row = printRow++;
    // Shown without moving the grid's current row: that is the clerk's.
    showRunAt(row);
    // A row met again after a list read anew during the run was examined.
    const qint64 examined = FG->textMatrix(row, colKey).toLongLong();
    if (examined != 0 && examinedByRun_.contains(examined))
        return true;
    if (examined != 0)
        examinedByRun_.insert(examined);
    if (!isMarked(row))
        return true;
    const QString bank = FG->textMatrix(row, colBank);
    const QString which = rowNamed(row);
    pv::ChequePrinter& printer = pv::chequePrinter();
    if (printer.inDesignMode()) {
        message(pv::designModeText(), pv::dlg::Buttons::Ok, pv::dlg::Icon::None);
        notPrinted_ << which + QStringLiteral(": ") + pv::designModeText();
        return true;
    }
    // The cheque as the list shows it: its row must still hold it when the
    // claim is taken, else the clerk would get a leaf (and a "Printed" row)
    // other than the one marked.
    const QString amountCell = FG->textMatrix(row, colIssued);
    pv::printing::ShownCheque shown;
    shown.bank = bank;
    shown.compAutokey = pv::session().curCompAutokey;
    shown.cno = pv::store::readChequeNumber(FG->textMatrix(row, colNumber)).value_or(-1);
    // The amount as the list read it, every place: the cell shows the places
    // of the account chosen last, and a change at a place it hides is still
    // a change of the leaf.
    if (row < listedIssued_.size()) {
        shown.amt = listedIssued_[row];
        shown.decimals = 4;
    } else {
        shown.amt = cellValue(amountCell);
        shown.decimals = pv::reg::placesShown(amountCell);
    }
    shown.party = FG->textMatrix(row, colParty);
    shown.cdate = QDate::fromString(FG->textMatrix(row, colChequeDate), QStringLiteral("dd-MM-yyyy"));
    shown.status = FG->textMatrix(row, colStatus);
    const qint64 cheque = FG->textMatrix(row, colKey).toLongLong();
    if (const auto own = printedByRun_.find(cheque); own != printedByRun_.end()) {
        if (own->second.isEmpty())
            printedAlready_ << which + QStringLiteral(": printed by this run.");
        else
            printedNotSet_ << which + QStringLiteral(": ") + own->second;
        return true;
    }
    // The row is claimed while its leaf comes out, as Print Cheque claims
    // it: no other desktop prints, changes or deletes it meanwhile.
    using Claim = pv::reg::ReprintClaim;
    const Claim claim = pv::reg::claimForReprint(cheque, shown, this);
    if (claim.outcome == Claim::Outcome::Declined) {
        notPrinted_ << which + QStringLiteral(": it stays taken for printing by another desktop.");
        return true;
    }
    if (claim.outcome == Claim::Outcome::Changed) {
        notPrinted_ << which
                           + QStringLiteral(": The cheque %1 was changed since the list was read: "
                                            "check it in the list, read again now, and print it again. Nothing was "
                                            "printed.")
                                 .arg(FG->textMatrix(row, colNumber));
        return true;
    }
    if (claim.outcome == Claim::Outcome::PrintedAlready) {
        printedAlready_ << which
                               + QStringLiteral(": it is \"Printed\" in the register, printed since the list was read.");
        return true;
    }
    if (claim.outcome != Claim::Outcome::Claimed) {
        notPrinted_ << which + QStringLiteral(": ") + claim.text;
        return true;
    }
    // The row as stored under the claim: its payee, date and amount are
    // those listed; its account (a label changed since the cheque was
    // stored names no account any more) and reference are read with it.
    // The amount is the row's own at its account's places, as the issued
    // cheque window shows and prints it, not the list's text.
    const qint64 account = claim.row.accAutokey != 0 ? claim.row.accAutokey : pv::getAccAutokey(bank);
    pv::ChequeEntry entry;
    entry.payee = claim.row.party;
    entry.date = claim.row.cdate;
    const auto release = [&](const QString& said = {}) {
        return pv::printing::releasePreparedRow(pv::db::mainCon(), cheque, claim.token, said);
    };
    if (!claim.row.amt.isZero()) {
        // Places that could not be read are no account of two places.
        bool read = true;
        const int places = pv::reg::subUnitsOfAccount(account, &read) == 1000 ? 3 : 2;
        if (!read) {
            const QString why = pv::db::mainCon().lastErrorInWords();
            notPrinted_ << which + QStringLiteral(": ") + why + release(why);
            return true;
        }
        entry.amount = claim.row.amt.rounded(places).toString(places);
    }
    entry.reference = claim.row.ref;
    const pv::PrintResult r = pv::printCheque(printer, account, entry, {.account = account, .reprint = true});
    if (!r.printed()) {
        notPrinted_ << which + QStringLiteral(": ") + r.reason + release(r.reason);
        return true;
    }
    // Only a cheque that printed becomes "Printed": its page is put out
    // first (the PDF printer keeps a run's pages for its end otherwise).
    QString error;
    if (!pv::print::finishDocuments(&error)) {
        notPrinted_ << which + QStringLiteral(": ") + error + release();
        return true;
    }
    leavesOut_[cheque] = moment();
    const bool set = pv::printing::setClaimedRowPrinted(pv::db::mainCon(), cheque, claim.token, &error);
    printedByRun_[cheque] = set ? QString() : error;
    if (!set)
        printedNotSet_ << which + QStringLiteral(": ") + error;
    return true;
}

void frmRep::showRunAt(int row)
{
    if (runRow_ >= 0 && runRow_ < FG->rows())
        for (int c = 0; c < columnCount; ++c)
            FG->setCellFontBold(runRow_, c, false);
    runRow_ = row;
    if (row >= 0 && row < FG->rows())
        for (int c = 0; c < columnCount; ++c)
            FG->setCellFontBold(row, c, true);
}

void frmRep::reprintDone(const QString& outputError)
{
    // A connection lost on the way lists nothing: its loss is said with
    // the rows it kept from printing, once. The clerk did not ask for this
    // list: the cheque picked stays the pick, its row found again, or kept
    // while the list no longer shows it (printed by the run, say), so that
    // an action taken next names it rather than act on another row.
    const std::optional<Picked> pick = picked();
    if (pv::db::mainCon().isOpen())
        cmd11_Click();
    if (pick) {
        int found = -1;
        for (int r = 2; r <= FG->rows() - 3 && found < 0; ++r)
            if (FG->textMatrix(r, colKey) == QString::number(pick->key))
                found = r;
        if (found > 0) {
            FG->setRow(found);
            FG->setCol(colNo);
        } else {
            offListPick_ = pick;
        }
    }
    if (!outputError.isEmpty())
        notPrinted_ << outputError;
    printedByRun_.clear();
    QStringList said;
    if (!notPrinted_.isEmpty())
        said << QStringLiteral("These cheques were not printed:\n") + notPrinted_.join(QLatin1Char('\n'));
    if (!printedNotSet_.isEmpty())
        said << QStringLiteral("These cheques were printed by this run, but their rows were not set to \"Printed\":\n")
                    + printedNotSet_.join(QLatin1Char('\n'));
    if (!printedAlready_.isEmpty())
        said << QStringLiteral("These cheques were printed already and were not printed again:\n")
                    + printedAlready_.join(QLatin1Char('\n'));
    if (!said.isEmpty())
        message(said.join(QStringLiteral("\n\n")), pv::dlg::Buttons::Ok,
                notPrinted_.isEmpty() && printedNotSet_.isEmpty() ? pv::dlg::Icon::Information
                                                                  : pv::dlg::Icon::Exclamation);
}

// ---------------------------------------------------------------- entry windows

void frmRep::Command8_Click()
{
    if (pv::session().curUserType == QLatin1String("User")) {
        message(QStringLiteral("Access Denied                           "), pv::dlg::Buttons::Ok, pv::dlg::Icon::None);
        return;
    }
    const std::optional<Picked> cheque = picked();
    if (!cheque)
        return;
    const QString key = QString::number(cheque->key);
    if (cheque->isReceived())
        pv::form<frmRecieve>().edit(key, this);
    else
        pv::form<frmAdj>().edit(key, this);
}

void frmRep::FG_DblClick()
{
    if (FG->row() >= 2)
        Command8_Click();
}

void frmRep::Command5_Click()
{
    const bool open = pv::Forms::isLoaded<frmAdj>();
    frmAdj& w = pv::form<frmAdj>();
    // A window open on a row of the register stays on it, its date too.
    if (open && !w.Label4->text().isEmpty()) {
        w.showModeless(this);
        return;
    }
    w.dts->setDate(dt->date());
    w.showModal(this);
}

void frmRep::Command1_Click()
{
    pv::form<frmRecieve>().showModeless(this);
}

bool frmRep::voucherRefusedHere()
{
    if (!windowTitle().startsWith(QLatin1String("Reminder")))
        return false;
    message(QStringLiteral("Cannot Continue Please try it in Report"), pv::dlg::Buttons::Ok, pv::dlg::Icon::None);
    return true;
}

void frmRep::Command12_Click()
{
    if (voucherRefusedHere())
        return;
    const auto say = [this](const QString& text) {
        message(text, pv::dlg::Buttons::Ok, pv::dlg::Icon::None);
    };
    const std::optional<Picked> cheque = picked();
    if (!cheque) {
        say(QStringLiteral("First select a valid row"));
        return;
    }
    // A payment voucher is for an issued cheque: nothing received.
    if (cheque->received != QLatin1String("0.000") && cheque->received != QLatin1String("0.00")) {
        say(QStringLiteral("Amount is Zero,Select a valid entry"));
        return;
    }
    pv::cheque::openPaymentVoucher(this, cheque->key);
}

void frmRep::Command2_Click()
{
    if (voucherRefusedHere())
        return;
    // Not the heading, brought-forward or total rows.
    const std::optional<Picked> cheque = picked();
    if (!cheque)
        return;
    const std::optional<Currency> received = Currency::parse(cheque->received);
    if (!received || received->isZero()) {
        message(QStringLiteral("Amount is Zero,Select a valid entry"), pv::dlg::Buttons::Ok, pv::dlg::Icon::None);
        return;
    }
    pv::cheque::openReceiptVoucher(this, cheque->key);
}
