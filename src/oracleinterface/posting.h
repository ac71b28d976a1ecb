#pragma once
// Posting a registration back to the finance system: the confirmed,
// unposted instalments of the local copy, as stored, are written into the
// finance table and the registration's instalments that were never posted
// are withdrawn there with the flag "X", in one transaction; the local rows
// are marked posted only once that has been committed. Three steps, since
// the finance connection lives on a thread of its own (financecall.h): the
// plan from the local copy, the finance writes, the local marks. The plan and
// the marks belong to one local transaction (a Writer one) that holds the
// planned rows from planning until they are marked: another desktop's save
// or posting of them waits for it, and then finds them posted.
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include "platform/db.h"

namespace pv::finance {

class FinanceTask;

struct PostResult {
    enum class Outcome {
        Posted,        // `posted` written (some instalments may be `notFound`)
        NothingFound,  // no instalment to post is in the finance table: nothing written
        NothingToPost, // the registration has no confirmed, unposted instalment
        Unreviewed,    // an instalment to post carries no finance review yet: nothing written
        Failed,        // nothing written to the finance table; `error` says why
        LocalFailed,   // written to the finance table, but the local rows could not be marked
        Cancelled,     // stopped on Cancel before the finance table was committed: nothing written
        Unknown,       // the commit's answer never came: written or not, nobody knows
    };
    Outcome outcome = Outcome::Failed;
    QStringList posted;
    QStringList notFound;
    QString error;
};

// An instalment as it goes to the finance table.
struct ToPost {
    QString instalment;
    QString chequeNo;
    QString bank;
    QString printedFlag;
    QString paidBy;
};

// What the local copy holds to post for one registration.
struct PostPlan {
    qint64 registration = 0;
    QVector<ToPost> rows;
    QSet<QString> postedBefore;   // instalments posted earlier keep what that wrote
};

// Reads the plan inside the caller's Writer transaction on `local`, holding
// the planned rows until it ends; an outcome other than Posted says why there
// is nothing to write (the plan is then empty).
PostResult::Outcome planPosting(db::Connection& local, qint64 registration, PostPlan& plan, QString* error);

// Writes the plan into the finance table in one transaction, reporting
// progress to `task`, running each statement where its Cancel reaches it and
// stopping (rolled back) on it. An instalment counts as posted only when its
// row was written; a commit that fails is an Unknown outcome.
PostResult writeToFinance(db::Connection& finance, const PostPlan& plan, FinanceTask& task);

// Marks the posted instalments in the local copy inside the transaction that
// planned them, and commits it (outcome LocalFailed when that fails).
void markPosted(db::Connection& local, db::Transaction& planned, qint64 registration, PostResult& result);

} // namespace pv::finance
