#include "data/backup.h"
#include "data/spareconnection.h"

#include <QCryptographicHash>
#include <algorithm>
#include <array>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <functional>
#include <memory>
#include <optional>
#include <filesystem>
#include <sqlite3.h>
#include <vector>

#include "core/config.h"
#include "data/connection.h"
#include "data/schema.h"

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

// The program keeps its files with a rollback journal ("delete" mode). A
// file in write-ahead-log mode keeps its latest pages in a -wal file (and
// an index in a -shm file) beside it: they do not travel with a copy, must
// never lie beside another file, and its readers hold no lock that a
// writer's exclusive lock would meet.

// Runs a journal_mode pragma; the engine's code, and the mode it answers.
int journalMode(Sqlite& s, const char* sql, QString& mode)
{
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(s.db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            mode = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))).toLower();
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(st);
    return rc;
}

// A copy of a file in write-ahead-log mode says so in its header, and
// opened it would start a log of its own: every copy is made a file of
// the program's journal mode, its log folded into it.
bool toRollbackJournal(const QString& path, QString* error)
{
    Sqlite s;
    if (!openSqlite(s, path, SQLITE_OPEN_READWRITE, error))
        return false;
    QString mode;
    const int rc = journalMode(s, "PRAGMA journal_mode = DELETE", mode);
    if (rc == SQLITE_OK && mode == QLatin1String("delete"))
        return true;
    setError(error, QStringLiteral("%1 could not be given a rollback journal: %2")
                        .arg(QDir::toNativeSeparators(path), rc == SQLITE_OK ? mode : s.error()));
    return false;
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
// What SQLite names the rollback journal beside a file it writes.
const QString sqliteJournal = QStringLiteral("-journal");
// What it names the log and the log's index of a file in write-ahead-log mode.
const QString sqliteLog = QStringLiteral("-wal");
const QString sqliteLogIndex = QStringLiteral("-shm");
// The checksums of a backup's files, beside its first file.
const QString checksumSuffix = QStringLiteral(".sha256");
const QByteArray checksumHeader = "plumavex backup checksums 1";

// Copies source into target + suffix (a fresh file); that name, or empty
// with the reason.
QString stageCopy(const QString& source, const QString& target, const QString& suffix, QString* error)
{
    const QString staged = target + suffix;
    if (!removeFile(staged, error))
        return {};
    if (!snapshot(source, staged, error) || !toRollbackJournal(staged, error)) {
        QFile::remove(staged);
        return {};
    }
    return staged;
}

// Why nothing can be backed up into the folder, naming it: it is not there
// (a removable disk taken out, the folder moved or deleted since it was
// chosen), is no folder, or takes no new file. Nothing when it can be.
std::optional<QString> folderRefusal(const QString& folder)
{
    const QFileInfo at(folder);
    const QString shown = QDir::toNativeSeparators(at.absoluteFilePath());
    if (!at.exists())
        return QStringLiteral("The folder %1 is not there: a removable disk taken out, or the folder moved, renamed or "
                              "deleted since it was chosen. Nothing was backed up. Choose the folder again.")
            .arg(shown);
    if (!at.isDir())
        return QStringLiteral("%1 is not a folder. Nothing was backed up. Choose a folder to back up to.").arg(shown);
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("plumavex-backup-XXXXXX")));
    if (!probe.open())
        return QStringLiteral("The folder %1 cannot be written: it may only be read there, or its disk is full. Nothing "
                              "was backed up; a backup already in it is kept as it was.")
            .arg(shown);
    return std::nullopt;
}

// Copies a file in use into target + the backup's suffix and checks the
// copy with checkFile, naming the file in use (and, for a register the
// restore would refuse, how it is put right; `note`, what a register taken
// says). `broken`: the file in use fails the check, or the engine could not
// copy it for the damage the check then finds; nothing of it stays. Empty
// with the reason.
QString stageChecked(const DbFile& f, const QString& target, QString* error, bool* broken, QString* note)
{
    QString why;
    const QString staged = stageCopy(f.path, target, writingSuffix, &why);
    bool busy = false;
    if (staged.isEmpty()) {
        *broken = QFileInfo(f.path).isFile() && !checkFile(f.path, f, error, {}, &busy) && !busy;
        if (!*broken)
            setError(error, why);
        return {};
    }
    QString mend;
    if (!checkFile(staged, f, error, f.path, nullptr, &mend, note)) {
        if (!mend.isEmpty())
            setError(error, *error + QLatin1Char(' ') + mend);
        *broken = true;
        QFile::remove(staged);
        return {};
    }
    return staged;
}

