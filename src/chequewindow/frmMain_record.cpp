// The cheque design record on the window: loading an account's design onto
// the fields, storing the window's layout as the design, and storing one
// font size chosen in the designer.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <cmath>

#include "chequewindow/designrecord.h"
#include "chequewindow/frmMain.h"
#include "chequewindow/settingkeys.h"
#include "chequewindow/twipsgeometry.h"
#include "core/session.h"
#include "data/lookups.h"
#include "platform/db.h"
#include "platform/dialogs.h"

using pv::cheque::setTwips;
using pv::cheque::StoredRect;
using pv::cheque::TwipsRect;

namespace {

void placeField(QWidget* w, const StoredRect& r)
{
    setTwips(w, r.left, r.top, r.width, r.height);
}

void setPoints(QWidget* w, std::optional<double> points)
{
    if (!points || *points <= 0)
        return;
    QFont f = w->font();
    f.setPointSizeF(*points);
    w->setFont(f);
}

// A whole number setting of an account; a value that is not a number keeps
// what was there.
void readWhole(const pv::cheque::SettingKey& key, int& target)
{
    bool ok = false;
    const double v = key.read().trimmed().toDouble(&ok);
    if (ok && std::isfinite(v))
        target = int(std::lround(v));
}

TwipsRect rectOf(const QWidget* w)
{
    return pv::cheque::twipsOf(w);
}

} // namespace

std::optional<frmMain::LoadedDesign> frmMain::readDesignOf(qint64 bankInt, QString* why) const
{
    pv::db::Connection& con = pv::db::mainCon();
    bool ok = false;
    const QString label = pv::getAccBank(bankInt, &ok);
    if (!ok) {
        *why = con.lastErrorInWords();
        return std::nullopt;
    }
    if (label.isEmpty()) {
        *why = QStringLiteral("The account %1 is not in the database.").arg(bankInt);
        return std::nullopt;
    }
    QString error;
    std::optional<pv::cheque::DesignRecord> design = pv::cheque::readDesign(con, bankInt, &error);
    if (!design) {
        *why = !error.isEmpty() ? error : QStringLiteral("The account %1 has no cheque design.").arg(label);
        return std::nullopt;
    }
    const QString caption = pv::getAccCaption(label, &ok);
    if (!ok) {
        *why = con.lastErrorInWords();
        return std::nullopt;
    }
    return LoadedDesign{std::move(*design), label, caption};
}

std::optional<QString> frmMain::getBankDet(qint64 bankInt)
{
    // Read whole before anything is shown: a design read in part would
    // leave another account's places on the fields under this account.
    QString why;
    const std::optional<LoadedDesign> loaded = readDesignOf(bankInt, &why);
    if (!loaded)
        return why;
    applyDesign(bankInt, *loaded);
    return std::nullopt;
}

void frmMain::applyDesign(qint64 bankInt, const LoadedDesign& loaded)
{
    MBankauto = bankInt;
    pv::SessionState& s = pv::session();
    const pv::cheque::DesignRecord* d = &loaded.record;
    // A value the row lacks (null, not a number) leaves what the window shows.
    Label6->setText(loaded.label);
    setTwips(this, std::nullopt, std::nullopt, d->chqWidth, d->chqHeight);
    if (d->chqWidth)
        mWidth = int(std::lround(*d->chqWidth));
    if (d->chqHeight)
        mHight = int(std::lround(*d->chqHeight));
    placeField(Text3, d->ref);
    setPoints(Text3, d->fontRef);
    placeField(dt, d->date);
    setPoints(dt, d->fontDate);
    // The payee box's height follows its font.
    setTwips(Combo1, d->pay.left, d->pay.top, d->pay.width);
    if (d->accAutokey) {
        int twoLines = s.payeeTwoLines;
        readWhole(pv::cheque::keys::payeeTwoLines(*d->accAutokey), twoLines);
        s.payeeTwoLines = twoLines;
        readWhole(pv::cheque::keys::payeeLineHeight(*d->accAutokey), lnHight);
    }
    setPoints(Combo1, d->fontPay);
    Combo1->resize(Combo1->width(), Combo1->sizeHint().height());
    placeField(Text2, d->words);
    setPoints(Text2, d->fontFigurs);
    setPoints(this, d->fontFigurs);
    setPoints(Text6, d->fontFigurs);
    placeField(Text1, d->amt);
    setPoints(Text1, d->fontAmount);
    placeField(Text6, d->words2);
    if (d->cno)
        txtCno->setText(pv::cheque::chequeNumberText(*d->cno));
    setTwips(Image3, d->apl, d->apt);
    setTwips(Logo, d->lgl, d->lgt, d->lgw, d->lgh);
    setTwips(txtLogo, d->lgl, d->lgt, d->lgw, d->lgh);

    centreOnScreen();
    showFoil(loaded.caption);
    QPalette p = chSec->palette();
    p.setColor(QPalette::Window, Label17->palette().color(QPalette::Window));
    chSec->setPalette(p);
}

namespace {

// The layout as the window shows it. While designing, the date, the payee
// and the stamp stand where their placeholders are (the payee keeps its own
// height, which follows its font).
pv::cheque::DesignLayout layoutOf(const frmMain& w, bool designing)
{
    pv::cheque::DesignLayout l;
    l.chqWidth = pv::cheque::widthTwips(&w);
    l.chqHeight = pv::cheque::heightTwips(&w);
    l.ref = rectOf(w.Text3);
    l.date = rectOf(designing ? static_cast<const QWidget*>(w.Text4) : w.dt);
    l.pay = rectOf(w.Combo1);
    if (designing) {
        const TwipsRect placeholder = rectOf(w.Text5);
        l.pay.left = placeholder.left;
        l.pay.top = placeholder.top;
        l.pay.width = placeholder.width;
    }
    l.words = rectOf(w.Text2);
    l.amt = rectOf(w.Text1);
    l.words2 = rectOf(w.Text6);
    l.cno = w.txtCno->text();
    l.apl = pv::cheque::leftTwips(w.aptxt);
    l.apt = pv::cheque::topTwips(w.aptxt);
    l.logo = rectOf(w.txtLogo);
    return l;
}

} // namespace

bool frmMain::saveLayout()
{
    MBankauto = pv::getAccAutokey(Label6->text());
    pv::cheque::DesignLayout layout = layoutOf(*this, designing);
    layout.fontSizes = designFonts_;
    QString error;
    if (pv::cheque::storeDesign(pv::db::mainCon(), MBankauto, layout, &error) == pv::cheque::DesignStored::Failed) {
        pv::dlg::msgBox(error, pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::None, this);
        return false;
    }
    admenu();
    return true;
}

void frmMain::upDate(const QString& feild, const QString& fontSize)
{
    QString error;
    if (!pv::cheque::storeFontSize(pv::db::mainCon(), MBankauto, feild, fontSize, &error))
        pv::dlg::msgBox(error, pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::None, this);
}
