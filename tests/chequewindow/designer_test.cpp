// The layout designer on the real cheque window, offscreen: entering it on a
// picked account, the placeholders, rulers and buttons, dragging, resizing
// and nudging fields with mouse and keys, font sizes, and leaving it, which
// stores the design.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRubberBand>
#include <QSizeGrip>
#include <QTest>

#include "chequewindow/mainwindows.h"
#include "chequewindow/accountsettings.h"
#include "chequewindow/designrecord.h"
#include "chequewindow/frmFoil.h"
#include "chequewindow/frmMain.h"
#include "chequewindow/frmR1.h"
#include "chequewindow/frmR2.h"
#include "chequewindow/frmSize.h"
#include "chequewindow/twipsgeometry.h"
#include "core/session.h"
#include "fixtures.h"
#include "masterdata/frmAccList.h"
#include "masterdata/frmAccount.h"
#include "platform/ruler.h"
#include "scripted_dialogs.h"
#include "testenv.h"

using namespace pv;
using namespace pv::cheque;

namespace {

// The refusal text the dialog driver records, with its CRLF line break, as shown when leaving the
// designer with a starting number that is not six digits.
const QString refusedNumber = "Enter the starting cheque no\r\nThe number should be 6 digits";

// Modal windows and popups are answered by drivers set in SetUp, so the real window runs without
// blocking. Account a, "ADCB-0123", has a design and settings; account b, "FAB-1", has none.
class DesignerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Registers the cheque and account windows, so form<>() and the modal driver can find
        // them.
        pv::cheque::installChequeWindow();
        pv::masterdata::installAccountWindows();
        // openSession returns the company key, and 0 means the session could not be opened.
        const qint64 comp = cwtest::openSession(tdb);
        ASSERT_NE(comp, 0);
        // Menus are recorded instead of shown, so a test can count them and check which one
        // opened.
        frmMain::setPopupDriver([this](QMenu* m) { popups << m; });
        // The account list answers with `pick` (nothing when empty), the
        // size question with `size` (nothing when empty).
        Window::setModalDriver([this](Window& m) {
            if (auto* list = qobject_cast<frmAccList*>(&m)) {
                listTitles << list->windowTitle();
                listButtons << (list->Command2->isEnabled() || list->Command3->isEnabled());
                // Form_Activate fills the combo; without it findText would find nothing.
                list->Form_Activate();
                list->Combo1->setCurrentIndex(list->Combo1->findText(pick));
                // An empty pick closes the list without choosing, through Command1. Otherwise
                // Command5 takes the selected account.
                if (pick.isEmpty())
                    list->Command1->click();
                else
                    list->Command5->click();
            } else if (auto* question = qobject_cast<frmSize*>(&m)) {
                ++sizeQuestions;
                // An empty size finds no item, so the index is -1 and nothing is chosen, yet the
                // question still counts.
                question->cmbSize->setCurrentIndex(question->cmbSize->findText(size));
                question->Command1->click();
            }
        });
        // Account a is the one the window shows at load. Its layout and settings are read by the
        // tests that design it.
        a = cwtest::addAccount(con(), comp, "ADCB-0123", "Abu Dhabi Commercial");
        b = cwtest::addAccount(con(), comp, "FAB-1", "First Abu Dhabi");
        ASSERT_TRUE(insertDesign(con(), a, cwtest::chequeLayout()));
        ASSERT_EQ(createAccountSettings(con(), a), NewSettingsRow::Created);
    }
    void TearDown() override
    {
        // Clears both drivers, so no test leaves a lambda that points at a destroyed fixture.
        frmMain::setPopupDriver({});
        Window::setModalDriver({});
    }

    static db::Connection& con() { return db::mainCon(); }

    frmMain& load()
    {
        frmMain& w = form<frmMain>();
        // Processing events lets the window show and lay out before its geometry is checked.
        w.Show();
        QCoreApplication::processEvents();
        return w;
    }

    // The design command with an account picked in the list.
    void design(frmMain& w, const QString& label)
    {
        // newbank_Click enters design mode through the account list. The pick is cleared
        // afterwards, so a later click that shows the list closes it without a choice.
        pick = label;
        w.newbank_Click();
        pick.clear();
    }

    // In parent coordinates, the same ones the window's mouse events use.
    static QPoint centreOf(const QWidget* field) { return field->geometry().center(); }

    static void moveMouse(frmMain& w, QPoint pos)
    {
        // A move with no button held, sent straight to the window, as the pointer passing over it;
        // the rulers follow such moves.
        QMouseEvent move(QEvent::MouseMove, pos, w.mapToGlobal(pos), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(&w, &move);
    }

    pvtest::TempDatabase tdb;
    qint64 a = 0, b = 0;
    QString pick, size;
    QStringList listTitles;
    QVector<bool> listButtons;
    int sizeQuestions = 0;
    QVector<QMenu*> popups;
};

} // namespace

