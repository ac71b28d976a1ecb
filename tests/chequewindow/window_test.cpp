// The cheque window and its header strip driven offscreen on a fresh
// database: account selection, the design on the fields, the settings of the
// account, activation, keys, hiding and restoring, exit, and a picture of the
// window for the eye.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWindow>

#include "chequewindow/accountsettings.h"
#include "chequewindow/designrecord.h"
#include "chequewindow/frmFoil.h"
#include "chequewindow/frmMain.h"
#include "chequewindow/mainwindows.h"
#include "chequewindow/settingkeys.h"
#include "core/controlhelpers.h"
#include "core/lang.h"
#include "core/programfolder.h"
#include "core/selectedaccount.h"
#include "data/schema.h"
#include "shell/frmMdi.h"
#include "fixtures.h"
#include "core/session.h"
#include "platform/fonts.h"
#include "platform/settings.h"
#include "shell/startup.h"
#include "scripted_dialogs.h"
#include "testenv.h"

using namespace pv;
using namespace pv::cheque;

namespace {

QString setting(const QString& section, const QString& key)
{
    return settings::getSetting("Quelvar", section, key, "<none>");
}

// Fixture that opens a session for a company on a fresh temporary database and records the menus
// the window would pop up instead of showing them.
class ChequeWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The session's company key is kept for new accounts and setting keys. 0 means the session
        // did not open.
        pv::cheque::installChequeWindow();
        comp = cwtest::openSession(tdb);
        ASSERT_NE(comp, 0);
        // Popups are recorded rather than executed, so a test can check which menu opened without
        // blocking on it.
        frmMain::setPopupDriver([this](QMenu* m) { popups << m; });
    }
    // The driver captures this fixture, so it is cleared when the test ends.
    void TearDown() override { frmMain::setPopupDriver({}); }

    static db::Connection& con() { return db::mainCon(); }

    // A negative company means the fixture's company. The "active" flag is passed through as text,
    // "1" by default.
    qint64 account(const QString& label, const QString& bank, const QString& active = "1", qint64 company = -1)
    {
        return cwtest::addAccount(con(), company < 0 ? comp : company, label, bank, active);
    }

    // A design with its own font sizes, and a settings row from the template.
    void design(qint64 acc, const DesignLayout& l, std::array<int, 5> fonts = {9, 14, 11, 13, 8})
    {
        // The font sizes go into tblBankDetails in the order date, payee, figures, amount,
        // reference. With the defaults, the first test reads 9, 14, 11, 13 and 8.
        ASSERT_TRUE(insertDesign(con(), acc, l));
        ASSERT_TRUE(db::update(con(), "tblBankDetails",
                               {{"fontDate", fonts[0]}, {"fontPay", fonts[1]}, {"fontFigurs", fonts[2]},
                                {"fontAmount", fonts[3]}, {"fontRef", fonts[4]}},
                               "AccAutokey = ?", {acc}));
        // The account must get a new settings row, not find one already there.
        ASSERT_EQ(createAccountSettings(con(), acc), NewSettingsRow::Created);
    }

    // Overwrites the given columns of the account's tblBankSettings row and fails the test if the
    // update fails.
    void accountSettings(qint64 acc, const db::Values& values)
    {
        ASSERT_TRUE(db::update(con(), "tblBankSettings", values, "AccAutokey = ?", {acc}));
    }

    static DesignLayout layoutA() { return cwtest::chequeLayout(); }

    // A smaller cheque, 9000 by 4200 twips, which is 600 by 280 pixels at fifteen twips per pixel.
    // The payee sits at 900,900 twips, which is 60,60 pixels.
    static DesignLayout layoutB()
    {
        DesignLayout l = layoutA();
        l.chqWidth = 9000;
        l.chqHeight = 4200;
        l.pay = {900, 900, 6000, 345};
        l.cno = "1234567";
        return l;
    }

    // Shows the window and processes pending events, so the layout and the strip's placement are
    // done before the checks.
    frmMain& load()
    {
        frmMain& w = form<frmMain>();
        w.Show();
        QCoreApplication::processEvents();
        return w;
    }

    // Closes both windows. The main connection is reopened if it has been closed, so the next loop
    // round starts with a usable database.
    void unloadWindows()
    {
        Forms::unload<frmMain>();
        Forms::unload<frmFoil>();
        if (!con().isOpen()) {
            ASSERT_TRUE(con().open(tdb.connInfo()));
        }
    }

    pvtest::TempDatabase tdb;
    qint64 comp = 0;
    QVector<QMenu*> popups;
};

