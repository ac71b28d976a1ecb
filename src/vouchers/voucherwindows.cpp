#include "vouchers/voucherwindows.h"

#include "chequewindow/voucherwindows.h"
#include "vouchers/frmPVCh.h"

namespace pv::vouchers {

void openChequeVoucher(QWidget* owner, const QString& subUnits)
{
    frmPVCh& w = form<frmPVCh>();
    w.lbldec->setText(subUnits);
    w.showModeless(owner);
}

void openVoucherOfCheque(QWidget* owner, qint64 chequeKey)
{
    frmPVCh& w = form<frmPVCh>();
    w.lblRef->setText(QString::number(chequeKey));
    w.lblNew->setText(QString::number(chequeKey));
    w.getData();
    w.getDetails();
    w.Command12->show();
    w.showModeless(owner);
}

void installVoucherWindows()
{
    cheque::setVoucherOpeners(openChequeVoucher, openVoucherOfCheque);
}

} // namespace pv::vouchers
