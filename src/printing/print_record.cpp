/*
 * Builds the register row of a printed cheque and takes it through tblChequeDet. The row is stored
 * as reservedStatus() before paper and claimed by writing a time token into `reserved` under
 * store::ChequeLock. After the page it is set "Printed", or released or removed. claim serves both
 * claimPreparedRow, which tests the row against the cheque about to print through
 * preparedRowProblem, and claimRow, which tests it against what a window shows through
 * holdsCheque. Each writing step opens its own lock and commits it, so a caller goes claim, page,
 * then setPreparedRowPrinted or setClaimedRowPrinted on success and releasePreparedRow on failure.
 * recordGroup does the same for a group through storeCheques, the caller's sendOut, dropTakenRow
 * and setChequesStatus.
 */
#include "printing/print_record.h"

#include <algorithm>

#include "platform/db.h"

namespace pv::printing {

namespace {
// Stands for "no date": a security cheque is recorded with it, and a cheque dated with it is
// recorded with today instead.
const QDate noDate(2000, 1, 1);
}

// Security wins over any date the cheque carries; an invalid date and noDate both fall through to
// today.
QDate recordedChequeDate(const QDate& chequeDate, bool security, const QDate& today)
{
    if (security)
        return noDate;
    if (!chequeDate.isValid() || chequeDate == noDate)
        return today;
    return chequeDate;
}

std::optional<PrintedChequeRow> printedChequeRow(const ChequeFields& cheque, const QString& payeeTag,
                                                 const QString& reference, qint64 accAutokey,
                                                 const SessionState& session, const QDate& today, QString* error)
{
    // The number is tested before the amount, so a bad number is the reason given even when the
    // amount is unreadable too; error is written only on failure and must point somewhere then.
    const std::optional<qint64> number = store::readChequeNumber(cheque.chequeNo);
    if (!number) {
        *error = store::chequeNumberRefusal(cheque.chequeNo.trimmed());
        return std::nullopt;
    }
    const qint64 cno = *number;
    // An empty amountValue means the figures could not be read; the text shown in the message is
    // the amount as typed.
    if (!cheque.amountValue) {
        *error = QStringLiteral("The amount \"%1\" could not be read: the cheque is not printed.").arg(cheque.amount.text);
        return std::nullopt;
    }
    PrintedChequeRow r;
    r.accAutokey = accAutokey;
    r.compAutokey = session.curCompAutokey;
    // The cheque window pads a payee placed on the right with blanks.
    r.party = payeeTag.trimmed();
    r.odate = today;
    // A security cheque is recorded with noDate whatever date it carries.
    r.cdate = recordedChequeDate(cheque.chequeDate, session.printSecurity, today);
    r.amt = *cheque.amountValue;
    r.bank = cheque.account;
    r.ref = reference;
    r.cno = cno;
    r.userAutokey = session.curUserAutokey;
    // The flag is stored as the text "1" or "0".
    r.sec = session.printSecurity ? QStringLiteral("1") : QStringLiteral("0");
    r.towords = session.chqToWords;
    return r;
}

// The one spelling of the claimed status; preparedRowProblem compares it case-insensitively, and
// recordGroup and dropTakenRow's message use it.
QString reservedStatus()
{
    return QStringLiteral("Prepared");
}

QString numberTakenMeanwhileQuestion(const QString& number)
{
    return QStringLiteral("The cheque number %1 was taken by another desktop while this cheque was prepared, and "
                          "nothing has been printed yet.\nPrint it with this number all the same?")
        .arg(number);
}

QString numberTakenMeanwhileText(const QString& number)
{
    return QStringLiteral("The cheque number %1 was taken by another desktop meanwhile. Nothing was printed.").arg(number);
}

namespace {

// Copies the printed row field by field and adds the status; reserved and amtRec are not set here.
store::ChequeRow chequeRow(const PrintedChequeRow& r, const QString& status)
{
    store::ChequeRow row;
    row.accAutokey = r.accAutokey;
    row.compAutokey = r.compAutokey;
    row.party = r.party;
    row.odate = r.odate;
    row.cdate = r.cdate;
    row.amt = r.amt;
    row.bank = r.bank;
    row.ref = r.ref;
    row.cno = r.cno;
    row.userAutokey = r.userAutokey;
    row.status = status;
    row.sec = r.sec;
    row.towords = r.towords;
    return row;
}

} // namespace

// Only converts and hands over; the number test and the NumberTaken outcome come from
// store::storeCheque.
store::StoreResult storePrintedCheque(db::Connection& con, const PrintedChequeRow& r, store::Numbering numbering,
                                      const QString& status)
{
    store::ChequeRow row = chequeRow(r, status);
    return store::storeCheque(con, row, numbering);
}

namespace {

// Zero-padded to at least six places: 42 becomes "000042", while a number of seven digits or more
// is left as it is.
QString sixDigits(qint64 cno)
{
    return QStringLiteral("%1").arg(cno, 6, 10, QLatin1Char('0'));
}

// Starts with a blank so it can be appended straight after a sentence.
const QString nothingPrinted = QStringLiteral(" Nothing was printed.");

// A failed step of a claim, in words (the driver's text is no use to the
// user at the printer).
QString failedStep(db::Connection& con)
{
    return con.lastErrorInWords();
}

// The row of `key` as stored, with its claim in `reserved`; nothing with
// why when it cannot be read or is no longer in the register.
std::optional<store::ChequeRow> storedRow(db::Connection& con, qint64 key, const QString& number, QString* why)
{
    db::RecordSet rs(con);
    if (!rs.open(QStringLiteral("SELECT AccAutokey, compAutokey, cno, amt, party, cdate, status, reserved, amtRec, "
                                "bank, ref FROM tblChequeDet WHERE CAutokey = ?"),
                 {key})) {
        *why = con.lastErrorInWords();
        return std::nullopt;
    }
    if (rs.recordCount() == 0) {
        *why = number.isEmpty() ? QStringLiteral("The cheque is no longer in the register.")
                                : QStringLiteral("The cheque %1 is no longer in the register.").arg(number);
        return std::nullopt;
    }
    store::ChequeRow r;
    r.accAutokey = rs.integer(0);
    r.compAutokey = rs.integer(1);
    r.cno = rs.integer(2);
    r.amt = rs.money(3);
    r.party = rs.text(4);
    r.cdate = rs.date(5);
    r.status = rs.text(6);
    // Kept as the claim token; claim treats a missing value like 0, which means no one holds the
    // row.
    r.reserved = rs.integer(7);
    r.amtRec = rs.money(8);
    r.bank = rs.text(9);
    r.ref = rs.text(10);
    return r;
}

// Why the row cannot carry the printed cheque, without what became of the
// page.
std::optional<QString> preparedRowProblem(const store::ChequeRow& row, const PrintedChequeRow& printed)
{
    const QString number = sixDigits(printed.cno);
    // Tested in order: an empty status, then a status other than the reserved one in any letter
    // case, then any difference in values. The first test that fails gives the reason.
    const QString status = row.status.trimmed();
    if (status.isEmpty())
        return QStringLiteral("The cheque %1 has no status in the register, so it is not %2: it is reprinted from the "
                              "register.")
            .arg(number, reservedStatus());
    if (status.compare(reservedStatus(), Qt::CaseInsensitive) != 0)
        return QStringLiteral("The cheque %1 is %2 in the register, no longer %3: it is reprinted from the register.")
            .arg(number, status, reservedStatus());
    // shownCheque gives the printed account key, four decimals and no status, so the status is not
    // compared a second time here.
    if (!holdsCheque(row, shownCheque(printed)))
        return QStringLiteral("The register holds the cheque %1 with other values than those printed: save it first.")
            .arg(number);
    return std::nullopt;
}

// The row holds the cheque shown but for its status, which became "Printed"
// since the window read it: a leaf of it came out meanwhile, here or on
// another desktop, which is no change of the cheque.
bool printedSinceShown(const store::ChequeRow& stored, ShownCheque shown)
{
    // For example, the window showed "Prepared" and the row now reads "Printed" with the same
    // values: the status is left out of the comparison and the answer is true. A window that
    // showed no status, or already showed "Printed", gets false.
    const QString printed = QStringLiteral("Printed");
    if (!shown.status || shown.status->trimmed().compare(printed, Qt::CaseInsensitive) == 0
        || stored.status.trimmed().compare(printed, Qt::CaseInsensitive) != 0)
        return false;
    // shown is a copy, so clearing its status leaves the caller's cheque untouched.
    shown.status.reset();
    return holdsCheque(stored, shown);
}

// The claim of claimPreparedRow (`printed`) and claimRow (`shown`).
PreparedClaim claim(db::Connection& con, qint64 key, const PrintedChequeRow* printed, const ShownCheque* shown,
                    bool takeOverStale)
{
    // result starts as Refused with no text; each Refused return below fills in text, and Changed
    // and PrintedAlready return with the row instead.
    PreparedClaim result;
    // The reads and the claim's write below all happen under this one lock, which is committed
    // only at the end; every early return leaves without committing.
    store::ChequeLock lock(con, key, {}, store::ChequeLock::Claims::Ignore);
    if (!lock.ok()) {
        result.text = lock.error() + nothingPrinted;
        return result;
    }
    QString why;
    const std::optional<store::ChequeRow> row = storedRow(con, key, printed ? sixDigits(printed->cno) : QString(), &why);
    if (!row) {
        result.text = why + nothingPrinted;
        return result;
    }
    // claimPreparedRow tests the row against the cheque about to print. claimRow first copies the
    // row into result, so its caller sees it even when it is Changed.
    if (printed) {
        if (const std::optional<QString> problem = preparedRowProblem(*row, *printed)) {
            result.text = *problem + nothingPrinted;
            return result;
        }
    } else {
        result.row = *row;
        if (!holdsCheque(*row, *shown)) {
            result.outcome = printedSinceShown(*row, *shown) ? PreparedClaim::Outcome::PrintedAlready
                                                             : PreparedClaim::Outcome::Changed;
            return result;
        }
    }
    // The time read here serves both as the new token and for judging the age of a claim already
    // held.
    const std::optional<qint64> now = store::claimClock(con);
    if (!now) {
        result.text = failedStep(con) + nothingPrinted;
        return result;
    }
    const QString number = sixDigits(row->cno);
    // A reserved value of 0, or none at all, means the row is free.
    const qint64 held = row->reserved.value_or(0);
    if (held != 0) {
        // A live claim is refused even with takeOverStale. The wording tells a claim this desktop
        // left taken apart from another desktop's.
        if (!store::claimIsStale(held, *now)) {
            result.text = (store::claimLeftTakenHere(con, key, held)
                               ? store::claimedHereText(row->cno)
                               : QStringLiteral("The cheque %1 is being printed on another desktop.").arg(number))
                          + nothingPrinted;
            return result;
        }
        // Stale answers with the question and claims nothing; after the user agrees, the caller
        // calls again with takeOverStale true.
        if (!takeOverStale) {
            result.outcome = PreparedClaim::Outcome::Stale;
            // The minutes are whole: staleClaimSeconds / 60 drops any remainder, so 630 seconds
            // reads as 10.
            result.text = QStringLiteral("The cheque %1 was taken for printing more than %2 minutes ago by a desktop "
                                         "that has not finished printing it: that print may have stopped before or "
                                         "after its leaf came out. Nothing has been printed here yet.\nPrint the "
                                         "cheque here all the same?")
                              .arg(number)
                              .arg(staleClaimSeconds / 60);
            return result;
        }
    }
    // The token is kept at 1 or above, so that a claim never writes 0, which reads as free; a
    // clock reading of 0 gives token 1.
    const qint64 token = std::max<qint64>(*now, 1);
    // The write and the commit succeed or fail together; if either fails, the claim is refused and
    // not taken.
    if (!db::update(con, QStringLiteral("tblChequeDet"), {{QStringLiteral("reserved"), token}},
                    QStringLiteral("CAutokey = ?"), {key})
        || !lock.commit()) {
        result.text = QStringLiteral("The cheque %1 could not be taken for printing: ").arg(number) + failedStep(con)
                      + nothingPrinted;
        return result;
    }
    // Taken anew (or over): a claim this desktop left taken is gone.
    store::forgetClaimLeftTaken(con, key);
    result.outcome = PreparedClaim::Outcome::Claimed;
    result.token = token;
    // For claimPreparedRow, result.row stays default apart from this token, since only claimRow
    // filled it from the stored row.
    result.row.reserved = token;
    return result;
}

} // namespace

ShownCheque shownCheque(const PrintedChequeRow& printed)
{
    ShownCheque c;
    c.account = printed.accAutokey;
    c.bank = printed.bank;
    c.compAutokey = printed.compAutokey;
    c.cno = printed.cno;
    c.amt = printed.amt;
    c.party = printed.party;
    c.cdate = printed.cdate;
    return c;
}

bool holdsCheque(const store::ChequeRow& stored, const ShownCheque& shown)
{
    // With an account key the keys are compared; otherwise the trimmed bank texts are compared.
    const bool sameAccount = shown.account ? stored.accAutokey == *shown.account
                                           : stored.bank.trimmed() == shown.bank.trimmed();
    // The amount compared is amtRec when shown.received is set, rounded to shown.decimals. A
    // stored 12.34567 matches 12.3457 shown at four places. The status is compared only when the
    // window shows one.
    const pv::Currency amount = shown.received ? stored.amtRec : stored.amt;
    return sameAccount && stored.compAutokey == shown.compAutokey && stored.cno == shown.cno
        && amount.rounded(shown.decimals) == shown.amt && stored.party.trimmed() == shown.party.trimmed()
        && stored.cdate == shown.cdate && (!shown.status || stored.status.trimmed() == shown.status->trimmed());
}

PreparedClaim claimPreparedRow(db::Connection& con, qint64 key, const PrintedChequeRow& printed, bool takeOverStale)
{
    return claim(con, key, &printed, nullptr, takeOverStale);
}

PreparedClaim claimRow(db::Connection& con, qint64 key, const ShownCheque& shown, bool takeOverStale)
{
    return claim(con, key, nullptr, &shown, takeOverStale);
}

QString staleClaimDeclinedText(qint64 cno)
{
    return QStringLiteral("The cheque %1 stays \"%2\", taken for printing by another desktop.")
               .arg(sixDigits(cno), reservedStatus())
           + nothingPrinted;
}

QString releasePreparedRow(db::Connection& con, qint64 key, qint64 token, const QString& said)
{
    store::ChequeLock lock(con, key, {}, store::ChequeLock::Claims::Ignore);
    // locked picks the words for a failure: the connection's error when the lock held, the lock's
    // own error when it did not.
    const bool locked = lock.ok();
    // Only its own claim: another desktop may have taken it over meanwhile.
    if (locked
        && db::update(con, QStringLiteral("tblChequeDet"), {{QStringLiteral("reserved"), 0}},
                      QStringLiteral("CAutokey = ? AND reserved = ?"), {key, token})
        && lock.commit()) {
        store::forgetClaimLeftTaken(con, key);
        // An empty result means the claim was released and there is nothing to add to the message.
        return {};
    }
    // Left in the row, where it tells no desktop apart: remembered, so that
    // meeting it again here is said as this desktop's own.
    store::rememberClaimLeftTaken(con, key, token);
    // Whether a leaf went out is said by the caller: these words say only
    // what became of the claim.
    const QString cause = locked ? failedStep(con) : lock.error();
    const QString minutes = QString::number(staleClaimSeconds / 60);
    // A cause already named in `said`, such as a lost server, is not repeated. An empty cause
    // never counts as repeated.
    if (!cause.isEmpty() && said.contains(cause))
        return QStringLiteral("\nThe cheque stays taken for printing by this desktop, for the same reason: no desktop "
                              "can print it for %1 minutes.")
            .arg(minutes);
    return QStringLiteral("\nThe cheque stays taken for printing by this desktop (%1): no desktop can print it for %2 "
                          "minutes.")
        .arg(cause, minutes);
}

// No token is tested here; preparedRowProblem decides, so a page that is out marks its row even
// when another desktop holds the claim.
bool setPreparedRowPrinted(db::Connection& con, qint64 key, const PrintedChequeRow& printed, QString* error)
{
    store::ChequeLock lock(con, key, {}, store::ChequeLock::Claims::Ignore);
    if (!lock.ok()) {
        *error = lock.error();
        return false;
    }
    // Changed on another desktop while the page went out: left as it is.
    QString why;
    const std::optional<store::ChequeRow> row = storedRow(con, key, sixDigits(printed.cno), &why);
    if (!row) {
        *error = why;
        return false;
    }
    if (const std::optional<QString> problem = preparedRowProblem(*row, printed)) {
        *error = *problem;
        return false;
    }
    // sec and towords are written as printed, and reserved is cleared in the same commit as the
    // status.
    if (!db::update(con, QStringLiteral("tblChequeDet"),
                    {{QStringLiteral("status"), QStringLiteral("Printed")},
                     {QStringLiteral("sec"), printed.sec},
                     {QStringLiteral("towords"), printed.towords},
                     {QStringLiteral("reserved"), 0}},
                    QStringLiteral("CAutokey = ?"), {key})
        || !lock.commit()) {
        *error = failedStep(con);
        return false;
    }
    return true;
}

bool setClaimedRowPrinted(db::Connection& con, qint64 key, qint64 token, QString* error)
{
    store::ChequeLock lock(con, key, {}, store::ChequeLock::Claims::Ignore);
    if (!lock.ok()) {
        *error = lock.error();
        return false;
    }
    // written counts the rows the update touched. A committed update that touched none means
    // reserved no longer equals token, and the row stays as the other desktop left it.
    int written = 0;
    if (!db::update(con, QStringLiteral("tblChequeDet"),
                    {{QStringLiteral("status"), QStringLiteral("Printed")}, {QStringLiteral("reserved"), 0}},
                    QStringLiteral("CAutokey = ? AND reserved = ?"), {key, token}, &written)
        || !lock.commit()) {
        *error = failedStep(con);
        return false;
    }
    if (written == 0) {
        *error = QStringLiteral("another desktop took its print over meanwhile.");
        return false;
    }
    return true;
}

QString dropTakenRow(db::Connection& con, qint64 key, qint64 compAutokey)
{
    const store::DeleteResult r = store::deleteCheque(con, key, compAutokey);
    // A row already gone counts as removed; any other outcome gives a line that starts with a
    // newline.
    if (r.outcome == store::DeleteResult::Deleted || r.outcome == store::DeleteResult::Gone)
        return {};
    return QStringLiteral("\nThe register row taken for this cheque (status \"%1\") could not be removed: %2")
        .arg(reservedStatus(),
             r.outcome == store::DeleteResult::VouchersChanged ? QStringLiteral("it has a voucher now.") : r.error);
}

GroupRecord recordGroup(db::Connection& con, const QVector<HeldCheque>& group,
                        const std::function<int(int n, QString* error)>& sendOut)
{
    GroupRecord result;
    // (1) The longest first part of the group whose rows can be stored: a
    // refusal at one cheque stores the cheques before it again without it
    // (in the rare case of a refusal, a second transaction).
    int n = int(group.size());
    // keys stays empty until a store succeeds, and then it lines up with the first n cheques.
    QVector<qint64> keys;
    while (n > 0) {
        QVector<store::ChequeRow> rows;
        QVector<store::Numbering> numberings;
        for (int i = 0; i < n; ++i) {
            rows << chequeRow(group[i].row, reservedStatus());
            numberings << group[i].numbering;
        }
        const store::StoreResult stored = store::storeCheques(con, rows, numberings);
        if (stored.stored()) {
            keys = stored.keys;
            break;
        }
        // stop and error keep the last refusal, even after a shorter part of the group has been
        // stored.
        result.stop = stored.outcome == store::StoreResult::NumberTaken ? GroupRecord::Stop::NumberTaken
                                                                        : GroupRecord::Stop::StoreFailed;
        result.error = stored.outcome == store::StoreResult::NumberTaken
                           ? numberTakenMeanwhileText(group[stored.row].chequeNo)
                           : stored.error;
        // Retries with the cheques before the refused one: a group of 5 refused at row 3 retries
        // with 3. The clamp takes n down by at least one on every refusal, so the loop ends.
        n = std::clamp(stored.row, 0, n - 1);
    }
    // Nothing could be stored: out is 0 and the reason is the last refusal.
    if (n == 0)
        return result;

    // (2) Their pages out; the rows of pages that did not go out removed.
    QString error;
    // The answer is clamped to 0..n, so a count above n reads as all out and a negative count as
    // none.
    const int out = std::clamp(sendOut(n, &error), 0, n);
    QString left;
    // Each row stored for a page that did not go out is removed by its key; any failures gather in
    // left.
    for (int i = out; i < n; ++i)
        left += dropTakenRow(con, keys[i], group[i].row.compAutokey);
    if (out < n) {
        // What the register holds of the group: the cheques before `out`
        // went out and are recorded, the rest are not.
        const QString notRecorded = out + 1 == n
                                        ? QStringLiteral("Cheque %1 is not recorded").arg(group[out].chequeNo)
                                        : QStringLiteral("Cheques %1 to %2 are not recorded")
                                              .arg(group[out].chequeNo, group[n - 1].chequeNo);
        result.stop = GroupRecord::Stop::OutputFailed;
        result.error = error + QLatin1Char('\n') + notRecorded
                       + QStringLiteral("; the cheques recorded as printed before them went out.") + left;
    }
    result.out = out;
    // Only the keys of the cheques that went out, in group order.
    result.rowKeys = keys.mid(0, out);

    // (3) Printed.
    if (out > 0
        && !store::setChequesStatus(con, result.rowKeys, group[0].row.compAutokey, QStringLiteral("Printed"),
                                    &result.statusError)
        && result.statusError.isEmpty())
        result.statusError = con.lastErrorInWords();
    return result;
}

} // namespace pv::printing