// The accounts are inserted out of label order on purpose. Only accounts with a design appear in
// the menu.
TEST_F(ChequeWindowTest, SelectingAnAccountLaysTheWindowOutByItsDesign)
{
    const qint64 a = account("ADCB-0123", "Abu Dhabi Commercial");
    const qint64 b = account("NBAD-77", "National Bank");
    design(a, layoutA());
    design(b, layoutB());

    frmMain& w = load();
    frmFoil& strip = form<frmFoil>();

    // Nothing remembered: the first account in label order, now remembered.
    EXPECT_EQ(w.MBankauto, a);
    EXPECT_EQ(w.Label6->text(), "ADCB-0123");
    EXPECT_EQ(setting("Settings", QString::number(comp)), "ADCB-0123");
    // Key 0 holds the "Bank Names" entry, and the accounts follow from key 2 in label order.
    ASSERT_EQ(w.bankname.keys(), (QList<int>{0, 2, 3}));
    EXPECT_EQ(w.bankname[0]->text(), "Bank Names");
    EXPECT_EQ(w.bankname[2]->text(), "ADCB-0123");
    EXPECT_EQ(w.bankname[3]->text(), "NBAD-77");

    // The cheque's size and every field at its stored rectangle.
    const DesignLayout l = layoutA();
    // 11520 by 5010 twips at fifteen per pixel gives 768 by 334 pixels.
    EXPECT_EQ(w.size(), QSize(768, 334));
    EXPECT_EQ(w.mWidth, 11520);
    EXPECT_EQ(w.mHight, 5010);
    // Converts a stored twips rectangle to the pixel rectangle the window should use.
    auto px = [](const TwipsRect& r) { return twipsRect(r.left, r.top, r.width, r.height); };
    EXPECT_EQ(w.Text3->geometry(), px(l.ref));
    EXPECT_EQ(w.dt->geometry(), px(l.date));
    EXPECT_EQ(w.Text2->geometry(), px(l.words));
    EXPECT_EQ(w.Text1->geometry(), px(l.amt));
    EXPECT_EQ(w.Text6->geometry(), px(l.words2));
    EXPECT_EQ(w.Logo->geometry(), px(l.logo));
    EXPECT_EQ(w.txtLogo->geometry(), px(l.logo));
    // The stamp picture sits at 600,120 twips, which is 40,8 pixels.
    EXPECT_EQ(w.Image3->pos(), QPoint(twipsToPx(600), twipsToPx(120)));
    // The payee takes the stored place and width; its height follows its font.
    EXPECT_EQ(w.Combo1->geometry().topLeft(), px(l.pay).topLeft());
    EXPECT_EQ(w.Combo1->width(), px(l.pay).width());
    // The amount box has not moved by a pixel, so it still reports the exact twips of the design.
    EXPECT_EQ(twipsOf(w.Text1), l.amt);

    // Font sizes; the window measures with the words' font.
    EXPECT_EQ(w.dt->font().pointSizeF(), 9);
    EXPECT_EQ(w.Combo1->font().pointSizeF(), 14);
    EXPECT_EQ(w.Text2->font().pointSizeF(), 11);
    EXPECT_EQ(w.Text6->font().pointSizeF(), 11);
    EXPECT_EQ(w.font().pointSizeF(), 11);
    EXPECT_EQ(w.Text1->font().pointSizeF(), 13);
    EXPECT_EQ(w.Text3->font().pointSizeF(), 8);
    EXPECT_EQ(w.txtCno->text(), "000042");

    // Captions end where their fields begin, 100 twips lower.
    for (auto [label, field] : {std::pair<QWidget*, QWidget*>{w.Label2, w.Combo1}, {w.Label3, w.Text2},
                                {w.Label4, w.Text1}, {w.Label5, w.dt}}) {
        // QRect::right() is the last pixel column, so adding 1 gives the first column after the
        // caption.
        EXPECT_EQ(label->geometry().right() + 1, field->x()) << label->objectName().toStdString();
        // Each caption sits 100 twips below its field's top.
        EXPECT_EQ(label->y(), twipsToPx(topTwips(field) + 100)) << label->objectName().toStdString();
    }

    // The bar and its buttons at the bottom.
    EXPECT_EQ(w.Label17->geometry(), QRect(0, twipsToPx(5010 - 900), 768, twipsToPx(855)));
    EXPECT_EQ(w.Command1->y(), twipsToPx(5010 - 550));
    EXPECT_EQ(w.txtCno->y(), twipsToPx(5010 - 550));

    // The strip stands directly above, 1200 twips high, 20 twips narrower.
    EXPECT_TRUE(strip.isVisible());
    EXPECT_EQ(strip.parentWidget(), w.chequeFrame());
    // The strip's 1200 twips are 80 pixels, so its top left lies 80 pixels above the window's.
    EXPECT_EQ(strip.mapToGlobal(QPoint(0, 0)), w.mapToGlobal(QPoint(0, -80)));
    EXPECT_EQ(strip.size(), QSize(twipsToPx(11520 - 20), 80));
    EXPECT_EQ(w.Top() - pxToTwips(strip.mapToGlobal(QPoint(0, 0)).y()), 1200);
    // The strip shows the bank name, then the label part after the hyphen in brackets, after two
    // spaces. Compare "ADCB-0123" giving "(0123)" with "NBAD-77" giving "(77)" below.
    EXPECT_EQ(strip.Label1->text(), "  Abu Dhabi Commercial (0123)");
    EXPECT_EQ(strip.Label3->text(), strip.Label1->text());
    EXPECT_EQ(session().printCopies, 1);

    // Choosing the other account keeps the payee and date, empties the
    // amount, words and reference, and shows its own cheque number.
    w.Combo1->setEditText("Gulf Trading");
    w.dt->setDate(QDate(2031, 5, 6));
    w.Text1->setText("100");
    w.Text3->setPlainText("INV-1");
    w.bankname[3]->trigger();
    EXPECT_EQ(w.MBankauto, b);
    EXPECT_EQ(w.Label6->text(), "NBAD-77");
    // The window takes the second design's 600 by 280 pixels, and the payee moves to 60,60.
    EXPECT_EQ(w.size(), QSize(600, 280));
    EXPECT_EQ(w.Combo1->pos(), QPoint(60, 60));
    EXPECT_EQ(w.txtCno->text(), "1234567");
    EXPECT_EQ(w.Combo1->currentText(), "Gulf Trading");
    EXPECT_EQ(w.dt->date(), QDate(2031, 5, 6));
    EXPECT_EQ(w.Text1->text(), "");
    EXPECT_EQ(w.Text3->toPlainText(), "");
    // The remembered account for the company follows the choice.
    EXPECT_EQ(setting("Settings", QString::number(comp)), "NBAD-77");
    EXPECT_EQ(strip.Label1->text(), "  National Bank (77)");
    // The strip's width follows the new cheque width, still 20 twips narrower.
    EXPECT_EQ(strip.width(), twipsToPx(9000 - 20));

    // "Bank Names" only empties the boxes and keeps the account.
    w.Text1->setText("5");
    // Key 0 is the "Bank Names" entry.
    w.bankname[0]->trigger();
    EXPECT_EQ(w.Text1->text(), "");
    EXPECT_EQ(w.Label6->text(), "NBAD-77");
}

TEST_F(ChequeWindowTest, TheRememberedAccountIsSelectedOnlyWhileTheMenuOffersIt)
{
    design(account("ADCB-0123", "Abu Dhabi Commercial"), layoutA());
    design(account("NBAD-77", "National Bank"), layoutB());
    // An account with a design but deactivated ("0").
    design(account("CBD-5", "Commercial Bank", "0"), layoutB());
    // An account without a design.
    account("FAB-1", "First Abu Dhabi");
    // A designed account of another company.
    design(account("HSBC-3", "HSBC", "1", comp + 1), layoutB());

    struct Case {
        const char* remembered;
        const char* selected;
    };
    // An empty selection means no account was selected at all.
    const Case cases[] = {
        {"", "ADCB-0123"},       // nothing remembered: the first
        {"NBAD-77", "NBAD-77"},
        {"nbad-77", ""},         // compared letter case included
        {"CBD-5", ""},           // deactivated
        {"FAB-1", ""},           // no design
        {"HSBC-3", ""},          // another company's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remembered);
        // The remembered label is saved before loading, because the load reads it.
        settings::saveSetting("Quelvar", "Settings", QString::number(comp), c.remembered);
        frmMain& w = load();
        EXPECT_EQ(w.Label6->text(), c.selected);
        // When the remembered label is not on offer, nothing is selected, the strip shows "  Not
        // Found" and the remembered value is kept unchanged.
        if (QString(c.selected).isEmpty()) {
            EXPECT_EQ(w.MBankauto, 0);
            EXPECT_EQ(form<frmFoil>().Label1->text(), "  Not Found");
            EXPECT_EQ(setting("Settings", QString::number(comp)), c.remembered);
        } else {
            EXPECT_EQ(setting("Settings", QString::number(comp)), c.selected);
        }
        // Each case loads a fresh window.
        unloadWindows();
    }
}

