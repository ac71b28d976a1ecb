#pragma once
// The process's one list of a company's payees: its own and the shared ones
// (company 0), active or not, which every payee box and the payee list take
// their entries from, so that no window reads or sorts the payee table when
// it opens.
//
// The list is read whole once; after that each call reads the changes that
// tblPartyLog records since the change it holds, whoever made them, with the
// changed rows as they are now, in one statement, rather than reading
// hundreds of thousands of rows again. A list stays the same object while
// nothing changed, so a window compares pointers to know whether what it
// shows is current. A list the log cannot bring up to date (its change
// pruned, a restored backup, another database, a change the log does not
// spell out, or far behind) is read whole again.
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>
#include <optional>

#include "platform/db.h"

namespace pv::payees {

struct Payee {
    qint64 key = 0;           // partyAutokey
    qint64 compAutokey = 0;   // 0: available in all companies
    QString name;             // as typed or imported; empty for none
    bool active = true;       // as the payee list shows it: the stored text is a 1
    // Offered in the payee boxes: the stored text is exactly "1", as the
    // boxes have always chosen their payees.
    bool offered = true;
};

// The payees in the payee list's order: by name without regard to letter
// case (the order of sortWithoutCase), a name listed twice by key.
class PayeeList {
public:
    qint64 company = 0;
    QVector<Payee> rows;
    QStringList names;   // the rows' names, in the same order
    // The newest logged change of tblPartyName the rows include (logKey and
    // its stamp); none when the log was empty.
    qint64 logKey = -1;
    qint64 stamp = 0;

    // The names the payee boxes offer, each made once for this list, when
    // first asked (on the thread of the main connection) and then shared:
    // the offered payees of the company and the shared ones, in order.
    const QStringList& boxNames() const;
    // The offered payees of the company itself (no shared ones), in order.
    const QStringList& ownBoxNames() const;
    // Every payee of the company itself, offered or not, in the order they
    // were added (by key).
    const QStringList& ownNamesByKey() const;

private:
    mutable std::optional<QStringList> boxNames_, ownBoxNames_, ownNamesByKey_;
};
using PayeeListPtr = std::shared_ptr<const PayeeList>;

class PayeeCache {
public:
    enum class Read { None, Unchanged, Changes, Whole };

    // The company's list as the database holds it now on `con`; nullptr
    // when it cannot be read, the reason in *error.
    PayeeListPtr current(db::Connection& con, qint64 company, QString* error = nullptr);
    // How the last call came by its list.
    Read lastRead() const { return lastRead_; }
    void clear() { list_.reset(); }

private:
    PayeeListPtr readWhole(db::Connection& con, qint64 company, QString* error);

    PayeeListPtr list_;
    Read lastRead_ = Read::None;
};

// The process's list of the current company on the main connection.
PayeeCache& payeeCache();
PayeeListPtr currentPayees(QString* error = nullptr);

} // namespace pv::payees
