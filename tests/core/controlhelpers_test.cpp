/*
 * Exercises the combo-box type-ahead in two ways: by calling typeAheadKey with character codes,
 * and by sending real key presses to boxes set up with installTypeAhead in a shown window. Each
 * way checks the text, the selected completion and whether the list is open. Further tests cover
 * the list's rows and width and a case-insensitive order that sorted insertion can rely on. They
 * also cover grid column widths kept in settings, user and machine registry values, and file lists
 * taken from the clipboard.
 */
#include <algorithm>
#include <gtest/gtest.h>

#include "platform/grid.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QShortcut>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QUrl>

#include "core/controlhelpers.h"
#include "platform/settings.h"
#include "testenv.h"
#include "userinput.h"

using namespace pv;

namespace {

class TypeAheadTest : public testing::Test {
protected:
    // Both items share the prefix al in different case; the box is shown so its list can open, and
    // TearDown closes the list so it does not stay open into the next test.
    void SetUp() override
    {
        box.setEditable(true);
        box.addItems({"Alpha Traders", "alpine co"});
        box.setEditText("");
        box.show();
    }
    void TearDown() override { box.hidePopup(); }

    QString selected() const { return box.lineEdit()->selectedText(); }
    QComboBox box;
};

TEST_F(TypeAheadTest, CompletesFromTheListWhileTyping)
{
    struct Step {
        int key;
        QString text, selection;
    };
    // Each step holds the key, the whole text afterwards and the selected tail. Matching ignores
    // case, but the text takes the item's spelling: a gives Alpha Traders with lpha Traders
    // selected. At alpi only alpine co still matches, and after x nothing does, so the typed alpix
    // stays with no selection.
    const Step steps[] = {
        {'a', "Alpha Traders", "lpha Traders"},
        {'l', "Alpha Traders", "pha Traders"},
        {'p', "Alpha Traders", "ha Traders"},
        {'i', "alpine co", "ne co"},
        {'x', "alpix", ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(QChar(s.key).toLatin1());
        // 0 means the type-ahead used the key up.
        EXPECT_EQ(typeAheadKey(&box, s.key), 0);
        EXPECT_EQ(box.currentText(), s.text);
        EXPECT_EQ(selected(), s.selection);
    }
    // The caret stays after the five typed characters, and the list stays open.
    EXPECT_EQ(box.lineEdit()->cursorPosition(), 5);
    EXPECT_TRUE(box.view()->isVisible());
}

TEST_F(TypeAheadTest, ControlKeys)
{
    // Backspace right after a completion removes the completion only.
    typeAheadKey(&box, 'a');
    // 8 is Backspace; the remaining A keeps the item's capital rather than the typed a.
    EXPECT_EQ(typeAheadKey(&box, 8), 0);
    EXPECT_EQ(box.currentText(), "A");

    // Without a selection it removes the last character, wherever the caret is.
    box.setEditText("abc");
    box.lineEdit()->setCursorPosition(1);
    EXPECT_EQ(typeAheadKey(&box, 8), 0);
    EXPECT_EQ(box.currentText(), "ab");
    EXPECT_EQ(box.lineEdit()->cursorPosition(), 2);

    // Enter (13) comes back unchanged for the caller to handle; Escape (27) and paste (22) are
    // used up and leave the text as it was.
    EXPECT_EQ(typeAheadKey(&box, 13), 13);
    EXPECT_EQ(typeAheadKey(&box, 27), 0);
    EXPECT_EQ(typeAheadKey(&box, 22), 0);   // paste
    EXPECT_EQ(box.currentText(), "ab");

    // A box that is not editable gets no type-ahead: the key is returned as given.
    QComboBox fixedList;
    EXPECT_EQ(typeAheadKey(&fixedList, 'a'), 'a');
}

// Backspace sent to the open list still edits the text, and Escape closes the list but keeps the
// text. Enter reaches the callback once, as 13, and does not add the typed text as a third item.
TEST_F(TypeAheadTest, InstalledBoxPassesEnterToTheWindow)
{
    QList<int> passed;
    installTypeAhead(&box, [&](int k) { passed << k; });
    QTest::keyClicks(box.lineEdit(), "alpi");
    EXPECT_EQ(box.currentText(), "alpine co");
    EXPECT_EQ(selected(), "ne co");
    QTest::keyClick(box.view(), Qt::Key_Backspace);
    EXPECT_EQ(box.currentText(), "alpi");
    ASSERT_TRUE(box.view()->isVisible());
    QTest::keyClick(box.view(), Qt::Key_Escape);
    EXPECT_FALSE(box.view()->isVisible());
    EXPECT_EQ(box.currentText(), "alpi");
    QTest::keyClick(box.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(passed, QList<int>{13});
    EXPECT_EQ(box.count(), 2);
}

// A window with a type-ahead box, a box after it and Escape closing the
// window, as the register and the entry windows have them.
class TypeAheadWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        box = new QComboBox(&window);
        box->addItems({"Alpha Traders", "Gamma Co", "Gamma Trading"});
        next = new QLineEdit(&window);
        next->move(0, 40);
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
        QObject::connect(escape, &QShortcut::activated, &window, &QWidget::close);
        window.resize(300, 200);
        window.show();
    }
    // Keys go to whatever has the focus at the time, the open list included.
    static void key(Qt::Key k)
    {
        QWidget* target = QApplication::activePopupWidget() ? QApplication::activePopupWidget()->focusWidget()
                                                            : QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, k);
    }
    // Sends one character at a time and finds the target before each, since the list can open
    // after a key and take the keys that follow.
    static void type(const QString& text)
    {
        for (QChar c : text) {
            QWidget* target = QApplication::activePopupWidget() ? QApplication::activePopupWidget()->focusWidget()
                                                                : QApplication::focusWidget();
            QTest::keyClicks(target, QString(c));
        }
    }

