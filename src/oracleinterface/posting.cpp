#include "oracleinterface/posting.h"

#include <QHash>
#include <QSet>

#include "oracleinterface/interfacerows.h"

namespace pv::finance {

namespace {

// An instalment as it goes to the finance table.
struct ToPost {
    QString instalment;
    QString chequeNo;
    QString bank;
    QString printedFlag;
    QString paidBy;
};

const QString table = QStringLiteral("XX_CHEQUE_INTERFACE");

PostResult failure(PostResult::Outcome outcome, const QString& error)
{
    PostResult r;
    r.outcome = outcome;
    r.error = error;
    return r;
}

} // namespace

PostResult postRegistration(db::Connection& finance, db::Connection& local, qint64 registration)
{
    // What is stored counts, not what a window shows.
    db::RecordSet rs(local);
    if (!rs.open(QStringLiteral("SELECT INSTALLMENT_NO, CHEQUE_NUMBER, CUSTOMER_BANK, CHQ_PRINTED_FLAG, PAID_BY, finID "
                                "FROM XX_CHEQUE_INTERFACE WHERE REGISTRATION_NO = ? AND STATUS = ? AND INTERFACE_FLAG = ? "
                                "ORDER BY ID"),
                 {registration, int(Confirmed), 0}))
        return failure(PostResult::Outcome::Failed, rs.lastError());
    QVector<ToPost> rows;
    QHash<QString, int> byInstalment;
    for (; !rs.eof(); rs.moveNext()) {
        if (rs.integer(5) == 0)
            return failure(PostResult::Outcome::Unreviewed, {});
        byInstalment.insert(rs.text(0), int(rows.size()));
        rows.push_back({rs.text(0), rs.text(1), rs.text(2), rs.text(3), rs.text(4)});
    }
    if (rows.isEmpty())
        return failure(PostResult::Outcome::NothingToPost, {});

    // Instalments posted before keep what their posting wrote, whatever
    // their printed flag.
    QSet<QString> postedBefore;
    if (!rs.open(QStringLiteral("SELECT INSTALLMENT_NO FROM XX_CHEQUE_INTERFACE WHERE REGISTRATION_NO = ? AND INTERFACE_FLAG = ?"),
                 {registration, 1}))
        return failure(PostResult::Outcome::Failed, rs.lastError());
    for (; !rs.eof(); rs.moveNext())
        postedBefore.insert(rs.text(0));

    PostResult result;
    {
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
            const QString instalment = fin.text(0);
            if (byInstalment.contains(instalment)) {
                found.insert(instalment);
                continue;
            }
            // A null flag is left alone, as is a printed or withdrawn one.
            const QVariant flag = fin.field(1);
            if (flag.isNull() || postedBefore.contains(instalment))
                continue;
            const QString f = db::RecordSet::toText(flag);
            if (f != QLatin1String("Y") && f != QLatin1String("X"))
                withdraw << instalment;
        }
        if (found.isEmpty()) {
            for (const ToPost& r : rows)
                result.notFound << r.instalment;
            result.outcome = PostResult::Outcome::NothingFound;
            return result;
        }
        const QString where = QStringLiteral("REGISTRATION_NO = ? AND INSTALLMENT_NO = ?");
        for (const QString& instalment : withdraw)
            if (!db::update(finance, table, {{QStringLiteral("CHQ_PRINTED_FLAG"), QStringLiteral("X")}}, where,
                            {registration, instalment}))
                return failure(PostResult::Outcome::Failed, finance.lastError());
        for (const ToPost& r : rows) {
            if (!found.contains(r.instalment)) {
                result.notFound << r.instalment;
                continue;
            }
            if (!db::update(finance, table,
                            {{QStringLiteral("CHEQUE_NUMBER"), textOrNull(r.chequeNo)},
                             {QStringLiteral("CUSTOMER_BANK"), textOrNull(r.bank)},
                             {QStringLiteral("CHQ_PRINTED_FLAG"), textOrNull(r.printedFlag)},
                             {QStringLiteral("PAID_BY"), textOrNull(r.paidBy)}},
                            where, {registration, r.instalment}))
                return failure(PostResult::Outcome::Failed, finance.lastError());
            result.posted << r.instalment;
        }
        if (!tx.commit())
            return failure(PostResult::Outcome::Failed, finance.lastError());
    }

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
        return result;
    }
    result.outcome = PostResult::Outcome::Posted;
    return result;
}

} // namespace pv::finance
