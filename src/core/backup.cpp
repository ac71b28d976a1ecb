#include "core/backup.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <functional>
#include <optional>
#include <filesystem>
#include <sqlite3.h>

#include "core/config.h"
#include "core/connection.h"
#include "core/probes.h"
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

bool removeFile(const QString& path, QString* error)
{
    if (!QFileInfo::exists(path) || QFile::remove(path))
        return true;
    setError(error, QStringLiteral("%1 could not be removed.").arg(QDir::toNativeSeparators(path)));
    return false;
}

std::function<bool(const QString&)>& interruptionHook()
{
    static std::function<bool(const QString&)> hook;
    return hook;
}

// True when a test asks the work to stop here as if the process had died.
bool diesAt(const QString& step)
{
    return interruptionHook() && interruptionHook()(step);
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

// The names a restore gives its work beside each file it replaces, and its
// journal beside the local database file. Fixed names let the next start
// find them whatever stopped the restore.
const QString stagedSuffix = QStringLiteral(".restoring");
const QString asideSuffix = QStringLiteral(".replaced");
const QString journalSuffix = QStringLiteral(".restore");
// A backup writes each file under this name in the backup folder first.
const QString writingSuffix = QStringLiteral(".writing");
const QByteArray journalHeader = "plumavex restore journal 1";

// Copies source into target + suffix (a fresh file); that name, or empty
// with the reason.
QString stageCopy(const QString& source, const QString& target, const QString& suffix, QString* error)
{
    const QString staged = target + suffix;
    if (!removeFile(staged, error))
        return {};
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

// What a restore has done so far, kept on disk so that the next start can
// finish or undo it. While copying, the files in use are untouched; once
// every copy is complete and checked, it is replacing and the restore is
// carried through; a failure while replacing turns it to undoing.
struct Journal {
    enum class State { Copying, Replacing, Undoing };
    struct Entry {
        QString target;
        bool existed = false;   // the file in use existed before the restore
    };
    State state = State::Copying;
    QVector<Entry> files;
};

const char* stateName(Journal::State s)
{
    switch (s) {
    case Journal::State::Copying: return "copying";
    case Journal::State::Replacing: return "replacing";
    case Journal::State::Undoing: return "undoing";
    }
    return "";
}

QString journalPath()
{
    return absolute(getDbPath()) + journalSuffix;
}

bool writeJournal(const Journal& j, QString* error)
{
    QSaveFile f(journalPath());
    if (f.open(QIODevice::WriteOnly)) {
        QByteArray text = journalHeader + '\n' + stateName(j.state) + '\n';
        for (const Journal::Entry& e : j.files)
            text += (e.existed ? "1\t" : "0\t") + e.target.toUtf8() + '\n';
        f.write(text);
        if (f.commit())
            return true;
    }
    setError(error, QStringLiteral("The restore journal %1 could not be written: %2")
                        .arg(QDir::toNativeSeparators(journalPath()), f.errorString()));
    return false;
}

std::optional<Journal> readJournal(QString* error)
{
    QFile f(journalPath());
    std::optional<Journal> j;
    if (f.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = f.readAll().split('\n');
        if (lines.size() >= 2 && lines[0] == journalHeader) {
            j.emplace();
            bool known = false;
            for (Journal::State s : {Journal::State::Copying, Journal::State::Replacing, Journal::State::Undoing})
                if (lines[1] == stateName(s)) {
                    j->state = s;
                    known = true;
                }
            for (qsizetype i = 2; known && i < lines.size(); ++i) {
                if (lines[i].isEmpty())
                    continue;
                const qsizetype tab = lines[i].indexOf('\t');
                known = tab == 1 && (lines[i][0] == '0' || lines[i][0] == '1');
                if (known)
                    j->files.push_back({QString::fromUtf8(lines[i].mid(2)), lines[i][0] == '1'});
            }
            if (!known)
                j.reset();
        }
    }
    if (!j)
        setError(error, QStringLiteral("The restore journal %1 cannot be read.").arg(QDir::toNativeSeparators(journalPath())));
    return j;
}

enum class Step { Done, Failed, Interrupted };

// Puts every restored copy in place of its file in use, the file in use
// stepping aside first, then removes the files set aside and the journal.
// Safe to run again on a restore that was stopped anywhere in it.
Step carryThrough(const Journal& j, QString* error)
{
    for (const Journal::Entry& e : j.files) {
        const QString staged = e.target + stagedSuffix, aside = e.target + asideSuffix;
        if (QFileInfo::exists(staged)) {
            if (QFileInfo::exists(e.target) && !QFileInfo::exists(aside)) {
                if (!renameOver(e.target, aside, error))
                    return Step::Failed;
                if (diesAt(QStringLiteral("set aside")))
                    return Step::Interrupted;
            }
            if (!renameOver(staged, e.target, error))
                return Step::Failed;
            if (diesAt(QStringLiteral("put in place")))
                return Step::Interrupted;
        } else if (!QFileInfo::exists(e.target)) {
            setError(error, QStringLiteral("The restored copy %1 is missing.").arg(QDir::toNativeSeparators(staged)));
            return Step::Failed;
        }
    }
    for (const Journal::Entry& e : j.files)
        if (!removeFile(e.target + asideSuffix, error))
            return Step::Failed;
    if (diesAt(QStringLiteral("previous files removed")))
        return Step::Interrupted;
    return removeFile(journalPath(), error) ? Step::Done : Step::Failed;
}

// Brings every file in use back as it was before the restore and removes
// the copies and the journal.
bool undo(const Journal& j, QString* error)
{
    for (const Journal::Entry& e : j.files) {
        const QString staged = e.target + stagedSuffix, aside = e.target + asideSuffix;
        if (e.existed) {
            if (QFileInfo::exists(aside) && !renameOver(aside, e.target, error))
                return false;
        } else if (j.state != Journal::State::Copying && !QFileInfo::exists(staged)
                   && !removeFile(e.target, error)) {
            return false;   // a restored copy put where no file was
        }
        if (!removeFile(staged, error))
            return false;
        if (e.existed && !QFileInfo::exists(e.target)) {
            setError(error, QStringLiteral("%1 and its previous copy %2 are both missing.")
                                .arg(QDir::toNativeSeparators(e.target), QDir::toNativeSeparators(aside)));
            return false;
        }
    }
    return removeFile(journalPath(), error);
}

// What an interrupted backup or restore (or an earlier way of staging) left
// beside a file. Beside a file in use they are removed only when that file
// is there, whole; in a backup folder they are never the only copy.
void removeStrayCopies(const QString& folder, const QString& name, bool onlyBesideWhole)
{
    const QDir dir(folder);
    if (onlyBesideWhole && !dir.exists(name))
        return;
    const QStringList strays = dir.entryList({name + QStringLiteral(".partial-*"),
                                              name + QStringLiteral(".previous.partial-*"), name + writingSuffix,
                                              name + stagedSuffix, name + asideSuffix},
                                             QDir::Files | QDir::Hidden);
    for (const QString& stray : strays)
        QFile::remove(dir.filePath(stray));
}

} // namespace

void setInterruptionHook(std::function<bool(const QString& step)> hook)
{
    interruptionHook() = std::move(hook);
}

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
    const QString staged = stageCopy(source, target, writingSuffix, error);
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
    if (!tables.contains(QStringLiteral("tblCompMain")))
        return true;
    // Every database this program writes records its schema version as a
    // whole number; anything else was not made by it.
    QString count, bad, version;
    if (!firstText(s, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE",
                   QStringLiteral("tblSchemaVersion"), count)
        || count.toInt() == 0) {
        setError(error, QStringLiteral("%1 is not a database of this program: it has no table tblSchemaVersion.").arg(shown));
        return false;
    }
    if (!firstText(s,
                   "SELECT count(*) FROM tblSchemaVersion WHERE typeof(version) <> 'integer' OR version < 1",
                   QString(), bad)
        || !firstText(s, "SELECT max(version) FROM tblSchemaVersion", QString(), version)) {
        setError(error, QStringLiteral("%1: %2").arg(shown, s.error()));
        return false;
    }
    bool numeric = false;
    const int stored = version.toInt(&numeric);
    if (bad.toInt() != 0 || !numeric) {
        setError(error, QStringLiteral("%1 is not a database of this program: its schema version is not a number.").arg(shown));
        return false;
    }
    if (stored > schema::currentVersion()) {
        setError(error, QStringLiteral("%1 was made by a newer version of the program (schema %2, this program %3).")
                            .arg(shown)
                            .arg(stored)
                            .arg(schema::currentVersion()));
        return false;
    }
    return true;
}

