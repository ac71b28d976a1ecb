#pragma once
// The register row of a printed cheque.
#include <QDate>
#include <QString>
#include <optional>

#include "core/chequestore.h"
#include "core/session.h"
#include "platform/currency.h"
#include "printing/cheque_fields.h"

namespace pv::printing {

struct PrintedChequeRow {
    qint64 accAutokey = 0;
    qint64 compAutokey = 0;
    QString party;
    QDate odate;
    QDate cdate;
    pv::Currency amt;
    QString bank;
    QString ref;
    qint64 cno = 0;
    qint64 userAutokey = 0;
    QString sec;
    QString towords;
};

// The date a cheque is recorded with: 1 January 2000 for a security cheque;
// otherwise its date, or today when it carries none (1 January 2000 prints
// as no date).
QDate recordedChequeDate(const QDate& chequeDate, bool security, const QDate& today);

// The row for the cheque as it was printed: payee, reference, amount, date,
// account and number from the previewed cheque, the rest from the session.
// Nothing, with the reason, when the cheque number is not a whole number or
// the amount could not be read from the figures (nothing is recorded then).
std::optional<PrintedChequeRow> printedChequeRow(const ChequeFields& cheque, const QString& payeeTag,
                                                 const QString& reference, qint64 accAutokey,
                                                 const SessionState& session, const QDate& today, QString* error);

// The status of a row taken for a cheque before its leaf prints, until the
// print is known to have succeeded.
QString reservedStatus();

// Adds the row to tblChequeDet with `status` ("Printed" unless given),
// through the cheque store under the account's lock. With Numbering::Unused
// a number stored meanwhile by another desktop comes back as NumberTaken
// (nothing stored); Reuse stores it all the same (a number the user agreed
// to reuse).
store::StoreResult storePrintedCheque(db::Connection& con, const PrintedChequeRow& row, store::Numbering numbering,
                                      const QString& status = QStringLiteral("Printed"));

// The question asked before paper when the cheque's number was stored by
// another desktop since it was proposed.
QString numberTakenMeanwhileQuestion(const QString& number);
// The refusal when no one is there to answer it (print requests, batches).
QString numberTakenMeanwhileText(const QString& number);

} // namespace pv::printing