TEST_F(ChequeWindowTest, ACompanyWithoutAccountsLeavesTheWindowEmptyAndUsable)
{
    // A company key with no accounts at all.
    session().curCompAutokey = comp + 5;
    // With no account shown, chqDec must keep this preset value.
    session().chqDec = "1000";
    settings::saveSetting("Quelvar", "Settings", "Ref", "1");
    frmMain& w = load();
    // Form_Activate is called directly, because it is what applies the display settings.
    w.Form_Activate();

    EXPECT_EQ(w.Label6->text(), "");
    EXPECT_EQ(w.MBankauto, 0);
    EXPECT_EQ(w.bankname.keys(), QList<int>{0});
    EXPECT_EQ(session().chqDec, "1000");
    EXPECT_TRUE(w.Text3->isVisible());
    // With no design, the window takes 10305 by 4530 twips.
    EXPECT_EQ(w.size(), QSize(twipsToPx(10305), twipsToPx(4530)));
    // Centred on the screen when first shown.
    const QPoint centre = w.mapToGlobal(w.rect().center());
    const QPoint screenCentre = w.chequeFrame()->screen()->geometry().center();
    // Allows 2 pixels for rounding between the window's centre and the screen's.
    EXPECT_LE((centre - screenCentre).manhattanLength(), 2);
    EXPECT_EQ(form<frmFoil>().Label1->text(), "  Not Found");
    // Each visible caption ends where its field begins, on the field's line,
    // rather than piling up in the window's corner.
    const std::pair<QLabel*, QWidget*> captions[] = {
        {w.Label1, w.Text3}, {w.Label2, w.Combo1}, {w.Label3, w.Text2}, {w.Label4, w.Text1}, {w.Label5, w.dt}};
    for (const auto& [label, field] : captions) {
        SCOPED_TRACE(label->objectName().toStdString());
        // A caption's right edge may miss its field's left edge by 1 pixel.
        EXPECT_NEAR(label->x() + label->width(), field->x(), 1);
        EXPECT_GE(label->y(), field->y());
        EXPECT_LE(label->y(), field->y() + field->height());
    }

    // With no account, the "Bank Names" entry must not raise any message.
    w.bankname[0]->trigger();
    EXPECT_EQ(w.Label6->text(), "");
    EXPECT_TRUE(pvtest::dialogs().messages.isEmpty());
}

TEST_F(ChequeWindowTest, ActivationAppliesTheDisplaySettings)
{
    const qint64 a = account("ADCB-0123", "Abu Dhabi Commercial");
    design(a, layoutA());
    frmMain& w = load();

    // The Ref setting is read as a rounded number. "1.0" counts as 1, while "2", "yes" and "" do
    // not show the reference.
    const std::pair<const char*, bool> refCases[] = {
        {"1", true}, {"1.0", true}, {"0", false}, {"2", false}, {"yes", false}, {"", false},
    };
    for (const auto& [value, shown] : refCases) {
        settings::saveSetting("Quelvar", "Settings", "Ref", value);
        w.Form_Activate();
        EXPECT_EQ(w.Text3->isVisible(), shown) << value;
        EXPECT_EQ(w.Label1->isVisible(), shown) << value;
    }

    // The caps and balance settings and the account's "ar" value reach the session only at
    // activation.
    settings::saveSetting("Quelvar", "Settings", "caps", "1");
    settings::saveSetting("Quelvar", "Settings", "balance", "1");
    session().chqDateFormat = "yyyy/MM/dd";
    accountSettings(a, {{"ar", "1000"}});
    w.Form_Activate();
    EXPECT_TRUE(session().wordsCaps);
    EXPECT_EQ(session().showBalance, "1");
    EXPECT_EQ(w.dt->displayFormat(), "yyyy/MM/dd");
    EXPECT_EQ(session().chqDec, "1000");

    // An empty "ar" gives chqDec "100".
    accountSettings(a, {{"ar", ""}});
    w.Form_Activate();
    EXPECT_EQ(session().chqDec, "100");

    // Arabic as the words' language switches the payee box to the Arabic font at activation.
    session().amtLanguage = "Arabic";
    w.Form_Activate();
    EXPECT_EQ(w.Combo1->font().family(), fonts::mapFamily("Arabic Transparent"));
}

TEST_F(ChequeWindowTest, StoringTheLayoutKeepsFontsAndPictureAndLoadsBackTheSame)
{
    const qint64 a = account("ADCB-0123", "Abu Dhabi Commercial");
    design(a, layoutA());
    // The picture flag is set here and checked after the store, to show the store leaves it as it
    // was.
    ASSERT_TRUE(db::update(con(), "tblBankDetails", {{"picture", "Yes"}}, "AccAutokey = ?", {a}));
    frmMain& w = load();

    // Stored again untouched: the exact values of the design.
    w.aptxt->move(w.Image3->pos());
    setTwips(w.aptxt, layoutA().apl, layoutA().apt);
    w.saveLayout();
    auto stored = readDesign(con(), a);
    ASSERT_TRUE(stored);
    // Controls that have not moved by a pixel keep the exact twips of the design.
    EXPECT_EQ(stored->amt.left, 8700);
    EXPECT_EQ(stored->amt.width, 2400);
    EXPECT_EQ(stored->ref.top, 2640);
    EXPECT_EQ(stored->chqWidth, 11520);
    // The number shown as "000042" is stored as 42.
    EXPECT_EQ(stored->cno, 42);
    EXPECT_EQ(stored->apl, 600);
    EXPECT_EQ(stored->lgw, 1500);
    EXPECT_EQ(stored->fontPay, 14);
    EXPECT_EQ(stored->fontFigurs, 11);
    EXPECT_EQ(db::scalar(con(), "SELECT picture FROM tblBankDetails WHERE AccAutokey = ?", {a}).toString(), "Yes");

    // A field moved on the screen is stored at its pixel place.
    w.Text1->move(w.Text1->x() + 2, w.Text1->y() - 1);
    // The number is stored as 120 and shown again with six digits.
    w.txtCno->setText("000120");
    const QRect moved = w.Text1->geometry();
    w.saveLayout();
    stored = readDesign(con(), a);
    EXPECT_EQ(stored->amt.left, (twipsToPx(8700) + 2) * 15);
    EXPECT_EQ(stored->amt.top, (twipsToPx(2010) - 1) * 15);
    EXPECT_EQ(stored->cno, 120);

    // Loading it again gives the same rectangles and fonts.
    w.Text1->move(0, 0);
    w.getBankDet(a);
    EXPECT_EQ(w.Text1->geometry(), moved);
    EXPECT_EQ(w.Text1->font().pointSizeF(), 13);
    EXPECT_EQ(w.Combo1->font().pointSizeF(), 14);
    EXPECT_EQ(w.txtCno->text(), "000120");
}

