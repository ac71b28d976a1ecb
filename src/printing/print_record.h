#pragma once
// The register row of a printed cheque.
#include <QDate>
#include <QString>
#include <QVector>
#include <functional>
#include <optional>

#include "core/session.h"
#include "data/chequestore.h"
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

// A cheque printed on the register row it was saved with ("Prepared",
// PrintRequest::preparedRow). Two desktops may press print on it at once,
// so before paper the row is claimed: under its account's lock it is tested
// (still "Prepared", with the account, number, amount, payee and date about
// to be printed, and claimed by no one) and the claim written into its
// `reserved` column in one transaction. Only the desktop whose claim
// committed prints, and while the claim lasts no other road writes the row
// or its vouchers (store::ChequeLock refuses them). The claim is the time
// it was taken (store::claimClock). A claim older than staleClaimSeconds
// was left by a print that never finished: the program stopped, before or
// after its leaf came out. It is not taken over unseen: the claim answers
// Stale with the question to ask, and takeOverStale, once the user agreed,
// takes it (a live claim is still refused then).
struct PreparedClaim {
    // Changed (claimRow only): the row no longer holds the cheque shown;
    // nothing is claimed. PrintedAlready (claimRow only, for a window that
    // shows the status): the row holds the cheque shown but is "Printed"
    // now, where the window showed another status (its leaf came out since
    // the window read it); nothing is claimed.
    enum class Outcome { Claimed, Refused, Stale, Changed, PrintedAlready } outcome = Outcome::Refused;
    qint64 token = 0;   // Claimed: the claim, to release
    QString text;       // Refused: why, ending "Nothing was printed."; Stale: the question
    // Claimed, Changed and PrintedAlready by claimRow: the row as stored, read under the
    // lock the claim is taken with (so, once claimed, as it stays until the
    // claim is given up).
    store::ChequeRow row;
};
using store::staleClaimSeconds;
PreparedClaim claimPreparedRow(db::Connection& con, qint64 key, const PrintedChequeRow& printed,
                               bool takeOverStale = false);

// A stored cheque as a window shows it before its leaf prints. The account
// is its key or, where a window shows no more than the row's bank text (the
// register's list), that text. The amount is the issued one (the received
// one with `received`), shown with `decimals` places.
struct ShownCheque {
    std::optional<qint64> account;
    QString bank;
    qint64 compAutokey = 0;
    qint64 cno = 0;
    pv::Currency amt;
    int decimals = 4;
    bool received = false;
    QString party;
    QDate cdate;
    std::optional<QString> status;   // when the window shows it
};
ShownCheque shownCheque(const PrintedChequeRow& printed);
// The test every print of a stored cheque makes of its row under the claim:
// the row holds the cheque shown (its amount rounded to the places shown).
bool holdsCheque(const store::ChequeRow& stored, const ShownCheque& shown);

// The claim of a row reprinted from a window that shows it (the register's
// list, the issued cheque window), whatever its status: as above, and
// Changed when the row no longer holds the cheque the window shows
// (another desktop changed it after the window read it), so that no leaf
// comes out that differs from its row.
PreparedClaim claimRow(db::Connection& con, qint64 key, const ShownCheque& shown, bool takeOverStale = false);
// After a reprint's page is out: the row set "Printed" and its claim
// cleared, when the claim is still `token`; false with why otherwise.
bool setClaimedRowPrinted(db::Connection& con, qint64 key, qint64 token, QString* error);
// The refusal when the user declined to take a stale claim over.
QString staleClaimDeclinedText(qint64 cno);
// A page that did not go out gives its claim up (when the row still holds
// it): the row is "Prepared" and free again. What could not be released, as
// a line to add to a message: said "for the same reason" when its cause is
// in `said`, the words just before it (a lost server is said once).
QString releasePreparedRow(db::Connection& con, qint64 key, qint64 token, const QString& said = {});
// After the page is out: the row set "Printed" with the words and security
// flag as printed and its claim cleared, under its account's lock, when it
// still carries the printed cheque (tested as above, whoever holds the
// claim: the page is out); false with why otherwise (the claim is left then,
// so that no desktop prints the cheque again unasked).
bool setPreparedRowPrinted(db::Connection& con, qint64 key, const PrintedChequeRow& printed, QString* error);

// Removes the row taken for a cheque whose page did not go out; what could
// not be removed, as a line to add to a message.
QString dropTakenRow(db::Connection& con, qint64 key, qint64 compAutokey);

// A recorded cheque whose page is drawn but held back (not in the output)
// until the group it belongs to is recorded.
struct HeldCheque {
    PrintedChequeRow row;
    store::Numbering numbering = store::Numbering::Unused;
    QString chequeNo;   // as printed, for the messages
};

// What recording a group of held cheques came to.
struct GroupRecord {
    // The first `out` cheques went out with their rows; rowKeys are their
    // register keys, in order.
    int out = 0;
    QVector<qint64> rowKeys;
    // Why cheque `out` did not go out (none did after it), when out is less
    // than the group: its number was taken meanwhile, its row could not be
    // stored, or the output failed.
    enum class Stop { None, NumberTaken, StoreFailed, OutputFailed } stop = Stop::None;
    QString error;
    // The rows that went out but could not be set "Printed" (they stay
    // reservedStatus()), with why.
    QString statusError;
};

// Records a group of held cheques with two commits in all, keeping what a
// single print keeps for each of them: (1) their register rows are taken in
// one transaction under their accounts' locks (status reservedStatus(), each
// number tested as storePrintedCheque does), as far as the first that cannot
// be; (2) `sendOut(n, &error)` pushes the pages of the first n out and
// answers how many of them went out; the rows of the rest are removed;
// (3) the rows that went out are set "Printed" in one transaction. A cheque
// therefore reaches the output only with its row committed, and after a
// crash only the cheques of the group being recorded can stand "Prepared"
// without their page out.
GroupRecord recordGroup(db::Connection& con, const QVector<HeldCheque>& group,
                        const std::function<int(int n, QString* error)>& sendOut);

// The question asked before paper when the cheque's number was stored by
// another desktop since it was proposed.
QString numberTakenMeanwhileQuestion(const QString& number);
// The refusal when no one is there to answer it (print requests, batches).
QString numberTakenMeanwhileText(const QString& number);

} // namespace pv::printing
