#pragma once
// The names a company's payee boxes list (its own active payees and the
// shared ones of company 0, in the order of sortWithoutCase), kept once for
// the process and shared by the windows.
//
// A list is read whole once; after that it takes in the changes that
// tblPartyLog records since the change it holds, whoever made them, rather
// than reading hundreds of thousands of names again. A list stays the same
// object while nothing changed, so a window compares pointers to know
// whether its box is current. A list whose change is no longer in the log
// (pruned, a restored backup, another database), or which is far behind, is
// read whole again.
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/db.h"

namespace pv {

struct PayeeNames {
    qint64 company = 0;
    QStringList names;
    // The newest logged change the names include (logKey and its stamp);
    // none when the log was empty.
    qint64 logKey = -1;
    qint64 stamp = 0;
};
using PayeeNamesPtr = std::shared_ptr<const PayeeNames>;

class PayeeNamesCache {
public:
    enum class Read { None, Unchanged, Changes, Whole };

    // The company's list as the database holds it now on `con`; nullptr
    // when it cannot be read, the reason in con.lastError().
    PayeeNamesPtr current(db::Connection& con, qint64 company);
    // How the last call came by its list.
    Read lastRead() const { return lastRead_; }
    void clear() { list_.reset(); }

private:
    PayeeNamesPtr readWhole(db::Connection& con, qint64 company);

    PayeeNamesPtr list_;
    Read lastRead_ = Read::None;
};

// The process's list of the current company on the main connection.
PayeeNamesCache& payeeNamesCache();
PayeeNamesPtr currentPayees();

} // namespace pv
