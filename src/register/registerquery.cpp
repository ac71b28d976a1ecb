#include "register/registerquery.h"

#include "core/rights.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

#include "core/session.h"
#include "data/chequestore.h"
#include "data/connection.h"
#include "data/spareconnection.h"
#include "platform/griddata.h"
#include "platform/serverwatch.h"
#include "data/lookups.h"
#include "data/schema.h"

namespace pv::reg {

namespace {

// The list query's eleven fields; the user row is joined on the left so a
// cheque whose user was removed still shows.
const char* const listSelect =
    "SELECT c.CAutokey, c.odate, c.party, c.cdate, c.bank, c.cno, c.amt, l.username1, c.ref, c.amtRec, c.status "
    "FROM tblChequeDet c LEFT JOIN tblLogin l ON l.UserAutokey = c.userAutokey WHERE c.compAutokey = ?";
const char* const sumSelect = "SELECT SUM(c.amt), SUM(c.amtRec) FROM tblChequeDet c WHERE c.compAutokey = ?";
const char* const byChequeDate = " ORDER BY c.cdate, c.CAutokey";
const char* const byEntryDate = " ORDER BY c.odate, c.CAutokey";

// Builds one query's WHERE clause, starting from the company condition.
class Builder {
public:
    Builder(const char* select, const Viewer& v)
        : sql_(QLatin1String(select)), params_{v.compAutokey}, guard_(guardSelect()), guardParams_{v.compAutokey}
    {
        if (v.ownUserAutokey != 0)
            scope("c.userAutokey = ?", v.ownUserAutokey);
    }
    void add(const char* condition, const QVariant& value)
    {
        sql_ += QStringLiteral(" AND ") + QLatin1String(condition);
        params_ << value;
    }
    // A condition of whose cheques these are, which the guard shares.
    void scope(const char* condition, const QVariant& value)
    {
        add(condition, value);
        guard_ += QStringLiteral(" AND ") + QLatin1String(condition);
        guardParams_ << value;
    }
    // The day or days from `from` to `to`, both included.
    void days(const char* column, const QDate& from, const QDate& to)
    {
        sql_ += QStringLiteral(" AND c.%1 >= ? AND c.%1 < ?").arg(QLatin1String(column));
        params_ << from << to.addDays(1);
    }
    void before(const char* column, const QDate& day)
    {
        sql_ += QStringLiteral(" AND c.%1 < ?").arg(QLatin1String(column));
        params_ << day;
    }
    // An undated security cheque never counts in a brought-forward sum.
    void notUndated()
    {
        const QDate d = undatedSecurityDate();
        sql_ += QStringLiteral(" AND NOT (c.cdate >= ? AND c.cdate < ?)");
        params_ << d << d.addDays(1);
    }
    void party(const std::optional<QString>& p)
    {
        if (p)
            scope("c.party = ?", *p);
    }
    void account(const std::optional<qint64>& a)
    {
        if (a)
            scope("c.AccAutokey = ?", *a);
    }
    Query done(const char* order = "") { return {sql_ + QLatin1String(order), params_, guard_, guardParams_}; }

