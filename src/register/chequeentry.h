#pragma once
// The cheque entry windows of the register: "Cheque Issued" (frmAdj), where
// a cheque written by hand is entered or an issued cheque of the register is
// corrected, and its twin "Cheque Receive " (frmRecieve) for received
// cheques. Both are opened by the register; a key in the hidden Label4 means
// the window edits that row, no key that it adds new cheques.
//
// An edit loads its row once per key, so what was typed survives switching
// windows. A row with a stored value the window cannot show as it is (one
// store::unreadableValue refuses, or a date before the date box's least
// date, 14-09-1752) is refused naming the cheque and what is stored: an
// unchanged Save would store another value. Its save rewrites account,
// payee, dates, its own kind's amount, bank text, reference, number and
// status (and the security flag of an issued row)
// under the locks of the account the cheque is in and the one it goes to,
// keeping entry date, company and user; a new cheque is stored through the
// cheque store. A security cheque loads with its stored date: only the
// user's click that ticks the box sets 01-01-2000 (a security cheque
// without date), so an unchanged Save keeps every stored value. An amount
// that is a number mistyped or too large is refused naming the box, the
// text kept (letters keep each window's own rule). The number box holds a
// number of the store's range: letters become "0" when it is left, but a
// number beyond the range (a sign, a fraction, a 19th digit) stays as typed
// and Save refuses it, so a cheque's real number is never stored as another. frmAdj asks (lbl3) before it
// stores a number the account has issued already; its amounts follow
// session().regDec. frmRecieve refuses an empty, unreadable or zero amount
// and rounds to its account's decimals. frmAdj's "Print Cheque" reprints
// the entry, recording nothing; on an edit it claims the row first, as the
// register's reprint does, and releases the claim after the print. An edit's
// Save, and its Print Cheque, are refused in words when the row's status is
// no longer the one it loaded (printed meanwhile, say): its leaf may be out,
// and no second leaf comes out of it unasked. A read of an edit's load that
// fails (the row, the account's label, its decimals, the account list) is
// said in the connection's words and the window is not shown: never a
// cheque without its account. A failed look-up of the account at Save,
// Print Cheque or the bank box is said too, never taken for an account that
// is not there.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <optional>

#include "platform/currency.h"
#include "platform/db.h"
#include "platform/window.h"
#include "printing/print_record.h"

class ChequeEntryWindow : public pv::Window {
    Q_OBJECT
public:
    enum class Kind { Issued, Received };
    Kind kind() const { return kind_; }

    void Form_Load() override;
    void Form_Activate() override;

    // Opens the window on a row of the register, modeless and owned by the
    // register; a window open on another row moves to this one.
    void edit(const QString& key, QWidget* owner);

    // Loads the row of Label4; false, said, when it cannot be read.
    bool getData();
    // The payee and account lists: the register's, without "All".
    void adcmb1();
    void adcmb2();
    // Clears the number and the amount after a new cheque is stored.
    void clr();

    void Combo2_Click();
    void Combo2_LostFocus();
    void Text1_LostFocus();
    void TxtCno_LostFocus();
    void chkSec_Click();
    void Command1_Click();   // "&Save"
    void Command2_Click();   // "Close"
    void Command4_Click();   // "Print Cheque"

    QLabel* Label1[7];       // the field captions
    QComboBox* Combo2;       // account
    QDateEdit* dts;          // cheque date
    QComboBox* Combo1;       // payee / drawer
    QLineEdit* TxtCno;
    QPlainTextEdit* txtRef;
    QLineEdit* Text1;        // amount
    QComboBox* cmbStatus;
    QCheckBox* chkSec = nullptr;   // issued cheques only
    QLabel* Label3;          // "Last Added : " ...
    QLabel* Label4;          // the key of the row edited; empty for new cheques
    // Message texts of the issued cheque window (language file).
    QLabel* lbl1 = nullptr;  // a bank that names no account
    QLabel* lbl2 = nullptr;  // no status chosen
    QLabel* lbl3 = nullptr;  // the number is used already
    QFrame* Picture1;
    QFrame* Image1;
    QPushButton* Command4;   // "Print Cheque"
    QPushButton* Command1;   // "&Save"
    QPushButton* Command2;   // "Close"

protected:
    ChequeEntryWindow(const QString& name, Kind kind);
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void say(const QString& text);
    bool askYes(const QString& text);
    // Decimals of the amount: the register's for issued cheques, the
    // account's own for received ones. *ok, when given, is false when the
    // account's could not be read (2 is answered then).
    int decimals(bool* ok = nullptr) const;
    // The issued cheque window's decimals (session().regDec) from the
    // account of the bank box; false, nothing changed, when they could not
    // be read.
    bool takeAccountDecimals();
    // Says that nothing was saved because a read failed, in the
    // connection's words.
    void notSaved(const pv::db::Connection& con);
    // The amount box's value when it holds a number.
    std::optional<pv::Currency> amount() const;
    // The refusal of an amount box's text that is a number mistyped or too
    // large (pv::typedAmountRefusal: "12,5", "1 234.56", "5-", 15 digits);
    // nothing for an amount or for letters, which keep the box's own rule.
    std::optional<QString> refusedAmount() const;
    // The number box's cheque number (0 when it is empty); nothing when it
    // holds a number beyond the cheque numbers' range, which is never
    // stored as another number.
    std::optional<qint64> number() const;
    // The cheque as the window shows it, for the test of its stored row
    // before Print Cheque prints it.
    pv::printing::ShownCheque shownCheque(bool* ok = nullptr) const;
    // Stores the edited row; false when nothing was stored (the user was told).
    bool updateDet();
    // What Save (or Print Cheque) says of a row whose status is `now`, no
    // longer the one loaded: nothing stored, or nothing printed.
    QString statusChangedText(qint64 key, const QString& now, bool printing) const;
    // Stores a new row; false when nothing was stored (the user was told).
    bool addNew();

    Kind kind_;
    // The key whose row the fields hold: the row is loaded once per
    // opening, so what the user typed survives a switch to another window.
    QString loadedKey_;
    // The row as the window showed it when it was loaded: a stored row that
    // no longer holds it was changed since (here or on another desktop).
    std::optional<pv::printing::ShownCheque> loaded_;
    // The row's status as stored when it was loaded: a Save finds it again
    // under the lock, so that a cheque printed meanwhile (by the register's
    // run, say) is never stored back with what the window read before.
    std::optional<QString> loadedStatus_;
    qint64 loadedAt_ = 0;   // the register's moment() of that load
    // While a row is being loaded (the box that says its failure must not
    // begin the load again when it closes and the window is active again).
    bool loading_ = false;
    // The words of the account list's failed read at the load, said by the
    // edit's load (which reads the list again) or once by a new cheque's
    // window.
    QString accountsNotRead_;
    bool accountsNotReadSaid_ = false;
};

class frmAdj final : public ChequeEntryWindow {
    Q_OBJECT
public:
    frmAdj();
};

class frmRecieve final : public ChequeEntryWindow {
    Q_OBJECT
public:
    frmRecieve();
};
