/*
 * Wraps the cheque store for the cheque window: number text and parsing, the next and taken
 * numbers, and storing a cheque. rowOf builds the register row from a PreparedCheque for both
 * storing paths. RunningTotal caches one register total, keyed by account, date and kind, so that
 * typing only adds or subtracts the typed amount.
 */
#include "chequewindow/chequeregister.h"

#include <QLocale>

#include "data/chequestore.h"

namespace pv::cheque {

QString chequeNumberText(qint64 number)
{
    // The sign is kept outside the padding: 42 gives "000042", -42 gives "-000042", and 1234567
    // stays as it is.
    const QString digits = QString::number(number < 0 ? -number : number).rightJustified(6, QLatin1Char('0'));
    return number < 0 ? QLatin1Char('-') + digits : digits;
}

std::optional<qint64> chequeNumberOf(const QString& text)
{
    return store::readChequeNumber(text);
}

QString numberBoxText(const QString& text, qint64 proposed)
{
    // A readable text is kept exactly as typed, blanks or leading zeros included. Otherwise the
    // proposed number comes back unpadded, so 42 becomes "42".
    return chequeNumberOf(text) ? text : QString::number(proposed);
}

qint64 nextChequeNumber(qint64 accAutokey, QString* error)
{
    // A failed read proposes 1, as an account without cheques.
    return store::nextNumber(db::mainCon(), accAutokey, error).value_or(1);
}

std::optional<bool> chequeNumberTaken(db::Connection& con, qint64 accAutokey, qint64 number, QString* error)
{
    return store::numberTaken(con, accAutokey, number, error);
}

QString numberTakenQuestion()
{
    return store::numberTakenQuestion();
}

QDate securityDate()
{
    return QDate(2000, 1, 1);
}

namespace {

store::ChequeRow rowOf(const PreparedCheque& c, const QString& status)
{
    store::ChequeRow r;
    r.accAutokey = c.accAutokey;
    r.compAutokey = c.compAutokey;
    r.party = c.party.trimmed();
    r.odate = c.entryDate;
    // A security cheque stores the fixed marker date in place of its chosen date, together with
    // sec "1".
    r.cdate = c.security ? securityDate() : c.chequeDate;
    r.amt = c.amount;
    r.bank = c.bank;
    r.ref = c.ref;
    r.cno = c.number;
    r.userAutokey = c.userAutokey;
    r.status = status;
    r.sec = c.security ? QStringLiteral("1") : QStringLiteral("0");
    return r;
}

} // namespace

store::StoreResult storePreparedCheque(db::Connection& con, const PreparedCheque& c, store::Numbering numbering)
{
    store::ChequeRow r = rowOf(c, QStringLiteral("Prepared"));
    return store::storeCheque(con, r, numbering);
}

std::optional<qint64> storeCheque(db::Connection& con, const PreparedCheque& c, const QString& status, QString* error)
{
    return store::insertRow(con, rowOf(c, status), error);
}

DateWarning dateWarning(const QDate& today, const QDate& chequeDate)
{
    // Qt's daysTo counts from today to the cheque date and gives 0 when either date is invalid, so
    // an invalid date warns of nothing.
    const qint64 days = today.daysTo(chequeDate);
    // A cheque 251 days ahead warns FarAhead, one exactly 250 days ahead does not, and any day
    // before today is Past.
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

QString RunningTotal::text(db::Connection& con, qint64 accAutokey, const QDate& date, bool balance, Currency typed,
                          QString* failure)
{
    // A change of account, date or kind drops the cache before querying. A failed query therefore
    // leaves nothing cached, and the next call reads again.
    if (!known_ || known_->accAutokey != accAutokey || known_->date != date || known_->balance != balance) {
        known_.reset();
        ++queries_;
        QString error;
        const auto registered = balance ? store::balance(con, accAutokey, date, &error)
                                        : store::dayTotal(con, accAutokey, date, &error);
        if (!registered) {
            // A total too large, or a cheque whose values cannot be read, is
            // said on the window; anything else is a read that failed.
            if (error == store::tooLargeText() || store::isUnreadableTotal(error))
                return error;
            if (failure)
                *failure = error;
            return QString();
        }
        known_ = Known{accAutokey, date, balance, *registered};
    }
    // Only the typed amount changes per keystroke: a day total of 100 with 25 typed gives 125, and
    // a balance of 100 with 25 typed gives 75.
    const auto shown = balance ? store::subtract(known_->registered, typed) : store::add(known_->registered, typed);
    // An overflowing sum or difference shows the too-large text, and the cached total stays for
    // the next call.
    if (!shown)
        return store::tooLargeText();
    return QStringLiteral("Total Amount On ") + QLocale::system().toString(date, QLocale::ShortFormat) +
           QLatin1Char(' ') + shown->toString(2);
}

} // namespace pv::cheque