    QWidget window;
    QComboBox* box = nullptr;
    QLineEdit* next = nullptr;
};

TEST_F(TypeAheadWindowTest, EnterClosesTheListAndKeepsTheTypedItem)
{
    // With or without a callback, Enter must close the list and choose the item whose text was
    // completed.
    for (const bool ownEnter : {false, true}) {
        SCOPED_TRACE(ownEnter ? "window handles Enter" : "no Enter handler");
        QComboBox fresh(&window);
        fresh.addItems({"Alpha Traders", "Gamma Co", "Gamma Trading"});
        fresh.show();
        QList<int> passed;
        if (ownEnter)
            installTypeAhead(&fresh, [&](int k) { passed << k; });
        else
            installTypeAhead(&fresh);
        fresh.setEditText("");
        QList<int> chosen;
        QObject::connect(&fresh, &QComboBox::activated, [&](int i) { chosen << i; });
        pvtest::focusOn(&fresh);
        type("Ga");
        ASSERT_TRUE(fresh.view()->isVisible());
        EXPECT_EQ(fresh.currentText(), "Gamma Co");
        key(Qt::Key_Return);
        EXPECT_FALSE(fresh.view()->isVisible());
        EXPECT_EQ(fresh.currentText(), "Gamma Co");
        EXPECT_EQ(passed, ownEnter ? QList<int>{13} : QList<int>{});
        EXPECT_EQ(chosen, QList<int>{1}) << "the item typed is chosen";
        // A click where the list was lands on the window, not on an item.
        QTest::mouseClick(next, Qt::LeftButton);
        EXPECT_EQ(fresh.currentText(), "Gamma Co");
        // A typed text that is no item stays as typed.
        pvtest::focusOn(&fresh);
        // End drops the selected completion, so x is appended to Gamma Co and no item has that
        // name.
        key(Qt::Key_End);
        type("x");
        key(Qt::Key_Return);
        EXPECT_FALSE(fresh.view()->isVisible());
        EXPECT_EQ(fresh.currentText(), "Gamma Cox");
        EXPECT_EQ(chosen, QList<int>{1}) << "no item of that name";
    }
}

