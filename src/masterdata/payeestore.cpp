#include "masterdata/payeestore.h"

#include <QSqlQuery>
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "core/controlhelpers.h"
#include "core/session.h"
#include "platform/db.h"

namespace pv::payees {

namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

bool isActive(const QString& stored)
{
    bool ok = false;
    return stored.trimmed().toLongLong(&ok) == 1 && ok;
}

db::Values payeeValues(const Payee& p)
{
    return {{QStringLiteral("compAutokey"), p.compAutokey},
            {QStringLiteral("partyname"), p.name},
            {QStringLiteral("active"), p.active ? QStringLiteral("1") : QStringLiteral("0")}};
}

// The payees a company may see and change: its own and the shared ones.
const char* const visible = "(compAutokey = ? OR compAutokey = 0)";

} // namespace

namespace {

// The most changes the rows take in one by one (more than the log keeps);
// rows further behind are read whole.
constexpr int changesTakenIn = 8192;

bool listedBefore(const Payee& a, const Payee& b)
{
    if (a.name != b.name)
        return lessWithoutCase(a.name, b.name);
    return a.key < b.key;
}

// The rows in the listing order, with their names.
void putInOrder(QVector<Payee>& rows, QStringList& names)
{
    // By key first: rows alike in name keep that order.
    if (!std::is_sorted(rows.cbegin(), rows.cend(), [](const Payee& a, const Payee& b) { return a.key < b.key; }))
        std::sort(rows.begin(), rows.end(), [](const Payee& a, const Payee& b) { return a.key < b.key; });
    QStringList byKey;
    byKey.reserve(rows.size());
    for (const Payee& p : rows)
        byKey << p.name;
    QVector<Payee> sorted;
    sorted.reserve(rows.size());
    names.clear();
    names.reserve(rows.size());
    for (const qsizetype i : orderWithoutCase(byKey)) {
        sorted << rows[i];
        names << rows[i].name;
    }
    rows = std::move(sorted);
}

Payee payeeOf(const QSqlQuery& q, int from)
{
    return {q.value(from).toLongLong(), q.value(from + 1).toLongLong(), q.value(from + 2).toString(),
            isActive(q.value(from + 3).toString())};
}

} // namespace

PayeeRowsPtr PayeeRowsCache::current(db::Connection& con, qint64 company, QString* error)
{
    if (!rows_ || rows_->company != company || rows_->logKey < 0)
        return readWhole(con, company, error);
    // The change the rows hold and every one after it, each with its payee
    // row as it is now (none when deleted), in one statement: one snapshot.
    bool based = false, whole = false;
    int logged = 0;
    qint64 newestKey = rows_->logKey, newestStamp = rows_->stamp;
    // The changed rows by key, and what each is now when the company lists it.
    std::unordered_map<qint64, std::optional<Payee>> changed;
    const bool ok = db::forEachRow(
        con,
        QStringLiteral("SELECT l.logKey, l.stamp, l.nrows, l.partyKey, p.partyAutokey, p.compAutokey, p.partyname, "
                       "p.active FROM tblPartyLog l LEFT JOIN tblPartyName p ON p.partyAutokey = l.partyKey "
                       "WHERE l.logKey >= ? ORDER BY l.logKey LIMIT %1")
            .arg(changesTakenIn + 1),
        {rows_->logKey}, [&](const QSqlQuery& q) {
            if (logged++ == 0) {
                based = q.value(0).toLongLong() == rows_->logKey && q.value(1).toLongLong() == rows_->stamp;
                return;
            }
            newestKey = q.value(0).toLongLong();
            newestStamp = q.value(1).toLongLong();
            if (q.value(2).toLongLong() != 1 || q.value(3).isNull()) {
                whole = true;
                return;
            }
            std::optional<Payee> now;
            if (!q.value(4).isNull()) {
                const Payee p = payeeOf(q, 4);
                if (p.compAutokey == company || p.compAutokey == 0)
                    now = p;
            }
            changed[q.value(3).toLongLong()] = now;
        });
    if (!ok) {
        setError(error, con.lastError());
        lastRead_ = Read::None;
        return nullptr;
    }
    if (!based || whole || logged > changesTakenIn)
        return readWhole(con, company, error);
    if (logged == 1) {
        lastRead_ = Read::Unchanged;
        return rows_;
    }
    // The rows without the changed ones, and the changed ones that the
    // company lists put where they sort.
    QVector<Payee> added;
    for (const auto& [key, now] : changed)
        if (now)
            added << *now;
    std::sort(added.begin(), added.end(), listedBefore);
    auto next = std::make_shared<PayeeRows>();
    next->company = company;
    next->logKey = newestKey;
    next->stamp = newestStamp;
    next->rows.reserve(rows_->rows.size() + added.size());
    next->names.reserve(rows_->rows.size() + added.size());
    auto put = [&next](const Payee& p) {
        next->rows << p;
        next->names << p.name;
    };
    // Where each goes among the old rows, by binary search: a comparison
    // folds both names, too dear for every row.
    std::vector<qsizetype> addAt;
    for (const Payee& p : added)
        addAt.push_back(std::lower_bound(rows_->rows.cbegin(), rows_->rows.cend(), p, listedBefore) - rows_->rows.cbegin());
    size_t a = 0;
    for (qsizetype i = 0;; ++i) {
        while (a < addAt.size() && addAt[a] == i)
            put(added[qsizetype(a++)]);
        if (i == rows_->rows.size())
            break;
        const Payee& p = rows_->rows[i];
        if (!changed.count(p.key))
            put(p);
    }
    rows_ = std::move(next);
    lastRead_ = Read::Changes;
    return rows_;
}

