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
    if (!cheque.amountValue) {
        *error = QStringLiteral("The amount \"%1\" could not be read: the cheque is not printed.").arg(cheque.amount.text);
        return std::nullopt;
    }
    PrintedChequeRow r;
    r.accAutokey = accAutokey;
    r.compAutokey = session.curCompAutokey;
    // The cheque window pads a payee placed on the right with blanks.
    r.party = payeeTag.trimmed();
    r.odate = today;
    r.cdate = recordedChequeDate(cheque.chequeDate, session.printSecurity, today);
    r.amt = *cheque.amountValue;
    r.bank = cheque.account;
    r.ref = reference;
    r.cno = cno;
    r.userAutokey = session.curUserAutokey;
    r.sec = session.printSecurity ? QStringLiteral("1") : QStringLiteral("0");
    r.towords = session.chqToWords;
    return r;
}

QString reservedStatus()
{
    return QStringLiteral("Prepared");
}

QString numberTakenMeanwhileQuestion(const QString& number)
{
    return QStringLiteral("The cheque number %1 was taken by another desktop while this cheque was prepared, and "
                          "nothing has been printed yet.\nPrint it with this number all the same?")
        .arg(number);
}

QString numberTakenMeanwhileText(const QString& number)
{
    return QStringLiteral("The cheque number %1 was taken by another desktop meanwhile. Nothing was printed.").arg(number);
}

store::StoreResult storePrintedCheque(db::Connection& con, const PrintedChequeRow& r, store::Numbering numbering,
                                      const QString& status)
{
    store::ChequeRow row;
    row.accAutokey = r.accAutokey;
    row.compAutokey = r.compAutokey;
    row.party = r.party;
    row.odate = r.odate;
    row.cdate = r.cdate;
    row.amt = r.amt;
    row.bank = r.bank;
    row.ref = r.ref;
    row.cno = r.cno;
    row.userAutokey = r.userAutokey;
    row.status = status;
    row.sec = r.sec;
    row.towords = r.towords;
    return store::storeCheque(con, row, numbering);
}

} // namespace pv::printing