bool checkColumns(const QString& path, bool mainDatabase, QString* error)
{
    const QString shown = QDir::toNativeSeparators(path);
    db::Connection con(QStringLiteral("pvBackupColumns"));
    db::ConnectionInfo connInfo;
    connInfo.database = path;
    if (!con.open(connInfo)) {
        setError(error, QStringLiteral("%1: %2").arg(shown, con.lastError()));
        return false;
    }
    QVector<schema::Table> declared;
    if (mainDatabase) {
        // A backup of an earlier version is brought up to this one first,
        // as opening it would.
        const schema::Result r = schema::ensure(con);
        if (!r.ok) {
            setError(error, QStringLiteral("%1: %2").arg(shown, r.message));
            return false;
        }
        declared = schema::mainTables();
    } else {
        declared = {schema::imageTable()};
    }
    for (const schema::Table& t : declared) {
        if (!schema::tableExists(con, t.name)) {
            if (probes::mendedAtStartup(t.name, QString()))
                continue;
            setError(error, QStringLiteral("%1 is not a database of this program: it has no table %2.").arg(shown, t.name));
            return false;
        }
        // The windows read columns by position: the stored ones must be the
        // declared ones in their order, but for those the start-up adds.
        const QStringList stored = schema::storedColumns(con, t.name);
        qsizetype k = 0;
        bool fits = true;
        for (const schema::Column& c : t.columns) {
            if (k < stored.size() && stored[k].compare(c.name, Qt::CaseInsensitive) == 0)
                ++k;
            else if (!probes::mendedAtStartup(t.name, c.name))
                fits = false;
        }
        if (!fits || k != stored.size()) {
            setError(error, QStringLiteral("%1 is not a database of this program: the table %2 has the columns %3.")
                                .arg(shown, t.name, stored.join(QStringLiteral(", "))));
            return false;
        }
    }
    return true;
}

