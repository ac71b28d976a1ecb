#pragma once
// Bank accounts and their cheque designs in the main database: what the
// account window and the account list read and write, kept apart from the
// windows so that it can be tested without a screen.
// A write answers success only once it reached the database (its commit
// included); the database's failure comes in *error as the windows show it,
// in words (db::Connection::lastErrorInWords), never the driver's text.
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

#include "masterdata/designfile.h"

namespace pv::accounts {

// An account as the account window edits it.
struct Account {
    qint64 compAutokey = 0;
    QString bankCode;   // as typed; stored in upper case
    QString bank;
    QString accNo;
    bool active = true;
};

// The display name by which the rest of the system names an account: the
// bank code in upper case, "-", the account number as typed.
QString displayName(const QString& bankCode, const QString& accNo);

// Display names of every company, active or not, in the order the database
// returns them.
QStringList companyNames();
// The key of the first company with that display name; 1 when none has it.
// A read that failed sets *error (and answers 0): it is never "none".
qint64 companyKey(const QString& displayName, QString* error = nullptr);

// An account with the display name of its company, for editing. Nothing when
// the account or its company row is missing; a read that failed sets *error
// (in words), never taken for a missing account.
struct Loaded {
    QString companyName;
    QString bankCode, bank, accNo;
    bool active = false;
};
std::optional<Loaded> load(qint64 accAutokey, QString* error = nullptr);

// Adds an account; its key, or nothing with the reason in *error.
std::optional<qint64> insert(const Account& a, QString* error = nullptr);
// Rewrites an existing account. False with *error on failure; true with
// *found false when the account no longer exists (nothing written).
bool update(qint64 accAutokey, const Account& a, bool* found, QString* error = nullptr);

// One row of the account list.
struct ListRow {
    qint64 accAutokey = 0;
    QString bankCode, bank, accNo, accBank;
    bool active = false;
};
// The accounts of a company in ascending bank code order, all or only the
// active ones.
QVector<ListRow> listAccounts(qint64 compAutokey, bool includeInactive, QString* error = nullptr);

// The cheque design of an account. Nothing when it has none or the read
// failed (then *error is set).
std::optional<designfile::Values> loadDesign(qint64 accAutokey, QString* error = nullptr);

enum class DesignStore { Added, Updated, Failed };
// Stores a design as the account's own: rewrites the account's design row,
// or adds one together with the account's default settings row. Nothing is
// kept when a step fails.
DesignStore storeDesign(qint64 accAutokey, const designfile::Values& design, QString* error = nullptr);

} // namespace pv::accounts
