/*
 * Tests the language files in the LNG folder. They are listed into a combo box and the session
 * table, and keys like Label1(3) are split. A window's section is applied to its title and
 * controls, with limits on a section's key list and on one value. The toolkit's own button texts
 * and the fit of the shipped captions are also covered. applyLanguage takes an index into
 * session().languageFiles, so a test calls listed first to put its file at index 0.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include "core/lang.h"
#include "core/programfolder.h"
#include "shell/frmBackup.h"
#include "shell/frmSQL.h"
#include "languagecheck.h"
#include "qstringprint.h"
#include "core/config.h"
#include "core/session.h"
#include "platform/window.h"
#include "scripted_dialogs.h"
#include "testenv.h"

namespace {

class LanguageFiles : public testing::Test {
protected:
    // Creates the LNG subfolder; TearDown clears the program folder so later tests don't use it.
    void SetUp() override
    {
        pv::setProgramFolder(pvtest::tempDir());
        QDir(pvtest::tempDir()).mkpath("LNG");
    }
    void TearDown() override { pv::setProgramFolder({}); }

    // An ASSERT in a void helper ends only this helper, not the test.
    static void write(const QString& name, const QByteArray& content)
    {
        QFile f(QDir(pv::languageFolder()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // Lists the folder and returns the table index of `language`.
    static int listed(const QString& language)
    {
        pv::Window owner("frmOwner");
        QComboBox box;
        pv::loadLanguageList(owner, box);
        return box.findText(language);
    }
};

// A window with the kinds of controls a language file meets.
class Probe : public pv::Window {
public:
    explicit Probe(const QString& name = "frmProbe") : Window(name)
    {
        setWindowTitle("Designed");
        for (int i = 0; i < 4; ++i) {
            Label1[i] = named<QLabel>("Label1", QString("label %1").arg(i));
            pv::setControlIndex(Label1[i], i);
        }
    }
    // A group box has a title rather than text, so the caption goes there.
    template <class T>
    T* named(const QString& name, const QString& caption = {})
    {
        T* c = new T(this);
        c->setObjectName(name);
        if constexpr (std::is_base_of_v<QGroupBox, T>)
            c->setTitle(caption);
        else
            c->setText(caption);
        return c;
    }
    QLabel* Label1[4];
    QPushButton* Command1 = named<QPushButton>("Command1", "&Designed");
    QLineEdit* Text1 = named<QLineEdit>("Text1", "typed");
    QCheckBox* Check1 = named<QCheckBox>("Check1", "designed");
    QGroupBox* Frame1 = named<QGroupBox>("Frame1", "designed");
    QLabel* lbl1 = named<QLabel>("lbl1");
};

} // namespace

TEST(SplitIndexedName, NamesAndElementNumbers)
{
    struct Case {
        QString key, name;
        int index;
        bool indexed;
    };
    // Spaces inside the brackets are allowed. Anything other than a closed, non-empty number that
    // fits 16 bits gives false with index 0, yet the name is still the text before the bracket.
    // Only the first bracket counts, and an empty name is accepted.
    const Case cases[] = {
        {"Label1(3)", "Label1", 3, true},
        {"Label1( 12 )", "Label1", 12, true},
        {"Label1", "Label1", 0, false},
        {"Label1(x)", "Label1", 0, false},
        {"Label1()", "Label1", 0, false},
        {"Label1(3", "Label1", 0, false},
        {"Label1(99999)", "Label1", 0, false},   // beyond a 16-bit element number
        {"a(1)(2)", "a", 1, true},
        {"(4)", "", 4, true},
    };
    for (const Case& c : cases) {
        // The seeds show that both outputs are written even when false is returned.
        QString name = "stale";
        int index = 77;
        EXPECT_EQ(pv::splitIndexedName(c.key, name, index), c.indexed) << c.key.toStdString();
        EXPECT_EQ(name, c.name) << c.key.toStdString();
        EXPECT_EQ(index, c.index) << c.key.toStdString();
    }
}

TEST_F(LanguageFiles, BadFileTakesNoPositionAndIsReportedOnce)
{
    // b_lng.ini names no language and is bad. c_LNG.ini shows that the suffix, section and key
    // match ignoring case. notes.ini lacks the _lng.ini ending and is passed over without a
    // message.
    write("a_lng.ini", "[IDENTIFICATION]\nlanguage=English\n");
    write("b_lng.ini", "[IDENTIFICATION]\nlanguage=\n[frmProbe]\nx=y\n");
    write("c_LNG.ini", "[identification]\nLANGUAGE=\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A\n");
    write("notes.ini", "[IDENTIFICATION]\nlanguage=Ignored\n");
    pv::Window owner("frmOwner");
    QComboBox box;
    ASSERT_TRUE(pv::loadLanguageList(owner, box));

    const QString arabic = QString::fromUtf8("\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A");
    ASSERT_EQ(box.count(), 2);
    EXPECT_EQ(box.itemText(0), "English");
    EXPECT_EQ(box.itemText(1), arabic);
    EXPECT_EQ(box.currentIndex(), -1) << "listing chooses no language";
    // The table keeps the box's order, one entry per good file.
    const auto& table = pv::session().languageFiles;
    ASSERT_EQ(table.size(), 2);
    EXPECT_EQ(table[0].displayName, "English");
    EXPECT_EQ(table[0].fileName, "a_lng.ini");
    EXPECT_EQ(table[1].displayName, arabic);
    EXPECT_EQ(table[1].fileName, "c_LNG.ini");

    const auto& shown = pvtest::dialogs().messages;
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, "The language file b_lng.ini is bad. Skipping.");
    EXPECT_EQ(shown[0].title, "Error reading language file");
    EXPECT_EQ(shown[0].icon, pv::dlg::Icon::Information);
}

TEST_F(LanguageFiles, NothingToListIsFalse)
{
    struct Case {
        const char* what;
        QByteArray badFile;   // empty: no file at all
        int messages;
    };
    // A bad file on its own is still reported, yet leaves nothing to list.
    const Case cases[] = {{"empty folder", {}, 0}, {"only a bad file", "[IDENTIFICATION]\nname=x\n", 1}};
    for (const Case& c : cases) {
        pvtest::dialogs().clear();
        QDir(pv::languageFolder()).removeRecursively();
        QDir().mkpath(pv::languageFolder());
        if (!c.badFile.isEmpty())
            write("bad_lng.ini", c.badFile);
        pv::Window owner("frmOwner");
        QComboBox box;
        EXPECT_FALSE(pv::loadLanguageList(owner, box)) << c.what;
        EXPECT_EQ(box.count(), 0) << c.what;
        EXPECT_EQ(pvtest::dialogs().messages.size(), c.messages) << c.what;
    }
}

TEST_F(LanguageFiles, AppliesByNameAndElementAndSkipsWhatCannotTakeACaption)
{
    // The section name and command1 match ignoring case. The quotes around the caption go, and its
    // spaces stay. Malformed keys, an element that does not exist and a missing control are
    // skipped without a message. The line edit keeps its typed text.
    write("en_lng.ini", "[IDENTIFICATION]\nlanguage=English\n"
                        "[FRMPROBE]\n"
                        "Caption=\" Probe Window.\"\n"
                        "Label1(3)=Third\n"
                        "Label1(x)=no number\n"
                        "Label1(2=no bracket\n"
                        "Label1(9)=no element\n"
                        "Missing=nothing\n"
                        "Text1=not a caption\n"
                        "command1=&Go\n"
                        "Check1=Remember\n"
                        "Frame1=\n"
                        "lbl1=Wrong user name or password.\n");
    listed("English");
    Probe w;
    pv::applyLanguage(0, w);
    EXPECT_EQ(w.windowTitle(), " Probe Window.");
    EXPECT_EQ(w.Label1[3]->text(), "Third");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(w.Label1[i]->text(), QString("label %1").arg(i)) << "element " << i;
    EXPECT_EQ(w.Text1->text(), "typed");
    EXPECT_EQ(w.Command1->text(), "&Go");
    EXPECT_EQ(w.Check1->text(), "Remember");
    EXPECT_EQ(w.Frame1->title(), "") << "an empty value sets an empty caption";
    EXPECT_EQ(w.lbl1->text(), "Wrong user name or password.");
    EXPECT_TRUE(pvtest::dialogs().messages.isEmpty());
}

// The first key of a section sets the window title whatever it is called; if it names a control,
// that control gets the text too. An empty or missing section leaves the designed title.
TEST_F(LanguageFiles, FirstKeyIsTheCaptionWhateverItsName)
{
    write("en_lng.ini", "[IDENTIFICATION]\nlanguage=English\n"
                        "[frmNamed]\nCommand1=Go\nCheck1=Tick\n"
                        "[frmUnnamed]\nHeading=Just the caption\nCheck1=Tick\n"
                        "[frmEmpty]\n");
    listed("English");
    Probe named("frmNamed"), unnamed("frmUnnamed"), empty("frmEmpty"), missing("frmMissing");
    for (Probe* w : {&named, &unnamed, &empty, &missing})
        pv::applyLanguage(0, *w);
    EXPECT_EQ(named.windowTitle(), "Go");
    EXPECT_EQ(named.Command1->text(), "Go");
    EXPECT_EQ(unnamed.windowTitle(), "Just the caption");
    EXPECT_EQ(unnamed.Command1->text(), "&Designed");
    EXPECT_EQ(unnamed.Check1->text(), "Tick");
    EXPECT_EQ(empty.windowTitle(), "Designed");
    EXPECT_EQ(missing.windowTitle(), "Designed");
}

TEST_F(LanguageFiles, KeyListAndValueCuts)
{
    // 44 names of 9 characters and one of 8, each with its separator: 449.
    QStringList names;
    for (int i = 0; i < 44; ++i)
        names << QString("k%1").arg(i, 8, 10, QChar('0'));
    names << "last0008";
    QByteArray keys;
    for (const QString& n : names)
        keys += n.toLatin1() + "=" + n.toLatin1() + "\n";
    const QByteArray longValue(600, 'v');
    write("en_lng.ini", "[IDENTIFICATION]\nlanguage=English\n"
                        "[frmFits]\n" + keys +
                        "[frmOver]\n" + keys + "z=z\n"
                        "[frmLong]\nCaption=" + longValue + "\nlbl1=" + longValue + "\n");
    listed("English");

    struct Case {
        QString window;
        int applied;   // how many of `names` get their caption
    };
    // Nine-character names with one separator each use 440, and last0008 with its separator
    // reaches 449. Adding z goes past that, and then both last0008 and z keep their designed
    // captions.
    for (const Case& c : {Case{"frmFits", 45}, Case{"frmOver", 44}}) {
        Probe w(c.window);
        QList<QLabel*> labels;
        for (const QString& n : names)
            labels << w.named<QLabel>(n, "designed");
        QLabel* z = w.named<QLabel>("z", "designed");
        pv::applyLanguage(0, w);
        for (int i = 0; i < names.size(); ++i)
            EXPECT_EQ(labels[i]->text(), i < c.applied ? names[i] : "designed")
                << c.window.toStdString() << " " << names[i].toStdString();
        EXPECT_EQ(z->text(), "designed") << c.window.toStdString();
    }

    Probe w("frmLong");
    pv::applyLanguage(0, w);
    // A value of 600 characters is cut to 449, for the title as for a control.
    EXPECT_EQ(w.windowTitle(), QString(449, 'v'));
    EXPECT_EQ(w.lbl1->text(), QString(449, 'v'));
}

TEST_F(LanguageFiles, WithoutAFileNothingChanges)
{
    Probe w;
    // No listing happens in this test, and no index, -1 included, changes anything.
    for (int index : {0, 1, -1}) {
        pv::applyLanguage(index, w);
        EXPECT_EQ(w.windowTitle(), "Designed");
        EXPECT_EQ(w.Command1->text(), "&Designed");
        EXPECT_EQ(w.lbl1->text(), "");
    }
}

// Message boxes: Arabic buttons where the toolkit's Arabic texts are
// installed, English again for English.
TEST(ToolkitTexts, MessageBoxButtonsFollowTheInterfaceLanguage)
{
    // Reads the Yes button's text from a new message box, which uses the texts installed at that
    // moment.
    const auto yesText = [] {
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        return box.button(QMessageBox::Yes)->text();
    };
    const QString english = yesText();
    ASSERT_TRUE(pv::useToolkitTexts("Arabic")) << "the toolkit's Arabic texts are installed by setup-deps";
    const QString arabic = yesText();
    EXPECT_NE(arabic, english);
    EXPECT_TRUE(arabic.contains(QChar(0x0646))) << arabic.toStdString();   // "نعم"
    // The texts come without the toolkit's mirroring: windows, lists and
    // menus keep reading from the left.
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    QComboBox list;
    EXPECT_EQ(list.layoutDirection(), Qt::LeftToRight);
    // English and an unknown language both return false and bring the English texts back.
    EXPECT_FALSE(pv::useToolkitTexts("English"));
    EXPECT_EQ(yesText(), english);
    EXPECT_FALSE(pv::useToolkitTexts("Klingon"));
    EXPECT_EQ(yesText(), english);
}

// The small windows show their captions whole in both shipped languages.
TEST(ShippedCaptions, NoCaptionIsCutOff)
{
    pv::setProgramFolder(pvtest::dataDir());
    // The table is set directly, so no listing is needed; index 0 is English and 1 is Arabic,
    // matching uiLanguage.
    pv::session().languageFiles = {{"English", "English_lng.ini"}, {"Arabic", "Arabic_lng.ini"}};
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        pv::session().uiLanguageIndex = language;
        pv::session().uiLanguage = language ? "Arabic" : "English";
        frmBackup& backup = pv::form<frmBackup>();
        EXPECT_EQ(pvtest::clippedCaptions(backup), QStringList());
        // frmSQL is checked in English only.
        if (language == 0) {
            frmSQL& sql = pv::form<frmSQL>();
            EXPECT_EQ(pvtest::clippedCaptions(sql), QStringList());
        }
        // The next turn does not reuse windows built under the previous language.
        pv::Forms::unloadAll();
    }
    pv::setProgramFolder({});
}
