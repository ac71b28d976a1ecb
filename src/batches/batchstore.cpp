/*
 * Reads and writes the named batches in tblbatchmain, proposes a batch's first cheque number,
 * checks grid rows and stores a whole batch of cheque rows through store::storeCheques. storeBatch
 * runs firstRowFault first, which makes the amount, cheque date and number of every row readable.
 * It then checks each row for a zero or negative amount and for a number repeated within the
 * batch, and builds one ChequeRow per grid row. Any fault reported by storeCheques is mapped back
 * to a 1-based grid row. The read helpers report failure only through a non-empty *error, so
 * callers tell a failed read from an empty answer by that string.
 */
#include "batches/batchstore.h"

#include <QSet>

#include "batches/series.h"
#include "data/chequestore.h"
#include "platform/typednumber.h"

namespace pv::batches {

// Account 0 proposes 1. Otherwise the proposal is what store::nextNumber gives, or 1 when it gives
// nothing.
qint64 proposedFirstNumber(db::Connection& con, qint64 accAutokey)
{
    if (accAutokey == 0)
        return 1;
    return store::nextNumber(con, accAutokey).value_or(1);
}

namespace {

// Collects the first column of every record as text. If the query cannot be opened, it puts the
// connection's words in *error (when error is given) and returns an empty list. On success *error
// is left untouched, which is why the callers clear it first.
QStringList column(db::Connection& con, const QString& sql, const QVariantList& params, QString* error = nullptr)
{
    QStringList out;
    db::RecordSet rs(con);
    if (!rs.open(sql, params)) {
        if (error)
            *error = con.lastErrorInWords();
        return out;
    }
    for (; !rs.eof(); rs.moveNext())
        out << rs.text(0);
    return out;
}

} // namespace

QStringList batchNames(db::Connection& con, qint64 company, QString* error)
{
    // error must not be null. Clearing it makes an empty *error after the call mean the read
    // succeeded.
    error->clear();
    return column(con,
                  QStringLiteral("SELECT DISTINCT batchname FROM tblbatchmain WHERE compautokey = ? ORDER BY batchname"),
                  {company}, error);
}

QString namesNotReadText(const QString& why)
{
    return QStringLiteral("The names of the batches could not be read.\n%1").arg(why);
}

QStringList batchMembers(db::Connection& con, qint64 company, const QString& name, QString* error)
{
    error->clear();
    return column(con,
                  QStringLiteral("SELECT partyname FROM tblbatchmain WHERE batchname = ? AND compautokey = ? "
                                 "ORDER BY batchAutokey"),
                  {name, company}, error);
}

QString membersNotReadText(const QString& name, const QString& why)
{
    // An empty name reads "the batch" rather than quoting an empty string.
    const QString batch = name.isEmpty() ? QStringLiteral("the batch") : QStringLiteral("the batch \"%1\"").arg(name);
    return QStringLiteral("The members of %1 could not be read.\n%2").arg(batch, why);
}

bool addBatchMember(db::Connection& con, qint64 company, const QString& name, const QString& payee)
{
    // The name is stored in capitals. The result is true when db::insert gives back a valid value
    // for batchAutokey.
    return db::insert(con, QStringLiteral("tblbatchmain"),
                      {{QStringLiteral("compautokey"), company},
                       {QStringLiteral("batchname"), name.toUpper()},
                       {QStringLiteral("partyname"), payee}},
                      QStringLiteral("batchAutokey"))
        .isValid();
}

bool removeBatchMember(db::Connection& con, qint64 company, const QString& name, const QString& payee)
{
    // The name is passed as given, not capitalised as addBatchMember stores it, so a match depends
    // on how the database compares text.
    return db::exec(con,
                    QStringLiteral("DELETE FROM tblbatchmain WHERE batchname = ? AND partyname = ? AND compautokey = ?"),
                    {name, payee, company});
}

std::optional<RowFault> firstRowFault(const QVector<QStringList>& rows, bool payeeRequired)
{
    // The checks run in a fixed order, and the first failing check of the first failing row is
    // reported. For example, an empty payee on the third row (with payeeRequired) gives
    // RowFault{3, "Row 3: the payee is empty."}. The entered date is not checked here, and
    // storeBatch falls back to today for it.
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList& r = rows[i];
        if (payeeRequired && r.value(colPayee).trimmed().isEmpty())
            return RowFault{i + 1, QStringLiteral("Row %1: the payee is empty.").arg(i + 1)};
        if (const std::optional<QString> why = amountRefusal(QStringLiteral("Row %1: the amount").arg(i + 1),
                                                              r.value(colAmount)))
            return RowFault{i + 1, *why};
        if (!typedAmount(r.value(colAmount)))
            return RowFault{i + 1, QStringLiteral("Row %1: the amount \"%2\" is not a number.")
                                       .arg(i + 1).arg(r.value(colAmount))};
        if (!readDate(r.value(colChequeDate)))
            return RowFault{i + 1, QStringLiteral("Row %1: the cheque date \"%2\" cannot be read.")
                                       .arg(i + 1).arg(r.value(colChequeDate))};
        // Text made only of digits that still cannot be read gets store::chequeNumberRefusal's
        // reason. Anything else is called not a number.
        if (!readNumber(r.value(colNumber)))
            return RowFault{i + 1, onlyDigits(r.value(colNumber))
                                       ? QStringLiteral("Row %1: ").arg(i + 1)
                                             + store::chequeNumberRefusal(r.value(colNumber).trimmed())
                                       : QStringLiteral("Row %1: the cheque number \"%2\" is not a number.")
                                             .arg(i + 1).arg(r.value(colNumber))};
    }
    return std::nullopt;
}

