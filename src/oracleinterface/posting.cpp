#include "oracleinterface/posting.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <optional>

#include "oracleinterface/financecall.h"
#include "oracleinterface/financelink.h"
#include "oracleinterface/interfacerows.h"

namespace pv::finance {

namespace {

const QString table = QStringLiteral("XX_CHEQUE_INTERFACE");

PostResult failure(PostResult::Outcome outcome, const QString& error)
{
    PostResult r;
    r.outcome = outcome;
    r.error = error;
    return r;
}

// A finance step that failed, in words: the driver's text and the
// statement mean nothing to the user.
QString financeFailure(const QString& step)
{
    return QStringLiteral("the finance system did not %1: it answered with an error or did not answer within %2 "
                          "seconds. Nothing was written there.")
        .arg(step)
        .arg(financeTimeouts().statementSeconds);
}

// A local step that failed, in words, never the driver's text or the
// statement: what the user can act on (a busy, full, damaged or replaced
// file, a server gone) as the connection says it in words, anything else
// as a refusal.
QString localFailure(db::Connection& local, const QString& step)
{
    const QString words = local.lastErrorInWords();
    // The posting's connection is its own, opened anew at each posting:
    // posting again is what a lost session asks, not a new start.
    if (local.engine() == db::Engine::Postgres && words == local.lostServerText())
        return QStringLiteral("the local copy %1: the connection to its database server was lost (the server stopped, "
                              "or ended the posting's session).")
            .arg(step);
    for (const char* actionable : {"The database file", "The database server", "The connection to the database server"})
        if (words.startsWith(QLatin1String(actionable)))
            return QStringLiteral("the local copy %1: %2").arg(step, words);
    return QStringLiteral("the local copy %1: the database refused it or did not answer.").arg(step);
}

// One statement of the finance connection, run where Cancel reaches it; the
// step in words in `error` when it fails.
bool run(QSqlQuery& q, FinanceTask& task, const QString& sql, const QVariantList& params, const QString& step,
         QString& error)
{
    q.setForwardOnly(true);
    if (q.prepare(sql)) {
        for (const QVariant& v : params)
            q.addBindValue(v);
        if (task.exec(q))
            return true;
    }
    error = financeFailure(step);
    return false;
}

// Updates the finance row of an instalment; the number of rows written, or
// nothing with the step in words in `error`.
std::optional<int> updated(db::Connection& finance, FinanceTask& task, const QString& set, const QVariantList& values,
                           const QVariantList& where, const QString& step, QString& error)
{
    QSqlQuery q(finance.database());
    if (!run(q, task,
             QStringLiteral("UPDATE XX_CHEQUE_INTERFACE SET ") + set
                 + QStringLiteral(" WHERE REGISTRATION_NO = ? AND INSTALLMENT_NO = ?"),
             values + where, step, error))
        return std::nullopt;
    return q.numRowsAffected();
}

} // namespace

PostResult::Outcome planPosting(db::Connection& local, qint64 registration, PostPlan& plan, QString* error)
{
    plan = {};
    plan.registration = registration;
    const auto failed = [&](const QString& step) {
        if (error)
            *error = localFailure(local, step);
        plan.rows.clear();
        return PostResult::Outcome::Failed;
    };
    const auto none = [&](PostResult::Outcome outcome) {
        plan.rows.clear();
        return outcome;
    };
    // Short: the claim, not this transaction, holds the rows while the
    // finance system answers.
    db::Transaction tx(local, db::Transaction::Mode::Writer);
    const std::optional<qint64> now = tx.ok() ? claimClock(local) : std::nullopt;
    if (!now)
        return failed(QStringLiteral("could not be read"));
    // What is stored counts, not what a window shows. Another desktop's
    // claim or save of the rows meanwhile is waited for only as long as its
    // own short transaction.
    const QString hold = local.engine() == db::Engine::Postgres ? QStringLiteral(" FOR UPDATE") : QString();
    db::RecordSet rs(local);
    if (!rs.open(QStringLiteral("SELECT INSTALLMENT_NO, CHEQUE_NUMBER, CUSTOMER_BANK, CHQ_PRINTED_FLAG, PAID_BY, finID, "
                                "postClaim FROM XX_CHEQUE_INTERFACE WHERE REGISTRATION_NO = ? AND STATUS = ? AND "
                                "INTERFACE_FLAG = ? ORDER BY ID") + hold,
                 {registration, int(Confirmed), 0}))
        return failed(QStringLiteral("could not be read"));
    bool unreviewed = false;
    for (; !rs.eof(); rs.moveNext()) {
        // Two postings of one registration at once would each withdraw
        // the instalments the other posts.
        if (claimHolds(local, registration, rs.integer(6), *now))
            return none(PostResult::Outcome::BeingPosted);
        unreviewed = unreviewed || rs.integer(5) == 0;
        plan.rows.push_back({rs.text(0), rs.text(1), rs.text(2), rs.text(3), rs.text(4)});
    }
    if (unreviewed)
        return none(PostResult::Outcome::Unreviewed);
    if (plan.rows.isEmpty())
        return none(PostResult::Outcome::NothingToPost);
    if (!rs.open(QStringLiteral("SELECT INSTALLMENT_NO FROM XX_CHEQUE_INTERFACE WHERE REGISTRATION_NO = ? AND INTERFACE_FLAG = ?"),
                 {registration, 1}))
        return failed(QStringLiteral("could not be read"));
    for (; !rs.eof(); rs.moveNext())
        plan.postedBefore.insert(rs.text(0));
    plan.claim = std::max<qint64>(*now, 1);
    if (!db::update(local, table, {{QStringLiteral("postClaim"), plan.claim}},
                    QStringLiteral("REGISTRATION_NO = ? AND STATUS = ? AND INTERFACE_FLAG = ?"),
                    {registration, int(Confirmed), 0}, &plan.claimedRows)
        || !tx.commit()) {
        plan.claim = 0;
        return failed(QStringLiteral("could not be taken for the posting"));
    }
    forgetLeftClaims(local, registration);
    return PostResult::Outcome::Posted;
}

Renewal renewClaim(db::Connection& local, PostPlan& plan, QString* error)
{
    const auto refused = [&]() {
        if (error)
            *error = localFailure(local, QStringLiteral("could not keep the instalments of registration %1 taken for "
                                                        "this posting")
                                             .arg(plan.registration));
        return Renewal::Refused;
    };
    if (plan.claim == 0)
        return Renewal::TakenOver;
    const std::optional<qint64> now = claimClock(local);
    if (!now)
        return refused();
    // Always a new stamp, also on a clock set back: a desktop that watches
    // the claim sees it change. A claimed row that no longer carries the
    // claim was taken since it lapsed (by another posting, a save, a
    // clearing): one statement finds that and renews the rest, so no other
    // desktop takes them between the two.
    const qint64 stamp = std::max(*now, plan.claim + 1);
    int touched = 0;
    if (!db::update(local, table, {{QStringLiteral("postClaim"), stamp}},
                    QStringLiteral("REGISTRATION_NO = ? AND postClaim = ?"), {plan.registration, plan.claim}, &touched))
        return refused();
    if (touched == 0)
        return Renewal::TakenOver;
    // The rest are released with the new stamp.
    plan.claim = stamp;
    return touched < plan.claimedRows ? Renewal::TakenOver : Renewal::Renewed;
}

PostResult writeToFinance(db::Connection& finance, const PostPlan& plan, FinanceTask& task, const ClaimCheck& check)
{
    QHash<QString, int> byInstalment;
    for (int i = 0; i < plan.rows.size(); ++i)
        byInstalment.insert(plan.rows[i].instalment, i);
    const qint64 registration = plan.registration;
    PostResult result;
    QString error;
    // A statement that failed after Cancel was pressed (the driver's cancel
    // or the time-out of a locked row ends it) is the Cancel the user asked
    // for.
    const auto stopped = [&]() {
        return task.cancelled() ? failure(PostResult::Outcome::Cancelled, {})
                                : failure(PostResult::Outcome::Failed, error);
    };
    // The claim may have lapsed while this desktop slept, and another desktop
    // taken the rows and posted them: nothing is written then. Rolled back
    // with the transaction.
    const auto claimLost = [&]() -> std::optional<PostResult> {
        QString why;
        const Renewal found = check(task, why);
        if (found == Renewal::Renewed)
            return std::nullopt;
        if (task.cancelled() && found == Renewal::Refused)
            return failure(PostResult::Outcome::Cancelled, {});
        return found == Renewal::TakenOver ? failure(PostResult::Outcome::TakenOver, {})
                                           : failure(PostResult::Outcome::Failed, why);
    };
    db::Transaction tx(finance);
    if (!tx.ok())
        return failure(PostResult::Outcome::Failed, financeFailure(QStringLiteral("begin a transaction")));
    const QString reading = QStringLiteral("give the instalments of registration %1").arg(registration);
    QSet<QString> found;
    QSet<QString> holding;   // found, already holding what the plan writes
    QStringList withdraw;
    {
        QSqlQuery fin(finance.database());
        if (!run(fin, task,
                 QStringLiteral("SELECT INSTALLMENT_NO, CHQ_PRINTED_FLAG, CHEQUE_NUMBER, CUSTOMER_BANK, PAID_BY FROM "
                                "XX_CHEQUE_INTERFACE WHERE REGISTRATION_NO = ?"),
                 {registration}, reading, error))
            return stopped();
        while (fin.next()) {
            // A row without an instalment number can be neither found nor
            // written by it.
            if (fin.value(0).isNull())
                continue;
            const QString instalment = db::RecordSet::toText(fin.value(0));
            if (const auto at = byInstalment.constFind(instalment); at != byInstalment.cend()) {
                const ToPost& r = plan.rows[*at];
                // An empty text is written as a null: both say the same.
                const auto same = [&](int column, const QString& planned) {
                    return db::RecordSet::toText(fin.value(column)) == planned;
                };
                if (same(1, r.printedFlag) && same(2, r.chequeNo) && same(3, r.bank) && same(4, r.paidBy)
                    && !found.contains(instalment))
                    holding.insert(instalment);
                else
                    holding.remove(instalment);
                found.insert(instalment);
                continue;
            }
            if (plan.postedBefore.contains(instalment))
                continue;
            // A missing flag means "not printed yet" like an empty one or "N".
            const QString f = db::RecordSet::toText(fin.value(1));
            if (f != QLatin1String("Y") && f != QLatin1String("X"))
                withdraw << instalment;
        }
        // A reading that failed halfway leaves instalments unseen: what
        // is found and what is withdrawn would both be short.
        if (fin.lastError().isValid()) {
            error = financeFailure(reading + QStringLiteral(" to their end"));
            return stopped();
        }
    }
    if (found.isEmpty()) {
        for (const ToPost& r : plan.rows)
            result.notFound << r.instalment;
        result.outcome = PostResult::Outcome::NothingFound;
        return result;
    }
    if (std::optional<PostResult> lost = claimLost())
        return *lost;
    const int steps = int(withdraw.size() + plan.rows.size());
    int done = 0;
    const auto step = [&]() {
        task.setProgress(++done, steps);
        return !task.cancelled();
    };
    for (const QString& instalment : withdraw) {
        if (!updated(finance, task, QStringLiteral("CHQ_PRINTED_FLAG = ?"), {QStringLiteral("X")}, {registration, instalment},
                     QStringLiteral("withdraw instalment %1 of registration %2").arg(instalment).arg(registration), error))
            return stopped();
        if (!step())
            return failure(PostResult::Outcome::Cancelled, {});
    }
    for (const ToPost& r : plan.rows) {
        if (!found.contains(r.instalment)) {
            result.notFound << r.instalment;
            continue;
        }
        // Written by an earlier posting whose local marks did not land: it
        // is not written twice.
        if (holding.contains(r.instalment)) {
            result.posted << r.instalment;
            if (!step())
                return failure(PostResult::Outcome::Cancelled, {});
            continue;
        }
        const std::optional<int> n =
            updated(finance, task, QStringLiteral("CHEQUE_NUMBER = ?, CUSTOMER_BANK = ?, CHQ_PRINTED_FLAG = ?, PAID_BY = ?"),
                    {textOrNull(r.chequeNo), textOrNull(r.bank), textOrNull(r.printedFlag), textOrNull(r.paidBy)},
                    {registration, r.instalment},
                    QStringLiteral("take instalment %1 of registration %2").arg(r.instalment).arg(registration), error);
        if (!n)
            return stopped();
        if (*n > 0)
            result.posted << r.instalment;
        else
            result.notFound << r.instalment;
        if (!step())
            return failure(PostResult::Outcome::Cancelled, {});
    }
    if (result.posted.isEmpty()) {
        result.outcome = PostResult::Outcome::NothingFound;
        return result;
    }
    if (std::optional<PostResult> lost = claimLost())
        return *lost;
    if (!task.beginCommit())
        return failure(PostResult::Outcome::Cancelled, {});
    if (!tx.commit()) {
        // The finance system may have committed and lost only its answer.
        result.outcome = PostResult::Outcome::Unknown;
        return result;
    }
    result.outcome = PostResult::Outcome::Posted;
    return result;
}

void finishPosting(db::Connection& local, const PostPlan& plan, PostResult& result)
{
    if (plan.claim == 0)
        return;
    if (result.outcome == PostResult::Outcome::Posted) {
        // Only this posting's own claim: a row that no longer carries it is
        // not this posting's to mark, and says so.
        db::Transaction tx(local, db::Transaction::Mode::Writer);
        bool ok = tx.ok();
        QStringList unmarked;
        for (const QString& instalment : result.posted) {
            int touched = 0;
            ok = ok
                && db::update(local, table, {{QStringLiteral("INTERFACE_FLAG"), 1}, {QStringLiteral("postClaim"), 0}},
                              QStringLiteral("REGISTRATION_NO = ? AND INSTALLMENT_NO = ? AND postClaim = ?"),
                              {plan.registration, instalment, plan.claim}, &touched);
            if (!ok)
                break;
            if (touched == 0)
                unmarked << instalment;
        }
        if (!ok || !tx.commit()) {
            result.outcome = PostResult::Outcome::LocalFailed;
            result.unmarked = result.posted;
            result.error = localFailure(local, QStringLiteral("could not be marked"));
        } else if (!unmarked.isEmpty()) {
            result.outcome = PostResult::Outcome::LocalFailed;
            result.unmarked = unmarked;
            result.error = QStringLiteral("their rows here are no longer held by this posting (another desktop took "
                                          "or changed them meanwhile).");
        }
    }
    // The rest of the claim (instalments not found, or all of them when
    // nothing was posted or the marks were refused) is released, so that
    // posting again takes them.
    if (db::update(local, table, {{QStringLiteral("postClaim"), 0}}, QStringLiteral("REGISTRATION_NO = ? AND postClaim = ?"),
                   {plan.registration, plan.claim}))
        return;
    // Nothing is lost: the claim lapses by itself, and this program's next
    // posting takes it as its own.
    leaveClaim(local, plan.registration, plan.claim);
    result.error += (result.error.isEmpty() ? QString() : QStringLiteral("\n"))
        + QStringLiteral("The instalments stay taken for posting by this desktop for %1 minutes (posting again here "
                         "takes them at once): %2")
              .arg(stalePostClaimSeconds / 60)
              .arg(localFailure(local, QStringLiteral("could not release them")));
}

} // namespace pv::finance
