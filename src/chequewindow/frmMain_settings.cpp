// The account's print and words settings on the window: fonts, date format,
// currency texts, alignment, stamp and logo; the measuring font; the places
// of the field captions; the settings row of a new account.
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "chequewindow/accountsettings.h"
#include "chequewindow/frmMain.h"
#include "chequewindow/settingkeys.h"
#include "chequewindow/twipsgeometry.h"
#include "core/helpers.h"
#include "core/session.h"
#include "platform/db.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"

using pv::cheque::setTwips;

namespace {

// A blank or all-space name leaves the font as it is; any other name goes through
// pv::fonts::mapFamily, and only the family changes, so size, bold and italic stay.
void setFontName(QWidget* w, const QString& name)
{
    if (name.trimmed().isEmpty())
        return;
    QFont f = w->font();
    f.setFamily(pv::fonts::mapFamily(name));
    w->setFont(f);
}

// Each flag that is absent keeps the font's current value, so passing nullopt for italic changes
// bold alone.
void setBoldItalic(QWidget* w, std::optional<bool> bold, std::optional<bool> italic)
{
    QFont f = w->font();
    if (bold)
        f.setBold(*bold);
    if (italic)
        f.setItalic(*italic);
    w->setFont(f);
}

// Only a present value is copied; an absent one leaves the target as it was.
template <class T>
void assign(T& target, const std::optional<T>& value)
{
    if (value)
        target = *value;
}

} // namespace

// False only when no row came back and the read left error text; a missing row with no error
// returns true with *row empty, meaning the account has no settings row. why is written only on
// failure.
bool frmMain::readSettingsOf(qint64 account, std::optional<pv::cheque::AccountSettings>* row, QString* why) const
{
    QString error;
    *row = pv::cheque::readAccountSettings(pv::db::mainCon(), account, &error);
    if (!*row && !error.isEmpty()) {
        *why = error;
        return false;
    }
    return true;
}

std::optional<QString> frmMain::getFontData()
{
    // A failed read changes nothing: the fonts and currency texts shown
    // stay those of one account, never half of another's.
    const qint64 account = Label6->text().isEmpty() ? 0 : MBankauto;
    std::optional<pv::cheque::AccountSettings> row;
    QString why;
    if (!readSettingsOf(account, &row, &why))
        return why;
    applySettings(account, row);
    return std::nullopt;
}

void frmMain::applySettings(qint64 account, const std::optional<pv::cheque::AccountSettings>& row)
{
    pv::SessionState& s = pv::session();
    // Cleared before anything else, so a row that lacks them cannot leave the previous account's
    // symbol, currency name or block style behind.
    s.amtSymbol.clear();
    dollar.clear();
    block.clear();
    // An account without a settings row keeps what the window showed, but
    // the symbol, currency name and block style stay empty.
    if (!row)
        return;

    if (row->fontName)
        for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(Combo1), static_cast<QWidget*>(txtPay2),
                           static_cast<QWidget*>(Text3), static_cast<QWidget*>(Text1), static_cast<QWidget*>(Text2),
                           static_cast<QWidget*>(Text6)})
            setFontName(w, *row->fontName);

    assign(s.chqDateFormat, row->orient);
    assign(s.amtSymbol, row->symbol);
    assign(dollar, row->curname);
    assign(block, row->block);
    assign(s.acctAr1, row->ar1);
    assign(s.acctAr2, row->ar2);

    // Only the exact text "Right" sets right alignment; it puts a separator 40 twips wide and 800
    // twips left of the amount box's right edge, as tall as the box. Example: box left 5000 and
    // width 2000 put it at 6200. Any other or absent value hides it.
    if (row->align.value_or(QString()) == QLatin1String("Right")) {
        s.alignRight = true;
        const auto amount = pv::cheque::twipsOf(Text1);
        setTwips(lineSep, amount.left + amount.width - 800, amount.top, 40, amount.height);
        lineSep->show();
        lineSep->raise();
    } else {
        s.alignRight = false;
        lineSep->hide();
    }

    assign(s.fractionWord, row->decName);

    // The stamp setting is read without an account. "A" unchecks both boxes but leaves Image3's
    // picture; "B" and "C" copy Image1 or Image2 onto Image3; any other value leaves boxes and
    // picture untouched.
    const QString stamp = pv::cheque::keys::stamp().read();
    if (stamp == QLatin1String("A")) {
        apay->setChecked(false);
        noneg->setChecked(false);
    } else if (stamp == QLatin1String("B")) {
        apay->setChecked(true);
        noneg->setChecked(false);
        Image3->setPixmap(Image1->pixmap());
    } else if (stamp == QLatin1String("C")) {
        apay->setChecked(false);
        noneg->setChecked(true);
        Image3->setPixmap(Image2->pixmap());
    }

    assign(s.chqDec, row->ar);

    if (row->logo.value_or(QString()) == QLatin1String("Yes")) {
        const QString file = pv::logoFile(account);
        // A missing or unreadable file shows no logo rather than another
        // account's.
        Logo->setPixmap(QPixmap(file));
    } else {
        Logo->setPixmap(QPixmap());
    }

    // An absent or empty language becomes "E", and the same value is kept in chqLngCopy.
    s.chqLng = row->lng.value_or(QString()).isEmpty() ? QStringLiteral("E") : *row->lng;
    s.chqLngCopy = s.chqLng;

    if (row->fontName)
        setFontName(dt, *row->fontName);

    // Any style other than Normal, Bold or Italic, including none, makes the fields bold italic.
    // The window's own font turns bold or not only for Normal and Bold; Italic and other styles
    // leave it.
    const QString style = row->fontStyle.value_or(QString());
    const std::initializer_list<QWidget*> fields = {Text2, Text6, Combo1};
    if (style == QLatin1String("Normal")) {
        setBoldItalic(this, false, std::nullopt);
        for (QWidget* w : fields)
            setBoldItalic(w, false, false);
        setBoldItalic(dt, false, false);
    } else if (style == QLatin1String("Bold")) {
        setBoldItalic(this, true, std::nullopt);
        for (QWidget* w : fields)
            setBoldItalic(w, true, false);
        setBoldItalic(dt, true, false);
    } else if (style == QLatin1String("Italic")) {
        for (QWidget* w : fields)
            setBoldItalic(w, false, true);
        setBoldItalic(dt, false, true);
    } else {
        for (QWidget* w : fields)
            setBoldItalic(w, true, true);
        setBoldItalic(dt, true, true);
    }
}

