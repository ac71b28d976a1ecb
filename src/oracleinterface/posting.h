#pragma once
// Posting a registration back to the finance system: the confirmed,
// unposted instalments of the local copy, as stored, are written into the
// finance table and the registration's instalments that were never posted
// are withdrawn there with the flag "X", in one transaction; the local rows
// are marked posted only once that has been committed.
#include <QString>
#include <QStringList>

#include "platform/db.h"

namespace pv::finance {

struct PostResult {
    enum class Outcome {
        Posted,        // `posted` written (some instalments may be `notFound`)
        NothingFound,  // no instalment to post is in the finance table: nothing written
        NothingToPost, // the registration has no confirmed, unposted instalment
        Unreviewed,    // an instalment to post carries no finance review yet: nothing written
        Failed,        // nothing written to the finance table; `error` says why
        LocalFailed,   // written to the finance table, but the local rows could not be marked
    };
    Outcome outcome = Outcome::Failed;
    QStringList posted;
    QStringList notFound;
    QString error;
};

PostResult postRegistration(db::Connection& finance, db::Connection& local, qint64 registration);

} // namespace pv::finance
