#include "vouchers/voucherprint.h"

#include "chequewindow/accountsettings.h"
#include "core/lookups.h"
#include "platform/db.h"
#include "core/reporthost.h"
#include "platform/settings.h"
#include "vouchers/frmPVCh.h"
#include "vouchers/frmRPV.h"
#include "vouchers/vouchergrid.h"

namespace pv::vouchers {

bool customVouchers()
{
    const QString value =
        settings::getSetting(QStringLiteral("Quelvar"), QStringLiteral("Settings"), QStringLiteral("Custom"), QStringLiteral("0"));
    bool number = false;
    const double v = value.trimmed().toDouble(&number);
    return number && v != 0;
}

QString wordsStyleOf(qint64 account)
{
    const std::optional<cheque::AccountSettings> s = cheque::readAccountSettings(db::mainCon(), account);
    return s && s->lng && *s->lng == QLatin1String("A") ? QStringLiteral("A") : QStringLiteral("E");
}

namespace {

// The account's cheque-and-voucher layout with the cheque key, the words
// style, the exact amount and the cash flag, shown in "Print Voucher".
void printByLayout(frmPVCh& w, qint64 chequeKey)
{
    const qint64 account = getAccAutokey(w.lblBank->currentText());
    const QString style = wordsStyleOf(account);
    const QString amount = readAmount(w.txtAmount->text()).value_or(Currency{}).toString(4);
    std::optional<report::Report> r = report::openReport(
        report::chequeVoucherLayout(account), {},
        {chequeKey, style, amount, w.CheckCash->isChecked() ? 1 : 0});
    if (!r)
        return;
    std::optional<report::Document> pages = report::runReport(*r);
    if (!pages)
        return;
    frmRPV& viewer = form<frmRPV>();
    viewer.CViewer->setDocument(std::move(*pages));
    viewer.showModeless();
}

} // namespace

void printPV1(frmPVCh& window, qint64 chequeKey)
{
    if (customVouchers())
        printByLayout(window, chequeKey);
}

} // namespace pv::vouchers
