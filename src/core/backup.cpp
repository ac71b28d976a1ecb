#include "core/backup.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>
#include <sqlite3.h>

#include "core/config.h"
#include "core/connection.h"
#include "core/schema.h"

namespace pv::backup {

namespace {

const QString localName = QStringLiteral("Quelvar.mdb");
const QString pictureName = QStringLiteral("imData.mdb");

// The tables every main database of this system has held from its first version.
QStringList mainTableNames()
{
    return {QStringLiteral("tblCompMain"), QStringLiteral("tblLogin"),       QStringLiteral("tblAccount"),
            QStringLiteral("tblChequeDet"), QStringLiteral("tblBankDetails"), QStringLiteral("tblBankSettings")};
}

QString absolute(const QString& path)
{
    if (path.isEmpty())
        return path;
    return QDir::cleanPath(QDir(programFolder()).absoluteFilePath(path));
}

struct Sqlite {
    sqlite3* db = nullptr;
    ~Sqlite() { sqlite3_close(db); }
    QString error() const { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory"); }
};

bool openSqlite(Sqlite& s, const QString& path, int flags, QString* error)
{
    if (sqlite3_open_v2(path.toUtf8().constData(), &s.db, flags, nullptr) == SQLITE_OK)
        return true;
    if (error)
        *error = s.error();
    return false;
}

// Runs a query whose first column of the first row is a text.
bool firstText(Sqlite& s, const char* sql, const QString& param, QString& out)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(s.db, sql, -1, &st, nullptr) != SQLITE_OK)
        return false;
    const QByteArray p = param.toUtf8();
    if (!param.isNull())
        sqlite3_bind_text(st, 1, p.constData(), int(p.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW)
        out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// A unique file name beside `target` that the copy is written to first.
QString stagingName(const QString& target)
{
    QTemporaryFile f(target + QStringLiteral(".partial-XXXXXX"));
    f.setAutoRemove(false);
    if (!f.open())
        return {};
    return f.fileName();
}

bool renameOver(const QString& from, const QString& to, QString* error)
{
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(from.toStdString()), std::filesystem::path(to.toStdString()), ec);
    if (ec) {
        setError(error, QStringLiteral("%1 could not be renamed to %2: %3")
                            .arg(from, to, QString::fromStdString(ec.message())));
        return false;
    }
    return true;
}

// Writes a consistent copy of `source` into `staged`, an empty file.
bool snapshot(const QString& source, const QString& staged, QString* error)
{
    if (!QFileInfo::exists(source)) {
        setError(error, QStringLiteral("%1 does not exist.").arg(QDir::toNativeSeparators(source)));
        return false;
    }
    Sqlite from, to;
    if (!openSqlite(from, source, SQLITE_OPEN_READONLY, error)
        || !openSqlite(to, staged, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error))
        return false;
    sqlite3_busy_timeout(from.db, 10000);
    sqlite3_backup* b = sqlite3_backup_init(to.db, "main", from.db, "main");
    if (!b) {
        setError(error, to.error());
        return false;
    }
    int rc = SQLITE_OK;
    // Another program writing the file makes the copy wait and start over.
    for (int attempt = 0; attempt < 200; ++attempt) {
        rc = sqlite3_backup_step(b, -1);
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
            break;
        sqlite3_sleep(50);
    }
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE) {
        setError(error, QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(source), QString::fromUtf8(sqlite3_errstr(rc))));
        return false;
    }
    if (sqlite3_errcode(to.db) != SQLITE_OK) {
        setError(error, to.error());
        return false;
    }
    return true;
}

// A staged copy of source next to target; empty (with the reason) on failure.
QString stageCopy(const QString& source, const QString& target, QString* error)
{
    const QString staged = stagingName(target);
    if (staged.isEmpty()) {
        setError(error, QStringLiteral("No file can be written in %1.")
                            .arg(QDir::toNativeSeparators(QFileInfo(target).absolutePath())));
        return {};
    }
    if (!snapshot(source, staged, error)) {
        QFile::remove(staged);
        return {};
    }
    return staged;
}

// A journal beside a database file means a program has it open or was
// stopped in the middle of a change: replacing the file then would tear it.
QString openJournal(const QString& path)
{
    for (const char* suffix : {"-wal", "-journal"})
        if (QFileInfo::exists(path + QLatin1String(suffix)))
            return path + QLatin1String(suffix);
    return {};
}

} // namespace

bool mainOnServer()
{
    const std::optional<db::ConnectionInfo> connInfo = mainConnectionInfo();
    return connInfo && connInfo->engine == db::Engine::Postgres;
}

QVector<DbFile> localFiles()
{
    const QString local = absolute(getDbPath());
    QVector<DbFile> files;
    files.push_back({local, localName, mainTableNames(), !mainOnServer()});
    files.push_back({absolute(imageDbPath(local)), pictureName, {schema::imageTable().name}, true});
    const std::optional<db::ConnectionInfo> connInfo = mainConnectionInfo();
    if (connInfo && connInfo->engine == db::Engine::Sqlite && !sameFile(connInfo->database, local)) {
        QString name = QFileInfo(connInfo->database).fileName();
        if (name.compare(localName, Qt::CaseInsensitive) == 0 || name.compare(pictureName, Qt::CaseInsensitive) == 0)
            name.prepend(QStringLiteral("main-"));
        files.push_back({connInfo->database, name, mainTableNames(), true});
    }
    return files;
}

bool sameFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QFileInfo fa(a), fb(b);
    const QString ca = fa.exists() ? fa.canonicalFilePath() : fa.absoluteFilePath();
    const QString cb = fb.exists() ? fb.canonicalFilePath() : fb.absoluteFilePath();
    return QDir::cleanPath(ca) == QDir::cleanPath(cb);
}

