#pragma once
// "Payment Voucher" (frmPV) and "Receipt Voucher" (frmRV): the voucher of a
// cheque that is already in the register, opened from the register on the
// cheque's key. The cheque's number, date and bank are shown read-only; the
// user writes the voucher date, the payee or payer, the purpose and the
// detail lines. "Save" stores the voucher, reloads it, prints it and closes
// the window.
//
// The two windows differ in their records (tblPV / tblRV), a few captions
// and places, the amount shown (the amount paid, three decimals grouped /
// the amount received, plain), the total (frmRV also recomputes it whenever
// the current cell changes) and the print form (frmRP / frmRP2).
#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include "platform/grid.h"
#include "platform/window.h"
#include "vouchers/vouchergrid.h"
#include "vouchers/voucherstore.h"

class VoucherWindow : public pv::Window {
    Q_OBJECT
public:
    VoucherWindow(const QString& name, pv::vouchers::Kind kind);

    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(bool& cancel) override;

    // The sub-units of the cheque's account into regDec ("1000" or "100").
    void getSub();
    // Loads the cheque's voucher when it has one, else prefills a new one.
    void checkPV();
    // A new voucher prefilled from the cheque of lblRef.
    void getData();
    // The stored voucher of lblRef and its lines.
    void getDetails();
    // The proposal for the next voucher number into txtNo.
    void getVno();
    // The lines' total into the total label.
    void getTot();

    void cmd_Click();          // Save: store, reload, print, close
    void Command1_Click();     // print the voucher
    void Command2_Click();     // Close
    void Command5_Click();     // Delete
    void Command6_Click();     // Add Row
    void Command7_Click();     // Rem Row
    void Command4_Click();     // the logo file

    pv::vouchers::Kind kind() const { return kind_; }
    qint64 chequeKey() const;
    // Whether the voucher's account counts 1000 sub-units (regDec).
    bool thousandSubUnits() const;

    QLabel* Label1[9] = {};
    QDateEdit* dt;
    QLineEdit* txtPay;
    QLineEdit* txtBeing;
    QLineEdit* txtNo;
    QLineEdit* txtAmount;
    QGroupBox* Frame1;
    QLabel* lblCno;
    QLabel* lblDate;
    QLabel* lblBank;
    QCheckBox* CheckCash;
    QGroupBox* Frame2;
    pv::Grid* FG;
    // The total under the grid: lblTotal on the payment window, Label3 on
    // the receipt window.
    QLabel* lblTotal;
    QLabel* Label2;
    QLineEdit* txtPath;
    QPushButton* Command4;
    QCheckBox* Check1;
    QPushButton* Command7;
    QPushButton* Command6;
    QWidget* Picture1;
    QPushButton* Command5;
    QPushButton* cmd;
    QPushButton* Command2;
    QPushButton* Command1;
    QPushButton* Command3;     // the cancel button: Escape does nothing
    QTextEdit* txtDesc;
    QCheckBox* chkBlank = nullptr;   // payment only
    // Out of sight: the cheque key, the same key once the voucher exists,
    // the account's sub-units, the cheque's stored words (payment only), the
    // Delete question and the grid's heading format.
    QLabel* lblRef;
    QLabel* lblNew;
    QLabel* lblDec = nullptr;
    QLabel* lblWords = nullptr;
    QLabel* lbl1;
    QLabel* lbl2;

    // The new header's row key after a first save.
    qint64 tmpVno = 0;

    pv::vouchers::VoucherGrid* grid() const { return grid_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString logoSection() const;
    // The amount box as the window shows it for the voucher's amount.
    QString amountShown(pv::Currency amount) const;

    pv::vouchers::Kind kind_;
    pv::vouchers::VoucherGrid* grid_;
    QDate chequeDate_;
    QString notLoaded_;   // why the cheque could not be read, when it could not
    // Says why the cheque or its voucher could not be read, or, while a
    // Save reads them again, keeps the first reason here for its own words.
    void sayNotLoaded(const QString& why);
    QString* notReadInto_ = nullptr;
};

class frmPV : public VoucherWindow {
    Q_OBJECT
public:
    frmPV() : VoucherWindow(QStringLiteral("frmPV"), pv::vouchers::Kind::Payment) {}
};

class frmRV : public VoucherWindow {
    Q_OBJECT
public:
    frmRV() : VoucherWindow(QStringLiteral("frmRV"), pv::vouchers::Kind::Receipt) {}
};
