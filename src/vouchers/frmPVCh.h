#pragma once
// "Create Cheque+PV": one cheque written together with its payment voucher
// (voucher header, the cheque's number, date and account, and the voucher's
// detail lines). "Save" stores both in one transaction; "Print Cheque" hands
// the cheque to the cheque window and "Print PV" prints the voucher.
//
// Save refuses, each with its message and before anything is stored: a line
// amount that is no number, too large or with too many decimals, a total
// beyond an amount, lines that carry amounts but do not add up to the
// amount, a zero or negative amount, a missing bank or payee, a voucher
// number that is not a whole number from 1 to what the column holds, and a
// cheque number outside the register's range. A voucher whose bank text
// names no account (one written in frmPV, which stores the bank's name)
// keeps the cheque's account. "Print Cheque" shows after the first save, in
// the place of "Paste Excel", and hides again once printed and on "Find
// Voucher"; like every voucher print it first asks printRefusal
// (voucherstore.h), so a cheque or voucher another desktop deleted is
// refused with why, nothing printed.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <memory>

#include "platform/grid.h"
#include "platform/window.h"
#include "vouchers/vouchergrid.h"

class frmPVCh : public pv::Window {
    Q_OBJECT
public:
    frmPVCh();

    void Form_Load() override;
    void Form_Activate() override;

    // The proposal for the next voucher number into txtNo.
    void getVno();
    // The next cheque number of the chosen account into lblCNo.
    void GetNewNo();
    // Prefills a new voucher from the cheque of lblRef.
    void getData();
    // Loads the voucher of lblRef and its lines.
    void getDetails();
    void addBank();
    void addParty();
    // The total of the lines into lblTotal and txtAmount.
    void getTot();
    // Prints the window's cheque through the cheque window when its
    // register row is "Prepared" and holds what the window shows (else says
    // why); the print is recorded on that row, which becomes "Printed".
    void printCheque();

    // The bank box changed (typed, chosen or written by the window).
    void lblBank_Change();
    void cmd_Click();                 // Save
    void Command2_Click();            // Close
    void Command5_Click();            // Delete (hidden)
    void Command6_Click();            // Add Row
    void Command7_Click();            // Rem Row
    void Command10_Click();           // Paste Excel
    void Command11_Click();           // Print Cheque
    void Command12_Click();           // Print PV
    void Command13_Click();           // New
    void Command4_Click();            // the logo file

    // The sub-units' amount format: "0.000" for 1000 sub-units, else "0.00".
    int amountDecimals() const;

    QLabel* Label1[9] = {};
    QDateEdit* dt;
    QComboBox* txtPay;
    QLineEdit* txtBeing;
    QLineEdit* txtNo;
    QLineEdit* txtAmount;
    QPushButton* Command13;
    QGroupBox* Frame1;
    QLineEdit* lblCNo;
    QDateEdit* lblDate;
    QComboBox* lblBank;
    QCheckBox* CheckCash;
    QGroupBox* Frame2;
    pv::Grid* FG;
    QLabel* lblTotal;
    QPushButton* Command6;
    QPushButton* Command7;
    QWidget* Picture1;
    QPushButton* Command10;
    QPushButton* Command11;
    QPushButton* Command12;
    QPushButton* Command5;
    QPushButton* cmd;
    QPushButton* Command2;
    QPushButton* Command3;   // the window's cancel button, no action of its own
    QTextEdit* txtDesc;
    QCheckBox* chkBlank;
    QCheckBox* Check1;
    QLabel* Label2;
    QLineEdit* txtPath;
    QPushButton* Command4;
    // Out of sight: the cheque key (empty while new), the same key once the
    // voucher is stored, and the chosen account's sub-units.
    QLabel* lblRef;
    QLabel* lblNew;
    QLabel* lbldec;

    pv::vouchers::VoucherGrid* grid() const { return grid_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    qint64 chequeKey() const;
    // The amount stored with the cheque or voucher the window shows, held
    // in txtAmount while the lines add up to what they did when it was
    // loaded; once they change, the amount follows them.
    void keepAmount(pv::Currency amount);
    // The amount Save stores, or why there is none.
    std::optional<pv::Currency> amountToSave(QString& refusal) const;
    // Why the window's cheque cannot be printed from here (gone, past
    // "Prepared", not saved as shown); its register row in `row` when it can.
    std::optional<QString> chequeNotPrintable(pv::vouchers::ChequeRowData& row) const;
    // The payee, date, bank and number of a cheque past "Prepared", as the
    // register keeps them and the voucher was saved with.
    void showKeptCheque(const pv::vouchers::ChequePart& kept);
    pv::vouchers::VoucherGrid* grid_;
    QString notLoaded_;   // why the cheque could not be read, when it could not
    // Why the window's lists could not be read when it opened (the
    // connection or the banks), when they could not.
    QString listsNotRead_;
    std::optional<pv::Currency> storedAmount_;
    std::optional<pv::Currency> linesWhenStored_;
    // Set by the first save of a new cheque: the preview of the next cheque
    // print closes after it.
    bool closePreviewAfterPrint_ = false;
};
