#pragma once
// Printing from the cheque-and-voucher window: the cheque through the cheque
// window, the voucher through its account's report layout or the print form.
#include <QString>

class frmPVCh;
class VoucherPrintForm;

namespace pv::vouchers {

// Whether the vouchers print through report layouts (Settings\Custom not 0).
bool customVouchers();

// The words style ("E" or "A") of an account; "E" when it has none.
QString wordsStyleOf(qint64 account);

// The current company's name and address onto a print form.
void fillCompany(VoucherPrintForm& form);

// "Print PV": the voucher of the cheque `chequeKey` as the window shows it.
void printPV1(frmPVCh& window, qint64 chequeKey);

} // namespace pv::vouchers
