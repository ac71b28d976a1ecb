#pragma once
// The voucher records: payment vouchers (tblPV, tblPVDet) and receipt
// vouchers (tblRV, tblRVDet). A voucher is keyed by its cheque
// (tblChequeDet.CAutokey): the header's chkAutokey and every line's
// pvauto/rvauto hold that key. Numbers count per company and kind and are
// unique there; a number is taken when the voucher is first stored, so the
// number a window shows before is only a proposal.
//
// Every write below is one transaction: a header with all its lines, or
// nothing.
#include <QDate>
#include <QString>
#include <QVector>
#include <optional>

#include "platform/currency.h"
#include "platform/db.h"

namespace pv::vouchers {

enum class Kind { Payment, Receipt };

// Table and column names of a kind.
struct KindNames {
    QString header;     // tblPV / tblRV
    QString lines;      // tblPVDet / tblRVDet
    QString number;     // pvno / rvno
    QString lineKey;    // pvauto / rvauto (the cheque key)
    QString lineOrder;  // pvkey / rvkey (the line's own counter)
};
const KindNames& names(Kind kind);

// The proposal for the company's next voucher number: its highest number
// plus one, 1 for its first. Nothing when the query failed (reason in *error).
std::optional<qint64> nextNumber(db::Connection& con, Kind kind, qint64 compAutokey, QString* error = nullptr);
// A number as the windows show it: at least five digits.
QString numberText(qint64 number);

struct Header {
    qint64 number = 0;
    QString bank;
    QString descr;
    qint64 cno = 0;
    Currency amount;
    QString party;
    QString ref;
    QDate cdate;
    QDate vdate;
    qint64 chequeKey = 0;
    qint64 compAutokey = 0;
};

struct Line {
    QString billno;
    QString billdate;   // as the grid shows it
    QString descr;
    Currency amount;
};

// The voucher of a cheque, with its lines in the order they were stored.
struct Voucher {
    qint64 rowKey = 0;   // PVAutokey / RVAutokey
    Header header;
    QVector<Line> lines;
};

// The cheque's voucher; nothing when it has none. *error is set when the
// query failed (and nothing is returned then too).
std::optional<Voucher> loadVoucher(db::Connection& con, Kind kind, qint64 chequeKey, QString* error = nullptr);
// Only the lines (a voucher whose header is gone may still have them).
QVector<Line> loadLines(db::Connection& con, Kind kind, qint64 chequeKey, QString* error = nullptr);

// The cheque key of the company's voucher of that number; nothing when none.
std::optional<qint64> findByNumber(db::Connection& con, Kind kind, qint64 compAutokey, qint64 number,
                                   QString* error = nullptr);

struct SaveResult {
    bool ok = false;
    qint64 rowKey = 0;   // the header's own key
    qint64 number = 0;   // the number stored (moved on when the proposal was taken meanwhile)
    // The voucher the window had loaded was deleted meanwhile (on another
    // desktop): nothing stored (see writeVoucher's `existing`).
    bool voucherGone = false;
    QString error;
};

// The refusals of a save whose cheque or voucher is gone, and of a delete
// of a voucher that is gone already.
QString chequeGoneText();
QString voucherGoneText();
QString voucherDeletedAlreadyText();
// Why a voucher window does not print: the cheque, or the voucher the window
// holds (voucherHeld: saved or loaded), is no longer in the register
// (deleted on another desktop), or the register could not be read; nothing
// when both are there. Said as the reason after "The voucher was not
// printed." (voucherNotPrintedText).
// *voucherGone tells the last case from the others.
std::optional<QString> printRefusal(db::Connection& con, Kind kind, qint64 chequeKey, bool voucherHeld,
                                    bool* voucherGone = nullptr);

// What a save tells when the number stored is not the one the window showed:
// a saved voucher keeps its number; a new one whose number is taken gets
// the company's next. Nothing when it is the one shown.
std::optional<QString> numberMovedText(qint64 shown, qint64 stored, bool existing);

// Inside an open transaction on `con` that holds the lock of the cheque's
// account: adds the header of header.chequeKey or, when the cheque has one,
// rewrites it (columns 2 to 9: the voucher keeps its stored number, cheque
// and company), then replaces the cheque's lines by `lines`. The test
// whether the cheque has a voucher runs under the company's voucher lock,
// so two desktops saving one cheque's voucher make one voucher. A new
// header whose number another save has taken since it was proposed gets the
// company's next free number instead. With `existing` (the window loaded
// the cheque's voucher) a voucher deleted since is not added again:
// refused (voucherGone), nothing written.
SaveResult writeVoucher(db::Connection& con, Kind kind, const Header& header, const QVector<Line>& lines,
                        bool existing = false);

// writeVoucher in a transaction of its own, under the lock of the cheque's
// account. A cheque no longer in the register gets no voucher (refused with
// why).
SaveResult saveVoucher(db::Connection& con, Kind kind, const Header& header, const QVector<Line>& lines,
                       bool existing = false);

// Removes the cheque's voucher header and its lines together, under the
// lock of the cheque's account. A voucher that is gone already is refused
// with voucherDeletedAlreadyText (*gone set).
bool deleteVoucher(db::Connection& con, Kind kind, qint64 chequeKey, QString* error = nullptr, bool* gone = nullptr);

// ---- the cheque written together with its payment voucher

// The columns of tblChequeDet that the cheque-and-voucher window edits.
struct ChequePart {
    qint64 accAutokey = 0;
    qint64 compAutokey = 0;
    QString party;
    QDate cdate;
    Currency amt;
    QString bank;
    QString ref;
    qint64 cno = 0;
    qint64 userAutokey = 0;
};

struct ChequeSaveResult {
    bool ok = false;
    bool numberTaken = false;   // another cheque of the account has the number; nothing stored
    // The cheque is past "Prepared" (printed, issued, cleared …): its row
    // stays as it is, only the voucher was stored.
    bool chequeKept = false;
    // ... and the window showed other cheque values than the row holds.
    bool keptChequeDiffers = false;
    // The voucher's amount is not the kept cheque's: nothing stored.
    bool amountDiffers = false;
    // The cheque is no longer in the register (deleted on another
    // desktop): nothing stored.
    bool chequeGone = false;
    // The voucher the window had loaded is gone: nothing stored.
    bool voucherGone = false;
    QString chequeStatus;   // of a kept cheque
    Currency chequeAmount;  // of a kept cheque
    // A kept cheque's payee, date, account, bank text and number as the
    // register holds them: the voucher was stored with these.
    ChequePart keptCheque;
    qint64 chequeKey = 0;
    qint64 voucherNumber = 0;
    QString error;
};

// Whether a voucher save may rewrite a cheque of this status: only one that
// is still being prepared.
bool chequeEditable(const QString& status);

// Stores a cheque and its payment voucher in one transaction. chequeKey 0:
// a new cheque row ("Prepared", today's entry date, issued, not a security
// cheque) and a new voucher. Otherwise, for a cheque still "Prepared", the
// cheque row's edited columns are rewritten (its status, entry date, user
// and security flag stay; a bank text that names no account keeps the
// cheque's account) and its voucher is rewritten, or added when it has none.
// A cheque past "Prepared" keeps its row whole (chequeKept): only its voucher
// is stored, and only with the cheque's own amount (else amountDiffers), and
// with the cheque's payee, date, bank and number as the register keeps them
// (keptCheque), so that a voucher never names a cheque that was not printed.
// A known cheque no longer in the register is refused (chequeGone), and so
// is, with `voucherExisted`, a voucher deleted since the window loaded it
// (voucherGone). Runs under the account's lock; a cheque number another
// cheque of the account has is refused (numberTaken) unless the user agreed
// to use it again. Nothing is stored when any step fails.
ChequeSaveResult saveChequeAndVoucher(db::Connection& con, qint64 chequeKey, const ChequePart& cheque,
                                      Header header, const QVector<Line>& lines, bool reuseNumber = false,
                                      bool voucherExisted = false);

// The cheque row a voucher is prefilled from.
struct ChequeRowData {
    qint64 accAutokey = 0;
    QString party;
    QDate cdate;
    Currency amt;
    Currency amtRec;
    QString bank;
    QString ref;
    qint64 cno = 0;
    QString towords;   // the words stored when the cheque was printed
    QString status;
};
std::optional<ChequeRowData> loadCheque(db::Connection& con, qint64 chequeKey, QString* error = nullptr);

} // namespace pv::vouchers