// The first Escape is used by the open list and never reaches the window's Escape shortcut.
TEST_F(TypeAheadWindowTest, EscapeInTheOpenListClosesTheListOnly)
{
    installTypeAhead(box);
    box->setEditText("");
    pvtest::focusOn(box);
    type("Al");
    ASSERT_TRUE(box->view()->isVisible());
    key(Qt::Key_Escape);
    EXPECT_FALSE(box->view()->isVisible());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(box->currentText(), "Alpha Traders");
    // With the list closed, Escape is the window's again.
    key(Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

TEST(ComboRowsTest, RowsAndListWidth)
{
    QComboBox box;
    // The list width of 200 equals 3000 twips at 96 dots per inch (3000 / 1440 * 96); the row
    // count is taken as given.
    setComboRows(&box, 5, 3000);
    EXPECT_EQ(box.maxVisibleItems(), 5);
    EXPECT_EQ(box.view()->minimumWidth(), 200);
}

// One set of texts has one order, whatever order they came in: a list kept
// up to date by inserting names where they sort equals one sorted anew.
TEST(SortWithoutCaseTest, OneOrderForOneSetOfTexts)
{
    // Texts equal but for case sort with capitals first, duplicates sit together, and the
    // characters beyond the 16-bit range, stored as surrogate pairs, come last.
    const QStringList expected{"", "ACME", "Acme", "acme", "acme", "Beta", "\u00C4rger", "\u00E4rger",
                               "\U00010400x", "\U00010428x", "\U00010428y"};
    QStringList texts = expected;
    std::reverse(texts.begin(), texts.end());
    // Each turn rotates the input by four places, so three input orders must give the same result;
    // lessWithoutCase must also never put a later text before an earlier one.
    for (int turn = 0; turn < 3; ++turn) {
        QStringList sorted = texts;
        sortWithoutCase(sorted);
        EXPECT_EQ(sorted, expected) << turn;
        for (qsizetype i = 0; i + 1 < sorted.size(); ++i)
            EXPECT_FALSE(lessWithoutCase(sorted[i + 1], sorted[i])) << sorted[i].toStdString();
        std::rotate(texts.begin(), texts.begin() + 4, texts.end());
    }
}

TEST(GridWidthsTest, StoredPerColumnInTwips)
{
    pv::Grid saved, restored;
    // Widths 900 to 1500 in steps of 150 are saved from 5 columns and loaded into 7: Col2 is 900 +
    // 2 * 150 = 1200, and columns 5 and 6 keep their 825.
    saved.setCols(5);
    restored.setCols(7);
    for (int c = 0; c < 5; ++c)
        saved.setColWidth(c, 900 + 150 * c);
    for (int c = 0; c < 7; ++c)
        restored.setColWidth(c, 825);

    saveGridWidths(&saved, "frmRep");
    EXPECT_EQ(settings::sectionKeys("SaveFlexWidths", "frmRep"), QStringList({"Col0", "Col1", "Col2", "Col3", "Col4"}));
    EXPECT_EQ(settings::getSetting("SaveFlexWidths", "frmRep", "Col2"), "1200");

    loadGridWidths(&restored, "frmRep");
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(restored.colWidth(c), c < 5 ? 900 + 150 * c : 825) << c;
}

TEST(RegistryTest, UserAndMachineValuesAreKeptApart)
{
    // Machine values go to a folder inside the test folder. The reads show three things: names
    // match ignoring case, a user value never shows as a machine value or the reverse, and the
    // default comes back as text.
    setMachineRegistryRoot(pvtest::tempDir() + "/machine");
    EXPECT_EQ(getRegValue("Quelvar", "Show", "img", 0), "0");
    EXPECT_EQ(getRegValue("Quelvar", "Show", "img", 0, true), "0");

    setRegValue("Quelvar", "Show", "img", 1);
    setRegValue("Quelvar", "Excel", "sheet", "Sheet1", true);
    EXPECT_EQ(getRegValue("quelvar", "SHOW", "Img", 0), "1");
    EXPECT_EQ(getRegValue("Quelvar", "Show", "img", 0, true), "0");
    EXPECT_EQ(getRegValue("QUELVAR", "excel", "SHEET", "", true), "Sheet1");
    EXPECT_EQ(getRegValue("Quelvar", "Excel", "sheet", "none"), "none");
    // Not the application's own settings.
    EXPECT_EQ(settings::getSetting("Quelvar", "Show", "img", "unset"), "unset");
}

TEST(ClipboardTest, OnlyAFileListGivesFiles)
{
    QClipboard* cb = QApplication::clipboard();
    // The clipboard takes this data over. A plain text that looks like a path gives no files, and
    // neither does an empty clipboard.
    auto* files = new QMimeData;
    files->setUrls({QUrl::fromLocalFile("/data/a.chq"), QUrl::fromLocalFile("/data/b c.chq")});
    cb->setMimeData(files);
    EXPECT_EQ(getClipboardFiles(), QStringList({"/data/a.chq", "/data/b c.chq"}));
    cb->setText("/data/a.chq");
    EXPECT_EQ(getClipboardFiles(), QStringList());
    cb->clear();
    EXPECT_EQ(getClipboardFiles(), QStringList());
}

} // namespace