bool copyDatabase(const QString& source, const QString& target, QString* error)
{
    const QString staged = stageCopy(source, target, error);
    if (staged.isEmpty())
        return false;
    if (!renameOver(staged, target, error)) {
        QFile::remove(staged);
        return false;
    }
    return true;
}

bool checkDatabase(const QString& path, const QStringList& tables, QString* error)
{
    const QString shown = QDir::toNativeSeparators(path);
    if (!QFileInfo(path).isFile()) {
        setError(error, QStringLiteral("%1 does not exist.").arg(shown));
        return false;
    }
    Sqlite s;
    if (!openSqlite(s, path, SQLITE_OPEN_READONLY, error))
        return false;
    QString verdict;
    if (!firstText(s, "PRAGMA integrity_check", QString(), verdict)) {
        setError(error, QStringLiteral("%1 is not a database: %2").arg(shown, s.error()));
        return false;
    }
    if (verdict != QLatin1String("ok")) {
        setError(error, QStringLiteral("%1 is damaged: %2").arg(shown, verdict));
        return false;
    }
    for (const QString& t : tables) {
        QString count;
        if (!firstText(s, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE", t, count)
            || count.toInt() == 0) {
            setError(error, QStringLiteral("%1 is not a database of this program: it has no table %2.").arg(shown, t));
            return false;
        }
    }
    if (tables.contains(QStringLiteral("tblCompMain"))) {
        db::Connection con(QStringLiteral("pvBackupCheck"));
        db::ConnectionInfo connInfo;
        connInfo.database = path;
        if (!con.open(connInfo)) {
            setError(error, QStringLiteral("%1: %2").arg(shown, con.lastError()));
            return false;
        }
        const int version = schema::storedVersion(con);
        con.close();
        if (version > schema::currentVersion()) {
            setError(error, QStringLiteral("%1 was made by a newer version of the program (schema %2, this program %3).")
                                .arg(shown)
                                .arg(version)
                                .arg(schema::currentVersion()));
            return false;
        }
    }
    return true;
}

Outcome backupTo(const QString& folder)
{
    Outcome out;
    for (const DbFile& f : localFiles()) {
        if (!f.required && !QFileInfo::exists(f.path))
            continue;
        if (!copyDatabase(f.path, QDir(folder).filePath(f.name), &out.error))
            return out;
        out.files << f.path;
    }
    out.ok = true;
    return out;
}

Outcome restoreFrom(const QString& chosen)
{
    Outcome out;
    struct Step {
        DbFile file;
        QString source;
        QString staged;
        QString previous;
        bool replaced = false;
    };
    QVector<Step> steps;
    const QString chosenLocal = chosen.contains(localName, Qt::CaseSensitive)
        ? chosen
        : QString(chosen).replace(pictureName, localName, Qt::CaseSensitive);
    const QString folder = QFileInfo(chosen).absolutePath();
    for (const DbFile& f : localFiles()) {
        Step s{f, {}, {}, {}, false};
        if (f.name == localName)
            s.source = chosenLocal;
        else if (f.name == pictureName)
            s.source = QString(chosenLocal).replace(localName, pictureName, Qt::CaseSensitive);
        else
            s.source = QDir(folder).filePath(f.name);
        // A file the backup may lack (the local file of a server
        // installation) is brought back only when the backup has it.
        if (!f.required && !QFileInfo::exists(s.source))
            continue;
        steps.push_back(s);
    }

    // Everything is checked before anything is touched.
    for (const Step& s : steps) {
        if (sameFile(s.source, s.file.path)) {
            out.error = QStringLiteral("%1 is the file in use.").arg(QDir::toNativeSeparators(s.source));
            return out;
        }
        if (!checkDatabase(s.source, s.file.tables, &out.error))
            return out;
        const QString journal = openJournal(s.file.path);
        if (!journal.isEmpty()) {
            out.error = QStringLiteral("%1 is in use by another program (%2 exists); nothing was restored.")
                            .arg(QDir::toNativeSeparators(s.file.path), QDir::toNativeSeparators(journal));
            return out;
        }
    }

    auto discard = [&] {
        for (Step& s : steps) {
            if (!s.staged.isEmpty())
                QFile::remove(s.staged);
            if (s.replaced) {
                QFile::remove(s.file.path);
                s.replaced = false;
            }
            if (!s.previous.isEmpty()) {
                QString ignored;
                renameOver(s.previous, s.file.path, &ignored);
            }
        }
    };
    for (Step& s : steps) {
        s.staged = stageCopy(s.source, s.file.path, &out.error);
        if (s.staged.isEmpty()) {
            discard();
            return out;
        }
    }
    // The files in use step aside, the copies take their names; a failure
    // puts every file in use back.
    for (Step& s : steps) {
        if (QFileInfo::exists(s.file.path)) {
            const QString aside = stagingName(s.file.path + QStringLiteral(".previous"));
            if (aside.isEmpty() || !renameOver(s.file.path, aside, &out.error)) {
                if (out.error.isEmpty())
                    out.error = QStringLiteral("%1 could not be set aside.").arg(QDir::toNativeSeparators(s.file.path));
                QFile::remove(aside);
                discard();
                return out;
            }
            s.previous = aside;
        }
        if (!renameOver(s.staged, s.file.path, &out.error)) {
            discard();
            return out;
        }
        s.staged.clear();
        s.replaced = true;
    }
    for (const Step& s : steps) {
        if (!s.previous.isEmpty())
            QFile::remove(s.previous);
        out.files << s.file.path;
    }
    out.ok = true;
    return out;
}

} // namespace pv::backup
