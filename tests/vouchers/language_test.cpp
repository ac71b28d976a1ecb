// The shipped language files cover the voucher windows and print forms.
#include "languagecheck.h"
#include "vouchers/frmPVCh.h"
#include "vouchers/frmRP.h"
#include "vouchers/frmRPV.h"
#include "vouchers_fixture.h"

using namespace pv;

namespace {

class VoucherLanguageTest : public pvtest::VoucherTest {};

TEST_F(VoucherLanguageTest, VoucherWindowsHaveTheirSections)
{
    session().languageFiles = {{"English", "English_lng.ini"}, {"Arabic", "Arabic_lng.ini"}};
    for (const QString file : {"English_lng.ini", "Arabic_lng.ini"}) {
        session().uiLanguageIndex = file.startsWith("Arabic") ? 1 : 0;
        pvtest::expectLanguageSection(form<frmPVCh>(), file, {"lblTotal"});
        pvtest::expectLanguageSection(form<frmRP>(), file, {"lblAmt", "lblTotal"});
        pvtest::expectLanguageSection(form<frmRP2>(), file, {"lblAmt"});
        pvtest::expectLanguageSection(form<frmRPV>(), file);
        Forms::unloadAll();
    }
    // The print forms take their captions from the file; an empty signature
    // caption hides its line.
    session().uiLanguageIndex = 1;
    frmRP& rp = form<frmRP>();
    EXPECT_EQ(rp.Label1->text(), QString::fromUtf8("سند صرف"));
    rp.Label2[9]->clear();
    rp.Form_Activate();
    EXPECT_TRUE(rp.Line1[2]->isHidden());
    EXPECT_FALSE(rp.Line1[1]->isHidden());
}

} // namespace
