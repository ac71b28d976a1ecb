// The account list in its two modes: managing the accounts of the current
// company and picking one for a new cheque design.
#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>
#include <functional>

#include "chequewindow/frmMain.h"
#include "masterdata/accountstore.h"
#include "masterdata/frmAccList.h"
#include "masterdata/frmAccount.h"
#include "masterdata_fixture.h"
#include "platform/settings.h"
#include "scripted_dialogs.h"
#include "stoppedserver.h"

using namespace pv;

namespace {

class AccountListTest : public pvtest::MasterDataTest {
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        zed = account(1, "ZED", "1");
        abc = account(1, "ABC", "2", "0");
        mid = account(1, "MID", "3");
        account(company("Other Co"), "AAA", "9");
    }

    // The list as it shows after loading and its first activation.
    static frmAccList& open()
    {
        frmAccList& w = form<frmAccList>();
        w.Form_Activate();
        return w;
    }

    static QStringList gridRows(const frmAccList& w)
    {
        QStringList out;
        for (int r = 1; r < w.FG->rows(); ++r) {
            QStringList cells;
            for (int c = 1; c <= 5; ++c)
                cells << w.FG->textMatrix(r, c);
            out << cells.join('|');
        }
        return out;
    }

    static QStringList searchEntries(const frmAccList& w)
    {
        QStringList out;
        for (int i = 0; i < w.Combo1->count(); ++i)
            out << w.Combo1->itemText(i);
        return out;
    }

    static void choose(frmAccList& w, const QString& entry)
    {
        w.Combo1->setCurrentIndex(w.Combo1->findText(entry));
        emit w.Combo1->activated(w.Combo1->currentIndex());
    }

    // Shows the list as the designer's account picker does, lets `act` work
    // on it, and returns the picked key.
    static qint64 pickWith(const std::function<void(frmAccList&)>& act)
    {
        session().pickedAccAutokey = 0;
        frmAccList& w = form<frmAccList>();
        w.setWindowTitle(w.windowTitle() + "- Select a Bank");
        w.Command2->setEnabled(false);
        w.Command3->setEnabled(false);
        Window::setModalDriver([&](Window& m) {
            auto& list = static_cast<frmAccList&>(m);
            list.Form_Activate();
            act(list);
            if (Forms::isLoaded<frmAccList>())
                list.hide();
        });
        w.showModal();
        return session().pickedAccAutokey;
    }

public:
    qint64 zed = 0, abc = 0, mid = 0;
};

} // namespace

TEST_F(AccountListTest, ShowsTheCompanysAccountsInBankCodeOrder)
{
    settings::saveSetting("Quelvar", "SecShow", "Key", "0");
    frmAccList& w = open();
    EXPECT_EQ(w.windowTitle(), "Account List");
    EXPECT_FALSE(w.chkAll->isChecked());
    EXPECT_EQ(gridRows(w), (QStringList{"1|MID|Bank MID|3|Yes", "2|ZED|Bank ZED|1|Yes"}));
    EXPECT_EQ(w.FG->textMatrix(1, 0), QString::number(mid));
    // Inactive accounts stay in the search list; other companies never show.
    EXPECT_EQ(searchEntries(w), (QStringList{"ABC-2", "MID-3", "ZED-1"}));
    EXPECT_EQ(w.FG->row(), 0);

    w.chkAll->setChecked(true);
    EXPECT_EQ(gridRows(w), (QStringList{"1|ABC|Bank ABC|2|No", "2|MID|Bank MID|3|Yes", "3|ZED|Bank ZED|1|Yes"}));
    EXPECT_EQ(settings::getSetting("Quelvar", "SecShow", "Key"), "1");
    Forms::unload<frmAccList>();
    EXPECT_TRUE(open().chkAll->isChecked());
}

TEST_F(AccountListTest, SearchListSelectsTheAccountsRow)
{
    frmAccList& w = open();
    choose(w, "ZED-1");
    EXPECT_EQ(w.FG->row(), 3);
    EXPECT_EQ(w.FG->colSel(), w.FG->cols() - 1);
    w.chkAll->setChecked(false);
    w.FG->setRow(0);
    choose(w, "ABC-2");   // not in the grid: nothing selected
    EXPECT_EQ(w.FG->row(), 0);
}

TEST_F(AccountListTest, PickerReturnsTheChosenKey)
{
    struct Case {
        const char* name;
        std::function<void(frmAccList&)> act;
        std::function<qint64(AccountListTest&)> want;
    };
    const Case cases[] = {
        {"select a row", [](frmAccList& w) { w.FG->setRow(2); w.Command4->click(); },
         [](AccountListTest& t) { return t.mid; }},
        {"double-click a row", [](frmAccList& w) { w.FG->setRow(3); emit w.FG->gridDoubleClicked(); },
         [](AccountListTest& t) { return t.zed; }},
        {"find an account the grid does not show",
         [](frmAccList& w) {
             w.chkAll->setChecked(false);
             choose(w, "ABC-2");
             w.Command5->click();
         },
         [](AccountListTest& t) { return t.abc; }},
        {"close", [](frmAccList& w) { w.FG->setRow(2); w.Command1->click(); }, [](AccountListTest&) { return 0; }},
        {"the close box", [](frmAccList& w) { w.FG->setRow(2); w.close(); }, [](AccountListTest&) { return 0; }},
    };
    for (const auto& c : cases) {
        session().listRow = 0;
        EXPECT_EQ(pickWith(c.act), c.want(*this)) << c.name;
        EXPECT_FALSE(Forms::isLoaded<frmAccList>()) << c.name;
    }
    EXPECT_TRUE(pvtest::dialogs().messages.isEmpty());
}

