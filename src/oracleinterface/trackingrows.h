#pragma once
// The finance user's side of the local copy XX_CHEQUE_INTERFACE: a
// registration's rows by view (confirmed and unposted, rejected, posted) with
// the names of the CRM and finance users, the review stored back, the
// registrations waiting to be posted, and the clearing of a registration.
#include <QDate>
#include <QString>
#include <QVector>
#include <utility>

#include "oracleinterface/interfacerows.h"
#include "platform/db.h"

namespace pv::finance {

enum class TrackView { Confirmed, Rejected, Posted };

// One local row as the tracking list shows it.
struct TrackedRow {
    qint64 registrationId = 0;
    qint64 registration = 0;
    QString instalment;
    Currency amount;
    QDate date;
    QString chequeNo;
    QString bank;
    QString printedFlag;   // "Y" or "N" as stored
    QString posted;        // INTERFACE_FLAG as stored
    QString crmUser;       // empty when the user is unknown
    QDate crmDate;
    QString finUser;
    QDate finDate;
    QString paidBy;
    int status = 0;
    QString stamp;   // the stored state as listed (rowStamp)
};

struct TrackListing {
    bool ok = true;
    QString error;
    QVector<TrackedRow> rows;
};

// The rows of a registration in a view, each with the CRM and finance users'
// names (a row whose user no longer exists is listed all the same).
TrackListing trackingListing(db::Connection& local, const QString& registration, TrackView view);

// The finance review of one listed row: what Save stores.
struct Review {
    qint64 registrationId = 0;
    QString instalment;
    QString chequeNo;
    QString bank;
    QString printedFlag;
    QString statusText;   // "Confirmed", "Rejected"; anything else keeps STATUS
    QString stamp;        // the row's stamp as listed
};

// Stores the reviews, each on the local row found by registration ID and
// instalment (a review whose row is gone is passed over, one whose row was
// changed elsewhere since it was listed is left alone and named in
// `changed`), stamping the finance user and the day. On a database failure
// nothing is stored and `error` holds the database's text.
SaveResult storeReviews(db::Connection& local, const QVector<Review>& reviews, qint64 user, const QDate& today);

// Registrations with confirmed, unposted rows.
int pendingRegistrationCount(db::Connection& local);
// Every registration with unposted rows of any status, with their number.
QVector<std::pair<QString, int>> unpostedRegistrations(db::Connection& local);

// The local copy holds rows of this registration; nothing when the look-up
// failed (`error` says why).
std::optional<bool> registrationHeld(db::Connection& local, const QString& registration, QString* error);
// Deletes every local row of the registration; false with the database's
// text in `error`, or why not while a posting at another desktop holds them.
bool clearRegistration(db::Connection& local, const QString& registration, QString* error);

} // namespace pv::finance
