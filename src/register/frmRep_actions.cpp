// The register's row actions: the print marks, the delete, the export, the
// reprint run over the marked rows, and the entry and voucher windows opened
// on a row. The tabs, their queries and the grid are in frmRep.cpp.
#include "register/frmRep.h"

#include <QApplication>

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
    clickSettled();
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
    turnMark(row);
    // The click may be the first half of a double-click, which opens the
    // cheque and gives the mark back: the run waits until it cannot be.
    clickTurned_ = row < listed_.size() ? listed_[row].key : 0;
    if (printing()) {
        clickHeld_ = std::make_unique<pv::TimedPrintRun::Held>(*printRun_);
        clickTimer_->start(QApplication::doubleClickInterval());
    }
}

void frmRep::turnMark(int row)
{
    // A cell without a colour of its own shows the grid's white.
    const QColor now = FG->cellBackColor(row, colNo);
    const bool white = !now.isValid() || now == QColor(Qt::white);
    FG->setCellBackColor(row, colNo, white ? markColour() : QColor(Qt::white));
}

void frmRep::clickSettled()
{
    clickTurned_ = 0;
    clickTimer_->stop();
    clickHeld_.reset();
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
    } else if (row < listed_.size()) {
        p.amount = listed_[row].amt;
    } else {
        p.amount = cellValue(p.issued);
        p.decimals = pv::reg::placesShown(p.issued);
    }
    p.listedAt = listedAt_;
    return p;
}

QString frmRep::noPickText(const QString& what)
{
    return QStringLiteral("No cheque is picked: click a cheque's row in the list first. Nothing was %1.").arg(what);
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
    else
        message(noPickText(QStringLiteral("deleted")), pv::dlg::Buttons::Ok, pv::dlg::Icon::Exclamation);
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
    // that none is printed twice or named as not printed, and what the run
    // had yet to say at its end (a mark a list read anew could not carry)
    // is said at the end of this one.
    if (!printing()) {
        printedByRun_.clear();
        notes_.clear();
    }
    printRow = 1;
    examinedByRun_.clear();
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
    const qint64 cheque = FG->textMatrix(row, colKey).toLongLong();
    if (printer.inDesignMode()) {
        message(pv::designModeText(), pv::dlg::Buttons::Ok, pv::dlg::Icon::None);
        note(cheque, Said::NotPrinted, which + QStringLiteral(": ") + pv::designModeText());
        return true;
    }
    // The cheque as the list read it from the register, never the grid's
    // texts: its row must still hold it when the claim is taken, else the
    // clerk would get a leaf (and a "Printed" row) other than the one
    // marked. Its amount at every place stored: the grid shows the places
    // of the account chosen last, and a change at a place it hides is still
    // a change of the leaf.
    if (row >= listed_.size())
        return true;
    const Listed& listed = listed_[row];
    pv::printing::ShownCheque shown;
    shown.bank = listed.bank;
    shown.compAutokey = pv::session().curCompAutokey;
    shown.cno = listed.cno;
    shown.amt = listed.amt;
    shown.decimals = 4;
    shown.party = listed.party;
    shown.cdate = listed.cdate;
    shown.status = listed.status;
    if (noteOwnLeaf(cheque, which))
        return true;
    // The row is claimed while its leaf comes out, as Print Cheque claims
    // it: no other desktop prints, changes or deletes it meanwhile.
    using Claim = pv::reg::ReprintClaim;
    const Claim claim = pv::reg::claimForReprint(cheque, shown, this);
    if (claim.outcome == Claim::Outcome::Declined) {
        note(cheque, Said::NotPrinted, which + QStringLiteral(": it stays taken for printing by another desktop."));
        return true;
    }
    if (claim.outcome == Claim::Outcome::Changed || claim.outcome == Claim::Outcome::PrintedAlready) {
        const Listed now = listedFrom(cheque, claim.row);
        const Cause why = notAsListed(listed, now, listedAt_);
        note(cheque, why.said, which + why.words);
        return true;
    }
    if (claim.outcome != Claim::Outcome::Claimed) {
        note(cheque, Said::NotPrinted, which + QStringLiteral(": ") + claim.text);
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
            note(cheque, Said::NotPrinted, which + QStringLiteral(": ") + why + release(why));
            return true;
        }
        entry.amount = claim.row.amt.rounded(places).toString(places);
    }
    entry.reference = claim.row.ref;
    const pv::PrintResult r = pv::printCheque(printer, account, entry, {.account = account, .reprint = true});
    if (!r.printed()) {
        note(cheque, Said::NotPrinted, which + QStringLiteral(": ") + r.reason + release(r.reason));
        return true;
    }
    // Only a cheque that printed becomes "Printed": its page is put out
    // first (the PDF printer keeps a run's pages for its end otherwise).
    QString error;
    if (!pv::print::finishDocuments(&error)) {
        note(cheque, Said::NotPrinted, which + QStringLiteral(": ") + error + release());
        return true;
    }
    leavesOut_[cheque] = moment();
    const bool set = pv::printing::setClaimedRowPrinted(pv::db::mainCon(), cheque, claim.token, &error);
    printedByRun_[cheque] = set ? QString() : error;
    if (set)
        forget(cheque);
    else
        note(cheque, Said::NotSet, which + QStringLiteral(": ") + error);
    return true;
}

