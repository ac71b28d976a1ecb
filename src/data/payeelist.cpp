#include "data/payeelist.h"

#include <QSqlQuery>
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "core/controlhelpers.h"
#include "core/session.h"

namespace pv::payees {

namespace {

// The most changes a list takes in one by one (more than the log keeps); a
// list further behind is read whole.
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

// A payee from four columns: key, company, name, active.
Payee payeeOf(const QSqlQuery& q, int from)
{
    const QString active = q.value(from + 3).toString();
    bool number = false;
    const bool one = active.trimmed().toLongLong(&number) == 1 && number;
    return {q.value(from).toLongLong(), q.value(from + 1).toLongLong(), q.value(from + 2).toString(), one,
            active == QLatin1String("1")};
}

template <class Keep>
QStringList namesWhere(const QVector<Payee>& rows, Keep keep)
{
    QStringList out;
    out.reserve(rows.size());
    for (const Payee& p : rows)
        if (keep(p))
            out << p.name;
    return out;
}

} // namespace

const QStringList& PayeeList::boxNames() const
{
    if (!boxNames_)
        boxNames_ = namesWhere(rows, [](const Payee& p) { return p.offered; });
    return *boxNames_;
}

const QStringList& PayeeList::ownBoxNames() const
{
    if (!ownBoxNames_)
        ownBoxNames_ = namesWhere(rows, [this](const Payee& p) { return p.offered && p.compAutokey == company; });
    return *ownBoxNames_;
}

const QStringList& PayeeList::ownNamesByKey() const
{
    if (!ownNamesByKey_) {
        std::vector<const Payee*> own;
        for (const Payee& p : rows)
            if (p.compAutokey == company)
                own.push_back(&p);
        std::sort(own.begin(), own.end(), [](const Payee* a, const Payee* b) { return a->key < b->key; });
        QStringList names;
        names.reserve(qsizetype(own.size()));
        for (const Payee* p : own)
            names << p->name;
        ownNamesByKey_ = std::move(names);
    }
    return *ownNamesByKey_;
}

PayeeListPtr PayeeCache::current(db::Connection& con, qint64 company, QString* error)
{
    if (!list_ || list_->company != company || list_->logKey < 0)
        return readWhole(con, company, error);
    // The change the list holds and every one after it, each with its payee
    // row as it is now (none when deleted), in one statement: one snapshot.
    bool based = false, whole = false;
    int logged = 0;
    qint64 newestKey = list_->logKey, newestStamp = list_->stamp;
    // The changed rows by key, and what each is now when the company lists it.
    std::unordered_map<qint64, std::optional<Payee>> changed;
    const bool ok = db::forEachRow(
        con,
        QStringLiteral("SELECT l.logKey, l.stamp, l.nrows, l.partyKey, p.partyAutokey, p.compAutokey, p.partyname, "
                       "p.active FROM tblPartyLog l LEFT JOIN tblPartyName p ON p.partyAutokey = l.partyKey "
                       "WHERE l.logKey >= ? ORDER BY l.logKey LIMIT %1")
            .arg(changesTakenIn + 1),
        {list_->logKey}, [&](const QSqlQuery& q) {
            if (logged++ == 0) {
                based = q.value(0).toLongLong() == list_->logKey && q.value(1).toLongLong() == list_->stamp;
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
        if (error)
            *error = con.lastErrorInWords();
        lastRead_ = Read::None;
        return nullptr;
    }
    if (!based || whole || logged > changesTakenIn)
        return readWhole(con, company, error);
    if (logged == 1) {
        lastRead_ = Read::Unchanged;
        return list_;
    }
    // The rows without the changed ones, and the changed ones that the
    // company lists put where they sort.
    QVector<Payee> added;
    for (const auto& [key, now] : changed)
        if (now)
            added << *now;
    std::sort(added.begin(), added.end(), listedBefore);
    auto next = std::make_shared<PayeeList>();
    next->company = company;
    next->logKey = newestKey;
    next->stamp = newestStamp;
    next->rows.reserve(list_->rows.size() + added.size());
    next->names.reserve(list_->rows.size() + added.size());
    auto put = [&next](const Payee& p) {
        next->rows << p;
        next->names << p.name;
    };
    // Where each goes among the old rows, by binary search: a comparison
    // folds both names, too dear for every row.
    std::vector<qsizetype> addAt;
    for (const Payee& p : added)
        addAt.push_back(std::lower_bound(list_->rows.cbegin(), list_->rows.cend(), p, listedBefore) - list_->rows.cbegin());
    size_t a = 0;
    for (qsizetype i = 0;; ++i) {
        while (a < addAt.size() && addAt[a] == i)
            put(added[qsizetype(a++)]);
        if (i == list_->rows.size())
            break;
        const Payee& p = list_->rows[i];
        if (!changed.count(p.key))
            put(p);
    }
    list_ = std::move(next);
    lastRead_ = Read::Changes;
    return list_;
}

PayeeListPtr PayeeCache::readWhole(db::Connection& con, qint64 company, QString* error)
{
    // The rows and the newest logged change in one statement: what the rows
    // include, on both engines.
    auto whole = std::make_shared<PayeeList>();
    whole->company = company;
    const bool ok = db::forEachRow(
        con,
        QStringLiteral("SELECT partyAutokey, compAutokey, partyname, active, NULL, NULL FROM tblPartyName "
                       "WHERE (compAutokey = ? OR compAutokey = 0) "
                       "UNION ALL SELECT NULL, NULL, NULL, NULL, logKey, stamp FROM tblPartyLog "
                       "WHERE logKey = (SELECT MAX(logKey) FROM tblPartyLog)"),
        {company}, [&](const QSqlQuery& q) {
            if (!q.value(0).isNull()) {
                whole->rows << payeeOf(q, 0);
            } else {
                whole->logKey = q.value(4).toLongLong();
                whole->stamp = q.value(5).toLongLong();
            }
        });
    if (!ok) {
        if (error)
            *error = con.lastErrorInWords();
        list_.reset();
        lastRead_ = Read::None;
        return nullptr;
    }
    putInOrder(whole->rows, whole->names);
    list_ = std::move(whole);
    lastRead_ = Read::Whole;
    return list_;
}

PayeeCache& payeeCache()
{
    static PayeeCache cache;
    return cache;
}

PayeeListPtr currentPayees(QString* error)
{
    return payeeCache().current(db::mainCon(), session().curCompAutokey, error);
}

} // namespace pv::payees
