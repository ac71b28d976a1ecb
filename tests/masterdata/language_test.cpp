// The shipped language files cover the windows of the accounts: every key
// of a window's section names one of its controls, and every control that
// shows a caption has a key.
#include <QAbstractButton>
#include <QLabel>

#include "core/lang.h"
#include "masterdata/frmAccList.h"
#include "masterdata/frmAccount.h"
#include "masterdata_fixture.h"

using namespace pv;

namespace {

class LanguageFileTest : public pvtest::MasterDataTest {
protected:
    static QStringList sectionKeys(const QString& file, const QString& section)
    {
        const QString list = readIni(QDir(languageFolder()).filePath(file), section, QString(), QString());
        return list.split(QChar(0), Qt::SkipEmptyParts);
    }

    static QString keyOf(const QObject* control)
    {
        const int i = controlIndex(control);
        return i < 0 ? control->objectName() : QStringLiteral("%1(%2)").arg(control->objectName()).arg(i);
    }

    static void expectCovered(Window& w, const QString& file)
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
            const bool captioned = qobject_cast<QLabel*>(c) || qobject_cast<QAbstractButton*>(c);
            if (captioned && !captionOf(c).isEmpty()) {
                EXPECT_TRUE(keys.contains(keyOf(c), Qt::CaseInsensitive)) << keyOf(c).toStdString();
            }
        }
    }
};

} // namespace

TEST_F(LanguageFileTest, AccountWindowsHaveTheirSections)
{
    const struct { QString file, account, list; } languages[] = {
        {"English_lng.ini", "Create Bank Account", "Account List"},
        {"Arabic_lng.ini", QString::fromUtf8("إنشاء حساب بنكي"), QString::fromUtf8("قائمة الحسابات")},
    };
    session().languageFiles = {{"English", "English_lng.ini"}, {"Arabic", "Arabic_lng.ini"}};
    for (int i = 0; i < 2; ++i) {
        session().uiLanguageIndex = i;
        frmAccount& account = form<frmAccount>();
        expectCovered(account, languages[i].file);
        EXPECT_EQ(account.windowTitle(), languages[i].account);
        frmAccList& list = form<frmAccList>();
        expectCovered(list, languages[i].file);
        EXPECT_EQ(list.windowTitle(), languages[i].list);
        EXPECT_EQ(list.FG->textMatrix(0, 2), i == 0 ? QString("Bank Code") : QString::fromUtf8("رمز البنك"));
        // Column 6 takes its width from the blanks of its heading.
        EXPECT_TRUE(list.FG->textMatrix(0, 6).trimmed().isEmpty());
        EXPECT_GT(list.FG->colWidth(6), 400);
        Forms::unloadAll();
    }
}
