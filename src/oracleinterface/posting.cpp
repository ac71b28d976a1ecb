#include "oracleinterface/posting.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <optional>

#include "oracleinterface/financecall.h"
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

// One statement of the finance connection, run where Cancel reaches it; the
// driver's text and the statement in `error` when it fails.
bool run(QSqlQuery& q, FinanceTask& task, const QString& sql, const QVariantList& params, QString& error)
{
    q.setForwardOnly(true);
    if (q.prepare(sql)) {
        for (const QVariant& v : params)
            q.addBindValue(v);
        if (task.exec(q))
            return true;
    }
    error = q.lastError().text() + QStringLiteral(" [") + sql + QLatin1Char(']');
    return false;
}

// Updates the finance row of an instalment; the number of rows written, or
// nothing with the driver's text in `error`.
std::optional<int> updated(db::Connection& finance, FinanceTask& task, const QString& set, const QVariantList& values,
                           const QVariantList& where, QString& error)
{
    QSqlQuery q(finance.database());
    if (!run(q, task,
             QStringLiteral("UPDATE XX_CHEQUE_INTERFACE SET ") + set
                 + QStringLiteral(" WHERE REGISTRATION_NO = ? AND INSTALLMENT_NO = ?"),
             values + where, error))
        return std::nullopt;
    return q.numRowsAffected();
}

} // namespace

PostResult::Outcome planPosting(db::Connection& local, qint64 registration, PostPlan& plan, QString* error)
{
    plan = {};
    plan.registration = registration;
    // What is stored counts, not what a window shows.
    db::RecordSet rs(local);
    const auto failed = [&] {
        if (error)
            *error = rs.lastError();
        plan.rows.clear();
        return PostResult::Outcome::Failed;
    };
    // Held until marked (SQLite's writer transaction holds the whole file
    // already). Another desktop posting them meanwhile is waited for: its
    // rows are then posted and no longer match.
    const QString hold = local.engine() == db::Engine::Postgres ? QStringLiteral(" FOR UPDATE") : QString();
    if (!rs.open(QStringLiteral("SELECT INSTALLMENT_NO, CHEQUE_NUMBER, CUSTOMER_BANK, CHQ_PRINTED_FLAG, PAID_BY, finID "
                                "FROM XX_CHEQUE_INTERFACE WHERE REGISTRATION_NO = ? AND STATUS = ? AND INTERFACE_FLAG = ? "
                                "ORDER BY ID") + hold,
                 {registration, int(Confirmed), 0}))
        return failed();
    for (; !rs.eof(); rs.moveNext()) {
        if (rs.integer(5) == 0) {
            plan.rows.clear();
            return PostResult::Outcome::Unreviewed;
        }
        plan.rows.push_back({rs.text(0), rs.text(1), rs.text(2), rs.text(3), rs.text(4)});
    }
    if (plan.rows.isEmpty())
        return PostResult::Outcome::NothingToPost;
    if (!rs.open(QStringLiteral("SELECT INSTALLMENT_NO FROM XX_CHEQUE_INTERFACE WHERE REGISTRATION_NO = ? AND INTERFACE_FLAG = ?"),
                 {registration, 1}))
        return failed();
    for (; !rs.eof(); rs.moveNext())
        plan.postedBefore.insert(rs.text(0));
    return PostResult::Outcome::Posted;
}

PostResult writeToFinance(db::Connection& finance, const PostPlan& plan, FinanceTask& task)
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
    db::Transaction tx(finance);
    if (!tx.ok())
        return failure(PostResult::Outcome::Failed, finance.lastError());
    QSet<QString> found;
    QStringList withdraw;
    {
        QSqlQuery fin(finance.database());
        if (!run(fin, task,
                 QStringLiteral("SELECT INSTALLMENT_NO, CHQ_PRINTED_FLAG FROM XX_CHEQUE_INTERFACE WHERE REGISTRATION_NO = ?"),
                 {registration}, error))
            return stopped();
        while (fin.next()) {
            // A row without an instalment number can be neither found nor
            // written by it.
            if (fin.value(0).isNull())
                continue;
            const QString instalment = db::RecordSet::toText(fin.value(0));
            if (byInstalment.contains(instalment)) {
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
            error = fin.lastError().text() + QStringLiteral(" [") + fin.lastQuery() + QLatin1Char(']');
            return stopped();
        }
    }
    if (found.isEmpty()) {
        for (const ToPost& r : plan.rows)
            result.notFound << r.instalment;
        result.outcome = PostResult::Outcome::NothingFound;
        return result;
    }
    const int steps = int(withdraw.size() + plan.rows.size());
    int done = 0;
    const auto step = [&]() {
        task.setProgress(++done, steps);
        return !task.cancelled();
    };
    for (const QString& instalment : withdraw) {
        if (!updated(finance, task, QStringLiteral("CHQ_PRINTED_FLAG = ?"), {QStringLiteral("X")}, {registration, instalment},
                     error))
            return stopped();
        if (!step())
            return failure(PostResult::Outcome::Cancelled, {});
    }
    for (const ToPost& r : plan.rows) {
        if (!found.contains(r.instalment)) {
            result.notFound << r.instalment;
            continue;
        }
        const std::optional<int> n =
            updated(finance, task, QStringLiteral("CHEQUE_NUMBER = ?, CUSTOMER_BANK = ?, CHQ_PRINTED_FLAG = ?, PAID_BY = ?"),
                    {textOrNull(r.chequeNo), textOrNull(r.bank), textOrNull(r.printedFlag), textOrNull(r.paidBy)},
                    {registration, r.instalment}, error);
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
    if (!task.beginCommit())
        return failure(PostResult::Outcome::Cancelled, {});
    if (!tx.commit()) {
        // The finance system may have committed and lost only its answer.
        result.outcome = PostResult::Outcome::Unknown;
        result.error = finance.lastError();
        return result;
    }
    result.outcome = PostResult::Outcome::Posted;
    return result;
}

void markPosted(db::Connection& local, db::Transaction& planned, qint64 registration, PostResult& result)
{
    if (result.outcome != PostResult::Outcome::Posted)
        return;
    bool marked = planned.ok();
    for (const QString& instalment : result.posted) {
        if (!marked)
            break;
        marked = db::update(local, table, {{QStringLiteral("INTERFACE_FLAG"), 1}},
                            QStringLiteral("REGISTRATION_NO = ? AND INSTALLMENT_NO = ?"), {registration, instalment});
    }
    if (!marked || !planned.commit()) {
        result.outcome = PostResult::Outcome::LocalFailed;
        result.error = local.lastError();
    }
}

} // namespace pv::finance
