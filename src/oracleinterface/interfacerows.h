#pragma once
// The cheque instalments of the finance interface: the finance system's
// unprinted instalments of a registration, and the local copy
// XX_CHEQUE_INTERFACE in the main database (drafts, confirmed, rejected and
// posted rows). Every value from a user is a bound parameter; every save of
// several rows is one transaction.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

#include "platform/currency.h"
#include "platform/db.h"

namespace pv::finance {

// STATUS of a local row.
enum Status { Draft = 0, Confirmed = 1, Rejected = 2 };

// One instalment as a listing shows it and a save stores it.
struct Instalment {
    qint64 key = 0;              // the local ID; 0 for a row of the finance system
    qint64 registration = 0;
    QString instalment;
    Currency amount;
    QDate date;
    QString chequeNo;
    QString bank;
    QString payee;
    bool printed = false;
    QString paidBy;
};

struct Listing {
    bool ok = true;
    QString error;
    // The rows the query returned (the finance listing counts those stored
    // locally already, which it does not list).
    int total = 0;
    QVector<Instalment> rows;
};

// A text column's value: an empty text is stored as a null.
QVariant textOrNull(const QString& s);

// The registration number as typed, when it reads as a whole number.
std::optional<qint64> registrationNumber(const QString& typed);

// The finance system's instalments of a registration whose printed flag is
// missing, empty or "N", by instalment, less those the local copy holds.
Listing financeListing(db::Connection& finance, db::Connection& local, const QString& registration);
// The local rows of a registration with this status.
Listing localListing(db::Connection& local, const QString& registration, Status status);

// The local copy holds a row for this registration and instalment.
bool storedLocally(db::Connection& local, qint64 registration, const QString& instalment);

// The rejected rows, as (registration, cheque number), and their count.
QVector<std::pair<QString, QString>> rejectedEntries(db::Connection& local);
int rejectedCount(db::Connection& local);

struct SaveResult {
    bool ok = false;
    int saved = 0;
    // Why nothing was saved (the database's text, or the rows refused).
    QString error;
    // Rows left as they were (a confirm names them), as "instalment".
    QStringList skipped;
};

// Stores the printed rows of a finance listing as drafts: a new local row for
// an instalment not held yet, or the rewrite of its local draft. Refused as a
// whole when an instalment is held locally as anything but an unposted draft.
SaveResult draftFinanceRows(db::Connection& local, const QVector<Instalment>& rows, qint64 user, const QDate& today);

// Rewrites listed local rows (found by their key) with this status. A
// confirm takes only the printed rows that have a number, a bank and a payee
// and names the others in `skipped`.
SaveResult rewriteLocalRows(db::Connection& local, const QVector<Instalment>& rows, Status status, qint64 user,
                            const QDate& today);

// A confirm takes this row.
bool confirmable(const Instalment& row);

} // namespace pv::finance