TEST_F(DesignerTest, EnteringShowsThePlaceholdersAndRulersAndLeavingStoresTheDesign)
{
    frmMain& w = load();
    ASSERT_EQ(w.Label6->text(), "ADCB-0123");
    // The placeholders must take the payee and date boxes' places, so those are read before
    // designing.
    const TwipsRect payee = twipsOf(w.Combo1), date = twipsOf(w.dt);

    design(w, "FAB-1");
    EXPECT_EQ(listTitles, QStringList{"Account List- Select a Bank"});
    // The list opened as a picker shows neither managing button.
    EXPECT_EQ(listButtons, QVector<bool>{false});
    EXPECT_FALSE(Forms::isLoaded<frmAccList>());
    ASSERT_TRUE(session().designMode);
    EXPECT_EQ(w.newbank->text(), w.cap1->text());
    EXPECT_EQ(w.MBankauto, b);
    EXPECT_EQ(w.Label6->text(), "FAB-1");
    // Account b has no design yet, so the number box shows zero padded to six digits.
    EXPECT_EQ(w.txtCno->text(), "000000");   // no design yet

    // Placeholders stand in for the date, the payee, the stamp and the logo.
    for (QWidget* shown : std::initializer_list<QWidget*>{w.Text4, w.Text5, w.aptxt, w.txtLogo})
        EXPECT_TRUE(shown->isVisible()) << shown->objectName().toStdString();
    for (QWidget* hidden : std::initializer_list<QWidget*>{w.dt, w.Combo1, w.Image3, w.lineSep})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    // The payee and date placeholders take exactly the boxes they stand for.
    EXPECT_EQ(twipsOf(w.Text5), payee);
    EXPECT_EQ(twipsOf(w.Text4), date);
    EXPECT_EQ((QStringList{w.Text1->text(), w.Text2->text(), w.Text6->toPlainText(), w.Text4->text(),
                           w.Text3->toPlainText(), w.Text5->text(), w.aptxt->text(), w.txtLogo->text()}),
              (QStringList{"Amount in Digit", "Line1", "Line2", "Date", "Ref", "Pay Against", "AP Image", "Logo"}));
    // While designing, the action buttons are disabled.
    for (QPushButton* button : {w.Command1, w.Command3, w.Command2, w.Command5})
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    EXPECT_FALSE(form<frmFoil>().isVisible());
    EXPECT_TRUE(w.findChild<QSizeGrip*>()->isVisible());

    // The rulers stand 400 twips (27 pixels) left of and above the cheque,
    // in its frame, as long as the cheque is wide and high plus 400 twips.
    ASSERT_TRUE(Forms::isLoaded<frmR1>() && Forms::isLoaded<frmR2>());
    frmR1& r1 = form<frmR1>();
    frmR2& r2 = form<frmR2>();
    EXPECT_TRUE(r1.isVisible() && r2.isVisible());
    EXPECT_EQ(r1.parentWidget(), w.chequeFrame());
    // With 3 pixels measuring 45 twips, 15 twips make a pixel. 400 / 15 = 26.7, rounded to 27.
    const QPoint corner = w.mapToGlobal(QPoint(0, 0)) - QPoint(27, 27);
    EXPECT_EQ(r1.mapToGlobal(QPoint(0, 0)), corner);
    EXPECT_EQ(r2.mapToGlobal(QPoint(0, 0)), corner);
    // Each ruler is as long as the cheque plus the 400 twips it stands out by.
    EXPECT_EQ(r1.Width(), w.Width() + 400);
    EXPECT_EQ(r2.Height(), w.Height() + 400);

    // Moving a placeholder moves what it stands for; a size chosen before
    // the first store is kept.
    setTwips(w.Text5, 900, 1200, 6000, 345);
    setTwips(w.Text4, 8100, 240, 1800, 330);
    setTwips(w.aptxt, 450, 150);
    setTwips(w.txtLogo, 5000, 100, 1200, 500);
    // A size is answered before the first store: the right press on the words box asks once, and
    // its size later reads 10 in the stored design.
    size = "10";
    QTest::mousePress(w.Text2, Qt::RightButton);
    EXPECT_EQ(sizeQuestions, 1);
    EXPECT_TRUE(pvtest::dialogs().messages.isEmpty());
    w.txtCno->setText("000100");
    const TwipsRect words = twipsOf(w.Text2), amount = twipsOf(w.Text1), words2 = twipsOf(w.Text6),
                    ref = twipsOf(w.Text3);

    // The second click leaves the designer. The number is six digits, so the design is stored and
    // the normal window comes back.
    w.newbank_Click();
    EXPECT_FALSE(session().designMode);
    EXPECT_EQ(w.newbank->text(), w.cap->text());
    EXPECT_FALSE(Forms::isLoaded<frmR1>());
    EXPECT_FALSE(Forms::isLoaded<frmR2>());
    for (QPushButton* button : {w.Command1, w.Command3, w.Command2, w.Command5})
        EXPECT_TRUE(button->isEnabled());
    for (QWidget* hidden : std::initializer_list<QWidget*>{w.Text4, w.Text5, w.aptxt, w.txtLogo})
        EXPECT_FALSE(hidden->isVisible());
    EXPECT_TRUE(w.dt->isVisible() && w.Combo1->isVisible() && w.Image3->isVisible());
    EXPECT_TRUE(form<frmFoil>().isVisible());
    EXPECT_TRUE(w.Text1->text().isEmpty() && w.Text5->text().isEmpty());
    // The date box takes the date placeholder's rectangle. The payee combo takes only left, top
    // and width, because its height is its own.
    EXPECT_EQ(twipsOf(w.dt), (TwipsRect{8100, 240, 1800, 330}));
    EXPECT_EQ(leftTwips(w.Combo1), 900);
    EXPECT_EQ(topTwips(w.Combo1), 1200);
    EXPECT_EQ(widthTwips(w.Combo1), 6000);
    // The rulers are gone and the cheque did not move by their 27 pixels.
    EXPECT_EQ(w.mapToGlobal(QPoint(0, 0)), corner + QPoint(27, 27));   // the cheque stayed in place

    const auto stored = readDesign(con(), b);
    ASSERT_TRUE(stored);
    // The stored width and height are those of the cheque as designed.
    EXPECT_EQ(stored->chqWidth, w.Width());
    EXPECT_EQ(stored->chqHeight, w.Height());
    const auto same = [](const StoredRect& s, const TwipsRect& t) {
        return s.left == t.left && s.top == t.top && s.width == t.width && s.height == t.height;
    };
    EXPECT_TRUE(same(stored->words, words));
    EXPECT_TRUE(same(stored->amt, amount));
    EXPECT_TRUE(same(stored->words2, words2));
    EXPECT_TRUE(same(stored->ref, ref));
    EXPECT_TRUE(same(stored->date, TwipsRect{8100, 240, 1800, 330}));
    EXPECT_EQ(stored->pay.left, 900);
    EXPECT_EQ(stored->pay.top, 1200);
    EXPECT_EQ(stored->pay.width, 6000);
    // The stamp placeholder was given only a left and top, so those are the two values stored for
    // it.
    EXPECT_EQ((std::array{*stored->apl, *stored->apt}), (std::array{450.0, 150.0}));
    EXPECT_EQ((std::array{*stored->lgl, *stored->lgt, *stored->lgw, *stored->lgh}),
              (std::array{5000.0, 100.0, 1200.0, 500.0}));
    EXPECT_EQ(stored->cno, 100);
    // The words size chosen earlier, 10, is stored. The other fields keep 12.
    EXPECT_EQ((std::array{*stored->fontFigurs, *stored->fontAmount, *stored->fontRef, *stored->fontDate,
                          *stored->fontPay}),
              (std::array{10.0, 12.0, 12.0, 12.0, 12.0}));
    QStringList menu;
    for (QAction* item : w.bankname)
        menu << item->text();
    // The bank menu now lists b, whose design was just stored, after a.
    EXPECT_EQ(menu, (QStringList{"Bank Names", "ADCB-0123", "FAB-1"}));
    EXPECT_TRUE(pvtest::dialogs().messages.isEmpty());
}