// A file in use, taken for replacing: no connection of this program has it
// open (the program's claim, see db::FileClaim), and no program is reading
// or writing it (the engine's exclusive lock, held until the file is
// replaced). A file in write-ahead-log mode is first taken out of it, which
// the engine does only while no other connection has the file open, and
// which folds its log into it. Taking the engine's lock plays back a hot
// journal, as any open does; a journal still there afterwards is not hot
// (a zeroed header left by a write that was killed), the engine ignores it,
// and it is removed so that it never lies beside the file put in this
// one's place; so are a log and its index that no connection uses.
class TargetHold {
public:
    // False with the reason; `inUse` tells a refusal because another
    // connection has the file.
    bool take(const QString& path, bool claim, QString* error, bool* inUse)
    {
        if (!QFileInfo::exists(path))
            return true;
        const QString shown = QDir::toNativeSeparators(path);
        // A connection opened ahead for a window is this program's own: it
        // gives way rather than stand in the way of a restore.
        if (claim)
            spare::drop();
        if (claim && !claim_.take(path)) {
            *inUse = true;
            setError(error, QStringLiteral("%1 is open in Plumavex on this or another desktop.").arg(shown));
            return false;
        }
        if (!openSqlite(lock_, path, SQLITE_OPEN_READWRITE, error))
            return false;
        sqlite3_busy_timeout(lock_.db, 2000);
        const auto busy = [&] {
            *inUse = true;
            setError(error, QStringLiteral("%1 is in use by another program, which is reading or writing it.").arg(shown));
            return false;
        };
        QString mode;
        int rc = journalMode(lock_, "PRAGMA journal_mode", mode);
        if (rc == SQLITE_OK && mode == QLatin1String("wal")) {
            rc = journalMode(lock_, "PRAGMA journal_mode = DELETE", mode);
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED || (rc == SQLITE_OK && mode == QLatin1String("wal")))
                return busy();
        }
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(lock_.db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            return busy();
        // Another program that put the file back into write-ahead-log mode
        // in the meantime may have readers the lock does not keep out.
        if (rc == SQLITE_OK && journalMode(lock_, "PRAGMA journal_mode", mode) == SQLITE_OK
            && mode == QLatin1String("wal"))
            return busy();
        // A file in use that is no database (what a restore is for) has no
        // journal the engine could play back onto it: it goes with the file.
        if (rc != SQLITE_OK && (rc != SQLITE_NOTADB && rc != SQLITE_CORRUPT)) {
            setError(error, QStringLiteral("%1: %2 (%3)").arg(shown, lock_.error()).arg(rc));
            return false;
        }
        return removeFile(path + sqliteJournal, error) && removeFile(path + sqliteLog, error)
            && removeFile(path + sqliteLogIndex, error);
    }

private:
    // Declared first, released last: closing the claim's descriptor must
    // not drop the engine's lock while it is still meant to be held.
    db::FileClaim claim_;
    Sqlite lock_;
};
using TargetHolds = std::vector<std::unique_ptr<TargetHold>>;

// Takes every target; false (with the reason) at the first that is refused.
bool holdTargets(const QStringList& targets, bool claim, TargetHolds& holds, QString* error, bool* inUse)
{
    for (const QString& t : targets) {
        holds.push_back(std::make_unique<TargetHold>());
        if (!holds.back()->take(t, claim, error, inUse))
            return false;
    }
    return true;
}

QByteArray sha256Of(const QString& path)
{
    QFile f(path);
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (!f.open(QIODevice::ReadOnly) || !h.addData(&f))
        return {};
    return h.result().toHex();
}

// The checksums of a backup's files by name: [0] this backup's, [1] those
// of the backup it replaced (its files stay whole until the new ones are
// renamed over them one by one).
using ChecksumSets = std::array<QHash<QString, QByteArray>, 2>;