TEST_F(ChequeWindowTest, AFirstStoreAddsTheDesignTheSettingsRowAndTheMenuItem)
{
    design(account("NBAD-77", "National Bank"), layoutB());
    const qint64 c = account("FAB-1", "First Abu Dhabi");
    frmMain& w = load();
    // Only NBAD-77 has a design, so it is the account shown.
    ASSERT_EQ(w.Label6->text(), "NBAD-77");

    // The designer names the picked account and a starting number.
    w.Label6->setText("FAB-1");
    w.txtCno->setText("000000");
    w.saveLayout();

    // After the store, the window works on the new account.
    EXPECT_EQ(w.MBankauto, c);
    const auto stored = readDesign(con(), c);
    ASSERT_TRUE(stored);
    // The new design gets 12 for its payee and reference sizes, not the 14 and 8 of the account
    // shown before. Its width is the window's current 9000.
    EXPECT_EQ(stored->fontPay, 12);
    EXPECT_EQ(stored->fontRef, 12);
    EXPECT_EQ(stored->chqWidth, 9000);
    const auto settingsRow = readAccountSettings(con(), c);
    ASSERT_TRUE(settingsRow);
    EXPECT_EQ(settingsRow->orient, "dd-MM-yyyy");
    // The menu is rebuilt with the new account in label order.
    ASSERT_EQ(w.bankname.keys(), (QList<int>{0, 2, 3}));
    EXPECT_EQ(w.bankname[2]->text(), "FAB-1");
    EXPECT_EQ(w.bankname[3]->text(), "NBAD-77");
}

TEST_F(ChequeWindowTest, AFontSizeIsStoredForTheDesignedAccountOrRefused)
{
    const qint64 a = account("ADCB-0123", "Abu Dhabi Commercial");
    design(a, layoutA());
    frmMain& w = load();
    // The size is written to the design at once. The shown field keeps 13 until the next load.
    w.upDate("fontamount", "18");
    EXPECT_EQ(readDesign(con(), a)->fontAmount, 18);
    EXPECT_EQ(w.Text1->font().pointSizeF(), 13);   // shown at the next load
    EXPECT_TRUE(pvtest::dialogs().messages.isEmpty());

    // An account without a design: storing a size brings exactly one OK message.
    w.MBankauto = account("FAB-1", "First Abu Dhabi");
    w.upDate("fontPay", "10");
    ASSERT_EQ(pvtest::dialogs().messages.size(), 1);
    EXPECT_EQ(pvtest::dialogs().messages[0].buttons, dlg::Buttons::Ok);
}

TEST_F(ChequeWindowTest, TheAccountsSettingsGoToTheFieldsAndTheSession)
{
    const qint64 a = account("ADCB-0123", "Abu Dhabi Commercial");
    design(a, layoutA());
    // Every column that getFontData reads is set here, so each mapping to the session and the
    // fields can be checked.
    accountSettings(a, {{"fontName", "Courier New"}, {"orient", "dd/MM/yy"}, {"decName", "Cents"},
                        {"align", "Right"}, {"lng", ""}, {"ar", "1000"}, {"symbol", "$"}, {"curname", "Dollars"},
                        {"block", "1"}, {"ar1", "درهم"}, {"Ar2", "فلس"}});
    frmMain& w = load();
    const SessionState& s = session();
    EXPECT_EQ(s.chqDateFormat, "dd/MM/yy");
    EXPECT_EQ(s.fractionWord, "Cents");
    EXPECT_TRUE(s.alignRight);
    // An empty language column gives "E" for both the language and its copy.
    EXPECT_EQ(s.chqLng, "E");
    EXPECT_EQ(s.chqLngCopy, "E");
    EXPECT_EQ(s.chqDec, "1000");
    EXPECT_EQ(s.amtSymbol, "$");
    EXPECT_EQ(w.dollar, "Dollars");
    EXPECT_EQ(w.block, "1");
    EXPECT_EQ(s.acctAr1, "درهم");
    EXPECT_EQ(s.acctAr2, "فلس");
    const QString courier = fonts::mapFamily("Courier New");
    // The account's font family goes to every field and to the window itself.
    for (QWidget* f : {static_cast<QWidget*>(w.Combo1), static_cast<QWidget*>(w.Text3), static_cast<QWidget*>(w.Text1),
                       static_cast<QWidget*>(w.Text2), static_cast<QWidget*>(w.Text6), static_cast<QWidget*>(w.dt),
                       static_cast<QWidget*>(w.txtPay2), static_cast<QWidget*>(&w)})
        EXPECT_EQ(f->font().family(), courier) << f->objectName().toStdString();
    // The separator bar of right-aligned figures: 800 twips before the box's end.
    EXPECT_TRUE(w.lineSep->isVisible());
    // With right alignment, the separator is 40 twips wide and 405 high. It sits 800 twips before
    // the amount box's end: 8700 + 2400 - 800 = 10300.
    EXPECT_EQ(twipsOf(w.lineSep), (TwipsRect{8700 + 2400 - 800, 2010, 40, 405}));

    // Arabic words take the Arabic font, bold, until the next conversion in
    // another language loads the account's fonts again.
    session().amtLanguage = "Arabic";
    w.chFont();
    const QString arabic = fonts::mapFamily("Arabic Transparent");
    for (QWidget* f : {static_cast<QWidget*>(w.Combo1), static_cast<QWidget*>(w.Text2), static_cast<QWidget*>(w.Text1),
                       static_cast<QWidget*>(w.dt), static_cast<QWidget*>(w.txtPay2), static_cast<QWidget*>(&w)}) {
        EXPECT_EQ(f->font().family(), arabic) << f->objectName().toStdString();
        EXPECT_TRUE(f->font().bold()) << f->objectName().toStdString();
    }
    EXPECT_EQ(w.Text3->font().family(), arabic);
    EXPECT_EQ(w.Combo1->font().pointSizeF(), 14);
    session().amtLanguage = "English";
    w.chFont();
    EXPECT_EQ(w.Combo1->font().family(), courier);
    EXPECT_EQ(w.Text3->font().family(), courier);

    // Letter case counts for the alignment; a missing row empties the
    // currency texts and keeps the rest.
    accountSettings(a, {{"align", "right"}, {"lng", "A"}});
    w.getFontData();
    EXPECT_FALSE(s.alignRight);
    EXPECT_FALSE(w.lineSep->isVisible());
    EXPECT_EQ(s.chqLng, "A");
    // With the row deleted, the currency symbol, name and block are emptied, and the date format
    // keeps its last value.
    ASSERT_TRUE(db::exec(con(), "DELETE FROM tblBankSettings WHERE AccAutokey = ?", {a}));
    w.getFontData();
    EXPECT_EQ(s.amtSymbol, "");
    EXPECT_EQ(w.dollar, "");
    EXPECT_EQ(w.block, "");
    EXPECT_EQ(s.chqDateFormat, "dd/MM/yy");

    // No account shown: the default row.
    accountSettings(0, {{"fontName", "Tahoma"}, {"symbol", "*"}});
    w.Label6->clear();
    w.getFontData();
    EXPECT_EQ(s.amtSymbol, "*");
    EXPECT_EQ(w.Text2->font().family(), fonts::mapFamily("Tahoma"));
}