TEST_F(DesignerTest, FieldsAreDraggedResizedAndNudgedWithMouseAndKeys)
{
    frmMain& w = load();
    design(w, "ADCB-0123");
    // The account's design is on the fields: the amount at 8700, 2010.
    ASSERT_EQ(twipsOf(w.Text1), (TwipsRect{8700, 2010, 2400, 405}));
    EXPECT_EQ(w.txtCno->text(), "000042");

    // Picked up, dragged 3 pixels right and 2 down, dropped: 45 and 30 twips.
    const QPoint grab = centreOf(w.Text1);
    QTest::mousePress(w.Text1, Qt::LeftButton, {}, w.Text1->mapFrom(&w, grab));
    // dragMode 1 is a move. The window grabs the mouse, so the moves below reach it whatever lies
    // under the pointer.
    EXPECT_EQ(w.dragMode(), 1);
    EXPECT_EQ(QWidget::mouseGrabber(), &w);
    QTest::mouseMove(&w, grab + QPoint(1, 1));
    QTest::mouseMove(&w, grab + QPoint(3, 2));
    auto* band = w.findChild<QRubberBand*>();
    ASSERT_TRUE(band);
    EXPECT_TRUE(band->isVisible());
    EXPECT_EQ(band->geometry(), w.Text1->geometry().translated(3, 2));
    // During the move only the rubber band follows the pointer. The field waits for the release.
    EXPECT_EQ(twipsOf(w.Text1), (TwipsRect{8700, 2010, 2400, 405}));   // moved only on release
    // A release of another button does not end a left-button drag.
    QTest::mouseRelease(&w, Qt::RightButton, {}, grab + QPoint(3, 2));   // not the end of a drag
    EXPECT_EQ(w.dragMode(), 1);
    QTest::mouseRelease(&w, Qt::LeftButton, {}, grab + QPoint(3, 2));
    // 3 pixels right and 2 down, at 15 twips a pixel, move the field by 45 and 30 twips.
    EXPECT_EQ(twipsOf(w.Text1), (TwipsRect{8745, 2040, 2400, 405}));
    EXPECT_EQ(w.dragMode(), 0);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_FALSE(band->isVisible());
    EXPECT_EQ(w.selectedField(), w.Text1);

    // The handles stand around the field; the right one dragged past the
    // left edge turns the field round, ordered again on release.
    ASSERT_EQ(w.picHandle.size(), 8);
    for (QFrame* h : w.picHandle)
        EXPECT_TRUE(h->isVisible());
    // Handle 0 is centred on the field's top left, and handle 4 on its bottom right.
    EXPECT_EQ(w.picHandle[0]->geometry().center(), w.Text1->geometry().topLeft() + QPoint(0, 0));
    EXPECT_EQ(w.picHandle[4]->geometry().center(), w.Text1->geometry().bottomRight() + QPoint(0, 0));
    const QRect before = w.Text1->geometry();
    QTest::mousePress(w.picHandle[3], Qt::LeftButton);
    // dragMode 2 is a resize. The handles hide while it lasts.
    EXPECT_EQ(w.dragMode(), 2);
    for (QFrame* h : w.picHandle)
        EXPECT_FALSE(h->isVisible());
    QTest::mouseMove(&w, QPoint(before.left() - 20, before.center().y() + 7));
    QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(before.left() - 20, before.center().y() + 7));
    // Taken 20 pixels past the left edge, the right edge swaps with the left one. The field now
    // runs from the pointer to the old left edge: 20 pixels, 300 twips. Its left is 8745 - 300 =
    // 8445.
    EXPECT_EQ(w.Text1->geometry(), QRect(before.left() - 20, before.top(), 20, before.height()));
    EXPECT_EQ(twipsOf(w.Text1), (TwipsRect{8700 + 45 - 300, 2040, 300, 405}));

    // The arrow keys nudge the box by 20 twips, with or without Shift; the
    // handles stay where they were.
    const QPoint handle = w.picHandle[0]->pos();
    // Each arrow moves 20 twips from the last position: 8445 to 8465, 8485, down to 2060, up to
    // 2040, back to 8465. A letter key moves nothing.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers shift;
        double left, top;
    } keys[] = {
        {Qt::Key_Right, {}, 8465, 2040},          {Qt::Key_Right, Qt::ShiftModifier, 8485, 2040},
        {Qt::Key_Down, {}, 8485, 2060},           {Qt::Key_Up, Qt::ShiftModifier, 8485, 2040},
        {Qt::Key_Left, {}, 8465, 2040},           {Qt::Key_A, {}, 8465, 2040},
    };
    for (const auto& k : keys) {
        QTest::keyClick(w.Text1, k.key, k.shift);
        EXPECT_EQ(leftTwips(w.Text1), k.left) << k.key;
        EXPECT_EQ(topTwips(w.Text1), k.top) << k.key;
    }
    // The field that receives the key is the one nudged, here the ref box from its top of 2640,
    // though the amount box is still selected.
    QTest::keyClick(w.Text3, Qt::Key_Down);
    EXPECT_EQ(topTwips(w.Text3), 2640 + 20);
    EXPECT_EQ(w.picHandle[0]->pos(), handle);

    // A press on a disabled button reaches the window, which picks the
    // button up; one on empty surface clears the selection.
    QTest::mousePress(w.Command1, Qt::LeftButton, {}, QPoint(4, 4));
    ASSERT_EQ(w.selectedField(), w.Command1) << w.selectedField()->objectName().toStdString();
    QTest::mouseMove(&w, w.Command1->pos() + QPoint(4 - 10, 4));
    QTest::mouseRelease(&w, Qt::LeftButton, {}, w.Command1->pos() + QPoint(4 - 10, 4));
    EXPECT_EQ(leftTwips(w.Command1), 6480 - 150);
    // A press where no field lies clears the selection and hides the handles.
    QTest::mousePress(&w, Qt::LeftButton, {}, QPoint(w.width() / 2, 3));
    EXPECT_EQ(w.selectedField(), nullptr);
    for (QFrame* h : w.picHandle)
        EXPECT_FALSE(h->isVisible());

    // Outside the designer nothing is picked up or nudged.
    w.newbank_Click();
    ASSERT_FALSE(session().designMode);
    const TwipsRect amount = twipsOf(w.Text1);
    QTest::mousePress(w.Text1, Qt::LeftButton);
    QTest::mouseMove(&w, centreOf(w.Text1) + QPoint(5, 5));
    QTest::mouseRelease(&w, Qt::LeftButton, {}, centreOf(w.Text1) + QPoint(5, 5));
    QTest::keyClick(w.Text1, Qt::Key_Right);
    EXPECT_EQ(twipsOf(w.Text1), amount);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(DesignerTest, TheDragKeepsToTheWindowAndEndsWhenTheWindowLosesTheMouse)
{
    frmMain& w = load();
    design(w, "ADCB-0123");
    const QPoint grab = centreOf(w.Text2);
    const QPoint offset = grab - w.Text2->pos();
    // The pointer leaves the window up and to the left. It is held at the window's corner, so the
    // field ends at the corner less its grab offset.
    QTest::mousePress(w.Text2, Qt::LeftButton, {}, w.Text2->mapFrom(&w, grab));
    QTest::mouseMove(&w, QPoint(-300, -300));
    QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(-300, -300));
    EXPECT_EQ(w.Text2->pos(), -offset);   // the pointer held at the window's corner

    const TwipsRect words = twipsOf(w.Text2);
    QTest::mousePress(w.Text2, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseMove(&w, w.Text2->pos() + QPoint(40, 40));
    // Losing the window cancels the drag: no mode, no grab, the field where it was, and the
    // handles shown again.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&w, &deactivate);
    EXPECT_EQ(w.dragMode(), 0);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(twipsOf(w.Text2), words);
    EXPECT_TRUE(w.picHandle[0]->isVisible());
}