    // The first cheque of a company whose stored values cannot be read,
    // found through the index of such rows.
    static QString guardSelect()
    {
        return QStringLiteral("SELECT MIN(c.CAutokey) FROM tblChequeDet c WHERE c.compAutokey = ? AND ")
               + schema::unreadableCheque(db::mainCon().engine(), QStringLiteral("c"));
    }

private:
    QString sql_;
    QVariantList params_;
    QString guard_;
    QVariantList guardParams_;
};

} // namespace

Interval openingFilter(const QDate& today)
{
    const SessionState& s = session();
    Interval f{today, today.addDays(30), std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    if (!pv::rights::isAdmin(s.curUserType))
        f.user = textFilter(s.curUserName);
    return f;
}

Viewer sessionViewer()
{
    const SessionState& s = session();
    return {s.curCompAutokey, pv::rights::isAdmin(s.curUserType) ? 0 : s.curUserAutokey};
}

std::optional<qint64> accountFilter(const QString& text)
{
    if (text == allText())
        return std::nullopt;
    return getAccAutokey(text);
}

std::optional<QString> textFilter(const QString& text)
{
    if (text == allText())
        return std::nullopt;
    return text;
}

Query listQuery(const Viewer& v, const DayWise& f)
{
    Builder b(listSelect, v);
    b.days("cdate", f.day, f.day);
    b.account(f.account);
    b.party(f.party);
    return b.done(byChequeDate);
}

namespace {

// The sums of the dated cheques before a day, by cheque or by entry date.
// The months before the day's month come from the kept monthly totals, the
// days of its month before it from the cheques themselves; a payee's sums,
// which the totals do not keep, from that payee's cheques.
Query broughtForward(const Viewer& v, const char* column, const QDate& day, const std::optional<qint64>& account,
                     const std::optional<QString>& party)
{
    if (party || !day.isValid()) {
        Builder b(sumSelect, v);
        b.before(column, day);
        b.notUndated();
        b.account(account);
        b.party(party);
        return b.done();
    }
    const QDate month(day.year(), day.month(), 1);
    const bool byEntry = qstrcmp(column, "odate") == 0;
    QString sql = QStringLiteral("SELECT SUM(s.amt), SUM(s.amtRec), SUM(s.n) FROM (SELECT t.amt, t.amtRec, t.n "
                                 "FROM tblChequeTotals t WHERE t.compAutokey = ? AND t.byEntry = ? AND t.mon < ?");
    QVariantList params{v.compAutokey, byEntry ? 1 : 0, month};
    if (v.ownUserAutokey != 0) {
        sql += QStringLiteral(" AND t.userAutokey = ?");
        params << v.ownUserAutokey;
    }
    if (account) {
        sql += QStringLiteral(" AND t.AccAutokey = ?");
        params << *account;
    }
    Builder b("SELECT c.amt, c.amtRec, 1 AS n FROM tblChequeDet c WHERE c.compAutokey = ?", v);
    b.days(column, month, day.addDays(-1));
    b.notUndated();
    b.account(account);
    const Query days = b.done(" AND (c.amt IS NOT NULL OR c.amtRec IS NOT NULL)");
    return {sql + QStringLiteral(" UNION ALL ") + days.sql + QStringLiteral(") s"), params + days.params, days.guardSql,
            days.guardParams};
}

} // namespace

Query broughtForwardQuery(const Viewer& v, const DayWise& f)
{
    return broughtForward(v, "cdate", f.day, f.account, f.party);
}

Query listQuery(const Viewer& v, const Interval& f)
{
    Builder b(listSelect, v);
    b.days("odate", f.from, f.to);
    b.account(f.account);
    b.party(f.party);
    if (f.status)
        b.add("c.status = ?", *f.status);
    if (f.user)
        b.add("l.username1 = ?", *f.user);
    return b.done(byEntryDate);
}

Query broughtForwardQuery(const Viewer& v, const Interval& f)
{
    return broughtForward(v, "odate", f.from, f.account, f.party);
}

Query listQuery(const Viewer& v, const Prepared& f)
{
    Builder b(listSelect, v);
    b.days("odate", f.day, f.day);
    b.account(f.account);
    b.party(f.party);
    if (f.status)
        b.add("c.status = ?", *f.status);
    return b.done(byChequeDate);
}

Query findQuery(const Viewer& v, qint64 cno)
{
    Builder b(listSelect, v);
    b.add("c.cno = ?", cno);
    return b.done(byChequeDate);
}

Query listQuery(const Viewer& v, const Security& f)
{
    Builder b(listSelect, v);
    b.add("c.sec = ?", QStringLiteral("1"));
    b.days("cdate", f.from, f.to);
    b.account(f.account);
    b.party(f.party);
    return b.done(byChequeDate);
}

namespace {

// Why the list stops at a row: one of its stored values cannot be read. A
// list showing it as 0, or leaving it out of the totals, would be wrong
// without a word.
QString unreadableText(const Row& r, const QString& what, const QVariant& stored)
{
    return QStringLiteral("The register cannot be listed: ") + store::unreadableValueText(r.party, r.key, what, stored)
           + QStringLiteral(". No row and no total is shown.");
}

// Why the list could not be read, in words: the driver's text and the
// statement tell the user nothing (the connection keeps them).
QString listFailedText(db::Connection& con, const QSqlQuery& query, const Query& q)
{
    con.setLastError(query.lastError().text() + QStringLiteral("\n") + q.sql, query.lastError());
    return QStringLiteral("The list could not be read: ") + con.lastErrorInWords();
}

// The refusal of a list or sum whose cheques include one whose stored
// values cannot be read (its guard finds it); nothing when there is none.
// A guard the database cannot run is said as a list that cannot be read.
std::optional<QString> guardRefusal(db::Connection& con, const Query& q)
{
    if (q.guardSql.isEmpty())
        return std::nullopt;
    db::RecordSet found(con);
    if (!found.open(q.guardSql, q.guardParams))
        return QStringLiteral("The list could not be read: ") + con.lastErrorInWords();
    if (found.eof() || found.field(0).isNull())
        return std::nullopt;
    const qint64 key = found.integer(0);
    db::RecordSet rs(con);
    // The dates as their text: PostgreSQL's driver hands a date it cannot
    // read (infinity, the year 10000) over without it, and the refusal
    // names what is stored.
    if (!rs.open(QStringLiteral("SELECT party, CAST(odate AS TEXT) AS odate, CAST(cdate AS TEXT) AS cdate, cno, amt, "
                                "amtRec FROM tblChequeDet WHERE CAutokey = ?"),
                 {key}))
        return QStringLiteral("The list could not be read: ") + con.lastErrorInWords();
    if (rs.eof())
        return std::nullopt;   // mended or deleted since
    using C = store::StoredColumn;
    const std::optional<QString> why = store::unreadableValue(rs, key,
                                                              {{"odate", "an entry date", C::Date},
                                                               {"cdate", "a cheque date", C::Date},
                                                               {"cno", "a cheque number", C::Number},
                                                               {"amt", "an issued amount", C::Amount},
                                                               {"amtRec", "a received amount", C::Amount}});
    if (!why)
        return std::nullopt;
    return QStringLiteral("The register cannot be listed: ") + *why + QStringLiteral(". No row and no total is shown.");
}

} // namespace

bool forEachRow(db::Connection& con, const Query& q, const std::function<void(const Row&)>& each, QString* error)
{
    if (const std::optional<QString> refused = guardRefusal(con, q)) {
        if (error)
            *error = *refused;
        return false;
    }
    // A server gone silent while the list is read or ended is given up
    // (serverwatch.h), the driver's end of the statement included.
    const db::StatementWatch watch(con.database().driver());
    QSqlQuery query(con.database());
    query.setForwardOnly(true);
    bool ok = query.prepare(q.sql);
    if (ok) {
        for (const QVariant& p : q.params)
            query.addBindValue(p);
        ok = query.exec();
    }
    if (!ok) {
        if (error)
            *error = listFailedText(con, query, q);
        return false;
    }
    const db::Engine engine = con.engine();
    Row r;
    while (query.next()) {
        r.key = query.value(0).toLongLong();
        r.party = query.value(2).toString();
        r.bank = query.value(4).toString();
        r.user = query.value(7).toString();
        r.ref = query.value(8).toString();
        r.status = query.value(10).toString();
        const auto odate = store::storedDate(query.value(1));
        const auto cdate = store::storedDate(query.value(3));
        const auto cno = store::storedNumber(query.value(5));
        const auto amt = store::storedAmount(query.value(6), engine);
        const auto amtRec = store::storedAmount(query.value(9), engine);
        const struct {
            bool readable;
            const char* what;
            int column;
        } checks[] = {{bool(odate), "an entry date", 1},
                      {bool(cdate), "a cheque date", 3},
                      {bool(cno), "a cheque number", 5},
                      {bool(amt), "an issued amount", 6},
                      {bool(amtRec), "a received amount", 9}};
        for (const auto& c : checks) {
            if (!c.readable) {
                if (error)
                    *error = unreadableText(r, QLatin1String(c.what), query.value(c.column));
                return false;
            }
        }
        r.odate = *odate;
        r.cdate = *cdate;
        r.cno = *cno;
        r.amt = *amt;
        r.amtRec = *amtRec;
        each(r);
    }
    // A result read row by row can fail halfway (a damaged page, an
    // interrupted read): the rows so far are not the whole list.
    if (query.lastError().isValid()) {
        if (error)
            *error = listFailedText(con, query, q);
        return false;
    }
    return true;
}

bool readRows(db::Connection& con, const Query& q, QVector<Row>& rows, QString* error)
{
    rows.clear();
    return forEachRow(con, q, [&rows](const Row& r) { rows.push_back(r); }, error);
}

std::optional<BroughtForward> readBroughtForward(db::Connection& con, const Query& q, QString* error)
{
    if (const std::optional<QString> refused = guardRefusal(con, q)) {
        if (error)
            *error = *refused;
        return std::nullopt;
    }
    db::RecordSet rs(con);
    if (!rs.open(q.sql, q.params)) {
        if (error) {
            // SQLite's SUM of whole numbers fails beyond 64 bits instead of
            // wrapping round.
            *error = rs.lastError().contains(QLatin1String("integer overflow"), Qt::CaseInsensitive)
                         ? store::tooLargeText()
                         : QStringLiteral("The list could not be read: ") + con.lastErrorInWords();
        }
        return std::nullopt;
    }
    BroughtForward bf;
    if (rs.eof())
        return bf;
    // On SQLite the cheques the guard lets through hold whole units, so a
    // binary fraction here is a kept total beyond the 64-bit range
    // (schema.cpp: keptSum).
    const auto beyond = [&](int i) {
        return con.engine() == db::Engine::Sqlite && rs.field(i).typeId() == QMetaType::Double;
    };
    const auto amt = beyond(0) ? std::nullopt : rs.exactMoney(0);
    const auto amtRec = beyond(1) ? std::nullopt : rs.exactMoney(1);
    if (!amt || !amtRec) {
        if (error)
            *error = store::tooLargeText();
        return std::nullopt;
    }
    bf.amt = *amt;
    bf.amtRec = *amtRec;
    // With kept totals a third field counts the cheques summed.
    bf.any = rs.fieldCount() > 2 ? rs.field(2).toLongLong() > 0 : !rs.field(0).isNull() || !rs.field(1).isNull();
    return bf;
}

std::optional<qint64> chequeNumberOf(const QString& text)
{
    return store::readChequeNumber(text);
}

int subUnitsOf(const QString& accountText, bool* ok)
{
    if (ok)
        *ok = true;
    if (accountText == allText())
        return 100;
    bool found = true;
    const qint64 key = getAccAutokey(accountText, &found);
    if (!found) {
        if (ok)
            *ok = false;
        return 100;
    }
    return subUnitsOfAccount(key, ok);
}

int subUnitsOfAccount(qint64 key, bool* ok)
{
    db::RecordSet rs(db::mainCon());
    const bool read = rs.open(QStringLiteral("SELECT ar FROM tblBankSettings WHERE AccAutokey = ?"), {key});
    if (ok)
        *ok = read;
    return read && !rs.eof() && rs.text(0).trimmed() == QLatin1String("1000") ? 1000 : 100;
}

QString amountText(Currency c, int subUnits)
{
    return c.toString(subUnits == 1000 ? 3 : 2);
}

QString totalText(Currency c)
{
    return c.toGroupedString(3);
}

std::optional<Currency> cellAmount(QStringView text)
{
    // The number at the start: blanks, a sign, digits and separators, a
    // point and digits; whatever follows is not read.
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i].isSpace())
        ++i;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        ++i;
    bool digits = false;
    while (i < n && (text[i].isDigit() || text[i] == QLatin1Char(','))) {
        digits = digits || text[i].isDigit();
        ++i;
    }
    if (i < n && text[i] == QLatin1Char('.'))
        ++i;
    while (i < n && text[i].isDigit()) {
        digits = true;
        ++i;
    }
    if (!digits)
        return Currency{};
    return Currency::parse(text.left(i));
}

