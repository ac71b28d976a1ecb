#include "vouchers/voucherwindows.h"

#include "chequewindow/voucherwindows.h"
#include "vouchers/frmPV.h"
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
    // A found voucher prints its voucher only: the window may still show
    // "Print Cheque" for the cheque it held before.
    w.Command11->hide();
    w.Command10->show();
    w.Command12->show();
    w.showModeless(owner);
}

namespace {

template <class W>
void openOnCheque(QWidget* owner, qint64 chequeKey)
{
    // Each opening starts from a freshly loaded window.
    Forms::unload<W>();
    W& w = form<W>();
    w.lblRef->setText(QString::number(chequeKey));
    w.getSub();
    w.checkPV();
    w.showModeless(owner);
}

} // namespace

void openPaymentVoucher(QWidget* owner, qint64 chequeKey)
{
    openOnCheque<frmPV>(owner, chequeKey);
}

void openReceiptVoucher(QWidget* owner, qint64 chequeKey)
{
    openOnCheque<frmRV>(owner, chequeKey);
}

void installVoucherWindows()
{
    cheque::setVoucherOpeners(openChequeVoucher, openVoucherOfCheque);
    cheque::setRegisterVoucherOpeners(openPaymentVoucher, openReceiptVoucher);
}

} // namespace pv::vouchers
