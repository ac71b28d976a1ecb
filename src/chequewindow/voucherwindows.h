#pragma once
// The voucher windows that the cheque window's menu and the register open.
// The vouchers library installs the openers
// (pv::vouchers::installVoucherWindows); without them nothing opens.
#include <QString>
#include <functional>

class QWidget;

namespace pv::cheque {

// "Print Cheque+ PV": the window for a new cheque and voucher, given the
// shown account's sub-units ("100" or "1000"); a window already open shows
// as it was left.
void openChequeVoucher(QWidget* owner, const QString& subUnits);
// "Find Voucher": the window on the voucher of that cheque.
void openVoucherOfCheque(QWidget* owner, qint64 chequeKey);

// The register's "Create PV" and "Create RV": the payment or the receipt
// voucher window on a cheque of the register, owned by the register.
void openPaymentVoucher(QWidget* owner, qint64 chequeKey);
void openReceiptVoucher(QWidget* owner, qint64 chequeKey);
void setRegisterVoucherOpeners(std::function<void(QWidget*, qint64)> payment,
                               std::function<void(QWidget*, qint64)> receipt);

void setVoucherOpeners(std::function<void(QWidget*, const QString&)> newVoucher,
                       std::function<void(QWidget*, qint64)> foundVoucher);

} // namespace pv::cheque