// Nothing when the file is not there; empty sets when it cannot be read.
std::optional<ChecksumSets> readChecksums(const QString& path)
{
    QFile f(path);
    if (!f.exists())
        return std::nullopt;
    ChecksumSets sets;
    if (!f.open(QIODevice::ReadOnly))
        return sets;
    const QList<QByteArray> lines = f.readAll().split('\n');
    if (lines.value(0) != checksumHeader)
        return sets;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> parts = lines[i].split('\t');
        if (parts.size() == 3 && (parts[0] == "0" || parts[0] == "1"))
            sets[parts[0] == "1"].insert(QString::fromUtf8(parts[2]), parts[1]);
    }
    return sets;
}

// Files that name what the next start works on, or vouch for a backup's
// files, are their owner's alone, whatever the process's file-creation
// mask. The reason when not written.
std::optional<QString> writePrivateFile(const QString& path, const QByteArray& text)
{
    QSaveFile f(path);
    if (f.open(QIODevice::WriteOnly) && f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        && f.write(text) == text.size() && f.commit())
        return std::nullopt;
    return f.errorString();
}

bool writeChecksums(const QString& path, const ChecksumSets& sets, QString* error)
{
    QByteArray text = checksumHeader + '\n';
    for (int k = 0; k < 2; ++k)
        for (auto it = sets[k].cbegin(); it != sets[k].cend(); ++it)
            text += QByteArray::number(k) + '\t' + it.value() + '\t' + it.key().toUtf8() + '\n';
    const std::optional<QString> failed = writePrivateFile(path, text);
    if (failed)
        setError(error, QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), *failed));
    return !failed;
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
    QByteArray text = journalHeader + '\n' + stateName(j.state) + '\n';
    for (const Journal::Entry& e : j.files)
        text += (e.existed ? "1\t" : "0\t") + e.target.toUtf8() + '\n';
    const std::optional<QString> failed = writePrivateFile(journalPath(), text);
    if (failed)
        setError(error, QStringLiteral("The restore journal %1 could not be written: %2")
                            .arg(QDir::toNativeSeparators(journalPath()), *failed));
    return !failed;
}

// A backup under way names its folder here, beside the local database
// file, so that the next start removes what a backup that was stopped left
// in that folder.
QString backupMarkPath()
{
    return absolute(getDbPath()) + QStringLiteral(".backup");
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

// Which set of checksums every file matches (all of this backup's set, or
// all of the set before it); nothing when neither.
std::optional<int> matchingSet(const ChecksumSets& sums, const QStringList& paths, const QStringList& names)
{
    QVector<QByteArray> actual;
    for (const QString& p : paths)
        actual << sha256Of(p);
    for (int k = 0; k < 2; ++k) {
        bool all = !sums[k].isEmpty();
        for (qsizetype i = 0; all && i < paths.size(); ++i)
            all = !actual[i].isEmpty() && sums[k].value(names[i]) == actual[i];
        if (all)
            return k;
    }
    return std::nullopt;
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
        if (!removeFile(staged, error) || !removeFile(staged + sqliteJournal, error)
            || !removeFile(staged + sqliteLog, error) || !removeFile(staged + sqliteLogIndex, error))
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
    QStringList patterns{name + QStringLiteral(".partial-*"), name + QStringLiteral(".previous.partial-*"),
                         name + asideSuffix};
    for (const QString& copy : {name + writingSuffix, name + stagedSuffix})
        patterns << copy << copy + sqliteJournal << copy + sqliteLog << copy + sqliteLogIndex;
    const QStringList strays = dir.entryList(patterns, QDir::Files | QDir::Hidden);
    for (const QString& stray : strays)
        QFile::remove(dir.filePath(stray));
}

// What a stopped backup left in its folder: copies being written and
// their journals.
void removeBackupStrays(const QString& folder)
{
    for (const DbFile& f : localFiles()) {
        removeStrayCopies(folder, f.name, false);
        removeStrayCopies(folder, f.name + checksumSuffix, false);
    }
}

// What keeps a file from being read as a database, in words: the
// engine's own text names pages and error codes.
QString unreadableText(const QString& shown, int code)
{
    switch (code) {
    case SQLITE_NOTADB:
        return QStringLiteral("%1 is not a database: another program wrote over it, or it is another kind of file.")
            .arg(shown);
    case SQLITE_CORRUPT:
        return QStringLiteral("%1 is damaged: parts of it cannot be read as a database (a disk error, a copy cut "
                              "short or another program's write).")
            .arg(shown);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("%1 is in use by another program, which kept it locked: it could not be read.").arg(shown);
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("%1 cannot be opened: this user may not read it.").arg(shown);
    case SQLITE_IOERR:
        return QStringLiteral("%1 cannot be read: the disk reported an error.").arg(shown);
    default:
        return QStringLiteral("%1 cannot be read as a database.").arg(shown);
    }
}

// Where a restore brought no pictures back and no pictures file is in use,
// an empty one is begun, as a new installation's; the note says which.
void beginPictures(const QString& path, QString& note)
{
    db::Connection con(QStringLiteral("pvRestoredPictures"));
    db::ConnectionInfo connInfo;
    connInfo.database = path;
    const QString shown = QDir::toNativeSeparators(path);
    const bool begun = con.open(connInfo, db::NewFile::Make) && schema::ensureImageSchema(con).ok;
    note = (note.isEmpty() ? QString() : note + QLatin1Char(' '))
        + (begun ? QStringLiteral("No pictures file was in use: an empty one was begun at %1.").arg(shown)
                 : QStringLiteral("No pictures file is in use at %1, and an empty one could not be begun there: %2")
                       .arg(shown, con.lastErrorInWords()));
}

} // namespace