TEST_F(AccountListTest, SelectWithoutARowAsksForOne)
{
    const qint64 picked = pickWith([](frmAccList& w) {
        w.Command4->click();
        EXPECT_TRUE(Forms::isLoaded<frmAccList>());
        w.Command1->click();
    });
    EXPECT_EQ(picked, 0);
    EXPECT_EQ(pvtest::dialogs().texts(), QStringList{"Select an account in the list first."});
}

// Edit with the server stopped or silent at the account's read: the read's
// failure is said and no editor opens on empty boxes (a Save there would
// rewrite the account from whatever was typed anew).
TEST_F(AccountListTest, EditOnALostServerSaysSoAndOpensNoEditor)
{
    if (!pvtest::onPostgres())
        GTEST_SKIP() << "only a server can stop or fall silent";
    const pvtest::AskedSoon soon;
    pvtest::stoppedThenSilent(
        [&](pvtest::ThroughRelay* relay) {
            frmAccList& w = open();
            w.Command4->setEnabled(false);   // as the cheque window opens it for managing
            w.FG->setRow(2);
            pvtest::dialogs().clear();
            {
                const pvtest::ServerAway away(relay);
                w.Command2->click();
            }
            EXPECT_EQ(pvtest::dialogs().texts(), QStringList{con().lostServerText()});
            EXPECT_FALSE(Forms::isLoaded<frmAccount>()) << "no editor on empty boxes";
            Forms::unloadAll();
        },
        [] {});
}

TEST_F(AccountListTest, ManagementEditsAndAddsThroughTheAccountWindow)
{
    frmAccList& w = open();
    w.Command4->setEnabled(false);   // as the cheque window opens it for managing

    w.Command2->click();   // no row selected: nothing
    EXPECT_FALSE(Forms::isLoaded<frmAccount>());

    w.FG->setRow(2);
    w.Command2->click();
    ASSERT_TRUE(Forms::isLoaded<frmAccount>());
    EXPECT_EQ(form<frmAccount>().txtBcode->text(), "MID");
    EXPECT_EQ(session().listRow, 2);

    choose(w, "ZED-1");
    w.Command5->click();
    EXPECT_EQ(form<frmAccount>().txtBcode->text(), "ZED");
    EXPECT_EQ(session().listRow, 3);

    emit w.FG->gridDoubleClicked();   // picks nothing in this mode
    EXPECT_TRUE(Forms::isLoaded<frmAccList>());
    EXPECT_EQ(session().pickedAccAutokey, 0);

    // Renaming the account moves it in the bank code order; the list shows
    // it when it is active again and keeps the remembered row selected.
    frmAccount& edit = form<frmAccount>();
    edit.txtBcode->setText("aaa");
    edit.Command2->click();
    w.Form_Activate();
    EXPECT_EQ(gridRows(w).first(), "1|AAA|Bank ZED|1|Yes");
    EXPECT_EQ(searchEntries(w), (QStringList{"AAA-1", "ABC-2", "MID-3"}));
    EXPECT_EQ(w.FG->row(), 3);

    w.Command3->click();
    ASSERT_TRUE(Forms::isLoaded<frmAccount>());
    EXPECT_TRUE(form<frmAccount>().lblRef->text().isEmpty());
}

TEST_F(AccountListTest, RememberedRowIsSelectedWhenItExists)
{
    const struct { int listRow, selected; } cases[] = {{0, 0}, {2, 2}, {3, 3}, {9, 0}};
    for (const auto& c : cases) {
        session().listRow = c.listRow;
        EXPECT_EQ(open().FG->row(), c.selected) << c.listRow;
        Forms::unload<frmAccList>();
    }
}

TEST_F(AccountListTest, TheShowAllCaptionIsWhiteOnTheStripsColour)
{
    frmAccList& w = open();
    w.show();
    const QColor strip = w.Picture1->palette().color(QPalette::Window);
    const QImage box = w.chkAll->grab().toImage();
    // Beside the caption the box shows the strip's colour ...
    EXPECT_EQ(box.pixelColor(box.width() - 2, box.height() / 2), strip);
    // ... and the caption is drawn in white on it.
    QStyleOptionButton option;
    option.initFrom(w.chkAll);
    option.text = w.chkAll->text();
    const QRect caption =
        w.chkAll->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, w.chkAll) & box.rect();
    int lightest = 0;
    for (int y = caption.top(); y <= caption.bottom(); ++y)
        for (int x = caption.left(); x <= caption.right(); ++x)
            lightest = std::max(lightest, box.pixelColor(x, y).lightness());
    EXPECT_GE(lightest, 250);
    EXPECT_LT(strip.lightness(), 160);
}

TEST_F(AccountListTest, CloseRebuildsTheChequeWindowsBankMenu)
{
    auto bankMenu = [] {
        QStringList labels;
        for (auto it = form<frmMain>().bankname.begin(); it != form<frmMain>().bankname.end(); ++it)
            if (it.key() >= 2)
                labels << it.value()->text();
        return labels;
    };
    form<frmMain>();
    ASSERT_EQ(bankMenu(), QStringList());
    // A design given meanwhile, as an import does.
    ASSERT_NE(accounts::storeDesign(mid, pvtest::sampleDesign()), accounts::DesignStore::Failed);

    open().close();   // the close box rebuilds nothing
    EXPECT_EQ(bankMenu(), QStringList());
    open().Command1->click();
    EXPECT_EQ(bankMenu(), QStringList{"MID-3"});
}
