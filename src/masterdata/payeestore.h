#pragma once
// Payees in the main database: what the payee list, the payee editor and the
// payee import read and write. A company sees its own payees and the shared
// ones (company 0); nothing here reads or rewrites another company's payee.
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
    QString name;             // as typed or imported
    bool active = true;
};

// The payees of a company and the shared ones as the payee list shows them:
// by name without regard to letter case (the order of the payee boxes), a
// name listed twice by key.
struct PayeeRows {
    qint64 company = 0;
    QVector<Payee> rows;
    QStringList names;       // the rows' names, in the same order
    // The newest logged change of tblPartyName the rows include (logKey and
    // its stamp); none when the log was empty.
    qint64 logKey = -1;
    qint64 stamp = 0;
};
using PayeeRowsPtr = std::shared_ptr<const PayeeRows>;

// The payee list's rows, kept for the process across openings of the list.
// Read whole once; after that each call reads the changes logged since the
// rows it holds, with the changed rows as they are now, in one statement,
// and gives the same object while nothing changed. Rows the log cannot
// bring up to date (their change pruned, a restored backup, another
// database, a change the log does not spell out) are read whole again.
class PayeeRowsCache {
public:
    enum class Read { None, Unchanged, Changes, Whole };

    // The company's rows as the database holds them now on `con`; nullptr
    // when they cannot be read, the reason in *error.
    PayeeRowsPtr current(db::Connection& con, qint64 company, QString* error = nullptr);
    // How the last call came by its rows.
    Read lastRead() const { return lastRead_; }
    void clear() { rows_.reset(); }

private:
    PayeeRowsPtr readWhole(db::Connection& con, qint64 company, QString* error);

    PayeeRowsPtr rows_;
    Read lastRead_ = Read::None;
};

// The process's rows of the current company on the main connection.
PayeeRowsCache& payeeRowsCache();
PayeeRowsPtr currentPayeeRows(QString* error = nullptr);

// The first payee of that name among the company's and the shared payees.
std::optional<qint64> findPayee(const QString& name, qint64 company);

// A payee of the company or a shared one; nothing for a key of another
// company or no key at all.
std::optional<Payee> loadPayee(qint64 key, qint64 company);

// True when the company itself (not the shared payees) has a payee of that name.
bool nameTaken(const QString& name, qint64 company, QString* error = nullptr);

// Adds a payee; its key, or nothing with *error.
std::optional<qint64> insertPayee(const Payee& p, QString* error = nullptr);

// Rewrites a payee of the company or a shared one. False with *error on a
// failing statement; true with *found false when there is no such payee.
bool updatePayee(qint64 key, qint64 company, const Payee& p, bool* found, QString* error = nullptr);

// Deletes a payee of the company or a shared one.
bool deletePayee(qint64 key, qint64 company, QString* error = nullptr);

// One name to import and the sheet row it came from (for the message when
// its row cannot be stored).
struct ImportLine {
    QString name;
    int row = 0;
};
struct ImportResult {
    int imported = 0;     // rows stored (0 when anything failed)
    int failedRow = 0;    // the row whose insert failed; 0 when none did
    QString error;
};
// Adds every line as an active payee of the company (0: all companies), all
// of them or none.
ImportResult importPayees(const QVector<ImportLine>& lines, qint64 compAutokey);

} // namespace pv::payees
