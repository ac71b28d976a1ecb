#include "chequewindow/chequeregister.h"

#include <QLocale>

#include "core/lookups.h"

namespace pv::cheque {

QString chequeNumberText(qint64 number)
{
    const QString digits = QString::number(number < 0 ? -number : number).rightJustified(6, QLatin1Char('0'));
    return number < 0 ? QLatin1Char('-') + digits : digits;
}

std::optional<qint64> chequeNumberOf(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 18)
        return std::nullopt;
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    return t.toLongLong();
}

QString numberBoxText(const QString& text, qint64 proposed)
{
    return chequeNumberOf(text) ? text : QString::number(proposed);
}

qint64 nextChequeNumber(qint64 accAutokey)
{
    return lastChequeNo(accAutokey) + 1;
}

std::optional<bool> chequeNumberTaken(db::Connection& con, qint64 accAutokey, qint64 number, QString* error)
{
    db::RecordSet rs(con);
    if (!rs.open(QStringLiteral("SELECT CAutokey FROM tblChequeDet WHERE AccAutokey = ? AND cno = ? LIMIT 1"),
                 {accAutokey, number})) {
        if (error)
            *error = rs.lastError();
        return std::nullopt;
    }
    return rs.recordCount() > 0;
}

QString numberTakenQuestion()
{
    return QStringLiteral("The given Cheque Number already Exists.....\nContinue?");
}

QDate securityDate()
{
    return QDate(2000, 1, 1);
}

std::optional<qint64> storePreparedCheque(db::Connection& con, const PreparedCheque& c, QString* error)
{
    return storeCheque(con, c, QStringLiteral("Prepared"), error);
}

std::optional<qint64> storeCheque(db::Connection& con, const PreparedCheque& c, const QString& status, QString* error)
{
    auto date = [](const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType::fromType<QDate>()); };
    const QVariant key = db::insert(con, QStringLiteral("tblChequeDet"),
                                    {{QStringLiteral("AccAutokey"), c.accAutokey},
                                     {QStringLiteral("compAutokey"), c.compAutokey},
                                     {QStringLiteral("party"), c.party.trimmed()},
                                     {QStringLiteral("odate"), date(c.entryDate)},
                                     {QStringLiteral("cdate"), date(c.security ? securityDate() : c.chequeDate)},
                                     {QStringLiteral("amt"), db::moneyValue(c.amount)},
                                     {QStringLiteral("bank"), c.bank},
                                     {QStringLiteral("ref"), c.ref},
                                     {QStringLiteral("amtRec"), db::moneyValue(Currency{})},
                                     {QStringLiteral("CNO"), c.number},
                                     {QStringLiteral("userautokey"), c.userAutokey},
                                     {QStringLiteral("status"), status},
                                     {QStringLiteral("sec"), c.security ? QStringLiteral("1") : QStringLiteral("0")}},
                                    QStringLiteral("CAutokey"));
    if (!key.isValid()) {
        if (error)
            *error = con.lastError();
        return std::nullopt;
    }
    return key.toLongLong();
}

DateWarning dateWarning(const QDate& today, const QDate& chequeDate)
{
    const qint64 days = today.daysTo(chequeDate);
    if (days > 250)
        return DateWarning::FarAhead;
    if (days < 0)
        return DateWarning::Past;
    return DateWarning::None;
}

QString farAheadText()
{
    return QStringLiteral("The entered date shows large difference with current date ");
}

QString pastDateTitle()
{
    return QStringLiteral("Past Date");
}

QString pastDateText()
{
    return QStringLiteral("Please confirm the given date ");
}

QString RunningTotal::text(db::Connection& con, qint64 accAutokey, const QDate& date, bool balance, Currency typed)
{
    if (!known_ || known_->accAutokey != accAutokey || known_->date != date || known_->balance != balance) {
        known_.reset();
        db::RecordSet rs(con);
        ++queries_;
        // A bound range instead of a formatted date, so that the account's
        // rows are found without reading every date as text.
        const bool read = balance
            ? rs.open(QStringLiteral("SELECT SUM(amtRec), SUM(amt) FROM tblChequeDet "
                                     "WHERE AccAutokey = ? AND cdate < ?"),
                      {accAutokey, date.addDays(1)})
            : rs.open(QStringLiteral("SELECT SUM(amt) FROM tblChequeDet "
                                     "WHERE AccAutokey = ? AND cdate >= ? AND cdate < ?"),
                      {accAutokey, date, date.addDays(1)});
        if (!read || rs.recordCount() == 0)
            return QString();
        known_ = Known{accAutokey, date, balance, balance ? rs.money(0) - rs.money(1) : rs.money(0)};
    }
    const Currency shown = balance ? known_->registered - typed : known_->registered + typed;
    return QStringLiteral("Total Amount On ") + QLocale::system().toString(date, QLocale::ShortFormat) +
           QLatin1Char(' ') + shown.toString(2);
}

} // namespace pv::cheque