Currency cellValue(QStringView text)
{
    return cellAmount(text).value_or(Currency{});
}

int placesShown(QStringView text)
{
    const qsizetype point = text.lastIndexOf(QLatin1Char('.'));
    return point < 0 ? 0 : int(std::min<qsizetype>(text.size() - point - 1, 4));
}

namespace {

QStringList column(db::Connection& con, const QString& sql, qint64 compAutokey, QString* error)
{
    QStringList out;
    db::RecordSet rs(con);
    if (!rs.open(sql, {compAutokey})) {
        if (error)
            *error = con.lastErrorInWords();
        return out;
    }
    for (; !rs.eof(); rs.moveNext())
        out << rs.text(0);
    return out;
}

} // namespace

QStringList userNames(db::Connection& con, qint64 compAutokey, QString* error)
{
    return column(con,
                  QStringLiteral("SELECT DISTINCT username1 FROM tblLogin WHERE compAutokey = ? ORDER BY username1"),
                  compAutokey, error);
}

QStringList accountLabels(db::Connection& con, qint64 compAutokey, QString* error)
{
    return column(con, QStringLiteral("SELECT AccBank FROM tblAccount WHERE compAutokey = ? AND active = '1'"),
                  compAutokey, error);
}

namespace {

// The listing read into a grid of the register's columns, with texts of
// the sizes the register writes, and dropped: the grid's memory, faulted in
// here, is kept for the register's own fill (largebuffer.h).
void fillLikeTheRegister(db::Connection& con, const Query& list, const std::atomic<bool>& stop)
{
    GridData grid;
    grid.setCols(13);
    int r = 2;
    Currency balance;
    QString error;
    forEachRow(
        con, list,
        [&](const Row& c) {
            if (stop)
                return;
            if (r >= grid.rows())
                grid.setRows(std::max(64, grid.rows() * 2));
            balance = store::add(balance, c.amtRec).value_or(balance);
            balance = store::subtract(balance, c.amt).value_or(balance);
            const QString texts[] = {QString::number(c.key), QString::number(r - 1),
                                     c.odate.toString(QStringLiteral("dd-MM-yyyy")), c.party,
                                     c.cdate.toString(QStringLiteral("dd-MM-yyyy")), c.bank,
                                     QStringLiteral("%1").arg(c.cno, 6, 10, QLatin1Char('0')), amountText(c.amtRec, 100),
                                     amountText(c.amt, 100), totalText(balance), c.ref, c.user, c.status};
            for (int col = 0; col < 13; ++col)
                grid.setText(r, col, QStringView(texts[col]));
            ++r;
        },
        &error);
}

} // namespace

void prepareOpening()
{
    const std::optional<db::ConnectionInfo> connInfo = mainConnectionInfo();
    if (!connInfo)
        return;
    const Viewer v = sessionViewer();
    const Interval f = openingFilter(QDate::currentDate());
    const Query list = listQuery(v, f);
    const Query bf = broughtForwardQuery(v, f);
    spare::prepare(*connInfo, [v, list, bf](db::Connection& con, const std::atomic<bool>& stop) {
        QString error;
        accountLabels(con, v.compAutokey, &error);
        userNames(con, v.compAutokey, &error);
        readBroughtForward(con, bf, &error);
        if (!stop)
            fillLikeTheRegister(con, list, stop);
    });
}

} // namespace pv::reg
