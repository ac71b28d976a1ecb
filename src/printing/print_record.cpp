#include "printing/print_record.h"

#include "platform/db.h"

namespace pv::printing {

namespace {
const QDate noDate(2000, 1, 1);
}

QDate recordedChequeDate(const QDate& chequeDate, bool security, const QDate& today)
{
    if (security)
        return noDate;
    if (!chequeDate.isValid() || chequeDate == noDate)
        return today;
    return chequeDate;
}

std::optional<PrintedChequeRow> printedChequeRow(const ChequeFields& cheque, const QString& payeeTag,
                                                 const QString& reference, qint64 accAutokey,
                                                 const SessionState& session, const QDate& today, QString* error)
{
    bool ok = false;
    const qint64 cno = cheque.chequeNo.trimmed().toLongLong(&ok);
    if (!ok) {
        *error = QStringLiteral("The cheque number \"%1\" is not a whole number.").arg(cheque.chequeNo);
        return std::nullopt;
    }
    PrintedChequeRow r;
    r.accAutokey = accAutokey;
    r.compAutokey = session.curCompAutokey;
    // The cheque window pads a payee placed on the right with blanks.
    r.party = payeeTag.trimmed();
    r.odate = today;
    r.cdate = recordedChequeDate(cheque.chequeDate, session.printSecurity, today);
    r.amt = cheque.amountValue;
    r.bank = cheque.account;
    r.ref = reference;
    r.cno = cno;
    r.userAutokey = session.curUserAutokey;
    r.sec = session.printSecurity ? QStringLiteral("1") : QStringLiteral("0");
    r.towords = session.chqToWords;
    return r;
}

bool storePrintedCheque(const PrintedChequeRow& r, QString* error, qint64* newKey)
{
    pv::db::Connection& con = pv::db::mainCon();
    const QVariant key = pv::db::insert(con, QStringLiteral("tblChequeDet"),
                                        {{QStringLiteral("AccAutokey"), r.accAutokey},
                                         {QStringLiteral("compAutokey"), r.compAutokey},
                                         {QStringLiteral("party"), r.party},
                                         {QStringLiteral("odate"), r.odate},
                                         {QStringLiteral("cdate"), r.cdate},
                                         {QStringLiteral("amt"), pv::db::moneyValue(r.amt)},
                                         {QStringLiteral("bank"), r.bank},
                                         {QStringLiteral("ref"), r.ref},
                                         {QStringLiteral("amtRec"), pv::db::moneyValue(pv::Currency())},
                                         {QStringLiteral("cno"), r.cno},
                                         {QStringLiteral("userAutokey"), r.userAutokey},
                                         {QStringLiteral("status"), QStringLiteral("Printed")},
                                         {QStringLiteral("sec"), r.sec},
                                         {QStringLiteral("towords"), r.towords}},
                                        QStringLiteral("CAutokey"));
    if (!key.isValid()) {
        *error = con.lastError();
        return false;
    }
    if (newKey)
        *newKey = key.toLongLong();
    return true;
}

} // namespace pv::printing