TEST_F(ChequeWindowTest, FontStyleStampAndLogoFollowTheSettings)
{
    const qint64 a = account("ADCB-0123", "Abu Dhabi Commercial");
    design(a, layoutA());
    frmMain& w = load();

    // windowBold holds the window font's expected boldness, or nothing when the style must leave
    // it unchanged.
    struct Style {
        const char* stored;
        bool fieldBold, fieldItalic;
        std::optional<bool> windowBold;   // nothing: unchanged
    };
    // Only "Normal" and "Bold" set the window's boldness. The lower-case "bold" and the empty
    // style both give bold italic fields.
    const Style styles[] = {
        {"Normal", false, false, false}, {"Bold", true, false, true},  {"Italic", false, true, std::nullopt},
        {"BoldItalic", true, true, std::nullopt}, {"bold", true, true, std::nullopt}, {"", true, true, std::nullopt},
    };
    for (const Style& st : styles) {
        SCOPED_TRACE(st.stored);
        // Each style is tried with the window first not bold, then bold, to tell "set" from
        // "unchanged".
        for (bool before : {false, true}) {
            QFont f = w.font();
            f.setBold(before);
            w.setFont(f);
            accountSettings(a, {{"fontStyle", st.stored}});
            w.getFontData();
            for (QWidget* field : {static_cast<QWidget*>(w.Text2), static_cast<QWidget*>(w.Text6),
                                   static_cast<QWidget*>(w.Combo1), static_cast<QWidget*>(w.dt)}) {
                EXPECT_EQ(field->font().bold(), st.fieldBold) << field->objectName().toStdString();
                EXPECT_EQ(field->font().italic(), st.fieldItalic) << field->objectName().toStdString();
            }
            EXPECT_EQ(w.font().bold(), st.windowBold.value_or(before));
        }
    }

    // The two stamp pictures are kept for comparison, and Image3 is cleared so an unchanged
    // picture can be recognised.
    const QImage payee = w.Image1->pixmap().toImage();
    const QImage nonNegotiable = w.Image2->pixmap().toImage();
    w.Image3->setPixmap(QPixmap());
    struct Stamp {
        const char* stored;
        bool apay, noneg;
        const QImage* picture;   // nullptr: unchanged
    };
    // "B" checks the payee stamp and shows its picture. "A" checks neither and keeps the picture.
    // "C" checks non-negotiable and shows its picture. "Z" checks non-negotiable but keeps the
    // picture.
    const Stamp stamps[] = {
        {"B", true, false, &payee}, {"A", false, false, nullptr}, {"C", false, true, &nonNegotiable},
        {"Z", false, true, nullptr},
    };
    for (const Stamp& st : stamps) {
        SCOPED_TRACE(st.stored);
        const QImage before = w.Image3->pixmap().toImage();
        settings::saveSetting("Quelvar", "Settings", "apy", st.stored);
        w.getFontData();
        EXPECT_EQ(w.apay->isChecked(), st.apay);
        EXPECT_EQ(w.noneg->isChecked(), st.noneg);
        EXPECT_EQ(w.Image3->pixmap().toImage(), st.picture ? *st.picture : before);
    }

    // The logo is read from dataPath/Files/Logo/<account key>.jpg, and only when the column is
    // exactly "Yes". Lower-case "yes" or a missing file leaves no logo.
    QDir().mkpath(session().dataPath + "/Files/Logo");
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(session().dataPath + "/Files/Logo/" + QString::number(a) + ".jpg"));
    accountSettings(a, {{"logo", "Yes"}});
    w.getFontData();
    EXPECT_FALSE(w.Logo->pixmap().isNull());
    accountSettings(a, {{"logo", "yes"}});
    w.getFontData();
    EXPECT_TRUE(w.Logo->pixmap().isNull());
    QFile::remove(session().dataPath + "/Files/Logo/" + QString::number(a) + ".jpg");
    accountSettings(a, {{"logo", "Yes"}});
    w.getFontData();
    EXPECT_TRUE(w.Logo->pixmap().isNull());
}

TEST_F(ChequeWindowTest, TheSecondPayeeLineFollowsTheAccountsSetting)
{
    const qint64 a = account("ADCB-0123", "Abu Dhabi Commercial");
    design(a, layoutA());
    // line2, height, second line shown, gap; a height that is not a number
    // leaves the gap a freshly loaded window has (0), none stored gives 15.
    const std::tuple<const char*, const char*, bool, int> cases[] = {
        {"1", "30", true, 30}, {"2", "30", false, 30}, {"0", "x", false, 0}, {"", "", false, 15},
    };
    for (const auto& [twoLines, height, shown, gap] : cases) {
        SCOPED_TRACE(twoLines);
        if (QString(twoLines).isEmpty()) {
            settings::deleteSetting("Quelvar", "line2");
            settings::deleteSetting("Quelvar", "height");
        } else {
            settings::saveSetting("Quelvar", "line2", QString::number(a), twoLines);
            settings::saveSetting("Quelvar", "height", QString::number(a), height);
        }
        frmMain& w = load();
        EXPECT_EQ(w.txtPay2->isVisible(), shown);
        if (shown) {
            const TwipsRect payee = twipsOf(w.Combo1);
            // The second payee line starts 400 twips left of the payee and sits below it by the
            // payee's height plus the gap.
            EXPECT_EQ(w.txtPay2->pos(),
                      QPoint(twipsToPx(payee.left - 400), twipsToPx(payee.top + payee.height + gap)));
            EXPECT_EQ(w.txtPay2->font(), w.Combo1->font());
        }
        // lnHight holds the gap in twips for every case, shown or not.
        EXPECT_EQ(w.lnHight, gap);
        unloadWindows();
    }
}