PayeeRowsPtr PayeeRowsCache::readWhole(db::Connection& con, qint64 company, QString* error)
{
    // The rows and the newest logged change in one statement: what the rows
    // include, on both engines.
    auto whole = std::make_shared<PayeeRows>();
    whole->company = company;
    const bool ok = db::forEachRow(
        con,
        QStringLiteral("SELECT partyAutokey, compAutokey, partyname, active, NULL, NULL FROM tblPartyName WHERE %1 "
                       "UNION ALL SELECT NULL, NULL, NULL, NULL, logKey, stamp FROM tblPartyLog "
                       "WHERE logKey = (SELECT MAX(logKey) FROM tblPartyLog)")
            .arg(QLatin1String(visible)),
        {company}, [&](const QSqlQuery& q) {
            if (!q.value(0).isNull()) {
                whole->rows << payeeOf(q, 0);
            } else {
                whole->logKey = q.value(4).toLongLong();
                whole->stamp = q.value(5).toLongLong();
            }
        });
    if (!ok) {
        setError(error, con.lastError());
        rows_.reset();
        lastRead_ = Read::None;
        return nullptr;
    }
    putInOrder(whole->rows, whole->names);
    rows_ = std::move(whole);
    lastRead_ = Read::Whole;
    return rows_;
}

PayeeRowsCache& payeeRowsCache()
{
    static PayeeRowsCache cache;
    return cache;
}

PayeeRowsPtr currentPayeeRows(QString* error)
{
    return payeeRowsCache().current(db::mainCon(), session().curCompAutokey, error);
}

std::optional<qint64> findPayee(const QString& name, qint64 company)
{
    db::RecordSet rs(db::mainCon());
    if (!rs.open(QStringLiteral("SELECT partyAutokey FROM tblPartyName WHERE partyname = ? AND %1 "
                                "ORDER BY partyAutokey")
                     .arg(QLatin1String(visible)),
                 {name, company})
        || rs.recordCount() == 0)
        return std::nullopt;
    return rs.integer(0);
}

std::optional<Payee> loadPayee(qint64 key, qint64 company)
{
    db::RecordSet rs(db::mainCon());
    if (!rs.open(QStringLiteral("SELECT partyAutokey, compAutokey, partyname, active FROM tblPartyName "
                                "WHERE partyAutokey = ? AND %1")
                     .arg(QLatin1String(visible)),
                 {key, company})
        || rs.recordCount() == 0)
        return std::nullopt;
    return Payee{rs.integer(0), rs.integer(1), rs.text(2), isActive(rs.text(3))};
}

bool nameTaken(const QString& name, qint64 company, QString* error)
{
    db::RecordSet rs(db::mainCon());
    if (!rs.open(QStringLiteral("SELECT partyAutokey FROM tblPartyName WHERE partyname = ? AND compAutokey = ?"),
                 {name, company})) {
        setError(error, rs.lastError());
        return false;
    }
    return rs.recordCount() > 0;
}

std::optional<qint64> insertPayee(const Payee& p, QString* error)
{
    const QVariant key = db::insert(db::mainCon(), QStringLiteral("tblPartyName"), payeeValues(p),
                                    QStringLiteral("partyAutokey"));
    if (!key.isValid()) {
        setError(error, db::mainCon().lastError());
        return std::nullopt;
    }
    return key.toLongLong();
}

bool updatePayee(qint64 key, qint64 company, const Payee& p, bool* found, QString* error)
{
    *found = false;
    if (!loadPayee(key, company))
        return true;
    if (!db::update(db::mainCon(), QStringLiteral("tblPartyName"), payeeValues(p),
                    QStringLiteral("partyAutokey = ? AND %1").arg(QLatin1String(visible)), {key, company})) {
        setError(error, db::mainCon().lastError());
        return false;
    }
    *found = true;
    return true;
}

bool deletePayee(qint64 key, qint64 company, QString* error)
{
    if (!db::exec(db::mainCon(),
                  QStringLiteral("DELETE FROM tblPartyName WHERE partyAutokey = ? AND %1").arg(QLatin1String(visible)),
                  {key, company})) {
        setError(error, db::mainCon().lastError());
        return false;
    }
    return true;
}

ImportResult importPayees(const QVector<ImportLine>& lines, qint64 compAutokey)
{
    ImportResult result;
    db::Connection& con = db::mainCon();
    db::Transaction tx(con);
    if (!tx.ok()) {
        result.error = con.lastError();
        return result;
    }
    int stored = 0;
    for (const ImportLine& line : lines) {
        if (!db::insert(con, QStringLiteral("tblPartyName"), payeeValues({0, compAutokey, line.name, true})).isValid()) {
            result.failedRow = line.row;
            result.error = con.lastError();
            return result;
        }
        ++stored;
    }
    if (!tx.commit()) {
        result.error = con.lastError();
        return result;
    }
    result.imported = stored;
    return result;
}

} // namespace pv::payees
