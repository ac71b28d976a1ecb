/*
 * Tests pv::Window and its helpers through two probe windows. frmProbe has a button whose click
 * asks a yes/no question with pv::dlg::ask and writes the answer into a label. frmFocusProbe hooks
 * a FocusWatcher filter onto its text box, so losing the focus calls Text1_LostFocus. Windows are
 * reached through pv::form<T>(), which returns the same instance until pv::Forms::unload or
 * unloadAll drops it. Dialog answers come from pvtest::dialogs(), and a modal show is handed to
 * the driver set with setModalDriver.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/dialogs.h"
#include "platform/window.h"
#include "scripted_dialogs.h"

namespace {

class frmProbe : public pv::Window {
public:
    frmProbe() : Window("frmProbe")
    {
        Command1->setObjectName("Command1");
        Label1->setObjectName("Label1");
        // Both labels share the name "lbl" and differ only by index, so control("lbl", 1) finds
        // the second and index 2 finds none.
        for (int i = 0; i < 2; ++i) {
            lbl[i] = new QLabel(this);
            lbl[i]->setObjectName("lbl");
            pv::setControlIndex(lbl[i], i);
        }
        connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    }
    // Counted so the test sees one Form_Load per instance: 1 on first use, and 1 again on the new
    // instance built after unload.
    void Form_Load() override { ++loads; }
    void Command1_Click()
    {
        if (pv::dlg::ask("Do you want to continue?"))
            Label1->setText("Yes");
        else
            Label1->setText("No");
    }
    QPushButton* Command1 = new QPushButton("&Go", this);
    QLabel* Label1 = new QLabel(this);
    QLabel* lbl[2];
    int loads = 0;
};

class FocusWatcher : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Every event still goes on to the base filter after a FocusOut is noted, so the text box
    // keeps its own focus handling.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::FocusOut)
            emit left();
        return QObject::eventFilter(o, e);
    }
signals:
    void left();
};

// A window whose part reacts when its text box loses the focus, as a grid's
// cell editor tells its window that the total changed.
class frmFocusProbe : public pv::Window {
public:
    frmFocusProbe() : Window("frmFocusProbe")
    {
        auto* watcher = new FocusWatcher(this);
        Text1->installEventFilter(watcher);
        connect(watcher, &FocusWatcher::left, this, &frmFocusProbe::Text1_LostFocus);
    }
    // This body runs before the base Window destructor, so any focus loss seen after this point
    // records whole as false.
    ~frmFocusProbe() override { whole = false; }
    void Text1_LostFocus() { lostFocusWhileWhole = whole; ++lostFocus; }

    QLineEdit* Text1 = new QLineEdit(this);
    // Static so the test can still read them after unloadAll has destroyed the window.
    static inline bool whole = false;
    static inline bool lostFocusWhileWhole = false;
    static inline int lostFocus = 0;
};

} // namespace

TEST(Window, UnloadingEveryWindowLetsItSeeItsFocusGoWhileItIsWhole)
{
    // The program's exit (and every test's end) unloads all windows at once;
    // a window destroyed while showing would see its text box lose the focus
    // only after its own part was gone.
    frmFocusProbe& w = pv::form<frmFocusProbe>();
    frmFocusProbe::whole = true;
    frmFocusProbe::lostFocus = 0;
    w.showModeless();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.Text1->setFocus();
    ASSERT_TRUE(w.Text1->hasFocus());
    // The test expects exactly one focus loss, seen while whole was still true, so the focus must
    // leave before destruction starts.
    pv::Forms::unloadAll();
    EXPECT_FALSE(pv::Forms::isLoaded<frmFocusProbe>());
    EXPECT_EQ(frmFocusProbe::lostFocus, 1);
    EXPECT_TRUE(frmFocusProbe::lostFocusWhileWhole);
}

TEST(Window, DefaultInstanceLoadsOnceAndUnloadMakesANewOne)
{
    frmProbe& a = pv::form<frmProbe>();
    EXPECT_EQ(a.loads, 1);
    EXPECT_EQ(&pv::form<frmProbe>(), &a);
    EXPECT_EQ(a.control("command1"), a.Command1);
    EXPECT_EQ(a.control("Command1", -1, Qt::CaseSensitive), a.Command1);
    EXPECT_EQ(a.control("command1", -1, Qt::CaseSensitive), nullptr);
    EXPECT_EQ(a.control("lbl", 1), a.lbl[1]);
    EXPECT_EQ(a.control("lbl", 2), nullptr);
    EXPECT_TRUE(pv::setCaption(a.lbl[0], "x"));
    EXPECT_EQ(pv::captionOf(a.lbl[0]), "x");
    ASSERT_TRUE(pv::Forms::unload<frmProbe>());
    EXPECT_FALSE(pv::Forms::isLoaded<frmProbe>());
    EXPECT_EQ(pv::form<frmProbe>().loads, 1);
}

TEST(Window, ClickAnsweredThroughTheScriptedDialogs)
{
    frmProbe& w = pv::form<frmProbe>();
    w.showModeless();
    // Answers are consumed in order, one per question asked.
    pvtest::dialogs().answers = {pv::dlg::Answer::Yes, pv::dlg::Answer::No};
    QTest::mouseClick(w.Command1, Qt::LeftButton);
    EXPECT_EQ(w.Label1->text(), "Yes");
    QTest::mouseClick(w.Command1, Qt::LeftButton);
    EXPECT_EQ(w.Label1->text(), "No");
    EXPECT_EQ(pvtest::dialogs().texts(), (QStringList{"Do you want to continue?", "Do you want to continue?"}));
    EXPECT_EQ(pvtest::dialogs().messages[0].buttons, pv::dlg::Buttons::YesNo);
}

TEST(Window, ModalWindowsAreDrivenInTests)
{
    frmProbe& w = pv::form<frmProbe>();
    bool driven = false;
    // The driver runs in place of a blocking modal show; it sees the window showing modally, and
    // hide() ends that show so showModal returns.
    pv::Window::setModalDriver([&](pv::Window& m) {
        driven = m.isModalShowing();
        m.hide();
    });
    w.showModal();
    EXPECT_TRUE(driven);
    EXPECT_FALSE(w.isModalShowing());
}

TEST(Twips, Conversion)
{
    // 15 twips to a pixel: 1440 gives 96 and 45 gives 3. twipsRect divides each of 150, 300, 1500
    // and 15 to give 10, 20, 100 and 1.
    EXPECT_EQ(pv::twipsToPx(1440), 96);
    EXPECT_EQ(pv::twipsToPx(45), 3);
    EXPECT_EQ(pv::pxToTwips(3), 45);
    EXPECT_EQ(pv::twipsRect(150, 300, 1500, 15), QRect(10, 20, 100, 1));
}

#include "window_test.moc"