TEST_F(ChequeWindowTest, CtrlKeysCountOnlyWithCtrlAloneAndGoOnToTheControl)
{
    frmMain& w = load();
    w.Text1->setText("1234");
    w.Text1->setFocus();
    QCoreApplication::processEvents();
    // Ctrl+Shift+M, Ctrl+Alt+M and a plain M must not open the menu.
    for (auto mods : {Qt::ControlModifier | Qt::ShiftModifier, Qt::ControlModifier | Qt::AltModifier,
                      Qt::KeyboardModifiers(Qt::NoModifier)})
        QTest::keyClick(w.Text1, Qt::Key_M, mods);
    EXPECT_TRUE(popups.isEmpty());
    // Ctrl+M alone pops the bank menu.
    QTest::keyClick(w.Text1, Qt::Key_M, Qt::ControlModifier);
    ASSERT_EQ(popups.size(), 1);
    EXPECT_EQ(popups[0], w.bank);
    // Also from the payee box, whose typing goes through its own handling.
    w.Combo1->setFocus();
    // The focus can land on a child of the payee box, such as its line edit, so the key is sent to
    // whatever holds it.
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused == w.Combo1 || w.Combo1->isAncestorOf(focused));
    QTest::keyClick(focused, Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(popups.size(), 2);
    // Ctrl+A still reaches the amount box, which selects its text.
    w.Text1->deselect();
    // Ctrl+A is not swallowed: the amount box still selects its whole text.
    QTest::keyClick(w.Text1, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(w.Text1->selectedText(), w.Text1->text());
    EXPECT_FALSE(w.Text1->text().isEmpty());
}

TEST_F(ChequeWindowTest, HidingToTheTrayAndRestoring)
{
    design(account("ADCB-0123", "Abu Dhabi Commercial"), layoutA());
    frmMain& w = load();
    frmFoil& strip = form<frmFoil>();
    const QPoint place = w.mapToGlobal(QPoint(0, 0));

    // Button 1 does nothing. Button 2 pops the bank menu with its exit entry disabled.
    w.Tray_MouseDown(1);
    EXPECT_TRUE(popups.isEmpty());
    w.Tray_MouseDown(2);
    ASSERT_EQ(popups.size(), 1);
    EXPECT_EQ(popups[0], w.bank);
    EXPECT_FALSE(w.ext->isEnabled());

    // With an icon in the notification area the window and the strip are
    // hidden; without one (as offscreen) the window is minimised instead.
    const bool tray = w.Tray->isVisible();
    auto gone = [&] {
        return tray ? !w.chequeFrame()->isVisible() && !strip.isVisible() : w.chequeFrame()->isMinimized();
    };
    // Both hiding routes are tried. Each time, max_Click brings back the same size and place, with
    // the strip 80 pixels above.
    for (auto hideIt : {&frmMain::min_Click, &frmMain::Command4_Click}) {
        (w.*hideIt)();
        EXPECT_TRUE(gone());
        w.max_Click();
        EXPECT_FALSE(w.chequeFrame()->isMinimized());
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(strip.isVisible());
        EXPECT_EQ(w.size(), QSize(768, 334));
        EXPECT_EQ(w.mapToGlobal(QPoint(0, 0)), place);
        EXPECT_EQ(strip.mapToGlobal(QPoint(0, 80)), place);
    }
    w.min_Click();
    // Tray_Restore is the second way back after min_Click.
    w.Tray_Restore();
    EXPECT_FALSE(gone());
    EXPECT_TRUE(strip.isVisible());
}

TEST_F(ChequeWindowTest, OwnedByTheLauncherTheFrameStaysAboveIt)
{
    // A desktop keeps only dialog and tool windows above the window that owns
    // them; a plain window owned by the maximised launcher bar would vanish
    // behind it at the first click on the bar.
    frmMdi& launcher = form<frmMdi>();
    launcher.Show();
    frmMain& w = form<frmMain>();
    w.Show(&launcher);
    QCoreApplication::processEvents();

    QWidget* frame = w.chequeFrame();
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->parentWidget(), &launcher);
    // The frame must be a dialog or tool window without a frame.
    EXPECT_TRUE(frame->windowType() == Qt::Dialog || frame->windowType() == Qt::Tool) << frame->windowType();
    EXPECT_TRUE(frame->windowFlags() & Qt::FramelessWindowHint);
    ASSERT_NE(frame->windowHandle(), nullptr);
    // The launcher's window handle is the frame's transient parent, which keeps the frame above
    // the launcher.
    EXPECT_EQ(frame->windowHandle()->transientParent(), launcher.windowHandle());
}

TEST_F(ChequeWindowTest, TheRunningTotalIsCopiedToTheStrip)
{
    frmMain& w = load();
    // Setting the total's text is enough: the strip's copy follows without any other call.
    w.Label8->setText("Total Amount On 06/05/2031 600.00");
    EXPECT_EQ(form<frmFoil>().lblTot->text(), "Total Amount On 06/05/2031 600.00");
}

TEST_F(ChequeWindowTest, AnAccountNameThatLooksLikeMarkupIsShownAsTyped)
{
    design(account("ADCB-0123", "<b>Bold</b> & <i>Co</i>"), layoutA());
    load();
    frmFoil& strip = form<frmFoil>();
    // Text that looks like markup is shown as typed, because all three labels use plain text.
    EXPECT_EQ(strip.Label1->text(), "  <b>Bold</b> & <i>Co</i> (0123)");
    for (QLabel* l : {strip.Label1, strip.Label3, strip.lblTot})
        EXPECT_EQ(l->textFormat(), Qt::PlainText) << l->objectName().toStdString();
}

