#include "vouchers/voucherprint.h"

#include <QFileInfo>
#include <QLocale>

#include "chequewindow/accountsettings.h"
#include "core/session.h"
#include "data/lookups.h"
#include "platform/db.h"
#include "platform/settings.h"
#include "reports/reporthost.h"
#include "vouchers/frmPV.h"
#include "vouchers/frmPVCh.h"
#include "vouchers/frmRP.h"
#include "vouchers/frmRPV.h"
#include "vouchers/vouchergrid.h"
#include "vouchers/voucherstore.h"
#include "vouchers/voucherwords.h"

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
// style, the exact amount and the cash flag, shown in "Print Voucher". The
// amount in words, written in the account's words style as the print form
// writes it, goes to the layout's "words" label.
std::optional<QString> printByLayout(frmPVCh& w, qint64 chequeKey)
{
    const qint64 account = getAccAutokey(w.lblBank->currentText());
    const QString style = wordsStyleOf(account);
    const Currency amount = readAmount(w.txtAmount->text()).value_or(Currency{});
    const words::WordsResult words = chequeVoucherWords(amount, w.amountDecimals() == 3, style);
    if (!words)
        return words.reason();
    std::optional<report::Report> r = report::openReport(
        report::chequeVoucherLayout(account), {},
        {chequeKey, style, amount.toString(4), w.CheckCash->isChecked() ? 1 : 0});
    if (!r)
        return std::nullopt;
    r->setControlProperty(QStringLiteral("ReportFooter.words"), QStringLiteral("Text"), words.words());
    std::optional<report::Document> pages = report::runReport(*r);
    if (!pages)
        return std::nullopt;
    frmRPV& viewer = form<frmRPV>();
    viewer.CViewer->setDocument(std::move(*pages));
    viewer.showModeless();
    return std::nullopt;
}

// What a voucher window puts on its print form, read from its boxes as
// they stand.
struct FormValues {
    QString logo;            // a picture file, or "None"
    bool hideCompany = false;
    bool cash = false;
    QString number;
    QDate voucherDate;
    QString party;
    QString being;
    QString chequeNumber;
    QString chequeDate;
    QString bank;
    QString words;
    QString figures;
    std::optional<QString> total;   // the payment forms only
    const Grid* lines = nullptr;
    QString description;
};

// Fills the print form and shows it; the user prints it with its "Print"
// button. The company's name and address come from the database.
void showPrintForm(VoucherPrintForm& f, const FormValues& v)
{
    fillCompany(f);
    if (v.logo != QLatin1String("None"))
        f.loadLogo(v.logo);
    if (v.hideCompany)
        f.companyHiddenLayout();
    if (v.cash)
        f.cashLayout();
    f.lblVno->setText(f.lblVno->text() + QLatin1Char(' ') + v.number);
    f.VDate->setText(v.voucherDate.toString(QLocale::system().dateFormat(QLocale::ShortFormat)));
    f.To->setText(v.party);
    f.ref->setText(v.being);
    f.cno->setText(v.chequeNumber);
    f.cdate->setText(v.chequeDate);
    f.cbank->setText(v.bank);
    f.txtWords->setText(v.words);
    f.lblAmt->setText(v.figures);
    if (v.total && f.lblTotal)
        f.lblTotal->setText(*v.total);
    f.copyFlex(*v.lines);
    f.txtDet->setText(v.description);
    f.showModeless();
}

std::optional<QString> printByForm(frmPVCh& w)
{
    const bool thousand = w.amountDecimals() == 3;
    const Currency amount = readAmount(w.txtAmount->text()).value_or(Currency{});
    const words::WordsResult words =
        chequeVoucherWords(amount, thousand, wordsStyleOf(getAccAutokey(w.lblBank->currentText())));
    if (!words)
        return words.reason();
    FormValues v;
    v.logo = w.txtPath->text();
    v.hideCompany = w.Check1->isChecked();
    v.cash = w.CheckCash->isChecked();
    v.number = w.txtNo->text();
    v.voucherDate = w.dt->date();
    v.party = w.txtPay->currentText();
    v.being = w.txtBeing->text();
    v.chequeNumber = w.lblCNo->text();
    v.chequeDate = w.lblDate->date().toString(QLocale::system().dateFormat(QLocale::ShortFormat));
    v.bank = w.lblBank->currentText();
    v.words = words.words();
    v.figures = voucherFigures(amount, thousand);
    v.total = w.lblTotal->text();
    v.lines = w.FG;
    v.description = w.txtDesc->toPlainText();
    showPrintForm(form<frmRP>(), v);
    return std::nullopt;
}

