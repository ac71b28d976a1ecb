/*
 * Reads and writes payment and receipt vouchers (one header row per cheque plus its bill lines)
 * and the cheque row that a payment voucher window edits. Both kinds share every query: names maps
 * a Kind to its tables and columns, and the header's key column is the header table name without
 * its first three characters ("tblPV" gives "PVAutokey"). Each write runs under a
 * store::ChequeLock on the cheque. saveVoucher, deleteVoucher and saveChequeAndVoucher take that
 * lock, writeVoucher and replaceLines work inside it, and the lock is committed only after every
 * step succeeded. The readers report a failed query through an optional error text, which they
 * leave alone when the pointer is null.
 */
#include "vouchers/voucherstore.h"

#include "data/chequestore.h"

namespace pv::vouchers {

namespace {

// An invalid or default QDate is passed as a null QVariant of date type, the column's empty value,
// rather than as an invalid date.
QVariant dateValue(const QDate& d)
{
    return d.isValid() ? QVariant(d) : QVariant(QMetaType::fromType<QDate>());
}

QVariant money(db::Connection& con, Currency c)
{
    return db::moneyValue(con, c);
}

// Every reader here takes an optional error pointer; a null one means the caller only looks at the
// returned value.
void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Whether the company has a voucher of that number (another than the
// header row `exceptRow`).
std::optional<bool> numberTaken(db::Connection& con, Kind kind, qint64 compAutokey, qint64 number, qint64 exceptRow,
                                QString* error)
{
    const KindNames& n = names(kind);
    // The key column is built from the header table name ("tblRV" gives "RVAutokey"). exceptRow
    // leaves that one header row out of the count.
    const QVariant count = db::scalar(con,
                                      QStringLiteral("SELECT count(*) FROM %1 WHERE compAutokey = ? AND %2 = ? "
                                                     "AND %3Autokey <> ?")
                                          .arg(n.header, n.number, n.header.mid(3)),
                                      {compAutokey, number, exceptRow});
    // An invalid scalar means the count could not be read: nullopt with the error, kept apart from
    // false, which means the number is free.
    if (!count.isValid()) {
        setError(error, con.lastErrorInWords());
        return std::nullopt;
    }
    return count.toLongLong() > 0;
}

// Rewrites all of a cheque's lines: it deletes the stored ones, then inserts `lines` in order, so
// an empty vector leaves the voucher without lines. It stops at the first failed statement with
// the connection's words in `error`; writeVoucher then fails, and its callers do not commit.
bool replaceLines(db::Connection& con, Kind kind, qint64 chequeKey, const QVector<Line>& lines, QString& error)
{
    const KindNames& n = names(kind);
    if (!db::exec(con, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(n.lines, n.lineKey), {chequeKey})) {
        error = con.lastErrorInWords();
        return false;
    }
    for (const Line& l : lines) {
        if (!db::insert(con, n.lines,
                        {{n.lineKey, chequeKey},
                         {QStringLiteral("billno"), l.billno},
                         {QStringLiteral("billdate"), l.billdate},
                         {QStringLiteral("descr"), l.descr},
                         {QStringLiteral("amount"), money(con, l.amount)}})
                 .isValid()) {
            error = con.lastErrorInWords();
            return false;
        }
    }
    return true;
}

} // namespace

// The two sets of names are built once. Any kind other than Payment gets the receipt names (tblRV,
// tblRVDet, rvno and its two line columns).
const KindNames& names(Kind kind)
{
    static const KindNames pv{QStringLiteral("tblPV"), QStringLiteral("tblPVDet"), QStringLiteral("pvno"),
                              QStringLiteral("pvauto"), QStringLiteral("pvkey")};
    static const KindNames rv{QStringLiteral("tblRV"), QStringLiteral("tblRVDet"), QStringLiteral("rvno"),
                              QStringLiteral("rvauto"), QStringLiteral("rvkey")};
    return kind == Kind::Payment ? pv : rv;
}

// Returns the highest number of the kind in the company plus one: a stored maximum of 41 gives 42,
// and no voucher yet (no row, or a NULL maximum) gives 1. It reserves nothing; writeVoucher calls
// it after taking the company's advisory lock on PostgreSQL.
std::optional<qint64> nextNumber(db::Connection& con, Kind kind, qint64 compAutokey, QString* error)
{
    const KindNames& n = names(kind);
    db::RecordSet rs(con);
    if (!rs.open(QStringLiteral("SELECT max(%1) FROM %2 WHERE compAutokey = ?").arg(n.number, n.header),
                 {compAutokey})) {
        setError(error, con.lastErrorInWords());
        return std::nullopt;
    }
    if (rs.recordCount() == 0 || rs.field(0).isNull())
        return 1;
    return rs.integer(0) + 1;
}

// Pads to five digits with zeros: 42 gives "00042", while a longer number keeps all its digits
// (123456 stays "123456").
QString numberText(qint64 number)
{
    return QStringLiteral("%1").arg(number, 5, 10, QLatin1Char('0'));
}

// Lines come in the order of the line table's order column. A failed read returns an empty vector,
// the same as a voucher without lines; only `*error` tells them apart.
QVector<Line> loadLines(db::Connection& con, Kind kind, qint64 chequeKey, QString* error)
{
    const KindNames& n = names(kind);
    QVector<Line> out;
    db::RecordSet rs(con);
    if (!rs.open(QStringLiteral("SELECT billno, billdate, descr, amount FROM %1 WHERE %2 = ? ORDER BY %3")
                     .arg(n.lines, n.lineKey, n.lineOrder),
                 {chequeKey})) {
        setError(error, con.lastErrorInWords());
        return out;
    }
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        out.push_back({rs.text(0), rs.text(1), rs.text(2), rs.money(3)});
    return out;
}

// Reads through SELECT *, so the fields are taken by position and depend on the table keeping the
// column order given below. When a cheque has several header rows, the one with the lowest key is
// read. A missing voucher and a failed read both give nullopt; only a failed read sets `*error`.
std::optional<Voucher> loadVoucher(db::Connection& con, Kind kind, qint64 chequeKey, QString* error)
{
    const KindNames& n = names(kind);
    db::RecordSet rs(con);
    // Stored column order: key, number, bank, descr, cno, amount, party,
    // ref, cdate, vdate, chkAutokey, compAutokey.
    if (!rs.open(QStringLiteral("SELECT * FROM %1 WHERE chkAutokey = ? ORDER BY %2Autokey")
                     .arg(n.header, n.header.mid(3)),
                 {chequeKey})) {
        setError(error, con.lastErrorInWords());
        return std::nullopt;
    }
    if (rs.recordCount() == 0)
        return std::nullopt;
    Voucher v;
    v.rowKey = rs.integer(0);
    Header& h = v.header;
    h.number = rs.integer(1);
    h.bank = rs.text(2);
    h.descr = rs.text(3);
    h.cno = rs.integer(4);
    h.amount = rs.money(5);
    h.party = rs.text(6);
    h.ref = rs.text(7);
    h.cdate = rs.date(8);
    h.vdate = rs.date(9);
    h.chequeKey = rs.integer(10);
    h.compAutokey = rs.integer(11);
    // The lines are read with the same error pointer: a failed line read still returns the
    // voucher, with no lines and the error set.
    v.lines = loadLines(con, kind, chequeKey, error);
    return v;
}

// Returns the cheque key of the company's voucher with that number. A missing voucher and a failed
// read both give nullopt, and only the failed read sets `*error`; when rows repeat, the first one
// is used.
std::optional<qint64> findByNumber(db::Connection& con, Kind kind, qint64 compAutokey, qint64 number, QString* error)
{
    const KindNames& n = names(kind);
    db::RecordSet rs(con);
    if (!rs.open(QStringLiteral("SELECT chkAutokey FROM %1 WHERE %2 = ? AND compAutokey = ?").arg(n.header, n.number),
                 {number, compAutokey})) {
        setError(error, con.lastErrorInWords());
        return std::nullopt;
    }
    if (rs.recordCount() == 0)
        return std::nullopt;
    return rs.integer(0);
}

// Stores one voucher header and its lines inside the caller's lock and commits nothing itself. The
// steps run in this order: the cheque number's range, the company lock, the test whether the
// cheque has a header, the number, the header write and then the lines. The first failure returns
// with result.error set and result.ok false.
SaveResult writeVoucher(db::Connection& con, Kind kind, const Header& header, const QVector<Line>& lines,
                        bool existing)
{
    const KindNames& n = names(kind);
    SaveResult result;
    if (!store::chequeNumberInRange(header.cno)) {
        result.error = store::numberOutOfRangeText(header.cno);
        return result;
    }
    // The company's vouchers of a kind, one writer at a time on a shared
    // server (SQLite writers hold the database's write lock already). Taken
    // after the account's lock the caller holds, never before it; the test
    // whether the cheque has a voucher comes after both.
    if (con.engine() == db::Engine::Postgres
        && !db::exec(con, QStringLiteral("SELECT pg_advisory_xact_lock(?, ?)"),
                     {int(0x50560000 + int(kind)), int(header.compAutokey)})) {
        result.error = con.lastErrorInWords();
        return result;
    }
    db::RecordSet rs(con);
    if (!rs.open(QStringLiteral("SELECT %1Autokey, compAutokey, %3 FROM %2 WHERE chkAutokey = ? ORDER BY %1Autokey")
                     .arg(n.header.mid(3), n.header, n.number),
                 {header.chequeKey})) {
        result.error = con.lastErrorInWords();
        return result;
    }
    // `existing` says the window holds a saved voucher; when its row has vanished the save is
    // refused with voucherGone instead of inserting a new header.
    const bool exists = rs.recordCount() > 0;
    if (existing && !exists) {
        result.voucherGone = true;
        result.error = voucherGoneText();
        return result;
    }
    // A saved voucher keeps its stored row and company. compAutokey is not among the updated
    // columns below, so an update never moves a voucher to another company.
    const qint64 rowKey = exists ? rs.integer(0) : 0;
    const qint64 company = exists ? rs.integer(1) : header.compAutokey;
    // A voucher saved again keeps the number it was given; a new one takes
    // the proposal, or the company's next number when the proposal was
    // taken by another save since it was shown.
    qint64 number = exists ? rs.integer(2) : header.number;
    // Example: the window proposed 17 and another desktop saved 17 since. numberTaken is true,
    // nextNumber reads a maximum of 17, and the voucher is stored as 18, which numberMovedText
    // then reports. Passing 0 as exceptRow lets every header row of the company count.
    if (!exists) {
        const std::optional<bool> taken = numberTaken(con, kind, company, number, 0, &result.error);
        if (!taken)
            return result;
        if (*taken) {
            const std::optional<qint64> next = nextNumber(con, kind, company, &result.error);
            if (!next)
                return result;
            number = *next;
        }
    }
    // The number is written on an update too, but for an existing voucher it is the stored number,
    // so it does not change.
    const db::Values values{{n.number, number},
                            {QStringLiteral("bank"), header.bank},
                            {QStringLiteral("descr"), header.descr},
                            {QStringLiteral("cno"), header.cno},
                            {QStringLiteral("amount"), money(con, header.amount)},
                            {QStringLiteral("party"), header.party},
                            {QStringLiteral("ref"), header.ref},
                            {QStringLiteral("cdate"), dateValue(header.cdate)},
                            {QStringLiteral("vdate"), dateValue(header.vdate)}};
    if (exists) {
        if (!db::update(con, n.header, values, n.header.mid(3) + QStringLiteral("Autokey = ?"), {rowKey})) {
            result.error = con.lastErrorInWords();
            return result;
        }
        result.rowKey = rowKey;
    } else {
        // chkAutokey and compAutokey are written only on insert; they tie the new header to its
        // cheque and its company.
        db::Values all = values;
        all.push_back({QStringLiteral("chkAutokey"), header.chequeKey});
        all.push_back({QStringLiteral("compAutokey"), company});
        // The key column is named so that insert returns the new row's key; an invalid key means
        // the insert failed.
        const QVariant key = db::insert(con, n.header, all, n.header.mid(3) + QStringLiteral("Autokey"));
        if (!key.isValid()) {
            result.error = con.lastErrorInWords();
            return result;
        }
        result.rowKey = key.toLongLong();
    }
    // result.number and result.ok are set only once the lines were stored as well as the header.
    if (!replaceLines(con, kind, header.chequeKey, lines, result.error))
        return result;
    result.number = number;
    result.ok = true;
    return result;
}

QString chequeGoneText()
{
    return QStringLiteral("The cheque of this voucher is no longer in the register: the voucher was not saved.");
}

QString voucherGoneText()
{
    return QStringLiteral("This voucher was deleted on another desktop meanwhile: nothing was saved. Press Save again "
                          "to store it as a new voucher.");
}

QString voucherDeletedAlreadyText()
{
    return QStringLiteral("This voucher was deleted on another desktop already.");
}

// Checks that a voucher can still be printed: its cheque exists and, when `voucherHeld` (the
// window shows a saved voucher), its header row exists too. `*voucherGone` is reset first and set
// only for a missing voucher.
std::optional<QString> printRefusal(db::Connection& con, Kind kind, qint64 chequeKey, bool voucherHeld,
                                    bool* voucherGone)
{
    if (voucherGone)
        *voucherGone = false;
    const auto count = [&](const QString& sql) {
        return db::scalar(con, sql, {chequeKey});
    };
    const QVariant cheques = count(QStringLiteral("SELECT count(*) FROM tblChequeDet WHERE CAutokey = ?"));
    // The voucher count runs only when the cheque count was read. Either read failing leaves
    // `vouchers` invalid, and the message then carries the connection's last error.
    const QVariant vouchers =
        cheques.isValid() ? count(QStringLiteral("SELECT count(*) FROM %1 WHERE chkAutokey = ?").arg(names(kind).header))
                          : QVariant();
    if (!vouchers.isValid())
        return QStringLiteral("The register could not be read: ") + con.lastErrorInWords();
    // The cheque is tested first, so a cheque deleted together with its vouchers is reported as
    // the cheque gone.
    if (cheques.toLongLong() == 0)
        return QStringLiteral("Its cheque is no longer in the register: it was deleted on another desktop.");
    if (voucherHeld && vouchers.toLongLong() == 0) {
        if (voucherGone)
            *voucherGone = true;
        return QStringLiteral("It is no longer in the register: it was deleted on another desktop.");
    }
    return std::nullopt;
}

// Example: a new voucher shown as 17 and stored as 18 gives "The voucher number 00017 is taken:
// the voucher is saved as number 00018." Shown 17 and stored 17 gives nothing.
std::optional<QString> numberMovedText(qint64 shown, qint64 stored, bool existing)
{
    if (shown == stored)
        return std::nullopt;
    if (existing)
        return QStringLiteral("The voucher is saved with its number %1: a saved voucher keeps its number, %2 was "
                              "not given to it.")
            .arg(numberText(stored), numberText(shown));
    return QStringLiteral("The voucher number %1 is taken: the voucher is saved as number %2.")
        .arg(numberText(shown), numberText(stored));
}

// Takes the cheque's lock before anything is read and commits only after writeVoucher succeeded. A
// failure from writeVoucher is returned as it came, uncommitted; a failed commit returns the
// connection's words.
SaveResult saveVoucher(db::Connection& con, Kind kind, const Header& header, const QVector<Line>& lines,
                       bool existing)
{
    // Under the lock of the cheque's account, as every write of its rows.
    store::ChequeLock lock(con, header.chequeKey);
    if (!lock.ok())
        return {false, 0, 0, false, lock.error()};
    // A voucher is kept with its cheque only: never one without it.
    if (!lock.exists())
        return {false, 0, 0, false, chequeGoneText()};
    SaveResult r = writeVoucher(con, kind, header, lines, existing);
    if (r.ok && !lock.commit())
        return {false, 0, 0, false, con.lastErrorInWords()};
    return r;
}

// Deletes a voucher's lines and its header under the cheque's lock. The header count comes first,
// so that a voucher already deleted elsewhere is reported with `*gone` and its own text rather
// than as a delete of nothing.
bool deleteVoucher(db::Connection& con, Kind kind, qint64 chequeKey, QString* error, bool* gone)
{
    const KindNames& n = names(kind);
    store::ChequeLock lock(con, chequeKey);
    if (gone)
        *gone = false;
    if (lock.ok()) {
        const QVariant headers =
            db::scalar(con, QStringLiteral("SELECT count(*) FROM %1 WHERE chkAutokey = ?").arg(n.header), {chequeKey});
        if (!headers.isValid()) {
            setError(error, con.lastErrorInWords());
            return false;
        }
        if (headers.toLongLong() == 0) {
            if (gone)
                *gone = true;
            setError(error, voucherDeletedAlreadyText());
            return false;
        }
    }
    // The lines go before the header. A failed lock stops the chain at its first term, and commit
    // runs only after both deletes succeeded.
    const bool ok = lock.ok()
                    && db::exec(con, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(n.lines, n.lineKey), {chequeKey})
                    && db::exec(con, QStringLiteral("DELETE FROM %1 WHERE chkAutokey = ?").arg(n.header), {chequeKey})
                    && lock.commit();
    // The lock's error text is used only when the lock failed and has one; otherwise the
    // connection's last error is given.
    if (!ok)
        setError(error, lock.ok() || lock.error().isEmpty() ? con.lastErrorInWords() : lock.error());
    return ok;
}

// A status is editable when it is blank or "Prepared" in any letter case, with blanks around it
// ignored: " prepared " is editable, "Printed" is not.
bool chequeEditable(const QString& status)
{
    const QString s = status.trimmed();
    return s.isEmpty() || s.compare(QLatin1String("Prepared"), Qt::CaseInsensitive) == 0;
}

namespace {

// What a known cheque's row holds of the columns the window edits, and its
// status.
struct StoredCheque {
    ChequePart part;
    QString status;
};

// Sets `found` and returns an empty StoredCheque when the row is missing, so nullopt means only a
// failed read, with `error` set.
std::optional<StoredCheque> storedCheque(db::Connection& con, qint64 chequeKey, QString& error, bool& found)
{
    db::RecordSet rs(con);
    if (!rs.open(QStringLiteral("SELECT AccAutokey, party, cdate, amt, bank, ref, cno, status FROM tblChequeDet "
                                "WHERE CAutokey = ?"),
                 {chequeKey})) {
        error = con.lastErrorInWords();
        return std::nullopt;
    }
    found = rs.recordCount() > 0;
    if (!found)
        return StoredCheque{};
    StoredCheque c;
    c.part.accAutokey = rs.integer(0);
    c.part.party = rs.text(1);
    c.part.cdate = rs.date(2);
    c.part.amt = rs.money(3);
    c.part.bank = rs.text(4);
    c.part.ref = rs.text(5);
    c.part.cno = rs.integer(6);
    c.status = rs.text(7);
    return c;
}

} // namespace

// Stores the cheque row (a new one when chequeKey is 0) and its payment voucher under one lock,
// committed only at the end. Every early return leaves result.ok false and commits nothing.
// amountDiffers and numberTaken come back without error text, for the caller to report.
ChequeSaveResult saveChequeAndVoucher(db::Connection& con, qint64 chequeKey, const ChequePart& given, Header header,
                                      const QVector<Line>& lines, bool reuseNumber, bool voucherExisted)
{
    ChequeSaveResult result;
    ChequePart c = given;
    if (!store::chequeNumberInRange(c.cno)) {
        result.error = store::numberOutOfRangeText(c.cno);
        return result;
    }
    // Under the lock of the account the cheque is stored on (and of the one
    // the window names), so that the number tested stays free until the
    // cheque row holding it is stored, and the status read is the one the
    // row keeps until the voucher is stored.
    store::ChequeLock lock(con, chequeKey, {c.accAutokey});
    // lock.account() is the known cheque's own account as the lock found it; it is used only when
    // the lock succeeded and the cheque exists.
    if (lock.ok() && lock.exists() && c.accAutokey == 0) {
        // A bank text that names no account never moves a known cheque to
        // account 0: it keeps its own account.
        c.accAutokey = lock.account();
    }
    if (!lock.ok()) {
        result.error = lock.error();
        return result;
    }
    bool found = false;
    std::optional<StoredCheque> stored;
    if (chequeKey != 0) {
        stored = storedCheque(con, chequeKey, result.error, found);
        if (!stored)
            return result;
        // Deleted meanwhile (with its vouchers) on another desktop: a
        // voucher is never kept without its cheque.
        if (!found) {
            result.chequeGone = true;
            result.error = chequeGoneText();
            return result;
        }
    }
    // A new cheque is always written. A known one is written only while it is found and still
    // editable, since writeCheque is cleared below otherwise.
    bool writeCheque = chequeKey == 0 || found;
    // A bank text naming no account also keeps the stored bank text, so the text stays with the
    // kept account.
    if (found && given.accAutokey == 0)
        c.bank = stored->part.bank;
    if (found && !chequeEditable(stored->status)) {
        // Printed, issued, cleared …: what the register holds of it stays.
        result.chequeStatus = stored->status;
        result.chequeAmount = stored->part.amt;
        // Example: with 500.00 stored and a voucher total of 450.00, the save stops with
        // amountDiffers and a chequeAmount of 500.00, and nothing is written.
        if (header.amount != stored->part.amt) {
            result.amountDiffers = true;
            return result;
        }
        const ChequePart& s = stored->part;
        result.chequeKept = true;
        // Bank and ref are not compared. The account compared is the one after the fallback above,
        // so a window that names no account does not count as naming a different one.
        result.keptChequeDiffers = c.accAutokey != s.accAutokey || c.party != s.party || c.cdate != s.cdate
                                   || c.cno != s.cno;
        result.keptCheque = s;
        // The voucher documents the cheque as it went out.
        header.party = s.party;
        header.cdate = s.cdate;
        header.bank = s.bank;
        header.cno = s.cno;
        writeCheque = false;
    }
    // A known cheque keeping its number asks nothing again.
    if (!reuseNumber && found)
        reuseNumber = stored->part.cno == c.cno;
    // The test looks for another cheque of the same account with the same number. A hit returns
    // numberTaken with nothing written; reuseNumber set by the caller skips the test.
    if (writeCheque && !reuseNumber) {
        db::RecordSet same(con);
        if (!same.open(QStringLiteral("SELECT count(*) FROM tblChequeDet WHERE AccAutokey = ? AND cno = ? "
                                      "AND CAutokey <> ?"),
                       {c.accAutokey, c.cno, chequeKey})) {
            result.error = con.lastErrorInWords();
            return result;
        }
        if (same.integer(0) > 0) {
            result.numberTaken = true;
            return result;
        }
    }
    const db::Values edited{{QStringLiteral("AccAutokey"), c.accAutokey},
                            {QStringLiteral("party"), c.party},
                            {QStringLiteral("cdate"), dateValue(c.cdate)},
                            {QStringLiteral("amt"), money(con, c.amt)},
                            {QStringLiteral("bank"), c.bank},
                            {QStringLiteral("ref"), c.ref},
                            {QStringLiteral("cno"), c.cno}};
    // A new cheque gets the register's starting values: today as odate, nothing received, not
    // reserved and status "Prepared", which chequeEditable accepts.
    if (chequeKey == 0) {
        db::Values row = edited;
        row.push_back({QStringLiteral("compAutokey"), c.compAutokey});
        row.push_back({QStringLiteral("odate"), QDate::currentDate()});
        row.push_back({QStringLiteral("amtRec"), money(con, Currency{})});
        row.push_back({QStringLiteral("userAutokey"), c.userAutokey});
        row.push_back({QStringLiteral("reserved"), 0});
        row.push_back({QStringLiteral("status"), QStringLiteral("Prepared")});
        row.push_back({QStringLiteral("sec"), QStringLiteral("0")});
        const QVariant key = db::insert(con, QStringLiteral("tblChequeDet"), row, QStringLiteral("CAutokey"));
        if (!key.isValid()) {
            result.error = con.lastErrorInWords();
            return result;
        }
        chequeKey = key.toLongLong();
    } else if (writeCheque
               && !db::update(con, QStringLiteral("tblChequeDet"), edited, QStringLiteral("CAutokey = ?"), {chequeKey})) {
        result.error = con.lastErrorInWords();
        return result;
    }
    // The voucher takes the key of the cheque just stored and the company from `c`; for a voucher
    // already saved, writeVoucher keeps its own company.
    header.chequeKey = chequeKey;
    header.compAutokey = c.compAutokey;
    // The voucher here is always a payment voucher. A failed voucher write returns before commit,
    // so the cheque row written above is not committed either.
    const SaveResult v = writeVoucher(con, Kind::Payment, header, lines, voucherExisted);
    if (!v.ok) {
        result.voucherGone = v.voucherGone;
        result.error = v.error;
        return result;
    }
    if (!lock.commit()) {
        result.error = lock.error();
        return result;
    }
    result.ok = true;
    result.chequeKey = chequeKey;
    result.voucherNumber = v.number;
    return result;
}

// Returns nullopt for a missing cheque (no error set), for a failed read, and for a stored value
// that cannot be read (the error names it).
std::optional<ChequeRowData> loadCheque(db::Connection& con, qint64 chequeKey, QString* error)
{
    db::RecordSet rs(con);
    // The date as its text, so that one the register cannot show is refused
    // naming what is stored (PostgreSQL's driver hands a date before Christ
    // over as one after, infinity as no date at all).
    if (!rs.open(QStringLiteral("SELECT AccAutokey, party, CAST(cdate AS TEXT) AS cdate, amt, amtRec, bank, ref, cno, "
                                "towords, status FROM tblChequeDet WHERE CAutokey = ?"),
                 {chequeKey})) {
        setError(error, con.lastErrorInWords());
        return std::nullopt;
    }
    if (rs.recordCount() == 0)
        return std::nullopt;
    // A value another program left that cannot be read is never taken as
    // 0.00, 000000 or another date, which a save would then store.
    using C = store::StoredColumn;
    // The four columns are checked before any of them is converted; cdate arrives as text and
    // rs.date(2) reads it from that text.
    if (const auto why = store::unreadableValue(rs, chequeKey,
                                                {{"cdate", "a cheque date", C::Date},
                                                 {"cno", "a cheque number", C::Number},
                                                 {"amt", "an issued amount", C::Amount},
                                                 {"amtRec", "a received amount", C::Amount}})) {
        setError(error, QStringLiteral("The cheque cannot be opened: %1. Nothing was changed.").arg(*why));
        return std::nullopt;
    }
    return ChequeRowData{rs.integer(0), rs.text(1), rs.date(2), rs.money(3), rs.money(4),
                         rs.text(5),    rs.text(6), rs.integer(7), rs.text(8), rs.text(9)};
}

} // namespace pv::vouchers