TEST_F(DesignerTest, TheStartingNumberMustBeSixDigits)
{
    frmMain& w = load();
    design(w, "FAB-1");
    // A number is kept only as exactly six digits. A sign, a point, a blank, a letter, five digits
    // and empty text are all refused, with one OK message each, and the designer stays open.
    for (const char* bad : {"12345", "+12345", "1234.5", "12 345", "12345a", ""}) {
        pvtest::dialogs().clear();
        w.txtCno->setText(bad);
        w.newbank_Click();
        EXPECT_TRUE(session().designMode) << bad;
        EXPECT_TRUE(Forms::isLoaded<frmR1>()) << bad;
        EXPECT_EQ(pvtest::dialogs().texts(), QStringList{refusedNumber}) << bad;
        EXPECT_EQ(pvtest::dialogs().messages[0].buttons, dlg::Buttons::Ok);
    }
    // Every refusal stored nothing for account b.
    EXPECT_EQ(hasDesign(con(), b), false);
    w.txtCno->setText("000000");
    w.newbank_Click();
    EXPECT_FALSE(session().designMode);
    // All zeros is six digits, so it is accepted and stored as 0.
    EXPECT_EQ(readDesign(con(), b)->cno, 0);
}

TEST_F(DesignerTest, APickerClosedWithoutAChoiceLeavesTheWindowAsItWas)
{
    frmMain& w = load();
    // pick is empty, so the driver closes the list without a choice.
    w.newbank_Click();
    EXPECT_EQ(listTitles.size(), 1);
    EXPECT_FALSE(session().designMode);
    EXPECT_EQ(w.newbank->text(), w.cap->text());
    EXPECT_EQ(w.MBankauto, a);
    EXPECT_FALSE(Forms::isLoaded<frmR1>());
    EXPECT_TRUE(w.Command1->isEnabled());
    EXPECT_FALSE(w.Text4->isVisible());
}

