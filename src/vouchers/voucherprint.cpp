#include "vouchers/voucherprint.h"

#include <QLocale>

#include "chequewindow/accountsettings.h"
#include "core/lookups.h"
#include "platform/db.h"
#include "core/reporthost.h"
#include "platform/settings.h"
#include "vouchers/frmPVCh.h"
#include "vouchers/frmRP.h"
#include "vouchers/frmRPV.h"
#include "vouchers/vouchergrid.h"
#include "vouchers/voucherwords.h"
#include "core/session.h"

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

// The print form filled from the window's boxes as they stand; the user
// prints it with its "Print" button.
void printByForm(frmPVCh& w)
{
    VoucherPrintForm& f = form<frmRP>();
    fillCompany(f);
    if (w.txtPath->text() != QLatin1String("None"))
        f.loadLogo(w.txtPath->text());
    if (w.Check1->isChecked())
        f.companyHiddenLayout();
    if (w.CheckCash->isChecked())
        f.cashLayout();
    f.lblVno->setText(f.lblVno->text() + QLatin1Char(' ') + w.txtNo->text());
    const QString shortDate = QLocale::system().dateFormat(QLocale::ShortFormat);
    f.VDate->setText(w.dt->date().toString(shortDate));
    f.To->setText(w.txtPay->currentText());
    f.ref->setText(w.txtBeing->text());
    f.cno->setText(w.lblCNo->text());
    f.cdate->setText(w.lblDate->date().toString(shortDate));
    f.cbank->setText(w.lblBank->currentText());
    const bool thousand = w.amountDecimals() == 3;
    const Currency amount = readAmount(w.txtAmount->text()).value_or(Currency{});
    f.txtWords->setText(
        chequeVoucherWords(amount, thousand, wordsStyleOf(getAccAutokey(w.lblBank->currentText()))));
    f.lblAmt->setText(voucherFigures(amount, thousand));
    f.lblTotal->setText(w.lblTotal->text());
    f.copyFlex(*w.FG);
    f.txtDet->setText(w.txtDesc->toPlainText());
    f.showModeless();
}

} // namespace

void fillCompany(VoucherPrintForm& form)
{
    db::RecordSet rs(db::mainCon());
    if (!rs.open(QStringLiteral("SELECT displayname, address FROM tblCompMain WHERE compAutokey = ?"),
                 {session().curCompAutokey})
        || rs.recordCount() == 0)
        return;
    form.lblComp->setText(rs.text(0));
    form.lblAdd->setText(rs.text(1));
}

void printPV1(frmPVCh& window, qint64 chequeKey)
{
    if (customVouchers())
        printByLayout(window, chequeKey);
    else
        printByForm(window);
}

} // namespace pv::vouchers
