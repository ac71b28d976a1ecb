/*
 * Reads the configuration files beside the program through one item reader: readItems splits the
 * decoded text, lastItemOfFile and readDbPath pick the items, and readPathFile and getDbPath copy
 * them into the shared session. dataFolder and imageDbPath only derive paths and leave the session
 * as it is.
 */
#include "core/config.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/session.h"
#include "platform/dialogs.h"
#include "platform/inifile.h"

namespace pv {

namespace {

// The local database file name; the folder rule cuts this many characters
// whatever the file is really called.
constexpr int localDbNameLength = 11;

bool endsItem(QChar c)
{
    return c == QLatin1Char(',') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

} // namespace

// Example: ' "a,b" x,c\r\n' gives "a,b" (the x is dropped) and c; a final delimiter adds no empty
// item, but two delimiters in a row give one.
QStringList readItems(const QString& text)
{
    QStringList items;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
            ++i;
        QString item;
        if (i < n && text[i] == QLatin1Char('"')) {
            ++i;
            while (i < n && text[i] != QLatin1Char('"'))
                item += text[i++];
            // Whatever stands between the closing quote and the delimiter is dropped.
            while (i < n && !endsItem(text[i]))
                ++i;
        } else {
            while (i < n && !endsItem(text[i]))
                item += text[i++];
        }
        if (i < n) {
            // CR followed by LF is one line end, not two items.
            if (text[i] == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            ++i;
        }
        items << item;
    }
    return items;
}

std::optional<QString> lastItemOfFile(const QString& path, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1 cannot be read (%2).\n").arg(path, f.errorString());
        return std::nullopt;
    }
    const QStringList items = readItems(ini::decodeText(f.readAll()));
    // A readable file without items gives an empty string, which readPathFile treats as zero
    // fields.
    return items.isEmpty() ? QString() : items.back();
}

bool readPathFile()
{
    SessionState& s = session();
    const QString path = programFolder() + QStringLiteral("/path.txt");
    QString error;
    std::optional<QString> item = lastItemOfFile(path, &error);
    if (item) {
        // Fields are assigned in order until one is missing; those already assigned stay in the
        // session, and fields past the fourth are ignored.
        const QStringList fields = item->isEmpty() ? QStringList() : item->split(QLatin1Char(';'));
        QString* targets[] = {&s.sqlHost, &s.sqlDatabase, &s.sqlUser, &s.sqlPassword};
        for (int k = 0; k < 4; ++k) {
            if (k >= fields.size()) {
                error = QStringLiteral("path.txt holds %1 of its 4 fields host;database;user;password.\n")
                            .arg(fields.size());
                break;
            }
            *targets[k] = fields[k];
        }
    }
    if (error.isEmpty())
        return true;
    dlg::msgBox(error + QStringLiteral("[Check the path.txt file]"), dlg::Buttons::Ok,
                QStringLiteral("Check the path.txt file"), dlg::Icon::Critical);
    return false;
}

DbPathInfo readDbPath(const QString& folder)
{
    DbPathInfo info;
    const QString file = folder + QStringLiteral("/database.dat");
    // Without database.dat the default file lies in the folder itself, and dbFolder stays unset.
    if (!QFile::exists(file)) {
        info.path = folder + QStringLiteral("/Quelvar.mdb");
        info.dataPath = folder;
        return info;
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return info;
    for (const QString& item : readItems(ini::decodeText(f.readAll()))) {
        info.path = item;
        // An item too short to hold a folder ends the reading; the folders
        // keep what they had.
        if (item.size() < localDbNameLength)
            return info;
        // Example: "C:/d/Quelvar.mdb" (16 characters) gives "C:/d/", keeping the trailing
        // separator; a later item overwrites these results.
        info.dbFolder = item.left(item.size() - localDbNameLength);
        info.dataPath = info.dbFolder;
    }
    return info;
}

QString getDbPath()
{
    DbPathInfo info = readDbPath(programFolder());
    SessionState& s = session();
    // Session values change only for the folders the file actually gave.
    if (info.dataPath)
        s.dataPath = *info.dataPath;
    if (info.dbFolder)
        s.dbFolder = *info.dbFolder;
    return info.path;
}

QString dataFolder()
{
    const QString local = readDbPath(programFolder()).path;
    if (local.isEmpty())
        return programFolder();
    // absoluteFilePath leaves an absolute path as is; cleanPath folds '..' parts before
    // absolutePath takes the containing folder.
    return QFileInfo(QDir::cleanPath(QDir(programFolder()).absoluteFilePath(local))).absolutePath();
}

QString imageDbPath(const QString& localDbPath)
{
    if (localDbPath.size() < localDbNameLength)
        return {};
    // Example: "C:/d/Quelvar.mdb" gives "C:/d/imData.mdb".
    return localDbPath.left(localDbPath.size() - localDbNameLength) + QStringLiteral("imData.mdb");
}

} // namespace pv
