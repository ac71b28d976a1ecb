#pragma once
// The cheque instalments of the finance interface: the finance system's
// unprinted instalments of a registration, and the local copy
// XX_CHEQUE_INTERFACE in the main database (drafts, confirmed, rejected and
// posted rows). Every value from a user is a bound parameter; every save of
// several rows is one transaction.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

#include "data/chequestore.h"
#include "platform/currency.h"
#include "platform/db.h"

namespace pv::finance {

class FinanceTask;

// STATUS of a local row.
enum Status { Draft = 0, Confirmed = 1, Rejected = 2 };

// One instalment as a listing shows it and a save stores it.
struct Instalment {
    qint64 key = 0;              // the local ID; 0 for a row of the finance system
    qint64 registration = 0;
    QString instalment;
    Currency amount;
    QDate date;
    QString chequeNo;
    QString bank;
    QString payee;
    bool printed = false;
    QString paidBy;
    QString stamp;   // the stored state the listing read (rowStamp); local rows only
};

struct Listing {
    bool ok = true;
    QString error;
    // The rows the query returned (the finance listing counts those stored
    // locally already, which it does not list).
    int total = 0;
    QVector<Instalment> rows;
};

// A text column's value: an empty text is stored as a null.
QVariant textOrNull(const QString& s);

// The registration number as typed, when it reads as a whole number (in
// digits of any script, pv::plainNumber).
std::optional<qint64> registrationNumber(const QString& typed);

// The largest amount a listing takes: the largest a cheque carries, to the
// cent.
Currency largestListedAmount();
// An amount as the finance system's driver gives it, or as the listing shows
// it, read exactly: nothing when it is not a decimal number or when, to two
// decimals, it lies beyond largestListedAmount either way. One range from
// the listing through the draft, the print and the posting.
std::optional<Currency> listableAmount(const QString& text);

// An amount the finance system keeps as a binary floating number (with
// about `significantDigits` of them: 15 for 8 bytes, 7 for 4), as the
// driver's text gives it. Such a number seldom holds the decimal amount
// exactly (0.1 + 0.2 is 0.30000000000000004): the amount is the number as
// the finance system shows it, rounded to the digits its type holds
// (`shown`), then to the cent. Where those digits stop short of the cent
// (654,321.87 in 4 bytes is 654,321.875, shown 654,321.9) the rounding may
// have changed the cents: `centsHeld` is false.
struct BinaryAmount {
    std::optional<Currency> amount;   // nothing when the text is not a number
    QString shown;
    bool centsHeld = false;
};
BinaryAmount binaryAmount(const QString& text, int significantDigits);

// The finance system's instalments of a registration whose printed flag is
// missing, empty or "N", by instalment. An instalment without its number,
// amount or date, or with an amount beyond listableAmount, stops the listing
// with an error (the rows before it are kept); so does an amount kept as a
// binary number whose type does not hold it to the cent (binaryAmount). The
// query runs through `task`, when given, so that its Cancel reaches it.
Listing financeRows(db::Connection& finance, const QString& registration, FinanceTask* task = nullptr);
// The listing less the instalments the local copy holds.
Listing withoutLocalRows(db::Connection& local, Listing listing);

// The local rows of a registration with this status.
Listing localListing(db::Connection& local, const QString& registration, Status status);

// The local copy holds a row for this registration and instalment.
bool storedLocally(db::Connection& local, qint64 registration, const QString& instalment);

// The rejected rows, as (registration, cheque number), and their count.
QVector<std::pair<QString, QString>> rejectedEntries(db::Connection& local);
int rejectedCount(db::Connection& local);

struct SaveResult {
    bool ok = false;
    int saved = 0;
    // Why nothing was saved (the database's text, or the rows refused).
    QString error;
    // Rows left as they were (a confirm names them), as "instalment".
    QStringList skipped;
    // Rows changed by someone else since they were listed, left as they
    // are, as "instalment".
    QStringList changed;
    // Rows a posting at another desktop has taken, left as they are.
    QStringList beingPosted;
};

// A posting's claim on its local rows (postClaim): a stamp in seconds of the
// claim clock (the database server's on PostgreSQL, the posting desktop's
// on SQLite; the print claims' clock), which the posting renews every
// beatSeconds while it lives (renewClaim, posting.h), so that a posting
// however long keeps its rows. A claim lapses when its posting's program
// ended without releasing it: on PostgreSQL once its stamp is
// stalePostClaimSeconds old, on the one clock; on SQLite, where every
// desktop has its own clock, once its stamp looks that old on the reading
// desktop's clock and that desktop has also seen it unchanged for
// silentSeconds on its own clock (a live posting would have renewed it
// meanwhile, whatever its clock says).
inline constexpr qint64 stalePostClaimSeconds = 600;
struct PostClaimTimes {
    int beatSeconds = 30;
    int silentSeconds = 120;
};
PostClaimTimes& postClaimTimes();
using store::claimClock;
// A claim read from a row of `local` holds at `now` (either way round: a
// clock set back must not make a live claim stale). Each call is a sighting
// of the claim on the registration's rows by this desktop. A claim this
// program left (leaveClaim) never holds here.
bool claimHolds(const db::Connection& local, qint64 registration, qint64 claim, qint64 now);
// A posting of this program ended without releasing its claim (the local
// copy refused): the claim is this program's own, which its next posting or
// save takes at once, while other desktops wait for it to lapse.
void leaveClaim(const db::Connection& local, qint64 registration, qint64 claim);
// The registration's rows carry a claim of this program's from now on: the
// claims it left on them are gone.
void forgetLeftClaims(const db::Connection& local, qint64 registration);

// The stored state of the local row at the record set's current row, as a
// listing reads it: a save from the listing writes a row only while it still
// has this stamp. The record set holds the row's columns by name.
QString rowStamp(const db::RecordSet& rs);

// What a save from a listing found when it came to write a row.
enum class Held { AsListed, Changed, Gone, BeingPosted };
// Takes the local rows `where` selects for the rest of the transaction (the
// caller's; a Writer transaction on SQLite) and compares them with the stamp
// the listing read; a row a posting holds by its claim is BeingPosted. Nothing
// on a database failure.
std::optional<Held> heldAsListed(db::Connection& local, const QString& where, const QVariantList& params,
                                 const QString& stamp);

// "instalment 3" or "instalments 1, 2, 3": at most a screenful of them,
// the rest counted.
QString instalmentList(const QStringList& instalments);

// The note naming rows that were left as they are because they changed
// elsewhere; empty when there is none.
QString changedElsewhereNote(const QStringList& instalments);
// The same for rows left because a posting at another desktop holds them.
QString beingPostedNote(const QStringList& instalments);
// Both notes of a save, one a line.
QString leftAsTheyAreNote(const SaveResult& result);

// Stores the printed rows of a finance listing as drafts: a new local row for
// each instalment the local copy does not hold. One it holds was drafted,
// printed or taken further at another desktop since the listing: it is left
// as it is and named in `changed`.
SaveResult draftFinanceRows(db::Connection& local, const QVector<Instalment>& rows, qint64 user, const QDate& today);

// Rewrites listed local rows (found by their key) with this status, each
// only while it still has the stamp it was listed with (the others are named
// in `changed`). A confirm takes only the printed rows that have a number, a
// bank and a payee and names the others in `skipped`.
SaveResult rewriteLocalRows(db::Connection& local, const QVector<Instalment>& rows, Status status, qint64 user,
                            const QDate& today);

// A confirm takes this row.
bool confirmable(const Instalment& row);

} // namespace pv::finance