BatchStoreResult storeBatch(db::Connection& con, const QVector<QStringList>& rows, qint64 accAutokey,
                            const QString& bank, qint64 company, qint64 user, bool received)
{
    // Every refusal carries the "Nothing was stored." prefix and the row that stopped it.
    const auto refuse = [&con](int row, const QString& why) {
        return BatchStoreResult{false, row, db::notDoneBecause(QStringLiteral("Nothing was stored. "), why, con)};
    };
    // Payees are not required here. Passing this check is what makes the dereferences of
    // typedAmount, readNumber and readDate below valid.
    if (auto fault = firstRowFault(rows))
        return refuse(fault->row, fault->reason);
    if (accAutokey == 0)
        return refuse(0, QStringLiteral("The rows belong to no bank account."));

    QVector<store::ChequeRow> out;
    out.reserve(rows.size());
    // Holds the numbers of the earlier rows. It is consulted only for issued cheques, but received
    // numbers are added to it too.
    QSet<qint64> numbers;
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList& r = rows[i];
        const Currency amount = *typedAmount(r.value(colAmount));
        if (amount.isZero())
            return refuse(i + 1, QStringLiteral("Row %1: the amount is 0.").arg(i + 1));
        if (amount.isNegative())
            return refuse(i + 1, QStringLiteral("Row %1: the amount is below 0.").arg(i + 1));
        const qint64 number = *readNumber(r.value(colNumber));
        if (!received && numbers.contains(number))
            return refuse(i + 1, QStringLiteral("Row %1: the cheque number %2 is used by an earlier row of the batch.")
                                     .arg(i + 1).arg(numberText(number)));
        numbers.insert(number);
        store::ChequeRow row;
        row.accAutokey = accAutokey;
        row.compAutokey = company;
        row.party = r.value(colPayee);
        // An entered date that is empty or unreadable becomes today.
        row.odate = readDate(r.value(colEntered)).value_or(QDate::currentDate());
        row.cdate = *readDate(r.value(colChequeDate));
        (received ? row.amtRec : row.amt) = amount;
        row.bank = bank;
        row.ref = r.value(colRef);
        row.cno = number;
        row.userAutokey = user;
        row.status = received ? QStringLiteral("Received") : QStringLiteral("Printed");
        out.append(row);
    }
    // A received cheque carries the payer's number, which may equal one of
    // the account's own: only issued numbers must be new.
    const store::StoreResult r =
        store::storeCheques(con, out, received ? store::Numbering::Reuse : store::Numbering::Unused);
    if (r.stored())
        return BatchStoreResult{true, 0, {}};
    // r.row is a 0-based index into out, and a negative value means no row. For example, r.row 4
    // becomes grid row 5, and -1 becomes 0.
    const int row = r.row >= 0 ? r.row + 1 : 0;
    if (r.outcome == store::StoreResult::NumberTaken)
        return refuse(row, QStringLiteral("Row %1: the cheque number %2 is in the register of this account already.")
                               .arg(row).arg(numberText(out.value(r.row).cno)));
    // With no row, the store's error stands alone, without the "Row n:" prefix.
    return refuse(row, row ? QStringLiteral("Row %1: %2").arg(row).arg(r.error) : r.error);
}

} // namespace pv::batches
