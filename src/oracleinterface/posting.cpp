#include "oracleinterface/posting.h"

#include <QHash>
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

// Updates the finance row of an instalment; the number of rows written, or
// nothing with the driver's text in the connection's lastError.
std::optional<int> updated(db::Connection& finance, const db::Values& values, const QVariantList& where)
{
    int rows = 0;
    if (!db::update(finance, table, values, QStringLiteral("REGISTRATION_NO = ? AND INSTALLMENT_NO = ?"), where, &rows))
        return std::nullopt;
    return rows;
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
    if (!rs.open(QStringLiteral("SELECT INSTALLMENT_NO, CHEQUE_NUMBER, CUSTOMER_BANK, CHQ_PRINTED_FLAG, PAID_BY, finID "
                                "FROM XX_CHEQUE_INTERFACE WHERE REGISTRATION_NO = ? AND STATUS = ? AND INTERFACE_FLAG = ? "
                                "ORDER BY ID"),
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
    db::Transaction tx(finance);
    if (!tx.ok())
        return failure(PostResult::Outcome::Failed, finance.lastError());
    db::RecordSet fin(finance);
    if (!fin.open(QStringLiteral("SELECT INSTALLMENT_NO, CHQ_PRINTED_FLAG FROM XX_CHEQUE_INTERFACE WHERE REGISTRATION_NO = ?"),
                  {registration}))
        return failure(PostResult::Outcome::Failed, fin.lastError());
    QSet<QString> found;
    QStringList withdraw;
    for (; !fin.eof(); fin.moveNext()) {
        // A row without an instalment number can be neither found nor
        // written by it.
        if (fin.field(0).isNull())
            continue;
        const QString instalment = fin.text(0);
        if (byInstalment.contains(instalment)) {
            found.insert(instalment);
            continue;
        }
        if (plan.postedBefore.contains(instalment))
            continue;
        // A missing flag means "not printed yet" like an empty one or "N".
        const QString f = fin.text(1);
        if (f != QLatin1String("Y") && f != QLatin1String("X"))
            withdraw << instalment;
    }
    if (found.isEmpty()) {
        for (const ToPost& r : plan.rows)
            result.notFound << r.instalment;
        result.outcome = PostResult::Outcome::NothingFound;
        return result;
    }
    const int steps = int(withdraw.size() + plan.rows.size());
    int done = 0;
    // A statement that failed after Cancel was pressed (the time-out of a
    // locked row ends it) is the Cancel the user asked for.
    const auto stopped = [&]() {
        return task.cancelled() ? failure(PostResult::Outcome::Cancelled, {})
                                : failure(PostResult::Outcome::Failed, finance.lastError());
    };
    const auto step = [&]() {
        task.setProgress(++done, steps);
        return !task.cancelled();
    };
    for (const QString& instalment : withdraw) {
        if (!updated(finance, {{QStringLiteral("CHQ_PRINTED_FLAG"), QStringLiteral("X")}}, {registration, instalment}))
            return stopped();
        if (!step())
            return failure(PostResult::Outcome::Cancelled, {});
    }
    for (const ToPost& r : plan.rows) {
        if (!found.contains(r.instalment)) {
            result.notFound << r.instalment;
            continue;
        }
        const std::optional<int> n = updated(finance,
                                             {{QStringLiteral("CHEQUE_NUMBER"), textOrNull(r.chequeNo)},
                                              {QStringLiteral("CUSTOMER_BANK"), textOrNull(r.bank)},
                                              {QStringLiteral("CHQ_PRINTED_FLAG"), textOrNull(r.printedFlag)},
                                              {QStringLiteral("PAID_BY"), textOrNull(r.paidBy)}},
                                             {registration, r.instalment});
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
    if (!tx.commit())
        return failure(PostResult::Outcome::Failed, finance.lastError());
    result.outcome = PostResult::Outcome::Posted;
    return result;
}

void markPosted(db::Connection& local, qint64 registration, PostResult& result)
{
    if (result.outcome != PostResult::Outcome::Posted)
        return;
    db::Transaction tx(local);
    bool marked = tx.ok();
    for (const QString& instalment : result.posted) {
        if (!marked)
            break;
        marked = db::update(local, table, {{QStringLiteral("INTERFACE_FLAG"), 1}},
                            QStringLiteral("REGISTRATION_NO = ? AND INSTALLMENT_NO = ?"), {registration, instalment});
    }
    if (!marked || !tx.commit()) {
        result.outcome = PostResult::Outcome::LocalFailed;
        result.error = local.lastError();
    }
}

} // namespace pv::finance