void frmRep::showRunAt(int row)
{
    // Every cell but the mark's, which keeps showing the mark.
    const auto paint = [this](int r, const QColor& colour) {
        if (r >= 2 && r < FG->rows() - 2)
            for (int c = 0; c < columnCount; ++c)
                if (c != colNo)
                    FG->setCellBackColor(r, c, colour);
    };
    if (runRow_ != row)
        paint(runRow_, QColor());
    runRow_ = row;
    paint(row, runColour());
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
    if (pick && !pickAgain(pick->key))
        offListPick_ = pick;
    if (!outputError.isEmpty())
        note(0, Said::NotPrinted, outputError);
    printedByRun_.clear();
    QStringList lines[3];
    for (const Note& n : notes_)
        lines[int(n.said)] << n.line;
    notes_.clear();
    const QString heads[3] = {
        QStringLiteral("These cheques were not printed:\n"),
        QStringLiteral("These cheques were printed by this run, but their rows were not set to \"Printed\":\n"),
        QStringLiteral("These cheques were printed already and were not printed again:\n")};
    QStringList said;
    for (int i = 0; i < 3; ++i)
        if (!lines[i].isEmpty())
            said << heads[i] + lines[i].join(QLatin1Char('\n'));
    if (!said.isEmpty())
        message(said.join(QStringLiteral("\n\n")), pv::dlg::Buttons::Ok,
                lines[int(Said::NotPrinted)].isEmpty() && lines[int(Said::NotSet)].isEmpty()
                    ? pv::dlg::Icon::Information
                    : pv::dlg::Icon::Exclamation);
}

void frmRep::note(qint64 key, Said said, const QString& line)
{
    forget(key);
    notes_.push_back({key, said, line});
}

bool frmRep::noteOwnLeaf(qint64 key, const QString& named)
{
    const auto own = printedByRun_.find(key);
    if (own == printedByRun_.end())
        return false;
    if (own->second.isEmpty())
        note(key, Said::PrintedAlready, named + QStringLiteral(": printed by this run."));
    else
        note(key, Said::NotSet, named + QStringLiteral(": ") + own->second);
    return true;
}

void frmRep::forget(qint64 key)
{
    if (key != 0)
        std::erase_if(notes_, [key](const Note& n) { return n.key == key; });
}

void frmRep::statusSetByHand(qint64 key, const QString& status)
{
    setByHand_[key] = {moment(), status};
}

frmRep::Listed frmRep::listedFrom(qint64 key, const pv::store::ChequeRow& row)
{
    return {key, row.cno, row.party, row.bank, row.status, row.cdate, row.amt, row.amtRec};
}

namespace {

// "payee", "payee and amount", "number, payee and amount".
QString inWords(const QStringList& items)
{
    if (items.size() < 2)
        return items.join(QString());
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + items.last();
}

} // namespace

