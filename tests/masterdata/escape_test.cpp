// Escape in an open list of a window closes the list only: the window stays
// with what was typed into it, and the next Escape is the window's own.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

#include "masterdata/frmAccList.h"
#include "masterdata/frmAccount.h"
#include "masterdata/frmPartyLst.h"
#include "masterdata/frmUser.h"
#include "masterdata_fixture.h"
#include "userinput.h"

using namespace pv;

namespace {

class EscapeTest : public pvtest::MasterDataTest {
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        session().curUserType = QStringLiteral("Admin");
        // Something in each list.
        company(QStringLiteral("Harbour Supplies"));
        account(1, QStringLiteral("HARB"), QStringLiteral("0001"));
        db::insert(con(), QStringLiteral("tblPartyName"),
                   {{QStringLiteral("compAutokey"), 1}, {QStringLiteral("partyname"), QStringLiteral("Harbour Traders")},
                    {QStringLiteral("active"), QStringLiteral("1")}},
                   QStringLiteral("partyAutokey"));
    }
};

// A window as the test meets it: the box the user types into before
// opening the list (none where the list's own box takes the typing), the
// list, and the button the window's Escape presses.
struct Parts {
    Window* window;
    QLineEdit* typedInto;
    QComboBox* list;
    QAbstractButton* escape;
};

template <class W>
W& shown()
{
    W& w = form<W>();
    w.showModeless();
    QApplication::setActiveWindow(&w);
    return w;
}

} // namespace

TEST_F(EscapeTest, EscapeInAnOpenListClosesOnlyTheList)
{
    const struct {
        const char* window;
        std::function<Parts()> open;
    } cases[] = {
        {"frmUser, no user type chosen yet",
         [] {
             auto& w = shown<frmUser>();
             return Parts{&w, w.Text1, w.Combo1, w.Command2};
         }},
        {"frmAccount",
         [] {
             auto& w = shown<frmAccount>();
             return Parts{&w, w.txtBankName, w.cmbComp, w.Command4};
         }},
        {"frmAccList",
         [] {
             auto& w = shown<frmAccList>();
             return Parts{&w, nullptr, w.Combo1, w.Command1};
         }},
        {"frmPartyLst, type-ahead list",
         [] {
             auto& w = shown<frmPartyLst>();
             return Parts{&w, nullptr, w.cmbComp, w.Command1};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        const Parts p = c.open();
        std::function<QString()> held;
        std::function<void()> openList;
        if (p.typedInto) {
            pvtest::typeInto(p.typedInto, "Harbour Bank");
            held = [box = p.typedInto] { return box->text(); };
        } else {
            held = [box = p.list] { return box->currentText(); };
        }
        if (p.list->isEditable()) {
            // A type-ahead box opens its list as the user types.
            openList = [box = p.list] {
                pvtest::focusOn(box);
                box->setEditText(QString());
                QTest::keyClicks(QApplication::focusWidget(), "Harb");
            };
        } else {
            openList = [box = p.list] { pvtest::clickArrow(box); };
        }
        pvtest::escapeClosesOnlyTheOpenList(p.window, openList, p.escape, held);
        Forms::unloadAll();
        pvtest::flushDeletes();
    }
}