// The company's voucher layout, given the cheque's key, the logo and (for a
// payment) the cheque's stored words, shown in the report window.
void printByVoucherLayout(VoucherWindow& w)
{
    const qint64 company = session().curCompAutokey;
    const bool payment = w.kind() == Kind::Payment;
    std::optional<report::Report> r = report::openReport(payment ? report::paymentVoucherLayout(company)
                                                                 : report::receiptVoucherLayout(company));
    if (!r)
        return;
    r->setParameter(QStringLiteral("chkAuto"), w.chequeKey());
    // A path that names no file leaves the layout's own picture.
    if (QFileInfo(w.txtPath->text()).isFile())
        r->setControlProperty(QStringLiteral("PageHeader.Image1"), QStringLiteral("Picture"), w.txtPath->text());
    if (w.lblWords)
        r->setControlProperty(QStringLiteral("ReportFooter.words"), QStringLiteral("Text"), w.lblWords->text());
    report::showReport(*r);
}

std::optional<QString> printByVoucherForm(VoucherWindow& w)
{
    const bool payment = w.kind() == Kind::Payment;
    const bool thousand = w.thousandSubUnits();
    const Currency amount = readAmount(w.txtAmount->text()).value_or(Currency{});
    const words::WordsResult words = voucherWords(amount, thousand, session().amtLanguage);
    if (!words)
        return words.reason();
    FormValues v;
    v.logo = w.txtPath->text();
    v.hideCompany = w.Check1->isChecked();
    v.cash = w.CheckCash->isChecked();
    v.number = w.txtNo->text();
    v.voucherDate = w.dt->date();
    v.party = w.txtPay->text();
    v.being = w.txtBeing->text();
    v.chequeNumber = w.lblCno->text();
    v.chequeDate = w.lblDate->text();
    v.bank = w.lblBank->text();
    v.words = words.words();
    // A receipt's figures always have two decimals.
    v.figures = voucherFigures(amount, payment && thousand);
    if (payment)
        v.total = w.lblTotal->text();
    v.lines = w.FG;
    v.description = w.txtDesc->toPlainText();
    if (payment)
        showPrintForm(form<frmRP>(), v);
    else
        showPrintForm(form<frmRP2>(), v);
    return std::nullopt;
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

std::optional<QString> printPV1(frmPVCh& window, qint64 chequeKey)
{
    // Never a voucher, or a voucher of a cheque, that another desktop deleted.
    if (std::optional<QString> gone =
            printRefusal(db::mainCon(), Kind::Payment, chequeKey, !window.lblNew->text().isEmpty()))
        return gone;
    if (customVouchers())
        return printByLayout(window, chequeKey);
    return printByForm(window);
}

std::optional<QString> printVoucher(VoucherWindow& window)
{
    if (std::optional<QString> gone =
            printRefusal(db::mainCon(), window.kind(), window.chequeKey(), !window.lblNew->text().isEmpty()))
        return gone;
    if (!customVouchers())
        return printByVoucherForm(window);
    // The layout shows the cheque's stored words: nothing to convert.
    printByVoucherLayout(window);
    return std::nullopt;
}

QString voucherNotPrintedText(const QString& reason)
{
    return QStringLiteral("The voucher was not printed. ") + reason;
}

QString savedButNotDoneText(const QString& notDone, const QString& reason, const db::Connection& con)
{
    // The Save was carried out: a server lost after it is said as the loss
    // alone, not as a step not carried out.
    QString cause = reason;
    cause.replace(con.lostServerText(),
                  con.lostServerCauseText()
                      + QStringLiteral(" Close the program and start it again once the server is back, then print the "
                                       "voucher from Find Voucher."));
    return QStringLiteral("The voucher was saved. ") + notDone + cause;
}

} // namespace pv::vouchers