frmRep::Cause frmRep::notAsListed(const Listed& was, const Listed& now, qint64 since) const
{
    QStringList changed;
    if (now.cno != was.cno)
        changed << QStringLiteral("number");
    if (now.party.trimmed() != was.party.trimmed())
        changed << QStringLiteral("payee");
    if (now.amt != was.amt || now.amtRec != was.amtRec)
        changed << QStringLiteral("amount");
    if (now.cdate != was.cdate)
        changed << QStringLiteral("date");
    if (now.bank.trimmed() != was.bank.trimmed())
        changed << QStringLiteral("account");
    const QString values = changed.isEmpty() ? QString()
                           : QStringLiteral("its %1 %2 changed since the list was read")
                                 .arg(inWords(changed), changed.size() > 1 ? QStringLiteral("were")
                                                                            : QStringLiteral("was"));
    const QString also = values.isEmpty() ? QString() : QStringLiteral(" I") + values.mid(1) + QStringLiteral(" too.");
    const QString status = now.status.trimmed(), listed = was.status.trimmed();
    const QString nothing = QStringLiteral(" Nothing was printed.");
    if (pv::store::sameStatus(status, listed)) {
        if (values.isEmpty())
            return {Said::NotPrinted, QStringLiteral(": it was changed since the list was read: check it in the list, "
                                                     "and mark it again to print it.")
                                          + nothing};
        return {Said::NotPrinted,
                QStringLiteral(": ") + values + QStringLiteral(": check it in the list, and mark it again to print it.")
                    + nothing};
    }
    const bool printed = pv::store::sameStatus(status, QStringLiteral("Printed"));
    if (printed && leafWentOutSince(was.key, since))
        return {Said::PrintedAlready, QStringLiteral(": printed by this run.") + also};
    const auto hand = setByHand_.find(was.key);
    if (hand != setByHand_.end() && hand->second.first > since && pv::store::sameStatus(hand->second.second, status))
        return {Said::NotPrinted, QStringLiteral(": it was set \"%1\" by hand in this desktop's edit window since the "
                                                 "list was read, no longer \"%2\" as listed; no leaf of it went out "
                                                 "here.%3")
                                      .arg(status, listed, also)
                                      + nothing};
    if (printed)
        return {Said::PrintedAlready, QStringLiteral(": it became \"Printed\" in the register since the list was "
                                                     "read, not by this run: printed, or set so by hand, elsewhere.")
                                          + also};
    return {Said::NotPrinted, QStringLiteral(": it is \"%1\" in the register now, no longer \"%2\" as listed: its "
                                             "status was set since the list was read.%3")
                                  .arg(status, listed, also)
                                  + nothing};
}

// ---------------------------------------------------------------- entry windows

void frmRep::Command8_Click()
{
    if (pv::session().curUserType == QLatin1String("User")) {
        message(QStringLiteral("Access Denied                           "), pv::dlg::Buttons::Ok, pv::dlg::Icon::None);
        return;
    }
    const std::optional<Picked> cheque = picked();
    if (!cheque) {
        message(noPickText(QStringLiteral("opened")), pv::dlg::Buttons::Ok, pv::dlg::Icon::Exclamation);
        return;
    }
    const QString key = QString::number(cheque->key);
    if (cheque->isReceived())
        pv::form<frmRecieve>().edit(key, this);
    else
        pv::form<frmAdj>().edit(key, this);
}

void frmRep::FG_DblClick()
{
    // A double-click opens the cheque and changes no mark: its first click
    // turned one, which is given back.
    for (int r = 2; clickTurned_ != 0 && r <= FG->rows() - 3 && r < listed_.size(); ++r)
        if (listed_[r].key == clickTurned_)
            turnMark(r);
    clickSettled();
    if (FG->row() >= 2 && FG->row() <= FG->rows() - 3)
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
    if (!cheque) {
        message(QStringLiteral("First select a valid row"), pv::dlg::Buttons::Ok, pv::dlg::Icon::None);
        return;
    }
    const std::optional<Currency> received = Currency::parse(cheque->received);
    if (!received || received->isZero()) {
        message(QStringLiteral("Amount is Zero,Select a valid entry"), pv::dlg::Buttons::Ok, pv::dlg::Icon::None);
        return;
    }
    pv::cheque::openReceiptVoucher(this, cheque->key);
}