Outcome backupTo(const QString& folder)
{
    Outcome out;
    QVector<DbFile> files;
    for (const DbFile& f : localFiles())
        if (f.required || QFileInfo::exists(f.path))
            files.push_back(f);
    const QDir dir(folder);
    for (const DbFile& f : files)
        removeStrayCopies(folder, f.name, false);
    QStringList staged;
    auto fail = [&] {
        for (const QString& s : staged)
            QFile::remove(s);
        return out;
    };
    for (const DbFile& f : files) {
        const QString s = stageCopy(f.path, dir.filePath(f.name), writingSuffix, &out.error);
        if (s.isEmpty())
            return fail();
        staged << s;
        if (diesAt(QStringLiteral("backup copied")))
            return out;
    }
    // The first file names the backup (a restore is started from it): it
    // leaves first and comes back last, so the folder never shows it beside
    // files of another backup.
    if (!removeFile(dir.filePath(files.front().name), &out.error))
        return fail();
    for (qsizetype i = files.size() - 1; i >= 0; --i) {
        if (i == 0 && diesAt(QStringLiteral("backup placing")))
            return out;
        if (!renameOver(staged[i], dir.filePath(files[i].name), &out.error))
            return fail();
        out.files.prepend(files[i].path);
    }
    out.ok = true;
    return out;
}