TEST_F(DesignerTest, WithoutALanguageFileTheDesignerIsEnteredAndLeft)
{
    // No language file: the two captions read alike, as the window was laid
    // out; the mode is a flag of its own.
    ASSERT_TRUE(session().languageFiles.isEmpty());
    frmMain& w = load();
    // Both captions read alike, so the caption cannot tell the mode apart. session().designMode
    // decides it.
    ASSERT_EQ(w.cap->text(), w.cap1->text());
    for (int round = 0; round < 2; ++round) {
        design(w, "FAB-1");
        EXPECT_TRUE(session().designMode);
        EXPECT_TRUE(w.Text4->isVisible());
        w.txtCno->setText("000005");
        w.newbank_Click();
        EXPECT_FALSE(session().designMode);
        EXPECT_FALSE(w.Text4->isVisible());
        EXPECT_FALSE(Forms::isLoaded<frmR1>());
    }
    // The second round rewrote the design stored in the first, and the list was asked once for
    // each entry.
    EXPECT_EQ(readDesign(con(), b)->cno, 5);
    EXPECT_EQ(listTitles.size(), 2);
}

TEST_F(DesignerTest, AnotherAccountInTheBankMenuEndsTheDesignFirstOrIsRefused)
{
    frmMain& w = load();
    design(w, "FAB-1");
    const int adcb = 2;
    ASSERT_EQ(w.bankname.value(adcb)->text(), "ADCB-0123");

    // A starting number that cannot be stored: the choice is refused.
    w.txtCno->setText("12");
    w.bankname_Click(adcb);
    EXPECT_EQ(pvtest::dialogs().texts(), QStringList{refusedNumber});
    EXPECT_TRUE(session().designMode);
    EXPECT_EQ(w.Label6->text(), "FAB-1");
    EXPECT_EQ(w.MBankauto, b);
    EXPECT_EQ(w.Text1->text(), "Amount in Digit");
    EXPECT_EQ(hasDesign(con(), b), false);

    // A good one: the design is stored for the account being designed, then
    // the chosen account is shown.
    w.txtCno->setText("000007");
    // Moved so that b's stored amount can be told apart from a's.
    setTwips(w.Text1, 3000, 600, 1500, 300);
    w.bankname_Click(adcb);
    EXPECT_FALSE(session().designMode);
    EXPECT_FALSE(Forms::isLoaded<frmR1>());
    EXPECT_EQ(w.Label6->text(), "ADCB-0123");
    EXPECT_EQ(w.MBankauto, a);
    const auto fab = readDesign(con(), b);
    ASSERT_TRUE(fab);
    EXPECT_EQ(fab->cno, 7);
    EXPECT_EQ(fab->amt.left, 3000);
    // a's own stored design is untouched and is what the window shows after the switch.
    EXPECT_EQ(readDesign(con(), a)->amt.left, 8700);
    EXPECT_EQ(twipsOf(w.Text1), (TwipsRect{8700, 2010, 2400, 405}));
}

