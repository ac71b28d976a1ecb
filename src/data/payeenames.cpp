#include "data/payeenames.h"

#include <QSqlQuery>
#include <algorithm>
#include <vector>

#include "core/controlhelpers.h"
#include "core/session.h"

namespace pv {

namespace {

// The most changes a list takes in one by one (more than the log keeps); a
// list further behind is read whole.
constexpr int changesTakenIn = 8192;

bool forCompany(const QVariant& comp, qint64 company)
{
    return !comp.isNull() && (comp.toLongLong() == company || comp.toLongLong() == 0);
}

// `names` without the names `gone` and with the names `added` (each one
// occurrence), in `out`, in the order of sortWithoutCase. False when a name
// gone is not there: the list was not what the log started from.
bool patch(const QStringList& names, QStringList added, QStringList gone, QStringList& out)
{
    sortWithoutCase(added);
    sortWithoutCase(gone);
    // A name added and gone again since need not be looked for.
    QStringList add, drop;
    qsizetype a = 0, g = 0;
    while (a < added.size() || g < gone.size()) {
        if (a < added.size() && g < gone.size() && added[a] == gone[g]) {
            ++a;
            ++g;
        } else if (g == gone.size() || (a < added.size() && lessWithoutCase(added[a], gone[g]))) {
            add << added[a++];
        } else {
            drop << gone[g++];
        }
    }
    // Texts in that order are equal only when they are the same text.
    std::vector<qsizetype> dropAt, addAt;
    auto from = names.cbegin();
    for (const QString& d : drop) {
        const auto it = std::lower_bound(from, names.cend(), d, lessWithoutCase);
        if (it == names.cend() || *it != d)
            return false;
        dropAt.push_back(it - names.cbegin());
        from = it + 1;
    }
    from = names.cbegin();
    for (const QString& n : add) {
        from = std::lower_bound(from, names.cend(), n, lessWithoutCase);
        addAt.push_back(from - names.cbegin());
    }
    out.clear();
    out.reserve(names.size() + add.size() - drop.size());
    size_t d = 0, i = 0;
    for (qsizetype k = 0;; ++k) {
        while (i < addAt.size() && addAt[i] == k)
            out << add[qsizetype(i++)];
        if (k == names.size())
            break;
        if (d < dropAt.size() && dropAt[d] == k)
            ++d;
        else
            out << names[k];
    }
    return true;
}

} // namespace

PayeeNamesPtr PayeeNamesCache::current(db::Connection& con, qint64 company)
{
    if (!list_ || list_->company != company || list_->logKey < 0)
        return readWhole(con, company);
    // The change the list holds and every one after it, in one statement.
    bool based = false, whole = false;
    int rows = 0;
    qint64 newestKey = list_->logKey, newestStamp = list_->stamp;
    QStringList added, gone;
    const bool ok = db::forEachRow(
        con,
        QStringLiteral("SELECT logKey, stamp, oldComp, oldName, newComp, newName, nrows FROM tblPartyLog "
                       "WHERE logKey >= ? ORDER BY logKey LIMIT %1")
            .arg(changesTakenIn + 1),
        {list_->logKey}, [&](const QSqlQuery& q) {
            const qint64 key = q.value(0).toLongLong();
            const qint64 stamp = q.value(1).toLongLong();
            if (rows++ == 0) {
                based = key == list_->logKey && stamp == list_->stamp;
                return;
            }
            newestKey = key;
            newestStamp = stamp;
            if (q.value(6).toLongLong() != 1) {
                whole = true;
                return;
            }
            if (forCompany(q.value(2), company) && !q.value(3).isNull())
                gone << q.value(3).toString();
            if (forCompany(q.value(4), company) && !q.value(5).isNull())
                added << q.value(5).toString();
        });
    if (!ok) {
        lastRead_ = Read::None;
        return nullptr;
    }
    if (!based || whole || rows > changesTakenIn)
        return readWhole(con, company);
    if (rows == 1) {
        lastRead_ = Read::Unchanged;
        return list_;
    }
    auto next = std::make_shared<PayeeNames>();
    next->company = company;
    next->logKey = newestKey;
    next->stamp = newestStamp;
    if (!patch(list_->names, added, gone, next->names))
        return readWhole(con, company);
    list_ = std::move(next);
    lastRead_ = Read::Changes;
    return list_;
}

PayeeNamesPtr PayeeNamesCache::readWhole(db::Connection& con, qint64 company)
{
    // The names and the newest logged change in one statement: what the
    // names include, on both engines.
    auto whole = std::make_shared<PayeeNames>();
    whole->company = company;
    const bool ok = db::forEachRow(
        con,
        QStringLiteral("SELECT COALESCE(partyname, ''), NULL, NULL FROM tblPartyName WHERE active = '1' "
                       "AND (compAutokey = ? OR compAutokey = 0) "
                       "UNION ALL SELECT NULL, logKey, stamp FROM tblPartyLog "
                       "WHERE logKey = (SELECT MAX(logKey) FROM tblPartyLog)"),
        {company}, [&](const QSqlQuery& q) {
            const QVariant name = q.value(0);
            if (!name.isNull()) {
                whole->names << name.toString();
            } else {
                whole->logKey = q.value(1).toLongLong();
                whole->stamp = q.value(2).toLongLong();
            }
        });
    if (!ok) {
        list_.reset();
        lastRead_ = Read::None;
        return nullptr;
    }
    sortWithoutCase(whole->names);
    list_ = std::move(whole);
    lastRead_ = Read::Whole;
    return list_;
}

PayeeNamesCache& payeeNamesCache()
{
    static PayeeNamesCache cache;
    return cache;
}

PayeeNamesPtr currentPayees()
{
    return payeeNamesCache().current(db::mainCon(), session().curCompAutokey);
}

} // namespace pv
