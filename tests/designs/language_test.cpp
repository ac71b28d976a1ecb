// The shipped language files cover the settings dialog and its help window:
// every key of a window's section names one of its controls, every control
// that shows a caption of its own has a key, and the section's key list fits
// the buffer it is read with.
#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>

#include "core/lang.h"
#include "designs/frmOrientHelp.h"
#include "designs/frmSettings.h"
#include "designs_fixture.h"

using namespace pv;

namespace {

class LanguageFileTest : public dstest::DesignsTest {
protected:
    static QStringList sectionKeys(const QString& file, const QString& section)
    {
        return readIni(QDir(languageFolder()).filePath(file), section, QString(), QString())
            .split(QChar(0), Qt::SkipEmptyParts);
    }

    static QString keyOf(const QObject* control)
    {
        const int i = controlIndex(control);
        return i < 0 ? control->objectName() : QStringLiteral("%1(%2)").arg(control->objectName()).arg(i);
    }

    // Captions the window writes itself (previews, the account key, arrows).
    static void expectCovered(Window& w, const QString& file, const QStringList& ownCaptions)
    {
        SCOPED_TRACE((file + " [" + w.objectName() + "]").toStdString());
        const QStringList keys = sectionKeys(file, w.objectName());
        ASSERT_GT(keys.size(), 1);
        for (const QString& key : keys.mid(1)) {
            QString name;
            int index = 0;
            const bool indexed = splitIndexedName(key, name, index);
            EXPECT_NE(w.control(name, indexed ? index : -1), nullptr) << key.toStdString();
        }
        for (QObject* c : w.controls()) {
            const bool captioned = qobject_cast<QLabel*>(c) || qobject_cast<QAbstractButton*>(c)
                                   || qobject_cast<QGroupBox*>(c);
            if (captioned && !captionOf(c).isEmpty() && !ownCaptions.contains(c->objectName())) {
                EXPECT_TRUE(keys.contains(keyOf(c), Qt::CaseInsensitive)) << keyOf(c).toStdString();
            }
        }
    }
};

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
        expectCovered(s, languages[i].file, {"lblTest", "Label13", "lblRef", "FrameCommand3", "FrameCommand4"});
        EXPECT_EQ(s.windowTitle(), languages[i].caption);
        EXPECT_EQ(s.Command1->text(), languages[i].save);
        EXPECT_EQ(s.Label2[3]->text(), languages[i].supporting);
        expectCovered(form<frmOrientHelp>(), languages[i].file, {});
        Forms::unloadAll();
    }
}