// Copies Text2's whole font, size included, onto the window.
void frmMain::setFormFont()
{
    setFont(Text2->font());
}

// Outside Arabic the account's settings are read again, and a failed read is returned; the Arabic
// branch never fails, and Text3 gets the family but not bold.
std::optional<QString> frmMain::chFont()
{
    if (pv::session().amtLanguage != QLatin1String("Arabic"))
        return getFontData();
    const QString arabic = QStringLiteral("Arabic Transparent");
    for (QWidget* w : {static_cast<QWidget*>(Combo1), static_cast<QWidget*>(Text2), static_cast<QWidget*>(Text6),
                       static_cast<QWidget*>(Text1), static_cast<QWidget*>(dt), static_cast<QWidget*>(Text3),
                       static_cast<QWidget*>(this), static_cast<QWidget*>(txtPay2)})
        setFontName(w, arabic);
    for (QWidget* w : {static_cast<QWidget*>(Combo1), static_cast<QWidget*>(Text2), static_cast<QWidget*>(Text6),
                       static_cast<QWidget*>(Text1), static_cast<QWidget*>(dt), static_cast<QWidget*>(txtPay2),
                       static_cast<QWidget*>(this)})
        setBoldItalic(w, true, std::nullopt);
    return std::nullopt;
}

void frmMain::setpos()
{
    const std::pair<QLabel*, QWidget*> captions[] = {
        {Label1, Text3}, {Label2, Combo1}, {Label3, Text2}, {Label4, Text1}, {Label5, dt},
    };
    // A caption's right edge meets its field's left edge and its top sits 100 twips lower; the
    // payee caption is 50 twips shorter. Example: field left 3000 and caption width 900 give a
    // caption left of 2100.
    for (const auto& [label, field] : captions) {
        // A caption is as wide as its text and ends where its field begins.
        label->resize(label->sizeHint().width(), label->height());
        const auto f = pv::cheque::twipsOf(field);
        setTwips(label, f.left - pv::cheque::widthTwips(label), f.top + 100, std::nullopt,
                 label == Label2 ? f.height - 50 : f.height);
    }
    // The second payee line shows only when payeeTwoLines is exactly 1; it sits 400 twips left of
    // the payee box, lnHight twips below it, with the box's size and font.
    if (pv::session().payeeTwoLines == 1) {
        const auto payee = pv::cheque::twipsOf(Combo1);
        setTwips(txtPay2, payee.left - 400, payee.top + payee.height + lnHight, payee.width, payee.height);
        txtPay2->setFont(Combo1->font());
        txtPay2->show();
    } else {
        txtPay2->hide();
    }
}