TEST_F(ChequeWindowTest, ExitAsksAndEndsOnlyOnYes)
{
    int ended = 0;
    startup::setEndProgramHandler([&] { ++ended; });
    frmMain& w = load();
    // The image connection is opened so the test can check that the exit closes it too.
    db::imgCon().open(tdb.connInfo());
    w.lblExit->setText("Do you want to exit?");
    pvtest::dialogs().answers = {dlg::Answer::No, dlg::Answer::Yes};
    // The first answer is No: the question is shown once with Yes and No buttons and no icon,
    // nothing ends, and the database stays open.
    w.ext_Click();
    EXPECT_EQ(pvtest::dialogs().texts(), QStringList{"Do you want to exit?"});
    EXPECT_EQ(pvtest::dialogs().messages[0].buttons, dlg::Buttons::YesNo);
    EXPECT_EQ(pvtest::dialogs().messages[0].icon, dlg::Icon::None);
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(con().isOpen());

    // The second answer is Yes: the end handler runs once, and both connections are closed.
    w.ext_Click();
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(con().isOpen());
    EXPECT_FALSE(db::imgCon().isOpen());
    // The handler captures a local variable, so it is reset before the test returns.
    startup::setEndProgramHandler({});
}

TEST_F(ChequeWindowTest, HideToolbarUnloadsOrShowsTheLauncher)
{
    frmMain& w = load();
    form<frmMdi>().lblExit->setText("Exit the program?");
    ASSERT_EQ(w.hideTool->text(), "Hide Toolbar");

    // Answered No, the launcher stays while the entry reads "Show Toolbar".
    pvtest::dialogs().answers = {dlg::Answer::No};
    // Answered No, the launcher stays loaded, and the entry switches to "Show Toolbar".
    w.hideTool_Click();
    EXPECT_EQ(pvtest::dialogs().texts(), QStringList{"Exit the program?"});
    EXPECT_TRUE(Forms::isLoaded<frmMdi>());
    EXPECT_EQ(w.hideTool->text(), "Show Toolbar");
    // The second click only shows the launcher again, with no new message.
    w.hideTool_Click();
    EXPECT_TRUE(form<frmMdi>().isVisible());
    EXPECT_EQ(w.hideTool->text(), "Hide Toolbar");
    EXPECT_EQ(pvtest::dialogs().messages.size(), 1);
}

TEST_F(ChequeWindowTest, TheCoreReadsTheCurrentAccountFromTheWindow)
{
    const qint64 a = account("ADCB-0123", "Abu Dhabi Commercial");
    design(a, layoutA());
    // Without a cheque window the core reads 0, and it reads 0 again after the window is unloaded.
    EXPECT_EQ(selectedAccountKey(), 0);
    load();
    EXPECT_EQ(selectedAccountKey(), a);
    Forms::unload<frmMain>();
    EXPECT_EQ(selectedAccountKey(), 0);
}

TEST_F(ChequeWindowTest, TheStripKeepsTheWordsLanguageAndTheCopies)
{
    frmMain& w = load();
    frmFoil& strip = form<frmFoil>();
    const QString exe = exeApp();

    // The choice only takes effect through cmbALang_Click. It is stored under the program's own
    // settings key, and Arabic also sets the right-to-left payee.
    strip.cmbALang->setCurrentText("Arabic");
    strip.cmbALang_Click();
    EXPECT_EQ(session().amtLanguage, "Arabic");
    EXPECT_EQ(settings::getSetting(exe, "lang", "amtLang"), "Arabic");
    EXPECT_TRUE(strip.chkArab->isChecked());
    EXPECT_EQ(session().payeeRight, 1);
    EXPECT_EQ(settings::getSetting(exe, "sec", "Arab"), "1");
    EXPECT_FALSE(strip.cmbRuss->isVisibleTo(&strip));

    // Russian clears the right-to-left payee and shows the second box, whose choice goes to the
    // "Quelvar" settings.
    strip.cmbALang->setCurrentText("Russian");
    strip.cmbALang_Click();
    EXPECT_EQ(session().payeeRight, 0);
    EXPECT_TRUE(strip.cmbRuss->isVisibleTo(&strip));
    strip.cmbRuss->setCurrentText("дол");
    strip.cmbRuss_Click();
    EXPECT_EQ(setting("Lang", "Russ"), "дол");

    // Typing alone changes neither the language nor the setting; the next
    // activation puts the language back.
    strip.cmbALang->setEditText("French");
    EXPECT_EQ(session().amtLanguage, "Russian");
    EXPECT_FALSE(strip.cmbRuss->isVisibleTo(&strip));
    strip.Form_Activate();
    EXPECT_EQ(strip.cmbALang->currentText(), "Russian");

    // A right click on the title opens the cheque window's menu.
    QTest::mouseClick(strip.Label1, Qt::RightButton);
    ASSERT_EQ(popups.size(), 1);
    EXPECT_EQ(popups[0], w.bank);

    // After a restart the choices are back.
    unloadWindows();
    session().amtLanguage = "English";
    // A freshly created strip reads the stored choices back and sets the session's language to
    // Russian again.
    frmFoil& again = form<frmFoil>();
    EXPECT_EQ(again.cmbRuss->currentText(), "дол");
    EXPECT_EQ(session().amtLanguage, "Russian");
    EXPECT_TRUE(again.cmbRuss->isVisibleTo(&again));

    // The copies belong to the title; letters read as one copy.
    settings::saveSetting("Quelvar", "Print", "  Not Found", "abc");
    frmMain& w2 = load();
    w2.showFoil();
    EXPECT_EQ(again.txtNo->text(), "1");
    EXPECT_EQ(session().printCopies, 1);
    EXPECT_EQ(setting("Print", "  Not Found"), "1");
    settings::saveSetting("Quelvar", "Print", "  Not Found", "3");
    w2.showFoil();
    EXPECT_EQ(session().printCopies, 3);
}

