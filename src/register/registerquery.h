#pragma once
// The register's queries: one list query and, for the dated tabs, one
// brought-forward query per refresh, built from the filter boxes of a tab.
// Every compared value is a bound parameter; dates are bound as dates and
// compared as day ranges, so a stored time of day never hides a cheque.
//
// Filters by account use the account's key, so a renamed account's cheques
// and its brought-forward sums agree; a cheque whose user row is gone still
// shows and counts; a user who is not an administrator sees only the
// cheques they wrote, on every tab.
#include <QDate>
#include <QString>
#include <QVariantList>
#include <QVector>
#include <functional>
#include <optional>

#include "platform/currency.h"
#include "platform/db.h"

namespace pv::reg {

// The filter text that adds no condition (case counts).
inline const QString allText() { return QStringLiteral("All"); }

// The date a security cheque stored without a date carries.
inline QDate undatedSecurityDate() { return QDate(2000, 1, 1); }

// Who is looking: the company, and the user when that user only sees their
// own cheques (0: every user's).
struct Viewer {
    qint64 compAutokey = 0;
    qint64 ownUserAutokey = 0;
};
// The viewer of the logged-in session.
Viewer sessionViewer();

// A query and its bound values; with the query of the first cheque of its
// company, user, account and payee whose stored values cannot be read
// (`guardSql`, answering a key or nothing), which refuses the list or sum
// by name rather than leave the cheque out or count it wrong.
struct Query {
    QString sql;
    QVariantList params;
    QString guardSql = {};
    QVariantList guardParams = {};
};

// One listed cheque, in the list query's field order.
struct Row {
    qint64 key = 0;
    QDate odate;
    QString party;
    QDate cdate;
    QString bank;
    qint64 cno = 0;
    Currency amt;
    QString user;
    QString ref;
    Currency amtRec;
    QString status;
};

struct BroughtForward {
    Currency amt;      // issued
    Currency amtRec;   // received
    bool any = false;  // false: no earlier cheque matched (the cells stay empty)
};

// A filter text as an account key: nothing for "All", else the key of the
// account of that label in the viewer's company (0: no such account).
std::optional<qint64> accountFilter(const QString& text);
// A filter text as a condition value: nothing for "All".
std::optional<QString> textFilter(const QString& text);

struct DayWise {
    QDate day;
    std::optional<QString> party;
    std::optional<qint64> account;
};
struct Interval {
    QDate from, to;
    std::optional<QString> party;
    std::optional<qint64> account;
    std::optional<QString> status;
    std::optional<QString> user;   // user name, list only
};
struct Prepared {
    QDate day;
    std::optional<QString> party;
    std::optional<qint64> account;
    std::optional<QString> status;
};
struct Security {
    QDate from, to;
    std::optional<QString> party;
    std::optional<qint64> account;
};

// The Interval tab's filters as the register opens on them: a month from
// `today`, every payee, account and status; the user's own cheques for a
// user who is not an administrator.
Interval openingFilter(const QDate& today);

Query listQuery(const Viewer& v, const DayWise& f);
Query broughtForwardQuery(const Viewer& v, const DayWise& f);
Query listQuery(const Viewer& v, const Interval& f);
Query broughtForwardQuery(const Viewer& v, const Interval& f);
Query listQuery(const Viewer& v, const Prepared& f);
Query findQuery(const Viewer& v, qint64 cno);
Query listQuery(const Viewer& v, const Security& f);

// Runs a list query into rows; false with the reason in *error.
bool readRows(db::Connection& con, const Query& q, QVector<Row>& rows, QString* error);
// The same, handing each row to `each` as it is read, so a long list is
// never held twice.
bool forEachRow(db::Connection& con, const Query& q, const std::function<void(const Row&)>& each, QString* error);
// Runs a brought-forward query, summed exactly; nothing with the reason in
// *error (also for a total beyond what an amount holds).
std::optional<BroughtForward> readBroughtForward(db::Connection& con, const Query& q, QString* error);

// The Find box's text as a cheque number: a whole number of up to 18 digits
// (blanks around it allowed); nothing for anything else.
std::optional<qint64> chequeNumberOf(const QString& text);

// The sub-units of an account label's print settings as the register formats
// amounts (100 or 1000): 100 for "All"; the default settings row when the
// label names no account; 100 when there is no row either. A read that
// failed answers 100 too: *ok, when given, tells it (false), and the
// connection's words say why.
int subUnitsOf(const QString& accountText, bool* ok = nullptr);
// The same for an account by its key (a cheque's own account, whatever its
// label is now).
int subUnitsOfAccount(qint64 accAutokey, bool* ok = nullptr);

// An amount cell: plain, "0.000" for sub-units 1000, else "0.00".
QString amountText(Currency c, int subUnits);
// A balance or total cell: three decimals with digit grouping.
QString totalText(Currency c);
// A cell's value: the number at the start of its text, 0 when empty or none.
Currency cellValue(QStringView text);
// The same, but nothing when that number is beyond what an amount reads
// (a cell showing an amount rounded up past fourteen whole digits), so that
// a total does not leave it out.
std::optional<Currency> cellAmount(QStringView text);
// The decimal places an amount's text shows (at most the four an amount
// keeps).
int placesShown(QStringView text);

// The users the user box lists: the current company's, each name once, in
// ascending order.
QStringList userNames(db::Connection& con, qint64 compAutokey, QString* error);
// The active accounts' labels of the company.
QStringList accountLabels(db::Connection& con, qint64 compAutokey, QString* error);

// After a login: the main connection the register's first opening takes
// opened ahead on a thread of its own and warmed with the statements that
// opening runs (spareconnection.h).
void prepareOpening();

} // namespace pv::reg