TEST_F(DesignerTest, ARightPressAsksForTheFontSizeOfTheFieldsThatHaveOne)
{
    frmMain& w = load();
    design(w, "ADCB-0123");
    const double amountPoints = w.Text1->font().pointSizeF();
    const struct {
        QWidget* target;   // what receives the press
        const char* column;
    } fields[] = {
        {w.Text1, "fontAmount"}, {w.Text2, "fontFigurs"}, {w.Text3->viewport(), "fontRef"},
        {w.Text4, "fontDate"},   {w.Text5, "fontPay"},
    };
    int points = 7;
    for (const auto& f : fields) {
        size = QString::number(++points);
        QTest::mousePress(f.target, Qt::RightButton);
        // The size is read from the design row at once, which shows it is stored when answered.
        const auto value = db::scalar(con(), QStringLiteral("SELECT %1 FROM tblBankDetails WHERE AccAutokey = ?")
                                                 .arg(QLatin1String(f.column)),
                                      {a});
        EXPECT_EQ(value.toInt(), points) << f.column;
    }
    EXPECT_EQ(sizeQuestions, 5);
    // The field keeps its font until the window is loaded again.
    EXPECT_EQ(w.Text1->font().pointSizeF(), amountPoints);   // shown at the next load
    EXPECT_TRUE(pvtest::dialogs().messages.isEmpty());

    // No size chosen: nothing stored. No question for the others.
    size.clear();
    // An empty answer still counts as a question, but stores nothing: the amount keeps the 8
    // stored above.
    QTest::mousePress(w.Text1, Qt::RightButton);
    EXPECT_EQ(readDesign(con(), a)->fontAmount, 8);
    // The second words line, the stamp and the logo have no size column, so no question is asked
    // for them.
    for (QWidget* none : {static_cast<QWidget*>(w.Text6->viewport()), static_cast<QWidget*>(w.aptxt),
                          static_cast<QWidget*>(w.txtLogo)})
        QTest::mousePress(none, Qt::RightButton);
    EXPECT_EQ(sizeQuestions, 6);

    // While designing the boxes show no menu of their own.
    EXPECT_EQ(w.Text1->contextMenuPolicy(), Qt::PreventContextMenu);
    EXPECT_EQ(w.Text6->viewport()->contextMenuPolicy(), Qt::PreventContextMenu);
    EXPECT_EQ(w.txtLogo->contextMenuPolicy(), Qt::DefaultContextMenu);
    w.txtCno->setText("000042");
    w.newbank_Click();
    EXPECT_EQ(w.Text1->contextMenuPolicy(), Qt::DefaultContextMenu);
    QTest::mousePress(w.Text1, Qt::RightButton);
    // Outside the designer a right press asks nothing.
    EXPECT_EQ(sizeQuestions, 6);
}

