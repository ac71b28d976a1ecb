#pragma once
// The cheque window's side of the register tblChequeDet: cheque numbers
// (the next one, the number box, numbers already used), the row that "&Save"
// stores, the date warnings of the entry and the running total of the day or
// the account's balance.
#include <QDate>
#include <QString>
#include <optional>

#include "data/chequestore.h"
#include "platform/currency.h"
#include "platform/db.h"

namespace pv::cheque {

// A cheque number as shown: at least six digits, leading zeros ("000042").
QString chequeNumberText(qint64 number);

// What the number box holds after a change: the text when it is a number (digits
// only), otherwise the last proposed number as plain digits.
QString numberBoxText(const QString& text, qint64 proposed);

// The number a cheque number box holds; nothing when it holds no number.
std::optional<qint64> chequeNumberOf(const QString& text);

// The number proposed for the account's next cheque (store::nextNumber on
// the shared connection; 1 when the register cannot be read, and then the
// reason in *error).
qint64 nextChequeNumber(qint64 accAutokey, QString* error = nullptr);

// Whether the account has a row of that number, issued or received, in any
// status; nothing when the query failed (the reason in *error).
std::optional<bool> chequeNumberTaken(db::Connection& con, qint64 accAutokey, qint64 number,
                                      QString* failure = nullptr);

// The question shown when a number is used already.
QString numberTakenQuestion();

// A cheque stored by "&Save" without printing.
struct PreparedCheque {
    qint64 accAutokey = 0;
    QString bank;            // the account's AccBank
    qint64 compAutokey = 0;
    qint64 userAutokey = 0;
    QString party;           // stored without leading and trailing blanks
    QDate entryDate;         // odate
    QDate chequeDate;        // cdate; a security cheque is stored as 1 January 2000
    bool security = false;
    Currency amount;
    QString ref;
    qint64 number = 0;       // cno
};

// The date that marks a security cheque: it is printed without a date.
QDate securityDate();

// Appends the row with the status "Prepared" under the account's lock;
// `towords` and `reserved` are left empty.
store::StoreResult storePreparedCheque(db::Connection& con, const PreparedCheque& cheque, store::Numbering numbering);
// The same row with another status (a cheque taken over from elsewhere),
// inserted in the caller's own transaction as it comes: its number is not
// tested. An invalid date is stored as empty.
std::optional<qint64> storeCheque(db::Connection& con, const PreparedCheque& cheque, const QString& status,
                                  QString* failure = nullptr);

// The warning the entry gives when the date picker is left.
enum class DateWarning { None, FarAhead, Past };
DateWarning dateWarning(const QDate& today, const QDate& chequeDate);
QString farAheadText();
QString pastDateTitle();
QString pastDateText();

// The running total shown on the header strip: "Total Amount On ", the
// picker's date as a short date, " " and the number: the day's issued total
// of the account plus the amount being typed, or, as the balance, received
// less issued up to that date less the amount being typed.
//
// The register is read once per account, date and kind; the amount being
// typed is added without a query. Call forget() whenever the register may
// have changed: a cheque saved or printed here, the entry cleared, or the
// window activated (another desktop may have written cheques meanwhile).
// A total beyond what the program holds shows store::tooLargeText(), and
// one refused for a cheque whose stored values cannot be read says so,
// naming the cheque (store::unreadableTotalText).
class RunningTotal {
public:
    // A register that could not be read shows nothing, the reason in *failure.
    QString text(db::Connection& con, qint64 accAutokey, const QDate& date, bool balance, Currency typed,
                 QString* failure = nullptr);
    void forget() { known_.reset(); }
    // Queries run so far (for tests and benchmarks).
    int queries() const { return queries_; }

private:
    struct Known {
        qint64 accAutokey;
        QDate date;
        bool balance;
        Currency registered;   // the day total, or received less issued
    };
    std::optional<Known> known_;
    int queries_ = 0;
};

} // namespace pv::cheque
