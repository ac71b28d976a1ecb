/*
 * Interface texts come from INI language files, read through a 450-character profile buffer.
 * loadLanguageList fills the combo box and session().languageFiles side by side, so their indexes
 * match. applyLanguage finds the file by that index and reads the window's section. It then writes
 * each key's value into the control the key names, using splitIndexedName. useToolkitTexts swaps
 * in the toolkit's own translator for a language found by its English name.
 */
#include "core/lang.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QSignalBlocker>
#include <QTranslator>

#include "core/config.h"
#include "core/session.h"
#include "platform/dialogs.h"
#include "platform/inifile.h"
#include "platform/window.h"

namespace pv {

namespace {
// Buffer length, in characters, for every profile read. Longer values and key lists come back cut.
constexpr int iniBufferSize = 450;
} // namespace

QString languageFolder()
{
    return QDir(programFolder()).filePath(QStringLiteral("LNG"));
}

QString readIni(const QString& path, const QString& section, const QString& key, const QString& defaultValue)
{
    return ini::readProfileString(path, section, key, defaultValue, iniBufferSize);
}

bool splitIndexedName(const QString& key, QString& name, int& index)
{
    index = 0;
    // Example: for "Label1(3)", open is 6, close is 8, and the text between them is "3".
    const qsizetype open = key.indexOf(QLatin1Char('('));
    if (open < 0) {
        name = key;
        return false;
    }
    name = key.left(open);
    const qsizetype close = key.indexOf(QLatin1Char(')'), open + 1);
    if (close < 0)
        return false;
    bool ok = false;
    // The element number must fit a 16-bit signed value. " 3 " reads as 3 after trimming; "3a"
    // fails.
    const short n = key.mid(open + 1, close - open - 1).trimmed().toShort(&ok);
    if (!ok)
        return false;
    index = n;
    return true;
}

bool loadLanguageList(Window& window, QComboBox& box)
{
    // Files are sorted by name ignoring case, so the list keeps the same order across file
    // systems.
    const QDir folder(languageFolder());
    const QStringList files = folder.entryList({QStringLiteral("*_lng.ini")}, QDir::Files,
                                               QDir::Name | QDir::IgnoreCase);
    if (files.isEmpty())
        return false;
    auto& table = session().languageFiles;
    table.clear();
    for (const QString& file : files) {
        const QString name = readIni(folder.filePath(file), QStringLiteral("IDENTIFICATION"),
                                     QStringLiteral("language"), QString());
        if (name.isEmpty()) {
            dlg::msgBox(QStringLiteral("The language file ") + file + QStringLiteral(" is bad. Skipping."),
                        dlg::Buttons::Ok, QStringLiteral("Error reading language file"), dlg::Icon::Information,
                        &window);
            continue;
        }
        table.push_back({name, file});
        // Adding items must not choose one: the caller selects the remembered entry.
        const QSignalBlocker quiet(&box);
        // The current index is restored as well, because adding the first item to an empty box
        // would make that item current.
        const int current = box.currentIndex();
        box.addItem(name);
        box.setCurrentIndex(current);
    }
    return box.count() > 0;
}

void applyLanguage(int index, Window& window)
{
    const auto& table = session().languageFiles;
    // An index out of range leaves the path empty, which is handled as a missing file.
    const QString file = index >= 0 && index < table.size() ? table[index].fileName : QString();
    const QString path = file.isEmpty() ? QString() : QDir(languageFolder()).filePath(file);
    const QString section = window.name();

    // A null key asks for the section's key names, each followed by a NUL character. An empty
    // result means the file has no section for this window.
    const QString keyList = readIni(path, section, QString(), QString());
    if (keyList.isEmpty())
        return;
    // The first key in file order holds the window caption.
    const QString firstKey = keyList.section(QChar(0), 0, 0);
    window.setWindowTitle(readIni(path, section, firstKey, QString()));

    // Every key, the first included, is also tried as a control name.
    for (const QString& key : ini::completeKeyNames(keyList)) {
        QString name;
        int element = 0;
        const bool indexed = splitIndexedName(key, name, element);
        // -1 asks for a control that is not part of an array. Keys that name no control give null
        // and are skipped.
        QObject* control = window.control(name, indexed ? element : -1);
        if (control)
            setCaption(control, readIni(path, section, key, QString()));
    }
}

bool useToolkitTexts(const QString& languageName)
{
    // The translator this function installed last, kept so the next call can remove it.
    static QTranslator* installed = nullptr;
    // The toolkit's Arabic texts carry its right-to-left layout direction,
    // which the application would take on at the next language change and
    // mirror every window. The windows keep their designed left-to-right
    // layout; the few controls that read from the right in Arabic turn
    // themselves. Set once, the direction no longer follows the texts.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    // Removed before the search, so choosing English or an unknown language also drops an earlier
    // toolkit translation.
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    // The language files name their language in English, as the locale
    // names its language.
    for (int l = QLocale::AnyLanguage + 1; l <= QLocale::LastLanguage; ++l) {
        const auto language = QLocale::Language(l);
        if (QLocale::languageToString(language).compare(languageName, Qt::CaseInsensitive) != 0)
            continue;
        // The toolkit's texts are English already, so no translator is loaded; the result is still
        // false.
        if (language == QLocale::English)
            return false;
        auto* translator = new QTranslator;
        // Looks in the toolkit's translations folder for a qtbase file named by the locale with
        // "_" as the separator.
        if (!translator->load(QLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"),
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            delete translator;
            return false;
        }
        QCoreApplication::installTranslator(translator);
        // The translator stays owned here and is deleted by the next call.
        installed = translator;
        return true;
    }
    return false;
}

} // namespace pv
