// The shipped language files cover the windows of the accounts: every key
// of a window's section names one of its controls, and every control that
// shows a caption has a key.
#include <QScreen>
#include <functional>

#include "languagecheck.h"
#include "masterdata/frmAccList.h"
#include "masterdata/frmAccount.h"
#include "masterdata/frmAddParty.h"
#include "masterdata/frmCompLst.h"
#include "masterdata/frmCompany.h"
#include "masterdata/frmImportComp.h"
#include "masterdata/frmPChange.h"
#include "masterdata/frmPartyLst.h"
#include "masterdata/frmUser.h"
#include "masterdata_fixture.h"

using namespace pv;

namespace {

// Adds nothing to MasterDataTest, so each test starts with a fresh program database, the shipped
// language files and company 1's session signed in as "User".
class LanguageFileTest : public pvtest::MasterDataTest {};

} // namespace

TEST_F(LanguageFileTest, AccountWindowsHaveTheirSections)
{
    // Entry i must match entry i of session().languageFiles set below, because uiLanguageIndex
    // picks both the file and the expected captions.
    const struct { QString file, account, list; } languages[] = {
        {"English_lng.ini", "Create Bank Account", "Account List"},
        {"Arabic_lng.ini", QString::fromUtf8("إنشاء حساب بنكي"), QString::fromUtf8("قائمة الحسابات")},
    };
    session().languageFiles = {{"English", "English_lng.ini"}, {"Arabic", "Arabic_lng.ini"}};
    for (int i = 0; i < 2; ++i) {
        // Set before form<>() so the window built in this pass reads its captions from this
        // language file.
        session().uiLanguageIndex = i;
        frmAccount& account = form<frmAccount>();
        pvtest::expectLanguageSection(account, languages[i].file);
        EXPECT_EQ(account.windowTitle(), languages[i].account);
        frmAccList& list = form<frmAccList>();
        pvtest::expectLanguageSection(list, languages[i].file);
        EXPECT_EQ(list.windowTitle(), languages[i].list);
        // The third column's heading is checked per language: "Bank Code" in English and its
        // Arabic text otherwise.
        EXPECT_EQ(list.FG->textMatrix(0, 2), i == 0 ? QString("Bank Code") : QString::fromUtf8("رمز البنك"));
        // Column 6 takes its width from the blanks of its heading.
        EXPECT_TRUE(list.FG->textMatrix(0, 6).trimmed().isEmpty());
        // The width must exceed 400 even though the heading holds only blanks.
        EXPECT_GT(list.FG->colWidth(6), 400);
        // Unloading every window means the next pass builds them again under the other language
        // instead of reusing the ones already made.
        Forms::unloadAll();
    }
}

TEST_F(LanguageFileTest, PayeeUserAndCompanyWindowsHaveTheirSections)
{
    const struct { QString file, payees, company, heading; } languages[] = {
        {"English_lng.ini", "Party Name List", "Company", "Party Name"},
        {"Arabic_lng.ini", QString::fromUtf8("قائمة المستفيدين"), QString::fromUtf8("الشركة"),
         QString::fromUtf8("اسم المستفيد")},
    };
    session().languageFiles = {{"English", "English_lng.ini"}, {"Arabic", "Arabic_lng.ini"}};
    // Raised from the fixture's "User" to "Admin" before any window is built in this test.
    session().curUserType = "Admin";
    for (int i = 0; i < 2; ++i) {
        session().uiLanguageIndex = i;
        frmPartyLst& list = form<frmPartyLst>();
        pvtest::expectLanguageSection(list, languages[i].file);
        EXPECT_EQ(list.windowTitle(), languages[i].payees);
        EXPECT_EQ(list.FG->textMatrix(0, 2), languages[i].heading);
        pvtest::expectLanguageSection(form<frmAddParty>(), languages[i].file);
        pvtest::expectLanguageSection(form<frmImportComp>(), languages[i].file);
        pvtest::expectLanguageSection(form<frmUser>(), languages[i].file);
        pvtest::expectLanguageSection(form<frmPChange>(), languages[i].file);
        pvtest::expectLanguageSection(form<frmCompLst>(), languages[i].file);
        pvtest::expectLanguageSection(form<frmCompany>(), languages[i].file);
        EXPECT_EQ(form<frmCompany>().windowTitle(), languages[i].company);
        Forms::unloadAll();
    }
}

// The account, payee, company and user windows open in the middle of the
// screen.
TEST_F(LanguageFileTest, TheListAndEntryWindowsOpenCentred)
{
    // Each window is built by a lambda only when the loop reaches it, after the previous one was
    // unloaded; std::ref returns it as the common pv::Window base.
    const std::function<pv::Window&()> windows[] = {
        [] { return std::ref<pv::Window>(form<frmAccount>()); },  [] { return std::ref<pv::Window>(form<frmAccList>()); },
        [] { return std::ref<pv::Window>(form<frmPartyLst>()); }, [] { return std::ref<pv::Window>(form<frmAddParty>()); },
        [] { return std::ref<pv::Window>(form<frmUser>()); },     [] { return std::ref<pv::Window>(form<frmCompLst>()); },
    };
    for (const auto& open : windows) {
        pv::Window& w = open();
        SCOPED_TRACE(w.objectName().toStdString());
        const QPoint middle = w.screen()->availableGeometry().center();
        // A Manhattan distance of up to 2 pixels is allowed, so centres at (960,540) and (961,541)
        // still pass.
        EXPECT_LE((w.geometry().center() - middle).manhattanLength(), 2);
        Forms::unloadAll();
    }
}
