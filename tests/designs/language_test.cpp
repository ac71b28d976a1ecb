// The shipped language files cover the settings dialog and its help window:
// every key of a window's section names one of its controls, every control
// that shows a caption of its own has a key, and the section's key list fits
// the buffer it is read with.
#include "designs/frmOrientHelp.h"
#include "designs/frmSettings.h"
#include "designs_fixture.h"
#include "languagecheck.h"

using namespace pv;

namespace {

class LanguageFileTest : public dstest::DesignsTest {};

} // namespace

TEST_F(LanguageFileTest, SettingsWindowsHaveTheirSections)
{
    const struct {
        QString file, caption, save, supporting;
    } languages[] = {
        {"English_lng.ini", "Settings", "Save", " Supporting Printers"},
        {"Arabic_lng.ini", QString::fromUtf8("الإعدادات"), QString::fromUtf8("حفظ"),
         QString::fromUtf8(" الطابعات المناسبة")},
    };
    session().languageFiles = {{"English", "English_lng.ini"}, {"Arabic", "Arabic_lng.ini"}};
    for (int i = 0; i < 2; ++i) {
        session().uiLanguageIndex = i;
        frmSettings& s = form<frmSettings>();
        pvtest::expectLanguageSection(s, languages[i].file, {"lblTest", "Label13", "lblRef", "FrameCommand3", "FrameCommand4"});
        EXPECT_EQ(s.windowTitle(), languages[i].caption);
        EXPECT_EQ(s.Command1->text(), languages[i].save);
        EXPECT_EQ(s.Label2[3]->text(), languages[i].supporting);
        pvtest::expectLanguageSection(form<frmOrientHelp>(), languages[i].file);
        Forms::unloadAll();
    }
}