TEST_F(DesignerTest, TheRulersFollowTheWindowAndThePointer)
{
    frmMain& w = load();
    design(w, "ADCB-0123");
    frmR1& r1 = form<frmR1>();
    frmR2& r2 = form<frmR2>();

    // Grown by 30 by 15 pixels; 30 pixels at 15 twips each add 450 to the width of 11520.
    w.chequeFrame()->resize(w.chequeFrame()->width() + 30, w.chequeFrame()->height() + 15);
    EXPECT_EQ(w.Width(), 11520 + 450);
    EXPECT_EQ(r1.Width(), w.Width() + 400);
    EXPECT_EQ(r2.Height(), w.Height() + 400);
    EXPECT_EQ(r2.mapToGlobal(QPoint(0, 0)), w.mapToGlobal(QPoint(0, 0)) - QPoint(27, 27));
    EXPECT_EQ(w.findChild<QSizeGrip*>()->geometry().bottomRight(), w.rect().bottomRight());

    // The frame holds the rulers above and left of the cheque.
    EXPECT_EQ(w.chequeFrame()->size(), w.size() + QSize(27, 27));

    moveMouse(w, QPoint(100, 40));
    // Grabbing the frame paints it, and the picture is kept in the test output folder.
    const QImage shot = w.chequeFrame()->grab().toImage();
    const QString folder = QStringLiteral(PV_TEST_OUTPUT_DIR);
    QDir().mkpath(folder);
    ASSERT_TRUE(shot.save(folder + "/designer.png"));
    // The pointer at 100 and 40 pixels reads 1500 and 600 twips on the rulers. Their marks stand
    // at the same screen position as the pointer.
    EXPECT_EQ(r1.HRuler->pointer(), 1500);
    EXPECT_EQ(r2.Vruler->pointer(), 600);
    EXPECT_EQ(r1.HRuler->mapToGlobal(QPoint(*r1.HRuler->pointerPixel(), 0)).x(), w.mapToGlobal(QPoint(100, 0)).x());
    EXPECT_EQ(r2.Vruler->mapToGlobal(QPoint(0, *r2.Vruler->pointerPixel())).y(), w.mapToGlobal(QPoint(0, 40)).y());
}

TEST_F(DesignerTest, ARightPressOnTheWindowOpensTheMenuAndWhileDesigningLocksTwoEntries)
{
    frmMain& w = load();
    const QPoint surface(w.width() / 2, 3);
    // Every opening of the menu enables this entry again.
    w.ext->setEnabled(false);
    QTest::mousePress(&w, Qt::RightButton, {}, surface);
    ASSERT_EQ(popups, QVector<QMenu*>{w.bank});
    EXPECT_TRUE(w.ext->isEnabled());
    EXPECT_TRUE(w.sssss->isEnabled() && w.mnuSettings->isEnabled());

    design(w, "ADCB-0123");
    QTest::mousePress(&w, Qt::RightButton, {}, surface);
    // While designing, the two entries are disabled each time the menu opens.
    EXPECT_FALSE(w.sssss->isEnabled());
    EXPECT_FALSE(w.mnuSettings->isEnabled());
    // A press near the label's lower right also opens the window's menu, the third popup counted.
    QTest::mousePress(w.Label17, Qt::RightButton, {}, QPoint(w.Label17->width() - 60, w.Label17->height() - 3));
    EXPECT_EQ(popups.size(), 3);
    w.newbank_Click();
    QTest::mousePress(&w, Qt::RightButton, {}, surface);
    EXPECT_TRUE(w.sssss->isEnabled() && w.mnuSettings->isEnabled());
}

TEST_F(DesignerTest, TheBankMenuChoosesTheAccountClickedWhenAFirstDesignMovesTheItems)
{
    // An account that sorts before the one shown gets its first design: the
    // store adds its item in front of the one clicked.
    const qint64 first = cwtest::addAccount(con(), session().curCompAutokey, "AAB-5", "Arab African");
    frmMain& w = load();
    design(w, "AAB-5");
    ASSERT_EQ(w.MBankauto, first);
    QAction* adcb = w.bankname.value(2);
    ASSERT_EQ(adcb->text(), "ADCB-0123");
    w.txtCno->setText("000300");
    // Triggered as a user's click would be. Storing AAB-5's first design before the switch adds
    // its item to the menu, and the account shown must still be the one clicked.
    adcb->trigger();

    EXPECT_FALSE(session().designMode);
    EXPECT_EQ(w.Label6->text(), "ADCB-0123");
    EXPECT_EQ(w.MBankauto, a);
    EXPECT_EQ(twipsOf(w.Text1), (TwipsRect{8700, 2010, 2400, 405}));
    // The design being left is stored for AAB-5, not for the account clicked.
    EXPECT_EQ(readDesign(con(), first)->cno, 300);
    QStringList menu;
    for (QAction* item : w.bankname)
        menu << item->text();
    EXPECT_EQ(menu, (QStringList{"Bank Names", "AAB-5", "ADCB-0123"}));
}

