#pragma once
// The cheque-and-voucher window that the cheque window's menu opens. The
// vouchers library installs the openers (pv::vouchers::installVoucherWindows);
// without them the commands open nothing.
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

void setVoucherOpeners(std::function<void(QWidget*, const QString&)> newVoucher,
                       std::function<void(QWidget*, qint64)> foundVoucher);

} // namespace pv::cheque
