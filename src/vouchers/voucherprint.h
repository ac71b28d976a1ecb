#pragma once
// Printing a voucher: through a report layout when Settings\Custom says so,
// else on the print form, filled from the voucher window's boxes.
#include <QString>
#include <optional>

#include "platform/db.h"

class frmPVCh;
class VoucherWindow;
class VoucherPrintForm;

namespace pv::vouchers {

// Whether the vouchers print through report layouts (Settings\Custom not 0).
bool customVouchers();

// The words style ("E" or "A") of an account; "E" when it has none.
QString wordsStyleOf(qint64 account);

// The current company's name and address onto a print form.
void fillCompany(VoucherPrintForm& form);

// "Print PV": the voucher of the cheque `chequeKey` as the window shows it.
// An amount the words cannot name is not printed: the reason comes back
// (the caller says it), and nothing is shown.
std::optional<QString> printPV1(frmPVCh& window, qint64 chequeKey);

// The payment or receipt voucher window's print: the company's voucher
// layout in the report window, or the print form frmRP / frmRP2. Refused as
// printPV1 is.
std::optional<QString> printVoucher(VoucherWindow& window);

// What a window says of a voucher print refused with `reason`.
QString voucherNotPrintedText(const QString& reason);

// What a window says of a voucher saved and then not read again, or not
// printed: saved, then what was not done (`notDone`, ending where the
// reason follows) and why (`reason`, in `con`'s words).
QString savedButNotDoneText(const QString& notDone, const QString& reason, const db::Connection& con = db::mainCon());

} // namespace pv::vouchers
