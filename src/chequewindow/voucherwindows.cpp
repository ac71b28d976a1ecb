/*
 * Holds four voucher openers in function-local statics, one per window, and passes each open call
 * on to its opener only when one is set. The setters install them in pairs, setVoucherOpeners for
 * the cheque window's two and setRegisterVoucherOpeners for the register's two, replacing whatever
 * was there.
 */
#include "chequewindow/voucherwindows.h"

namespace pv::cheque {

namespace {
// Function-local statics are built on first use, so an opener set while another file's statics are
// being initialised is not lost to initialisation order.
std::function<void(QWidget*, const QString&)>& newOpener()
{
    static std::function<void(QWidget*, const QString&)> f;
    return f;
}
std::function<void(QWidget*, qint64)>& foundOpener()
{
    static std::function<void(QWidget*, qint64)> f;
    return f;
}
std::function<void(QWidget*, qint64)>& paymentOpener()
{
    static std::function<void(QWidget*, qint64)> f;
    return f;
}
std::function<void(QWidget*, qint64)>& receiptOpener()
{
    static std::function<void(QWidget*, qint64)> f;
    return f;
}
} // namespace

void openPaymentVoucher(QWidget* owner, qint64 chequeKey)
{
    if (paymentOpener())
        paymentOpener()(owner, chequeKey);
}

void openReceiptVoucher(QWidget* owner, qint64 chequeKey)
{
    if (receiptOpener())
        receiptOpener()(owner, chequeKey);
}

void setRegisterVoucherOpeners(std::function<void(QWidget*, qint64)> payment,
                               std::function<void(QWidget*, qint64)> receipt)
{
    // Both are replaced together; passing an empty function makes that window's open call do
    // nothing again.
    paymentOpener() = std::move(payment);
    receiptOpener() = std::move(receipt);
}

void openChequeVoucher(QWidget* owner, const QString& subUnits)
{
    if (newOpener())
        newOpener()(owner, subUnits);
}

void openVoucherOfCheque(QWidget* owner, qint64 chequeKey)
{
    if (foundOpener())
        foundOpener()(owner, chequeKey);
}

void setVoucherOpeners(std::function<void(QWidget*, const QString&)> newVoucher,
                       std::function<void(QWidget*, qint64)> foundVoucher)
{
    newOpener() = std::move(newVoucher);
    foundOpener() = std::move(foundVoucher);
}

} // namespace pv::cheque
