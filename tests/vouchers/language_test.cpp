// The shipped language files cover the voucher windows and print forms.
#include "languagecheck.h"
#include "vouchers/frmPV.h"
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
        pvtest::expectLanguageSection(form<frmPV>(), file, {"lblTotal"});
        pvtest::expectLanguageSection(form<frmRV>(), file, {"Label3"});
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
    // The voucher windows take their captions, the Delete question and the
    // grid's headings from the file.
    frmRV& rv = form<frmRV>();
    EXPECT_EQ(rv.windowTitle(), QString::fromUtf8("سند قبض"));
    EXPECT_EQ(rv.FG->textMatrix(0, 3), QString::fromUtf8("البيان"));
    EXPECT_EQ(form<frmPV>().lbl1->text(), QString::fromUtf8("هل تريد حذف السند؟"));
}

} // namespace
