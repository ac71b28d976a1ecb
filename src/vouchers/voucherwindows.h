#pragma once
// How the rest of the program opens the voucher windows.
#include <QString>

class QWidget;

namespace pv::vouchers {

// The cheque-and-voucher window for a new cheque and voucher ("Print
// Cheque+ PV"): the account's sub-units given, shown modeless; a window
// already open shows as it was left.
void openChequeVoucher(QWidget* owner, const QString& subUnits);
// The cheque-and-voucher window on the voucher of a cheque ("Find Voucher").
void openVoucherOfCheque(QWidget* owner, qint64 chequeKey);

// The register's "Create PV" / "Create RV": the payment or receipt voucher
// window on a cheque of the register (its voucher when it has one), shown
// modeless.
void openPaymentVoucher(QWidget* owner, qint64 chequeKey);
void openReceiptVoucher(QWidget* owner, qint64 chequeKey);

// Installs the openers into the cheque window's menu and the register.
void installVoucherWindows();

} // namespace pv::vouchers
