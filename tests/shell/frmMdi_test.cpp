/*
 * Tests the launcher window, frmMdi. They cover how it lays out its tiles for each toolbar
 * setting, when the web panel shows, how search.dat is read and how the right panel resizes. They
 * also cover hover highlighting, the exit question, and which cheque-window command each tile runs
 * for each user type. The fixture installs the cheque, account and design windows and builds a
 * temporary program folder holding the shipped launcher pictures. It writes a path.txt pointing at
 * a temporary database, then reads it back. It replaces the end-of-program handler with one that
 * counts calls and records whether both database connections were still open at that moment. Tests
 * reach the launcher only through pv::form, which loads it when it is not already loaded.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>

#include "chequewindow/frmMain.h"
#include "chequewindow/mainwindows.h"
#include "core/config.h"
#include "core/lang.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "designs/frmSettings.h"
#include "masterdata/frmAccList.h"
#include "platform/db.h"
#include "platform/fonts.h"
#include "platform/settings.h"
#include "shell/frmMdi.h"
#include "shell/launcherlayout.h"
#include "shell/startup.h"
#include "scripted_dialogs.h"
#include "testenv.h"

using namespace pv::launcher;

namespace {

// Writes the whole content in one go, truncating any earlier file; the QFile closes when it leaves
// scope. A failed open stops only this helper, but the test is still marked failed.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Stores a value in the program's Settings section, where the launcher reads keys such as "bar"
// and "google" on each activation.
void setSetting(const char* key, const QString& value)
{
    pv::settings::saveSetting("Quelvar", "Settings", QLatin1String(key), value);
}

// Converts a rectangle given in design twips to pixels with pv::twipsRect, so that design
// coordinates can be compared with widget geometry.
QRect px(const QRectF& twips)
{
    return pv::twipsRect(twips.left(), twips.top(), twips.width(), twips.height());
}

// Compares the pixel content of two labels' pictures rather than the pixmap objects, so a tile and
// its normal or highlighted picture match whenever they show the same image.
bool samePicture(const QLabel* a, const QLabel* b)
{
    return a->pixmap().toImage() == b->pixmap().toImage();
}

// Shared setup for every launcher test: a program folder, a database reachable through path.txt,
// and a record of each call to the end-of-program handler.
class LauncherTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The windows must be installed before any form is referenced, because the tiles open
        // them.
        pv::cheque::installChequeWindow();
        pv::masterdata::installAccountWindows();
        pv::designs::installDesignWindows();
        prog = QDir(pvtest::tempDir()).filePath("prog");
        ASSERT_TRUE(QDir().mkpath(prog));
        // The shipped pictures, so that normal and highlighted tiles differ.
        ASSERT_TRUE(QDir().mkpath(prog + "/Pictures/Launcher"));
        // The copy results are ignored; the hover tests still fail if normal and highlighted
        // pictures end up identical.
        const QDir shipped(pvtest::dataDir() + "/Pictures/Launcher");
        for (const QString& f : shipped.entryList(QDir::Files))
            QFile::copy(shipped.filePath(f), prog + "/Pictures/Launcher/" + f);
        // The program folder has to be set before readPathFile so that path.txt is looked up in
        // the temporary folder.
        pv::setProgramFolder(prog);
        writeFile(prog + "/path.txt", db.pathLine().toUtf8() + "\r\n");
        pv::readPathFile();
        // The connection states are captured inside the handler, at the moment it runs, so tests
        // can check that both connections were closed before the end ran, not merely afterwards.
        pv::startup::setEndProgramHandler([this] {
            ++ends;
            mainOpenAtEnd = pv::db::mainCon().isOpen();
            imgOpenAtEnd = pv::db::imgCon().isOpen();
        });
    }
    void TearDown() override
    {
        // The handler captures this fixture, so it must be cleared before the fixture is
        // destroyed; a later end of program would otherwise call into freed memory.
        pv::startup::setEndProgramHandler({});
        pv::setProgramFolder({});
    }

    frmMdi& launcher() { return pv::form<frmMdi>(); }

    pvtest::TempDatabase db;
    QString prog;
    int ends = 0;
    // Both flags start true, so a test expecting false passes only if the handler actually ran and
    // saw the connections closed.
    bool mainOpenAtEnd = true, imgOpenAtEnd = true;
};

} // namespace

// With no bar setting stored, activation keeps the vertical design: each tile and each caption
// sits at its design rectangle, and no caption is hidden.
TEST_F(LauncherTest, VerticalLayoutIsTheDesignGrid)
{
    frmMdi& w = launcher();
    w.Form_Activate();
    EXPECT_FALSE(w.isHorizontal());
    for (int i = 0; i < tileCount; ++i) {
        const auto t = static_cast<Tile>(i);
        EXPECT_EQ(w.tile(t)->geometry(), px(designTile(t))) << i;
        EXPECT_EQ(w.caption(t)->geometry(), px(designCaption(t))) << i;
        EXPECT_FALSE(w.caption(t)->isHidden());
    }
    // Captions are not numbered in tile order; for example, tile Image0's caption is Label1[5] and
    // Image3's is Label1[1].
    EXPECT_EQ(w.caption(pv::launcher::Image0), w.Label1[5]);
    EXPECT_EQ(w.caption(pv::launcher::Image3), w.Label1[1]);
    EXPECT_EQ(w.Label2->text(), "   cheque printing solution");
}

TEST_F(LauncherTest, AnyBarSettingButVerticalGivesTheStripOnActivation)
{
    frmMdi& w = launcher();
    // The screen size is converted to twips because horizontalLayout works in design units.
    const QSize screen = w.screen()->geometry().size() * pv::twipsPerPixel;
    const Horizontal h = horizontalLayout(screen.width(), screen.height());
    // Only the exact text "Vertical" keeps the design layout. Lower case, a trailing space and an
    // empty value all give the strip, so the comparison is exact and case-sensitive.
    for (const char* bar : {"vertical", "Horizontal", "", "Vertical "}) {
        SCOPED_TRACE(bar);
        setSetting("bar", QLatin1String(bar));
        w.Form_Activate();
        ASSERT_TRUE(w.isHorizontal());
        EXPECT_EQ(w.pos(), QPoint(0, 0));
        EXPECT_EQ(w.size(), px(h.launcher).size());
        for (int i = 0; i < tileCount; ++i) {
            EXPECT_EQ(w.tile(static_cast<Tile>(i))->geometry(), px(h.tiles[i])) << i;
            // In the strip every caption and the right panel are hidden; only the tiles remain
            // visible, at the positions horizontalLayout computes.
            EXPECT_TRUE(w.Label1[i]->isHidden());
        }
        EXPECT_TRUE(w.Picture2->isHidden());
        // Image10 and Label2 are placed at the right end of the strip: their pixel widths are
        // converted to twips, passed to rightEndLeft, and the result is converted back to pixels.
        EXPECT_EQ(w.Image10->x(), pv::twipsToPx(rightEndLeft(h.launcher.width(), pv::pxToTwips(w.Image10->width()))));
        EXPECT_EQ(w.Label2->x(), pv::twipsToPx(rightEndLeft(h.launcher.width(), pv::pxToTwips(w.Label2->width()))));
    }
    // Back to "Vertical": the design places again.
    setSetting("bar", "Vertical");
    w.Form_Activate();
    EXPECT_FALSE(w.isHorizontal());
    EXPECT_EQ(w.Image5->geometry(), px(designTile(pv::launcher::Image5)));
    EXPECT_FALSE(w.Label1[9]->isHidden());
    EXPECT_FALSE(w.Picture2->isHidden());
}

TEST_F(LauncherTest, WebPanelFollowsTheGoogleSetting)
{
    const struct {
        const char* google;   // nullptr: not set
        bool shown;
    } cases[] = {
        {nullptr, true}, {"1", true}, {"0", false}, {"2", false}, {"-1", false}, {"1.0", true}, {"yes", true},
        {"", true},
    };
    frmMdi& w = launcher();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.google ? c.google : "(unset)");
        if (c.google)
            setSetting("google", QLatin1String(c.google));
        else
            pv::settings::deleteSetting("Quelvar", "Settings", "google");
        w.Form_Activate();
        EXPECT_EQ(!w.ads->isHidden(), c.shown);
        w.Form_Activate();   // at every activation, not once
        EXPECT_EQ(!w.ads->isHidden(), c.shown);
    }
}

// With the panel on, its page (and the GPU-drawn child it brings) exists
// before the launcher's native window, which is then made for it once; made
// without it, the window would be made again when the panel first shows,
// over the windows the launcher owns.
TEST_F(LauncherTest, WebPanelPageIsMadeBeforeTheLaunchersWindow)
{
    for (const char* google : {"1", "0"}) {
        SCOPED_TRACE(google);
        setSetting("google", QLatin1String(google));
        frmMdi& w = launcher();
        // Right after loading, the launcher has no native window yet.
        EXPECT_FALSE(w.testAttribute(Qt::WA_WState_Created));
        // The view gets a focus proxy only once its page exists, so this shows the page is built
        // during loading exactly when the setting is "1".
        EXPECT_EQ(w.ads->focusProxy() != nullptr, google == std::string("1"));
        // Unloading the launcher asks the exit question; answering Yes lets the unload go through
        // so the next case loads a fresh launcher.
        pvtest::dialogs().answers.push_back(pv::dlg::Answer::Yes);   // the exit question
        pv::Forms::unload<frmMdi>();
    }
}

TEST_F(LauncherTest, SearchDatGivesTheLastItem)
{
    const struct {
        const char* content;   // nullptr: no file
        // The expected address is the last non-empty item. Items are split at commas and line
        // breaks and trimmed, and a quoted item keeps its commas. A missing or empty file gives an
        // empty address.
        const char* address;
    } cases[] = {
        {nullptr, ""},
        {"", ""},
        {"http://intranet.example/news\r\n", "http://intranet.example/news"},
        {"first.example, second.example", "second.example"},
        {"first.example\r\nsecond.example\r\n", "second.example"},
        {"  padded.example  \r\n", "padded.example"},
        {"\"http://q.example/?a=1,2\"\r\n", "http://q.example/?a=1,2"},
        {"old.example,\"http://q.example/?a=1,2\"", "http://q.example/?a=1,2"},
    };
    frmMdi& w = launcher();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content ? c.content : "(no file)");
        // The file is removed first so a previous case's content cannot remain when a case has no
        // file.
        QFile::remove(prog + "/search.dat");
        if (c.content)
            writeFile(prog + "/search.dat", c.content);
        EXPECT_EQ(w.ReadfileGoogle(), QString::fromLatin1(c.address));
    }
}

TEST_F(LauncherTest, LoadingPlacesTheLauncherAndTheWebPanel)
{
    frmMdi& w = launcher();
    const QSize screen = w.screen()->geometry().size() * pv::twipsPerPixel;
    // Loading alone, without activation, already sets the launcher's geometry from loadPlacement
    // and the web panel's from webPanelPlace.
    EXPECT_EQ(w.geometry(), px(loadPlacement(screen.width(), screen.height(), designWidth)));
    EXPECT_EQ(w.ads->geometry(), px(webPanelPlace(designHeight)));
    EXPECT_TRUE(pv::db::mainCon().isOpen());
    // Labels take the font of the interface language, never bold.
    for (QLabel* l : w.findChildren<QLabel*>())
        EXPECT_FALSE(l->font().bold()) << l->objectName().toStdString();
    // Compared with whatever family makeFont resolves for the same name and size, so the check
    // holds on machines where that font is substituted.
    EXPECT_EQ(w.Label1[0]->font().family(), pv::fonts::makeFont("Century Gothic", 8).family());
}

TEST_F(LauncherTest, WebPanelHiddenWhenItsPageFailsAndShownAgainOnActivation)
{
    // Nothing listens on port 1: the navigation fails.
    writeFile(prog + "/search.dat", "http://127.0.0.1:1/\r\n");
    frmMdi& w = launcher();
    // The spy is attached before activation so the finished signal cannot be missed.
    QSignalSpy finished(w.ads, &QWebEngineView::loadFinished);
    w.Form_Activate();
    EXPECT_FALSE(w.ads->isHidden());
    // The signal may already have arrived during activation; waiting happens only when it has not.
    ASSERT_TRUE(finished.count() > 0 || finished.wait(pvtest::patienceMs));
    // The first argument of loadFinished is false for a failed load, and the view is then hidden
    // in response.
    EXPECT_FALSE(finished.first().first().toBool());
    EXPECT_TRUE(w.ads->isHidden());
    w.Form_Activate();
    EXPECT_FALSE(w.ads->isHidden());
}

TEST_F(LauncherTest, HoverHighlightsATileAndNamesItByItsCaption)
{
    frmMdi& w = launcher();
    w.show();
    // Label1[3] is the caption of tile Image9; the tooltip is taken from the caption's current
    // text, not from a fixed string.
    w.Label1[3]->setText("Design");   // a caption from a language file
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), w.Image9->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w.Image9, &move);
    EXPECT_TRUE(samePicture(w.Image9, w.highlighted(pv::launcher::Image9)));
    // Checking that the tile no longer shows its normal picture also proves the two pictures
    // differ, which the copied shipped files are there to guarantee.
    EXPECT_FALSE(samePicture(w.Image9, w.normal(pv::launcher::Image9)));
    EXPECT_EQ(w.Image9->toolTip(), "Design");
    EXPECT_TRUE(samePicture(w.Image1, w.normal(pv::launcher::Image1)));

    // Over a caption label: every tile normal again, the label names itself.
    QMouseEvent overLabel(QEvent::MouseMove, QPointF(2, 2), w.Label1[7]->mapToGlobal(QPointF(2, 2)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w.Label1[7], &overLabel);
    EXPECT_TRUE(samePicture(w.Image9, w.normal(pv::launcher::Image9)));
    EXPECT_EQ(w.Label1[7]->toolTip(), "Reports");

    QApplication::sendEvent(w.Image4, &move);
    EXPECT_TRUE(samePicture(w.Image4, w.highlighted(pv::launcher::Image4)));
    // The point at x = 2000 is taken to lie on the launcher's background, away from every tile and
    // caption.
    QMouseEvent overBackground(QEvent::MouseMove, QPointF(2000, 5), w.mapToGlobal(QPointF(2000, 5)), Qt::NoButton,
                               Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &overBackground);
    EXPECT_TRUE(samePicture(w.Image4, w.normal(pv::launcher::Image4)));
}

// The pointer goes from a tile straight onto another window, never over
// the launcher's background: the tile it left is normal again, tile after
// tile, and none stays highlighted.
TEST_F(LauncherTest, ATileLeftForAnotherWindowIsNormalAgain)
{
    frmMdi& w = launcher();
    w.show();
    for (int i = 0; i < tileCount; ++i) {
        const auto t = static_cast<Tile>(i);
        SCOPED_TRACE(i);
        QLabel* tile = w.tile(t);
        // An Enter event is sent before the move, the order in which a real pointer produces them,
        // so the tile's enter handling is exercised too.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(tile, &enter);
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), tile->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(tile, &move);
        ASSERT_TRUE(samePicture(tile, w.highlighted(t)));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(tile, &leave);
        // After each Leave every tile is checked, not just the one left, so a highlight that
        // sticks on any tile is caught.
        for (int j = 0; j < tileCount; ++j)
            EXPECT_TRUE(samePicture(w.tile(static_cast<Tile>(j)), w.normal(static_cast<Tile>(j)))) << j;
    }
}

TEST_F(LauncherTest, RightPanelAndItsPicture)
{
    frmMdi& w = launcher();
    w.show();   // a hidden window gets its resize events only when shown
    // The picture's natural size decides whether it is centered or stretched to fill the panel.
    const QSize picture = w.Image12->pixmap().size();
    ASSERT_FALSE(picture.isEmpty());
    const struct {
        int width, height;   // launcher, pixels
        bool stretched;
    } cases[] = {
        {800, 600, false},
        {300, 600, true},    // narrower than the picture
        {900, 200, true},    // lower than the picture
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        w.resize(c.width, c.height);
        // The expected panel width is the launcher width in twips, minus a fixed 2875 twips,
        // converted back to pixels; the panel runs the full height at the right edge.
        const int panel = pv::twipsToPx(pv::pxToTwips(c.width) - 2875);
        EXPECT_EQ(w.Picture2->geometry(), QRect(c.width - panel, 0, panel, c.height));
        if (c.stretched)
            EXPECT_EQ(w.Image12->geometry(), w.Picture2->rect());
        else
            EXPECT_EQ(w.Image12->geometry(), QRect(QPoint((panel - picture.width()) / 2, (c.height - picture.height()) / 2), picture));
    }
    // Too narrow for any panel: the last width stays.
    const QRect before = w.Picture2->geometry();
    // At this width no panel can be fitted, so the resize leaves the panel's previous width
    // unchanged.
    w.resize(150, 600);
    EXPECT_EQ(w.Picture2->width(), before.width());
}

TEST_F(LauncherTest, ExitAnsweredNoChangesNothing)
{
    frmMdi& w = launcher();
    // The question's text comes from lblExit, so a language file can change it.
    w.lblExit->setText("Do you want to exit the program?");
    ASSERT_TRUE(pv::db::mainCon().isOpen());
    pv::db::ConnectionInfo pictures;
    pictures.database = QDir(pvtest::tempDir()).filePath("imData.db");
    ASSERT_TRUE(pv::db::imgCon().open(pictures));

    pvtest::dialogs().answers.push_back(pv::dlg::Answer::No);
    // A No answer makes close return false: the launcher stays loaded, both connections stay open,
    // and the end handler never runs.
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(pv::Forms::isLoaded<frmMdi>());
    EXPECT_TRUE(pv::db::mainCon().isOpen());
    EXPECT_TRUE(pv::db::imgCon().isOpen());
    EXPECT_EQ(ends, 0);
    ASSERT_EQ(pvtest::dialogs().messages.size(), 1);
    EXPECT_EQ(pvtest::dialogs().messages[0].text, "Do you want to exit the program?");
    EXPECT_EQ(pvtest::dialogs().messages[0].buttons, pv::dlg::Buttons::YesNo);

    // Unloading it (as "Hide Toolbar" does) asks the same question.
    pvtest::dialogs().answers.push_back(pv::dlg::Answer::No);
    EXPECT_FALSE(pv::Forms::unload<frmMdi>());
    EXPECT_TRUE(pv::Forms::isLoaded<frmMdi>());
    EXPECT_EQ(ends, 0);
}

TEST_F(LauncherTest, ExitAnsweredYesClosesBothConnectionsThenEnds)
{
    frmMdi& w = launcher();
    pv::db::ConnectionInfo pictures;
    pictures.database = QDir(pvtest::tempDir()).filePath("imData.db");
    ASSERT_TRUE(pv::db::imgCon().open(pictures));
    pvtest::dialogs().answers.push_back(pv::dlg::Answer::Yes);
    // The cheque window is loaded first so the test can show that ending the program also unloads
    // it.
    pv::form<frmMain>();
    w.close();
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(pv::Forms::isLoaded<frmMain>());
    EXPECT_FALSE(pv::Forms::isLoaded<frmMdi>());
    // These were recorded inside the handler, so both connections were closed before the program
    // end ran.
    EXPECT_FALSE(mainOpenAtEnd);
    EXPECT_FALSE(imgOpenAtEnd);
}

TEST_F(LauncherTest, TilesRunTheChequeWindowsCommandsByUserType)
{
    QVector<QMenu*> popups;
    // Popup menus and modal windows are captured instead of run, so clicks return at once; the
    // modal driver hides each window so the test can go on.
    frmMain::setPopupDriver([&](QMenu* m) { popups << m; });
    QStringList modals;
    pv::Window::setModalDriver([&](pv::Window& w) {
        modals << w.name();
        w.hide();
    });
    const struct {
        const char* type;
        QStringList users, payees;   // what the users and payee tiles answer
    } cases[] = {
        {"Admin", {}, {"Permission denied"}},
        {"User", {"Access denied  "}, {"Permission denied"}},
        {"Finance", {"Access denied  "}, {}},
        {"admin", {"Access denied  "}, {"Permission denied"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        pv::session().curUserType = c.type;
        frmMdi& w = launcher();
        pvtest::dialogs().clear();
        QTest::mouseClick(w.Image7, Qt::LeftButton);
        EXPECT_EQ(pvtest::dialogs().texts(), c.users);
        pvtest::dialogs().clear();
        QTest::mouseClick(w.Image3, Qt::LeftButton);
        EXPECT_EQ(pvtest::dialogs().texts(), c.payees);
        // "Batch Printing" opens nothing for these types.
        pvtest::dialogs().clear();
        QTest::mouseClick(w.Image0, Qt::LeftButton);
        EXPECT_TRUE(pvtest::dialogs().texts().isEmpty());
        // The cheque window is unloaded after each type so the next type starts without it.
        pv::Forms::unload<frmMain>();
    }

    // From here on the session keeps the last user type from the table, "admin".
    frmMdi& w = launcher();
    frmMain& cheque = pv::form<frmMain>();
    QTest::mouseClick(w.Image1, Qt::LeftButton);
    ASSERT_EQ(popups.size(), 1);
    EXPECT_EQ(popups[0], cheque.sssss);
    QTest::mouseClick(w.Image8, Qt::LeftButton);
    EXPECT_EQ(modals, QStringList{"frmDate"});
    QTest::mouseClick(w.Image6, Qt::LeftButton);
    ASSERT_TRUE(pv::Forms::isLoaded<frmAccList>());
    // The account list opens with Command4 disabled for this user type.
    EXPECT_FALSE(pv::form<frmAccList>().Command4->isEnabled());
    // A right press is no click.
    QTest::mouseClick(w.Image8, Qt::RightButton);
    EXPECT_EQ(modals.size(), 1);

    // In design mode the bank and settings tiles do nothing; the others
    // still work.
    QTest::mouseClick(w.Image2, Qt::LeftButton);
    EXPECT_TRUE(pv::Forms::isLoaded<frmSettings>());
    pv::Forms::unload<frmSettings>();
    // Once design mode is on, Image1 shows no further popup and Image2 no longer loads the
    // settings window, while Image8 still opens its modal window.
    pv::session().designMode = true;
    QTest::mouseClick(w.Image1, Qt::LeftButton);
    EXPECT_EQ(popups.size(), 1);
    QTest::mouseClick(w.Image2, Qt::LeftButton);
    EXPECT_FALSE(pv::Forms::isLoaded<frmSettings>());
    QTest::mouseClick(w.Image8, Qt::LeftButton);
    EXPECT_EQ(modals.size(), 2);

    // The exit tile asks the cheque window's exit question.
    cheque.lblExit->setText("Leave?");
    pvtest::dialogs().clear();
    pvtest::dialogs().answers.push_back(pv::dlg::Answer::No);
    QTest::mouseClick(w.Image5, Qt::LeftButton);
    // The question's text comes from the cheque window's lblExit, not the launcher's, and the No
    // answer leaves everything open.
    EXPECT_EQ(pvtest::dialogs().texts(), QStringList{"Leave?"});
    frmMain::setPopupDriver({});
}

TEST_F(LauncherTest, LanguageFilesCaptionTheTilesAndTheExitQuestion)
{
    // The program folder now points at the test data, so the shipped language files are read in
    // place.
    pv::setProgramFolder(pvtest::dataDir());
    const struct {
        const char* file;
        const char* users;
        const char* exit;
    } languages[] = {
        {"English_lng.ini", "Users", "Do you want to exit the program?"},
        {"Arabic_lng.ini", "المستخدمون", "هل تريد الخروج من البرنامج؟"},
    };
    for (const auto& l : languages) {
        SCOPED_TRACE(l.file);
        // One language entry, selected by index 0, makes the launcher load this file's texts.
        pv::session().languageFiles = {{"", l.file}};
        pv::session().uiLanguageIndex = 0;
        frmMdi& w = launcher();
        EXPECT_EQ(w.windowTitle(), "Quelvar");
        EXPECT_EQ(w.Label1[8]->text(), QString::fromUtf8(l.users));
        EXPECT_EQ(w.lblExit->text(), QString::fromUtf8(l.exit));
        EXPECT_TRUE(w.Label2->text().startsWith("   "));
        // Every key of the section names a control of the launcher.
        const QString path = QDir(pv::languageFolder()).filePath(l.file);
        const QStringList keys =
            pv::readIni(path, "frmMdi", QString(), QString()).split(QChar(0), Qt::SkipEmptyParts);
        EXPECT_EQ(keys.size(), 13);
        // The first key is skipped. Each other key must resolve to a launcher control, with its
        // index when splitIndexedName finds one and -1 otherwise, compared case-sensitively.
        for (const QString& key : keys.mid(1)) {
            QString name;
            int index = 0;
            const bool indexed = pv::splitIndexedName(key, name, index);
            EXPECT_NE(w.control(name, indexed ? index : -1, Qt::CaseSensitive), nullptr) << key.toStdString();
        }
        pvtest::dialogs().answers.push_back(pv::dlg::Answer::Yes);
        pv::Forms::unload<frmMdi>();
    }
}