void setInterruptionHook(std::function<bool(const QString& step)> hook)
{
    interruptionHook() = std::move(hook);
}

bool diesAt(const QString& step)
{
    return interruptionHook() && interruptionHook()(step);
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

bool checkDatabase(const QString& path, const QStringList& tables, QString* error, const QString& shownAs, bool* busy)
{
    const QString shown = QDir::toNativeSeparators(shownAs.isEmpty() ? path : shownAs);
    if (busy)
        *busy = false;
    if (!QFileInfo(path).isFile()) {
        setError(error, QStringLiteral("%1 does not exist.").arg(shown));
        return false;
    }
    Sqlite s;
    if (!openSqlite(s, path, SQLITE_OPEN_READONLY, error))
        return false;
    // Another desktop storing a picture holds the file for an instant.
    sqlite3_busy_timeout(s.db, 10000);
    QString verdict;
    if (!firstText(s, "PRAGMA integrity_check", QString(), verdict)) {
        const int code = sqlite3_errcode(s.db) & 0xff;
        if (busy)
            *busy = code == SQLITE_BUSY || code == SQLITE_LOCKED;
        setError(error, unreadableText(shown, code));
        return false;
    }
    if (verdict != QLatin1String("ok")) {
        setError(error, unreadableText(shown, SQLITE_CORRUPT));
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
        setError(error, unreadableText(shown, sqlite3_errcode(s.db) & 0xff));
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

Outcome backupTo(const QString& folder)
{
    Outcome out;
    removeLeftJudgedCopies();
    QVector<DbFile> files;
    for (const DbFile& f : localFiles())
        if (f.required || QFileInfo::exists(f.path))
            files.push_back(f);
    const QDir dir(folder);
    const QString shownFolder = QDir::toNativeSeparators(dir.absolutePath());
    // A file that is gone, or was emptied by another program, holds nothing
    // of what the user has: copied, it would put an empty database over the
    // backup's copy, the only one left; so would a damaged file, or another
    // program's database put in its place, which a restore refuses. Nothing
    // is copied then; but a lost pictures file keeps no office from backing
    // up its register: the rest is backed up, the folder's pictures file
    // kept as it was.
    if (const std::optional<QString> refused = folderRefusal(folder)) {
        out.error = *refused;
        return out;
    }
    std::optional<QString> picturesKept;
    const auto picturesLeftOut = [&](const DbFile& f, const QString& said) {
        if (f.name != pictureName || files.size() < 2)
            return false;
        const bool inFolder = QFileInfo::exists(dir.filePath(f.name));
        out.note = QStringLiteral("%1 It was not backed up; the other files were, to %2. %3")
                       .arg(said, shownFolder,
                            inFolder ? QStringLiteral("The pictures file already there (%1) is kept as it was.")
                                           .arg(QDir::toNativeSeparators(dir.filePath(f.name)))
                                     : QStringLiteral("That folder holds no pictures file."));
        picturesKept = f.name;
        return true;
    };
    const auto nothingBackedUp = [&](const QString& said) {
        out.error = QStringLiteral("%1 Nothing was backed up: the backup already in %2 is kept as it was.")
                        .arg(said, shownFolder);
        out.note.clear();
    };
    for (qsizetype i = files.size() - 1; i >= 0; --i) {
        const DbFile& f = files[i];
        const QFileInfo in(f.path);
        const QString lost = !in.exists() ? QStringLiteral("%1 is not there: it was moved, renamed or deleted.")
                             : in.isFile() && in.size() == 0
                                 ? QStringLiteral("%1 is empty (0 bytes): another program emptied it.")
                                 : QString();
        if (lost.isEmpty())
            continue;
        const QString said = lost.arg(QDir::toNativeSeparators(f.path));
        if (picturesLeftOut(f, said)) {
            files.removeAt(i);
            continue;
        }
        nothingBackedUp(said);
        return out;
    }
    const QString checksums = dir.filePath(files.front().name + checksumSuffix);
    removeBackupStrays(folder);
    // Without the mark (a data folder this user may not write) only the
    // next backup into the folder tidies it.
    writePrivateFile(backupMarkPath(), QDir(folder).absolutePath().toUtf8());
    struct Mark {
        bool keep = false;   // a stopped backup leaves it for the next start
        ~Mark()
        {
            if (!keep)
                QFile::remove(backupMarkPath());
        }
    } mark;
    QStringList staged;
    // Nothing backed up says so, never that the other files were; a folder
    // gone or unwritable meanwhile is said as such, not as the copy's fault.
    auto fail = [&] {
        for (const QString& s : staged)
            QFile::remove(s);
        out.note.clear();
        if (const std::optional<QString> refused = folderRefusal(folder))
            out.error = *refused;
        return out;
    };
    ChecksumSets sums;
    QVector<DbFile> taken;
    for (const DbFile& f : files) {
        bool broken = false;
        QString note;
        const QString s = stageChecked(f, dir.filePath(f.name), &out.error, &broken, &note);
        if (s.isEmpty() && broken && picturesLeftOut(f, out.error)) {
            out.error.clear();
            continue;
        }
        if (s.isEmpty()) {
            if (broken)
                nothingBackedUp(out.error);
            return fail();
        }
        if (!note.isEmpty())
            out.registerNote += (out.registerNote.isEmpty() ? QString() : QStringLiteral("\n")) + note;
        staged << s;
        taken << f;
        sums[0].insert(f.name, sha256Of(s));
        if (diesAt(QStringLiteral("backup copied"))) {
            mark.keep = true;
            return out;
        }
    }
    files = taken;
    // The files in the folder stay whole until each new one is renamed over
    // its previous copy: the checksums they match go along as the earlier
    // set, so that a backup stopped before its first rename still restores.
    if (const std::optional<ChecksumSets> previous = readChecksums(checksums)) {
        QStringList paths, names;
        for (const DbFile& f : files) {
            paths << dir.filePath(f.name);
            names << f.name;
        }
        if (const std::optional<int> k = matchingSet(*previous, paths, names))
            sums[1] = (*previous)[*k];
    }
    // The pictures file kept is this backup's, as it is: restored with the
    // new files, never found changed since.
    if (picturesKept && QFileInfo::exists(dir.filePath(*picturesKept)))
        sums[0].insert(*picturesKept, sha256Of(dir.filePath(*picturesKept)));
    staged << checksums + writingSuffix;
    if (!writeChecksums(staged.back(), sums, &out.error) || !renameOver(staged.back(), checksums, &out.error))
        return fail();
    staged.removeLast();
    if (diesAt(QStringLiteral("backup checksums written"))) {
        mark.keep = true;
        return out;
    }
    // The first file names the backup (a restore is started from it): it is
    // renamed last.
    for (qsizetype i = files.size() - 1; i >= 0; --i) {
        if (i == 0 && diesAt(QStringLiteral("backup placing"))) {
            mark.keep = true;
            return out;
        }
        if (!renameOver(staged[i], dir.filePath(files[i].name), &out.error))
            return fail();
        out.files.prepend(files[i].path);
    }
    out.ok = true;
    return out;
}

Outcome restoreFrom(const QString& chosen, const std::function<bool()>& acceptUnchecked)
{
    Outcome out;
    struct Source {
        DbFile file;
        QString path;
    };
    QVector<Source> sources;
    // The backup's pictures file, when it is not brought back: missing
    // (`why` empty), or failing the check (why, in words).
    std::optional<Source> picturesLeft;
    QString picturesWhy;
    // A chosen pictures file is brought back alone.
    const bool picturesAlone = !chosen.contains(localName, Qt::CaseSensitive);
    const QString chosenLocal = picturesAlone ? QString(chosen).replace(pictureName, localName, Qt::CaseSensitive) : chosen;
    const QString folder = QFileInfo(chosen).absolutePath();
    for (const DbFile& f : localFiles()) {
        Source s{f, {}};
        if (f.name == localName)
            s.path = chosenLocal;
        else if (f.name == pictureName)
            s.path = QString(chosenLocal).replace(localName, pictureName, Qt::CaseSensitive);
        else
            s.path = QDir(folder).filePath(f.name);
        if (picturesAlone && f.name != pictureName)
            continue;
        // A file the backup may lack (the local file of a server
        // installation) is brought back only when the backup has it.
        if (!f.required && !QFileInfo::exists(s.path))
            continue;
        // So is the pictures file of a backup taken while it was lost (its
        // checksums say so, below), or one lost or spoilt since: the
        // register comes back without it.
        if (f.name == pictureName && !picturesAlone && !QFileInfo::exists(s.path)) {
            picturesLeft = s;
            continue;
        }
        sources.push_back(s);
    }
    if (sources.isEmpty()) {
        out.error = QStringLiteral("%1 does not exist.").arg(QDir::toNativeSeparators(chosen));
        return out;
    }

    // Everything is checked before anything is touched. A pictures file
    // that fails the check (damaged, or not this program's) keeps no
    // register from coming back: it is left out, and so are its checksums.
    QStringList paths, names, targets;
    for (qsizetype i = 0; i < sources.size(); ++i) {
        const Source& s = sources[i];
        if (sameFile(s.path, s.file.path)) {
            out.error = QStringLiteral("%1 is the file in use.").arg(QDir::toNativeSeparators(s.path));
            return out;
        }
        bool busy = false;
        if (!checkFile(s.path, s.file, &out.error, {}, &busy)) {
            if (s.file.name != pictureName || picturesAlone || busy || sources.size() < 2)
                return out;
            picturesLeft = s;
            picturesWhy = out.error;
            out.error.clear();
            sources.removeAt(i--);
            continue;
        }
        paths << s.path;
        names << s.file.name;
        targets << s.file.path;
    }
    // The checksums written with the backup, beside the file it is named by
    // (its Quelvar.mdb, or the pictures file of a backup without one).
    const QString besideLocal = chosenLocal + checksumSuffix;
    const QString checksums = QFileInfo::exists(besideLocal) ? besideLocal : paths.front() + checksumSuffix;
    const std::optional<ChecksumSets> sums = readChecksums(checksums);
    // A pictures copy written to since the backup (a picture rewritten, the
    // file switched to another journal mode by a database tool), while the
    // rest matches the checksums written with it, is left out as a broken
    // one is: the register is the backup's as it was. One that is the
    // pictures of the other backup the checksums name (a backup stopped
    // between its renames) is not left out: that mix is refused below.
    if (const qsizetype p = names.indexOf(pictureName); sums && !picturesAlone && p >= 0 && names.size() > 1
                                                      && !matchingSet(*sums, paths, names)) {
        QStringList restPaths = paths, restNames = names;
        restPaths.removeAt(p);
        restNames.removeAt(p);
        const QByteArray picturesSum = sha256Of(paths[p]);
        const bool anotherBackups = std::any_of(sums->begin(), sums->end(), [&](const auto& set) {
            return !picturesSum.isEmpty() && set.value(pictureName) == picturesSum;
        });
        if (const std::optional<int> k = anotherBackups ? std::nullopt : matchingSet(*sums, restPaths, restNames)) {
            const QString copy = QDir::toNativeSeparators(paths[p]), shownSums = QDir::toNativeSeparators(checksums);
            picturesWhy = (*sums)[*k].contains(pictureName)
                ? QStringLiteral("%1 does not match the checksum written with it (in %2): it was changed after the "
                                 "backup.")
                      .arg(copy, shownSums)
                : QStringLiteral("%1 is not named in the checksums written with the backup (%2): it was put there "
                                 "after the backup.")
                      .arg(copy, shownSums);
            picturesLeft = sources[p];
            sources.removeAt(p);
            paths = restPaths;
            names = restNames;
            targets.removeAt(p);
        }
    }
    if (picturesLeft) {
        // A backup taken while the pictures file was lost names none in the
        // checksums its files match; else the pictures file went missing or
        // was spoilt since, and the note says so.
        const std::optional<int> k = sums ? matchingSet(*sums, paths, names) : std::nullopt;
        const QString inUse = QDir::toNativeSeparators(picturesLeft->file.path);
        const QString kept = QFileInfo::exists(picturesLeft->file.path)
            ? QStringLiteral(" The pictures file in use (%1) was left as it was.").arg(inUse)
            : QString();
        if (picturesWhy.isEmpty() && k && !(*sums)[*k].contains(pictureName))
            out.note = QStringLiteral("The backup holds no pictures file (it was taken while %1 was lost).%2")
                           .arg(inUse, kept);
        else
            out.note = QStringLiteral("The pictures were not restored: %1 The register was restored without them.%2")
                           .arg(picturesWhy.isEmpty()
                                    ? QStringLiteral("%1 does not exist.").arg(QDir::toNativeSeparators(picturesLeft->path))
                                    : picturesWhy,
                                kept);
    }
    if (sums) {
        if (!matchingSet(*sums, paths, names)) {
            out.error = QStringLiteral("The files of this backup do not match the checksums written with it (%1): they "
                                       "were changed or damaged after the backup, or they are of different backups. "
                                       "To restore them as they are, delete %1 and restore again: the restore then "
                                       "asks whether to restore a backup without checksums, and each file is still "
                                       "checked before it is restored.")
                            .arg(QDir::toNativeSeparators(checksums));
            return out;
        }
    } else if (!(acceptUnchecked && acceptUnchecked())) {
        out.error = QStringLiteral("The backup has no checksums, and it was not to be restored without them.");
        return out;
    }
    // From here until the files are replaced, no other connection has them.
    TargetHolds holds;
    if (!holdTargets(targets, true, holds, &out.error, &out.inUse))
        return out;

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
        QString note;
        if (!checkContent(staged, s.file.tables.contains(QStringLiteral("tblCompMain")), &out.error,
                          QDir::toNativeSeparators(s.path), &note))
            return giveUp();
        if (!note.isEmpty())
            out.registerNote += (out.registerNote.isEmpty() ? QString() : QStringLiteral("\n")) + note;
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
    if (picturesLeft && !QFileInfo::exists(picturesLeft->file.path))
        beginPictures(picturesLeft->file.path, out.note);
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
            // A file still in place may have a journal beside it that must not
            // stay beside the restored copy.
            QStringList targets;
            for (const Journal::Entry& e : j->files)
                if (QFileInfo::exists(e.target + stagedSuffix))
                    targets << e.target;
            TargetHolds holds;
            bool inUse = false;
            done = holdTargets(targets, false, holds, &error, &inUse) && carryThrough(*j, &error) == Step::Done;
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
    removeLeftJudgedCopies();
    QFile mark(backupMarkPath());
    if (mark.open(QIODevice::ReadOnly)) {
        const QString folder = QString::fromUtf8(mark.readAll());
        mark.close();
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            removeBackupStrays(folder);
        mark.remove();
    }
    return r;
}

} // namespace pv::backup