Outcome restoreFrom(const QString& chosen)
{
    Outcome out;
    struct Source {
        DbFile file;
        QString path;
    };
    QVector<Source> sources;
    const QString chosenLocal = chosen.contains(localName, Qt::CaseSensitive)
        ? chosen
        : QString(chosen).replace(pictureName, localName, Qt::CaseSensitive);
    const QString folder = QFileInfo(chosen).absolutePath();
    for (const DbFile& f : localFiles()) {
        Source s{f, {}};
        if (f.name == localName)
            s.path = chosenLocal;
        else if (f.name == pictureName)
            s.path = QString(chosenLocal).replace(localName, pictureName, Qt::CaseSensitive);
        else
            s.path = QDir(folder).filePath(f.name);
        // A file the backup may lack (the local file of a server
        // installation) is brought back only when the backup has it.
        if (!f.required && !QFileInfo::exists(s.path))
            continue;
        sources.push_back(s);
    }

    // Everything is checked before anything is touched.
    for (const Source& s : sources) {
        if (sameFile(s.path, s.file.path)) {
            out.error = QStringLiteral("%1 is the file in use.").arg(QDir::toNativeSeparators(s.path));
            return out;
        }
        if (!checkDatabase(s.path, s.file.tables, &out.error))
            return out;
        const QString journal = openJournal(s.file.path);
        if (!journal.isEmpty()) {
            out.error = QStringLiteral("%1 is in use by another program (%2 exists); nothing was restored.")
                            .arg(QDir::toNativeSeparators(s.file.path), QDir::toNativeSeparators(journal));
            return out;
        }
    }

    Journal j;
    for (const Source& s : sources)
        j.files.push_back({s.file.path, QFileInfo::exists(s.file.path)});
    if (!writeJournal(j, &out.error))
        return out;
    auto giveUp = [&] {
        QString ignored;
        undo(j, &ignored);
        return out;
    };
    for (const Source& s : sources) {
        const QString staged = stageCopy(s.path, s.file.path, stagedSuffix, &out.error);
        if (staged.isEmpty())
            return giveUp();
        if (diesAt(QStringLiteral("copied")))
            return out;
        if (!checkColumns(staged, s.file.tables.contains(QStringLiteral("tblCompMain")), &out.error))
            return giveUp();
    }
    j.state = Journal::State::Replacing;
    if (!writeJournal(j, &out.error))
        return giveUp();
    if (diesAt(QStringLiteral("copies complete")))
        return out;
    const Step step = carryThrough(j, &out.error);
    if (step == Step::Interrupted)
        return out;
    if (step == Step::Failed) {
        j.state = Journal::State::Undoing;
        QString ignored;
        if (writeJournal(j, &ignored))
            undo(j, &ignored);
        return out;
    }
    for (const Source& s : sources)
        out.files << s.file.path;
    out.ok = true;
    return out;
}

Recovery recoverInterruptedRestore()
{
    Recovery r;
    if (QFileInfo::exists(journalPath())) {
        QString error;
        const std::optional<Journal> j = readJournal(&error);
        bool done = false;
        if (j && j->state == Journal::State::Replacing) {
            done = carryThrough(*j, &error) == Step::Done;
            r.kind = Recovery::Kind::Finished;
        }
        if (j && !done) {
            // Not to be finished (a copy went missing): the files in use
            // before the restore come back instead.
            Journal back = *j;
            if (back.state == Journal::State::Replacing)
                back.state = Journal::State::Undoing;
            QString why;
            done = writeJournal(back, &why) && undo(back, &why);
            if (!done)
                error += (error.isEmpty() ? QString() : QStringLiteral("\n")) + why;
            r.kind = Recovery::Kind::Undone;
        }
        if (!done) {
            r.kind = Recovery::Kind::Failed;
            r.message = QStringLiteral("A restore of the database files was interrupted, and it can be neither finished "
                                       "nor undone:\n%1\n\nThe program stops without opening a database.")
                            .arg(error);
            return r;
        }
        r.message = r.kind == Recovery::Kind::Finished
            ? QStringLiteral("A restore of the database files was interrupted after its copies were complete. "
                             "It has now been finished: the restored files are in use.")
            : QStringLiteral("A restore of the database files was interrupted before its copies were complete. "
                             "It has been undone: the files in use before it are unchanged.");
    }
    for (const DbFile& f : localFiles())
        removeStrayCopies(QFileInfo(f.path).absolutePath(), QFileInfo(f.path).fileName(), true);
    return r;
}

} // namespace pv::backup