TEST_F(ChequeWindowTest, TheLanguageFilesCaptionTheWindowAndTheStrip)
{
    // The test data folder holds the language files read below.
    setProgramFolder(pvtest::dataDir());
    struct Language {
        const char* file;
        const char* design;   // "New Cheque Design" as the file words it
        const char* exit;
        const char* amountLang;
    };
    const Language languages[] = {
        {"English_lng.ini", "New Cheque Design", "Exit                                                   ",
         "Amount Lang"},
        {"Arabic_lng.ini", "تصميم شيك جديد", "خروج", "لغة المبلغ"},
    };
    for (const Language& l : languages) {
        SCOPED_TRACE(l.file);
        // A single language entry, selected by index 0.
        session().languageFiles = {{"", l.file}};
        session().uiLanguageIndex = 0;
        frmMain& w = load();
        frmFoil& strip = form<frmFoil>();
        EXPECT_EQ(w.newbank->text(), l.design);
        EXPECT_EQ(w.cap->text(), l.design);
        EXPECT_NE(w.cap1->text(), w.cap->text());
        EXPECT_EQ(w.ext->text(), l.exit);   // the last key of the section is applied
        EXPECT_EQ(strip.Label7->text(), l.amountLang);
        // The bar's buttons hold their captions clear of their edges.
        for (QPushButton* b : {w.Command3, w.Command2, w.Command1, w.Command5}) {
            // The '&' mnemonic markers are not drawn, so they are removed before measuring.
            const QString caption = QString(b->text()).remove(QLatin1Char('&'));
            const QStyle* style = b->style();
            // Needs room for the button margin plus a frame width on each side.
            const int margins = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b) +
                                2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
            EXPECT_LE(QFontMetrics(b->font()).horizontalAdvance(caption) + margins, b->width())
                << caption.toStdString();
        }

        // Every key of both sections names a control of its window.
        const QString path = QDir(languageFolder()).filePath(l.file);
        // Both the window and the strip are checked against their own sections of the file.
        for (Window* window : {static_cast<Window*>(&w), static_cast<Window*>(&strip)}) {
            // An empty key gives the section's key names, separated by NUL characters.
            const QStringList keys = readIni(path, window->name(), QString(), QString()).split(QChar(0), Qt::SkipEmptyParts);
            EXPECT_GT(keys.size(), 5);
            // The first key is skipped. Every other key must match a control name exactly, with
            // letter case, and use the index when the name has one.
            for (const QString& key : keys.mid(1)) {
                QString name;
                int index = 0;
                const bool indexed = splitIndexedName(key, name, index);
                EXPECT_NE(window->control(name, indexed ? index : -1, Qt::CaseSensitive), nullptr)
                    << window->name().toStdString() << ": " << key.toStdString();
            }
        }
        // The windows are unloaded so the next language is applied to fresh ones.
        unloadWindows();
    }
}

// A cheque picture: pale paper with a coloured band, written as JPEG.
QByteArray chequePicture()
{
    // A pale picture with a dark blue band over its top 60 rows. The screenshot test looks for
    // that band.
    QImage img(1152, 501, QImage::Format_RGB32);
    img.fill(QColor(238, 244, 230));
    QPainter p(&img);
    p.fillRect(QRect(0, 0, 1152, 60), QColor(30, 90, 160));
    p.setPen(QColor(120, 140, 110));
    // Grey lines every 50 rows from 160 to 310, as on writing lines.
    for (int y = 160; y < 360; y += 50)
        p.drawLine(120, y, 1100, y);
    p.setPen(Qt::white);
    p.setFont(fonts::makeFont("Arial", 20, true));
    p.drawText(QRect(0, 0, 1152, 60), Qt::AlignCenter, "ABU DHABI COMMERCIAL BANK");
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Saved as JPEG at quality 92 into a byte array, ready for the image table.
    img.save(&buffer, "JPG", 92);
    return bytes;
}

TEST_F(ChequeWindowTest, ScreenshotOfTheChequeOverItsPicture)
{
    const qint64 a = account("ADCB-0123", "Abu Dhabi Commercial");
    design(a, layoutA());
    accountSettings(a, {{"fontName", "Arial"}, {"fontStyle", "Bold"}});
    // A separate image database holds the cheque picture in tblimg, keyed by the account.
    db::Connection& img = db::imgCon();
    db::ConnectionInfo imageDb;
    imageDb.database = QDir(pvtest::tempDir()).filePath("imData.mdb");
    ASSERT_TRUE(img.open(imageDb));
    ASSERT_TRUE(schema::ensureImageSchema(img).ok);
    ASSERT_TRUE(db::insert(img, "tblimg", {{"bankautokey", a}, {"imgdata", chequePicture()}}).isValid());
    // "Show img" at 1 makes the window draw the picture behind the fields.
    setRegValue("Quelvar", "Show", "img", 1);
    // With the Account Payee stamp and a logo.
    settings::saveSetting("Quelvar", "Settings", "apy", "B");
    accountSettings(a, {{"logo", "Yes"}});
    QDir().mkpath(session().dataPath + "/Files/Logo");
    QImage logo(150, 60, QImage::Format_RGB32);
    logo.fill(QColor(200, 40, 40));
    QPainter lp(&logo);
    lp.setPen(Qt::white);
    lp.setFont(fonts::makeFont("Arial", 14, true));
    lp.drawText(logo.rect(), Qt::AlignCenter, "GT LLC");
    lp.end();
    ASSERT_TRUE(logo.save(session().dataPath + "/Files/Logo/" + QString::number(a) + ".jpg"));

    frmMain& w = load();
    w.Combo1->setEditText("Gulf Trading LLC");
    w.Text1->setText("#1,234.50#");
    w.Text2->setText("Dirhams One Thousand Two Hundred Thirty Four and 50/100");
    w.Text6->setPlainText(" Only ****");
    // Today's date, so the strip's total text looks current.
    w.Label8->setText("Total Amount On " + QDate::currentDate().toString("dd/MM/yyyy") + " 1234.50");
    QCoreApplication::processEvents();

    EXPECT_TRUE(session().showChequeImage);
    EXPECT_FALSE(w.Image3->pixmap().isNull());
    EXPECT_FALSE(w.Logo->pixmap().isNull());
    // With the picture shown, the field captions are hidden.
    for (QLabel* caption : {w.Label2, w.Label3, w.Label4, w.Label5})
        EXPECT_FALSE(caption->isVisible()) << caption->objectName().toStdString();
    // The frame's grab includes the 80-pixel strip above the 334-pixel cheque.
    const QImage shot = w.chequeFrame()->grab().toImage();
    const QString folder = QStringLiteral(PV_TEST_OUTPUT_DIR);
    QDir().mkpath(folder);
    ASSERT_TRUE(shot.save(folder + "/chequewindow.png"));
    EXPECT_EQ(shot.size(), QSize(768, 80 + 334));
    // The picture's band shows behind the fields, below the strip.
    const QColor band = shot.pixelColor(380, 80 + 2);
    EXPECT_LT(band.red(), 80);
    EXPECT_GT(band.blue(), 120);

    // "Show Image" off: plain background and the captions back.
    setRegValue("Quelvar", "Show", "img", 0);
    w.bankname[0]->trigger();
    for (QLabel* caption : {w.Label2, w.Label3, w.Label4, w.Label5})
        EXPECT_TRUE(caption->isVisible()) << caption->objectName().toStdString();
    EXPECT_EQ(w.grab().toImage().pixelColor(380, 2), w.palette().color(QPalette::Window));
}

} // namespace
