#pragma once
// Payees in the main database: what the payee list, the payee editor and the
// payee import read and write. A company sees its own payees and the shared
// ones (company 0); nothing here reads or rewrites another company's payee.
// A write answers success only once it reached the database (its commit
// included); the database's failure comes in *error as the windows show it,
// in words (db::Connection::lastErrorInWords), never the driver's text.
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

#include "data/payeelist.h"
#include "platform/db.h"

namespace pv::payees {

// The first payee of that name among the company's and the shared payees.
std::optional<qint64> findPayee(const QString& name, qint64 company);

// A payee of the company or a shared one; nothing for a key of another
// company or no key at all, or when the read failed, which alone sets *error.
std::optional<Payee> loadPayee(qint64 key, qint64 company, QString* error = nullptr);

// True when the company itself (not the shared payees) has a payee of that name.
bool nameTaken(const QString& name, qint64 company, QString* error = nullptr);

// Adds a payee; its key, or nothing with *error.
std::optional<qint64> insertPayee(const Payee& p, QString* error = nullptr);

// Rewrites a payee of the company or a shared one. False with *error on a
// failing statement (its read included: nothing is written); true with
// *found false when there is no such payee.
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