namespace {

// Makes every write of a design fail as a locked or lost database would.
void refuseDesignStores(db::Connection& con, bool refuse)
{
    // On Postgres a trigger needs a function, so both are made, and later dropped in the opposite
    // order.
    if (pvtest::onPostgres()) {
        if (refuse) {
            ASSERT_TRUE(db::exec(con, "CREATE FUNCTION refuse_design() RETURNS trigger AS $$ BEGIN "
                                      "RAISE EXCEPTION 'database is locked'; END $$ LANGUAGE plpgsql"));
            ASSERT_TRUE(db::exec(con, "CREATE TRIGGER refuse_design BEFORE INSERT OR UPDATE ON tblBankDetails "
                                      "FOR EACH ROW EXECUTE FUNCTION refuse_design()"));
        } else {
            ASSERT_TRUE(db::exec(con, "DROP TRIGGER refuse_design ON tblBankDetails"));
            ASSERT_TRUE(db::exec(con, "DROP FUNCTION refuse_design()"));
        }
        return;
    }
    // On the other engine each trigger covers one event, so one is made for inserts and one for
    // updates. An ASSERT in this void helper ends only the helper, not the test.
    for (const char* when : {"INSERT", "UPDATE"}) {
        const QString name = QStringLiteral("refuse_design_%1").arg(when);
        ASSERT_TRUE(refuse ? db::exec(con, QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON tblBankDetails "
                                                          "BEGIN SELECT RAISE(ABORT, 'database is locked'); END")
                                               .arg(name, when))
                           : db::exec(con, QStringLiteral("DROP TRIGGER %1").arg(name)));
    }
}

} // namespace

TEST_F(DesignerTest, AFailedStoreKeepsTheDesignerOpenWithTheLayout)
{
    frmMain& w = load();
    // a has a design, so storing rewrites it; b has none, so storing adds its first.
    for (const QString& account : {QStringLiteral("ADCB-0123"), QStringLiteral("FAB-1")}) {
        SCOPED_TRACE(account.toStdString());   // a design rewritten, a first design
        const qint64 key = account == "FAB-1" ? b : a;
        const std::optional<DesignRecord> before = readDesign(con(), key);
        design(w, account);
        ASSERT_TRUE(session().designMode);
        setTwips(w.Text1, 3000, 600, 1500, 300);
        setTwips(w.Text4, 8100, 240, 1800, 330);
        w.txtCno->setText("000055");
        refuseDesignStores(con(), true);

        // Leaving, and choosing another account in the bank menu, both fail
        // to store: the designer stays as the user left it.
        pvtest::dialogs().clear();
        w.newbank_Click();
        w.bankname.value(2)->trigger();
        // Leaving and choosing another account each show one message.
        EXPECT_EQ(pvtest::dialogs().messages.size(), 2);
        // Said in words: neither the driver's text nor the statement.
        EXPECT_TRUE(pvtest::dialogs().lastText().contains(con().lastErrorInWords()))
            << pvtest::dialogs().lastText().toStdString();
        for (const char* raw : {"database is locked", "tblBankDetails"})
            EXPECT_FALSE(pvtest::dialogs().lastText().contains(QLatin1String(raw))) << raw;
        EXPECT_TRUE(session().designMode);
        EXPECT_EQ(w.newbank->text(), w.cap1->text());
        EXPECT_TRUE(Forms::isLoaded<frmR1>());
        EXPECT_TRUE(w.Text4->isVisible() && w.Text5->isVisible() && w.aptxt->isVisible());
        EXPECT_FALSE(w.dt->isVisible());
        EXPECT_FALSE(w.Command2->isEnabled());
        EXPECT_EQ(w.Text1->text(), "Amount in Digit");
        EXPECT_EQ(twipsOf(w.Text1), (TwipsRect{3000, 600, 1500, 300}));
        EXPECT_EQ(twipsOf(w.Text4), (TwipsRect{8100, 240, 1800, 330}));
        EXPECT_EQ(w.Label6->text(), account);
        EXPECT_EQ(w.MBankauto, key);
        // The database keeps what it had: a's old design, or no row at all for b.
        if (before)
            EXPECT_EQ(readDesign(con(), key)->amt.left, before->amt.left);
        else
            EXPECT_FALSE(readDesign(con(), key));

        // Once the database takes it, the same command stores that layout.
        refuseDesignStores(con(), false);
        // The same click with the same layout now stores it.
        w.newbank_Click();
        EXPECT_FALSE(session().designMode);
        EXPECT_TRUE(w.dt->isVisible());
        const auto stored = readDesign(con(), key);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->amt.left, 3000);
        EXPECT_EQ(stored->date.left, 8100);
        EXPECT_EQ(stored->cno, 55);
    }
}

TEST_F(DesignerTest, TheDesignCommandPicksAnAccountWhileTheListIsOpenForManaging)
{
    frmMain& w = load();
    // The list opens for managing, with Command4 disabled.
    w.createacc_Click();
    ASSERT_TRUE(Forms::isLoaded<frmAccList>());
    ASSERT_FALSE(form<frmAccList>().Command4->isEnabled());

    design(w, "FAB-1");
    // Designing while that list is open still opens a picker, with the picker's title. It picks
    // the account and opens no account window.
    EXPECT_EQ(listTitles, QStringList{"Account List- Select a Bank"});
    EXPECT_TRUE(session().designMode);
    EXPECT_EQ(w.MBankauto, b);
    EXPECT_EQ(w.Label6->text(), "FAB-1");
    EXPECT_FALSE(Forms::isLoaded<frmAccount>());
}
