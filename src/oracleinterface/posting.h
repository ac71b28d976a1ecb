#pragma once
// Posting a registration back to the finance system: the confirmed,
// unposted instalments of the local copy, as stored, are written into the
// finance table and the registration's instalments that were never posted
// are withdrawn there with the flag "X", in one transaction; the local rows
// are marked posted only once that has been committed. Three steps, since
// the finance connection lives on a thread of its own (financecall.h): the
// plan from the local copy, the finance writes, the local marks. The plan
// takes the planned rows by a claim written into them (postClaim) in a short
// transaction, renews it while the finance system answers (renewClaim), and
// the marks release it in another, so no local transaction is open
// meanwhile: other desktops' writes go on, and a save or posting of the
// claimed rows is refused with its reason. The finance writes begin, and are
// committed, only while the claim is still the posting's: a desktop that
// slept past the claim's lapse while another took the registration over
// writes nothing. What the finance table holds already, as planned, is not
// written again: a posting whose marks did not all land is mended by the
// next one without writing twice.
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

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
        LocalFailed,   // in the finance table, but `unmarked` could not be marked locally
        Cancelled,     // stopped on Cancel before the finance table was committed: nothing written
        Unknown,       // the commit's answer never came: written or not, nobody knows
        BeingPosted,   // a posting at another desktop holds the registration's rows: nothing written
        TakenOver,     // the claim lapsed and another desktop took the rows meanwhile: nothing written
    };
    Outcome outcome = Outcome::Failed;
    QStringList posted;     // the finance table holds them as planned
    QStringList notFound;
    QStringList unmarked;   // LocalFailed: posted, but not marked posted locally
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
    qint64 claim = 0;             // the claim the planned rows carry (renewed while the posting lives)
    int claimedRows = 0;          // the rows the claim was written into
};

// Reads the plan and claims the planned rows, in one short transaction on
// `local`; an outcome other than Posted says why there is nothing to write
// (the plan is then empty and nothing is claimed). While another posting's
// claim holds any of the registration's rows to post, the outcome is
// BeingPosted. Failures are said in words in `error`.
PostResult::Outcome planPosting(db::Connection& local, qint64 registration, PostPlan& plan, QString* error);

// What renewing a posting's claim found.
enum class Renewal {
    Renewed,     // the rows carry the claim with its new stamp
    TakenOver,   // not every claimed row carries the claim any more: another desktop took or changed them
    Refused,     // the local copy did not take the renewal (busy, gone): whether it holds is not known
};

// Renews the plan's claim with a later stamp (postClaimTimes().beatSeconds
// apart), on the rows that still carry it; the failure in words in `error`
// when Refused. Run on `local`'s thread while the finance system answers.
// A renewal is also the check that the claim is still the posting's: from a
// renewal on, no other desktop takes the rows for a whole lapse.
Renewal renewClaim(db::Connection& local, PostPlan& plan, QString* error = nullptr);

// The check of the posting's claim that writeToFinance makes when its
// reading has ended and again just before it commits, run where the claim's
// connection lives (through `task` when that is another thread): Renewed to
// go on, else the posting stops, with the reason in words in `error` when
// Refused.
using ClaimCheck = std::function<Renewal(FinanceTask& task, QString& error)>;

// Writes the plan into the finance table in one transaction, reporting
// progress to `task`, running each statement where its Cancel reaches it and
// stopping (rolled back) on it. The first write and the commit each come
// only after `check` has found the claim still the posting's (otherwise the
// outcome is TakenOver, or Failed, rolled back). An instalment counts as
// posted only when its row was written, or already holds what the plan
// writes (it is then not written again); a commit that fails is an Unknown
// outcome.
PostResult writeToFinance(db::Connection& finance, const PostPlan& plan, FinanceTask& task, const ClaimCheck& check);

// Marks the posted instalments in the local copy (when the result is Posted)
// and releases the plan's claim, in one short transaction. Each mark must
// touch the instalment's rows still carrying the claim: any that does not,
// or marks refused, make the outcome LocalFailed, naming in `unmarked` what
// the finance table holds and the local copy does not mark, with the reason
// in `error`; those rows stay unposted, for the next posting to mark. A
// claim that cannot be released lapses for other desktops
// (stalePostClaimSeconds) and is this program's own at its next posting
// (leaveClaim); `result.error` then says so.
void finishPosting(db::Connection& local, const PostPlan& plan, PostResult& result);

} // namespace pv::finance
