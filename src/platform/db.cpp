#include "platform/db.h"
#include "platform/serverwatch.h"

#include <QFile>
#include <QUrl>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace pv::db {

// Whether a write whose answer never came was carried out is decided here,
// once for every statement and every commit: one that went while the server
// still served the connection, and was cut without the server's answer (an
// answer carries the server's own code, also a refusal just before it ends
// the session), may have been carried out; one that never went was not.
struct Unanswered {
    // After the failure was set (setLastError clears the mark).
    static void mark(Connection& con, bool commits, bool sent, const QSqlError& cause)
    {
        con.lastCommitUnknown_ = commits && sent && con.engine() == Engine::Postgres
                                 && cause.nativeErrorCode().isEmpty()
                                 && (!con.isOpen() || connectionLost(con.database().driver()));
    }
};

namespace {

QString describe(const QSqlQuery& q, const QString& sql)
{
    return q.lastError().text() + QStringLiteral("\n[") + sql + QLatin1Char(']');
}

// A text holding a NUL character: PostgreSQL cannot store one and SQLite
// would keep a text that other programs read cut short, so neither is
// asked to.
std::optional<QString> nulRefusal(const QVariantList& params)
{
    for (const QVariant& v : params) {
        if (v.typeId() != QMetaType::QString)
            continue;
        const QString text = v.toString();
        if (text.contains(QChar(0)))
            return QStringLiteral("The text \"%1\" holds a NUL character, which cannot be stored. "
                                  "Type it again without that character.")
                .arg(QString(text).replace(QChar(0), QStringLiteral("\\0")));
    }
    return std::nullopt;
}

// Runs a statement; false with the reason in `error`. Its caller watches
// it (StatementWatch) for the query's whole life: its rows, and the end
// the driver gives a prepared statement when the query goes. `sent`, when
// given, tells whether the statement itself went to a server that still
// served the connection (the driver prepares it first, a statement of its
// own: one cut there never ran).
bool prepareAndRun(QSqlQuery& q, const QString& sql, const QVariantList& params, QString& error,
                   const std::function<bool(QSqlQuery&)>& run = {}, bool* sent = nullptr)
{
    if (sent)
        *sent = false;
    if (const std::optional<QString> refusal = nulRefusal(params)) {
        error = *refusal;
        return false;
    }
    const auto going = [&] {
        if (sent)
            *sent = !connectionLost(q.driver());
    };
    bool ok = false;
    // Statements without values run directly: PostgreSQL cannot prepare DDL.
    if (params.isEmpty() && !run) {
        going();
        ok = q.exec(sql);
    } else if (q.prepare(sql)) {
        for (int i = 0; i < params.size(); ++i)
            q.bindValue(i, params[i]);
        going();
        ok = run ? run(q) : q.exec();
    }
    if (!ok)
        error = describe(q, sql);
    return ok;
}

// A write the server commits as it carries it out: on PostgreSQL, a
// statement outside any transaction that does more than read (the
// program's writes never begin with WITH; the queries of report layouts
// that may are read-only).
bool commitsByItself(Connection& con, const QString& sql)
{
    if (con.engine() != Engine::Postgres || !con.isOpen() || inTransaction(con.database().driver()))
        return false;
    static const QRegularExpression firstWord(QStringLiteral("^\\s*([A-Za-z]+)"));
    const QString first = firstWord.match(sql).captured(1).toUpper();
    for (const char* read : {"SELECT", "WITH", "SHOW", "VALUES", "TABLE", "EXPLAIN"})
        if (first == QLatin1String(read))
            return false;
    return true;
}

// Reads and drops the rest of a statement's rows, so that it ends: SQLite
// hands over a row of a write (its RETURNING) before the statement has
// ended, and outside a transaction commits only at that end. A commit that
// fails there (another program reading the file through the whole busy
// time-out, a full disk) takes the write away again, and is told only by the
// last step. False with that failure in the connection's error.
bool runToEnd(Connection& con, QSqlQuery& q, const QString& sql)
{
    while (q.next()) {
    }
    if (!q.lastError().isValid())
        return true;
    con.setLastError(describe(q, sql), q.lastError());
    return false;
}

using FileId = std::pair<quint64, quint64>;

std::optional<FileId> fileIdentity(const QString& path)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileId{quint64(st.st_dev), quint64(st.st_ino)};
}

// SQLite locks the bytes from 0x40000000 to 0x40000200 of its file; the
// program's claim is a byte well beyond them, so the two never meet. Locks
// of an open file description (not of the process), so that one
// connection's claim is seen by the others of the same process too.
constexpr off_t claimByte = 0x40000000 + 0x1000;

enum class Claim { Taken, HeldElsewhere, Unsupported };

Claim lockClaim(int fd, short type)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = claimByte;
    fl.l_len = 1;
    if (::fcntl(fd, F_OFD_SETLK, &fl) == 0)
        return Claim::Taken;
    // A file system without such locks tells nothing: the engine's own lock
    // is then all there is.
    return errno == EAGAIN || errno == EACCES ? Claim::HeldElsewhere : Claim::Unsupported;
}

// One descriptor per file for every connection of the process: closing any
// descriptor of a file drops the engine's own per-process locks on it, so
// a descriptor is closed only with the last connection to its file.
struct Held {
    FileId id;
    int fd;
    int users;
};

QVector<Held>& heldFiles()
{
    static QVector<Held> held;
    return held;
}

// Connections open on other threads too (one opened ahead of a window):
// the list is changed under this lock.
std::mutex& heldLock()
{
    static std::mutex m;
    return m;
}

// Holds the file at `path` open with the program's claim on it, for a
// connection about to open it: its identity, or nothing when there is no
// such file (one the engine is to make).
std::optional<FileId> holdFile(const QString& path)
{
    const std::optional<FileId> named = fileIdentity(path);
    if (!named)
        return std::nullopt;
    const std::lock_guard<std::mutex> hold(heldLock());
    for (Held& h : heldFiles())
        if (h.id == *named) {
            ++h.users;
            return named;
        }
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        if (fd >= 0)
            ::close(fd);
        return std::nullopt;
    }
    // A restore claims the file while it checks its copies and swaps
    // files: a connection opened meanwhile waits for it a little, then goes
    // on (told later that the file was replaced, if it was).
    for (int attempt = 0; attempt < 100 && lockClaim(fd, F_RDLCK) == Claim::HeldElsewhere; ++attempt)
        ::usleep(20000);
    const FileId id{quint64(st.st_dev), quint64(st.st_ino)};
    heldFiles().push_back({id, fd, 1});
    return id;
}

void releaseFile(const FileId& id)
{
    const std::lock_guard<std::mutex> hold(heldLock());
    QVector<Held>& held = heldFiles();
    for (qsizetype i = 0; i < held.size(); ++i)
        if (held[i].id == id && --held[i].users == 0) {
            if (held[i].fd >= 0)
                ::close(held[i].fd);
            held.remove(i);
            return;
        }
}

} // namespace

FileClaim::~FileClaim()
{
    release();
}

bool FileClaim::take(const QString& path)
{
    release();
    const std::optional<FileId> id = fileIdentity(path);
    if (!id)
        return true;
    {
        const std::lock_guard<std::mutex> hold(heldLock());
        for (const Held& h : heldFiles())
            if (h.id == *id)
                return false;
    }
    const QByteArray name = QFile::encodeName(path);
    fd_ = ::open(name.constData(), O_RDWR | O_CLOEXEC);
    if (fd_ >= 0) {
        if (lockClaim(fd_, F_WRLCK) != Claim::HeldElsewhere)
            return true;
        release();
        return false;
    }
    // A file this user may not write can still be asked whether anyone
    // holds it open.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return true;
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = claimByte;
    fl.l_len = 1;
    const bool free = ::fcntl(fd, F_OFD_GETLK, &fl) != 0 || fl.l_type == F_UNLCK;
    ::close(fd);
    return free;
}

void FileClaim::release()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

Connection::Connection(QString qtName) : base_(std::move(qtName)), name_(base_) {}

Connection::~Connection()
{
    close();
}

namespace {

// How long a PostgreSQL statement waits for a lock held elsewhere.
int lockWaitMilliseconds(const ConnectionInfo& connInfo)
{
    return std::max(1, connInfo.connectTimeoutSeconds * 1000);
}

// The wait as said to a user: "10 seconds".
QString waitInWords(const ConnectionInfo& connInfo)
{
    return connInfo.connectTimeoutSeconds == 1 ? QStringLiteral("1 second")
                                               : QStringLiteral("%1 seconds").arg(connInfo.connectTimeoutSeconds);
}

// A PostgreSQL statement that waited its whole lock wait (SQLSTATE 55P03,
// "lock not available").
bool lockNotAvailable(Engine engine, const QString& code)
{
    return engine == Engine::Postgres && code == QLatin1String("55P03");
}

// What a lock kept through the whole wait is said as: on SQLite the file,
// on PostgreSQL the database on its server.
QString busyText(const ConnectionInfo& connInfo)
{
    if (connInfo.engine == Engine::Postgres)
        return QStringLiteral("The database server %1 is busy: another desktop or program kept the database %2 "
                              "locked for the %3 this program waits, so this step was not carried out. Try again in "
                              "a moment.")
            .arg(connInfo.host.isEmpty() ? QStringLiteral("of this computer") : connInfo.host, connInfo.database,
                 waitInWords(connInfo));
    return QStringLiteral("The database file %1 is busy: another desktop or program kept it locked for the %2 this "
                          "program waits, so this step was not carried out. Try again in a moment.")
        .arg(connInfo.database, waitInWords(connInfo));
}

// Opens the driver's connection `name` with these details; false with the
// reason in `error` and the driver's error in `cause`. A SQLite file kept
// locked through the busy time-out opens, with that failure in both.
bool openDriver(const QString& name, const ConnectionInfo& connInfo, NewFile newFile, QString& error,
                QSqlError& cause, const std::function<void(QSqlDatabase&)>& opened)
{
    {
        const QString driver = connInfo.engine == Engine::Sqlite ? QStringLiteral("QSQLITE")
            : connInfo.engine == Engine::Postgres                ? QStringLiteral("QPSQL")
                                                                 : QStringLiteral("QODBC");
        QSqlDatabase d = QSqlDatabase::addDatabase(driver, name);
        // A file that must not be made is opened by its address with the
        // mode "rw": the engine then refuses a missing file instead of
        // making it, also when it goes between a look and the open.
        const bool existingOnly = connInfo.engine == Engine::Sqlite && newFile == NewFile::Refuse;
        d.setDatabaseName(existingOnly ? QStringLiteral("file:%1?mode=rw")
                                             .arg(QString::fromLatin1(QUrl::toPercentEncoding(connInfo.database, "/")))
                                       : connInfo.database);
        if (connInfo.engine == Engine::Odbc) {
            d.setUserName(connInfo.user);
            d.setPassword(connInfo.password);
            d.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(connInfo.connectTimeoutSeconds));
        } else if (connInfo.engine == Engine::Postgres) {
            d.setHostName(connInfo.host);
            if (connInfo.port > 0)
                d.setPort(connInfo.port);
            d.setUserName(connInfo.user);
            if (connInfo.sendPassword)
                d.setPassword(connInfo.password);
            // Every statement waits for a lock held elsewhere (another
            // desktop's transaction, a table locked by another program) as
            // long as SQLite waits for a busy file, and then fails with
            // "lock not available" (Connection::fileBusy): set from the connection's
            // first statement on. 0 looks without waiting, as on SQLite
            // (the server's own 0 would wait without end).
            d.setConnectOptions(QStringLiteral("connect_timeout=%1;options='-c lock_timeout=%2'")
                                    .arg(connInfo.connectTimeoutSeconds)
                                    .arg(lockWaitMilliseconds(connInfo)));
            // NUMERIC comes back as its exact text, not as a double.
            d.setNumericalPrecisionPolicy(QSql::HighPrecision);
        } else {
            d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1%2")
                                    .arg(connInfo.connectTimeoutSeconds * 1000)
                                    .arg(existingOnly ? QStringLiteral(";QSQLITE_OPEN_URI") : QString()));
        }
        if (!d.open()) {
            error = d.lastError().text();
            cause = d.lastError();
            return false;
        }
        if (opened)
            opened(d);
        if (connInfo.engine == Engine::Sqlite) {
            QSqlQuery q(d);
            q.exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
            // Room for the pages of a long register listing, so a second
            // look at it does not read the file again (taken as it is used).
            // The engine reads the file's schema for it: a file another
            // program keeps locked fails it at the end of the busy
            // time-out. The connection opens all the same (a restore
            // holding the file is waited for by the statements after it),
            // with that failure as its last, so that a caller who would
            // only wait as long again says so at once (fileBusy).
            if (!q.exec(QStringLiteral("PRAGMA cache_size=-32768"))) {
                const int code = q.lastError().nativeErrorCode().toInt() & 0xff;
                if (code == 5 || code == 6) {
                    error = describe(q, QStringLiteral("PRAGMA cache_size"));
                    cause = q.lastError();
                }
            }
            // No memory map of the file: each new connection maps it anew
            // and faults every page of a long listing into the map, slower
            // than reading it into the cache above; and a file shortened by another program (a restore on
            // another desktop) would end this program with a bus error
            // instead of a refusal.
        }
    }
    return true;
}

// A regular file of 0 bytes at the path: a database file another program
// emptied (the engine would take it for a new, empty database).
bool emptyFile(const QString& path)
{
    struct stat st {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode)
        && st.st_size == 0;
}

QString emptiedFileText(const QString& path)
{
    return QStringLiteral("The database file %1 is empty (0 bytes): another program emptied it, and what it held is "
                          "not in it. It is not used as a new database: nothing was written to it.")
        .arg(path);
}

QString missingFileText(const QString& path)
{
    return QStringLiteral("The database file %1 is not there: it was moved, renamed or deleted. Nothing was "
                          "written to it or in its place.")
        .arg(path);
}

} // namespace

bool Connection::open(const ConnectionInfo& connInfo, NewFile newFile)
{
    close();
    name_ = base_;
    connInfo_ = connInfo;
    lastError_.clear();
    lastMissing_ = false;
    lastEmptied_ = false;
    // Nothing of a failure before this open is this connection's last
    // (a busy save before would otherwise make the new file "busy").
    lastCode_.clear();
    lastReplaced_ = false;
    lastFull_ = false;
    lastLost_ = false;
    lastCommitUnknown_ = false;
    QSqlError cause;
    if (connInfo.engine != Engine::Sqlite)
        return openDriver(name_, connInfo, newFile, lastError_, cause, opened_);
    // A database in memory, or a temporary one, is no file to look for.
    if (connInfo.database.isEmpty() || connInfo.database == QLatin1String(":memory:"))
        newFile = NewFile::Make;
    const auto missing = [&] {
        close();
        lastMissing_ = true;
        lastError_ = missingFileText(connInfo.database);
        return false;
    };
    const auto emptied = [&] {
        close();
        lastEmptied_ = true;
        lastError_ = emptiedFileText(connInfo.database);
        return false;
    };
    // The file's identity is taken from the program's own hold on it,
    // before the engine opens it, and the engine's file is then checked to
    // be that one: a file replaced in between (a restore on another desktop
    // swapping files) would otherwise be taken for its replacement, and its
    // refusals would not say that the file was replaced.
    for (int attempt = 0;; ++attempt) {
        file_ = holdFile(connInfo.database);
        // A restore on another desktop swapping files leaves the path empty
        // for an instant: a file that must not be made is looked for again
        // before it is said to be gone.
        for (int look = 0; !file_ && newFile == NewFile::Refuse && look < 10; ++look) {
            ::usleep(20000);
            file_ = holdFile(connInfo.database);
        }
        if (!file_ && newFile == NewFile::Refuse)
            return missing();
        if (newFile == NewFile::Refuse && emptyFile(connInfo.database))
            return emptied();
        if (!openDriver(name_, connInfo, newFile, lastError_, cause, opened_)) {
            if (newFile == NewFile::Refuse && !fileIdentity(connInfo.database))
                return missing();
            const QString why = lastError_;
            close();
            setLastError(why, cause);
            return false;
        }
        if (!file_) {
            // A file the engine has just made.
            file_ = holdFile(connInfo.database);
            return true;
        }
        // Emptied while the engine opened it: it read no database there.
        if (newFile == NewFile::Refuse && emptyFile(connInfo.database))
            return emptied();
        if (fileIdentity(connInfo.database) == file_ || attempt == 2) {
            if (cause.isValid())
                setLastError(lastError_, cause);
            return true;
        }
        close();
        cause = QSqlError();
    }
}

void Connection::setLastError(const QString& e, const QSqlError& cause)
{
    // SQLite's "busy" (with or without its extended detail): another
    // connection held its lock through the whole busy time-out.
    // On PostgreSQL: another session held a lock through the whole lock
    // wait.
    const int sqliteCode = connInfo_.engine == Engine::Sqlite ? cause.nativeErrorCode().toInt() & 0xff : 0;
    const bool busy = sqliteCode == 5 || lockNotAvailable(connInfo_.engine, cause.nativeErrorCode());
    // Storage that takes nothing more: SQLite's I/O error or "full" (a full
    // disk, or a file-size limit on the database file), PostgreSQL's class
    // 53 (the server's disk or memory). Said in words: the driver's text and
    // the statement tell the user nothing.
    // A failed commit may come without the engine's code: its text then.
    const QString said = cause.databaseText();
    const bool full = sqliteCode == 10 || sqliteCode == 13
                      || (connInfo_.engine == Engine::Sqlite
                          && (said.startsWith(QLatin1String("disk I/O error"))
                              || said.startsWith(QLatin1String("database or disk is full"))))
                      || (connInfo_.engine == Engine::Postgres && cause.nativeErrorCode().startsWith(QLatin1String("53")));
    lastCode_ = cause.nativeErrorCode();
    // A failed commit without the engine's code: the one its text names, so
    // that the error in words says the same.
    if (lastCode_.isEmpty() && full && connInfo_.engine == Engine::Sqlite)
        lastCode_ = QStringLiteral("13");
    lastFull_ = full;
    // A server that no longer serves this connection (stopped, ended the
    // session, or gone silent and given up: serverwatch.h).
    lastLost_ = connInfo_.engine == Engine::Postgres && isOpen() && connectionLost(database().driver());
    lastCommitUnknown_ = false;
    // A file moved away or deleted since it was opened: the engine refuses
    // writes to it as to a replaced one, but nothing took its place.
    lastMissing_ = file_ && !fileIdentity(connInfo_.database);
    lastEmptied_ = false;
    lastReplaced_ = !lastMissing_ && fileReplaced();
    if (lastMissing_)
        lastError_ = QStringLiteral("The database file %1 is not there any more: it was moved, renamed or deleted "
                                    "since this program opened it. Nothing more is written to it.\n\n%2")
                         .arg(connInfo_.database, e);
    else if (lastReplaced_)
        lastError_ = QStringLiteral("The database file %1 has been replaced since this program opened it (restored from a "
                                    "backup on another desktop, or changed by another program). Nothing more is written to "
                                    "it: close the program and start it again to work with the file now in its place.\n\n%2")
                         .arg(connInfo_.database, e);
    else if (busy)
        lastError_ = QStringLiteral("%1\n\n%2").arg(busyText(connInfo_), e);
    else if (full && connInfo_.engine == Engine::Sqlite)
        lastError_ = QStringLiteral("The database file %1 could not be written: the disk is full, or the file has "
                                    "reached the largest size this computer lets the program write. This step was "
                                    "not carried out.")
                         .arg(connInfo_.database);
    else if (full)
        lastError_ = QStringLiteral("The database server %1 could not store this step: it has run out of disk space or "
                                    "memory. This step was not carried out.")
                         .arg(connInfo_.host.isEmpty() ? QStringLiteral("of this computer") : connInfo_.host);
    else
        lastError_ = e;
}

QString Connection::lastErrorInWords() const
{
    const QString file = connInfo_.database;
    if (lastEmptied_)
        return emptiedFileText(file);
    if (lastMissing_)
        return isOpen() ? QStringLiteral("The database file %1 is not there any more: it was moved, renamed or deleted "
                                         "since this program opened it. Nothing more is written to it until it is put "
                                         "back where it was.")
                              .arg(file)
                        : missingFileText(file);
    if (lastReplaced_)
        return QStringLiteral("The database file %1 has been replaced since this program opened it (restored from a "
                              "backup on another desktop, or changed by another program): nothing more is written to "
                              "it. Close the program and start it again.")
            .arg(file);
    if (lastCommitUnknown_)
        return commitUnknownText();
    // A server that went away (stopped, or ended this session) leaves the
    // connection closed, whatever code, if any, its last words carried.
    if (connInfo_.engine == Engine::Postgres && (!isOpen() || lastLost_))
        return lostServerText();
    // A full storage may come without the engine's code (a failed commit):
    // its text told it.
    if (lastFull_ && connInfo_.engine == Engine::Sqlite)
        return QStringLiteral("The database file %1 could not be written: the disk is full, the file may not grow "
                              "any larger, or the disk failed.")
            .arg(file);
    if (lastFull_)
        return QStringLiteral("The database server has run out of room (disk, memory or connections).");
    if (lastCode_.isEmpty())
        return isOpen() ? QStringLiteral("The database did not carry out this step.")
                        : QStringLiteral("The connection to the database is not open.");
    if (connInfo_.engine == Engine::Sqlite) {
        switch (lastCode_.toInt() & 0xff) {
        case 5:   // busy
        case 6:   // locked
            return busyText(connInfo_);
        case 8:   // read-only
            return QStringLiteral("The database file %1 may only be read here: nothing can be written to it.").arg(file);
        case 10:   // input or output
        case 13:   // full
            return QStringLiteral("The database file %1 could not be written: the disk is full, the file may not grow "
                                  "any larger, or the disk failed.")
                .arg(file);
        case 11:   // damaged
        case 26:   // not a database
            return QStringLiteral("The database file %1 is damaged.").arg(file);
        case 14:   // cannot open
            return QStringLiteral("The database file %1 could not be opened.").arg(file);
        default:
            break;
        }
    } else if (connInfo_.engine == Engine::Postgres) {
        // SQLSTATE classes.
        if (lastCode_.startsWith(QLatin1String("08")) || lastCode_.startsWith(QLatin1String("57P0")))
            return lostServerText();
        if (lockNotAvailable(connInfo_.engine, lastCode_))
            return busyText(connInfo_);
        if (lastCode_.startsWith(QLatin1String("53")))
            return QStringLiteral("The database server has run out of room (disk, memory or connections).");
        if (lastCode_.startsWith(QLatin1String("57")))
            return QStringLiteral("The database server is stopping or starting and took no work.");
        if (lastCode_.startsWith(QLatin1String("40")))
            return QStringLiteral("The database server broke this step off where it met another desktop's work. "
                                  "Try again.");
    }
    // The code stays at the end, for support.
    const QString what = refusalInWords(connInfo_.engine, lastCode_);
    return what.isEmpty() ? QStringLiteral("The database refused this step (its error code %1).").arg(lastCode_)
                          : QStringLiteral("The database refused this step: %1 (its error code %2).").arg(what, lastCode_);
}

QString refusalInWords(Engine engine, const QString& code)
{
    struct Said {
        Engine engine;
        const char* code;
        const char* words;
    };
    const char* const tooLong = "a value is too long for its column in the database";
    const char* const missing = "a value is missing where the database requires one";
    const char* const repeated = "a value that must be unique is in the database already";
    const char* const ownCheck = "a check of the database's own, which this program does not make, refused a value";
    const char* const otherType = "a column of the database is of another type than this program's";
    const char* const noRight = "the database's user this program logs in as has no right to change it";
    // A database file has no user of its own: the desktop refused the right.
    const char* const fileRefused = "this program was refused the right to change the database file";
    // The refusals an update meets: the whole code first (SQLite's extended
    // one), then SQLite's primary code.
    static const Said said[] = {
        {Engine::Postgres, "22001", tooLong},
        {Engine::Postgres, "22003", "a number is beyond the range its column in the database holds"},
        {Engine::Postgres, "23502", missing},
        {Engine::Postgres, "23505", repeated},
        {Engine::Postgres, "23514", ownCheck},
        {Engine::Postgres, "23P01", ownCheck},
        {Engine::Postgres, "42P01", "the database lacks a table this step uses"},
        {Engine::Postgres, "42703", "the database lacks a column this step uses"},
        {Engine::Postgres, "42804", otherType},
        {Engine::Postgres, "42883", otherType},
        {Engine::Postgres, "42846", otherType},
        {Engine::Postgres, "42809",
         "an object of another kind than a table, another program's, stands under the name of a table this step makes "
         "or changes"},
        {Engine::Postgres, "2BP01",
         "another object of the database (a view or a rule, another program's) depends on what this step changes"},
        {Engine::Postgres, "42501", noRight},
        {Engine::Sqlite, "275", ownCheck},      // CHECK
        {Engine::Sqlite, "1299", missing},      // NOT NULL
        {Engine::Sqlite, "1555", repeated},     // PRIMARY KEY
        {Engine::Sqlite, "2067", repeated},     // UNIQUE
        {Engine::Sqlite, "2579", repeated},     // row key
        {Engine::Sqlite, "18", "a value is larger than the database holds"},   // too big
        {Engine::Sqlite, "19", "a rule of the database's own refused a value"},   // any other constraint
        {Engine::Sqlite, "20", otherType},      // mismatch
        {Engine::Sqlite, "3", fileRefused},     // permission
        {Engine::Sqlite, "23", fileRefused},    // authorisation
    };
    const QString primary = engine == Engine::Sqlite ? QString::number(code.toInt() & 0xff) : code;
    for (const QString& c : {code, primary})
        for (const Said& s : said)
            if (s.engine == engine && c == QLatin1String(s.code))
                return QString::fromLatin1(s.words);
    return {};
}

QString Connection::lostServerText() const
{
    return lostServerCauseText()
        + QStringLiteral(" This step was not carried out; close the program and start it again once the server is "
                         "back.");
}

QString Connection::lostServerCauseText() const
{
    return QStringLiteral("The connection to the database server %1 was lost (the server stopped, or ended this "
                          "program's session).")
        .arg(connInfo_.host.isEmpty() ? QStringLiteral("of this computer") : connInfo_.host);
}

QString Connection::commitUnknownText() const
{
    return QStringLiteral("The connection to the database server %1 was lost while this step was being committed (the "
                          "server stopped, went silent, or ended this program's session), so whether it was carried "
                          "out is not known: it may have been carried out; look before you enter it again. Close the "
                          "program and start it again once the server is back.")
        .arg(connInfo_.host.isEmpty() ? QStringLiteral("of this computer") : connInfo_.host);
}

bool Connection::fileBusy() const
{
    const int code = lastCode_.toInt() & 0xff;
    return (connInfo_.engine == Engine::Sqlite && !lastCode_.isEmpty() && (code == 5 || code == 6))
           || lockNotAvailable(connInfo_.engine, lastCode_);
}

bool Connection::fileReplaced() const
{
    return file_ && fileIdentity(connInfo_.database) != file_;
}

void Connection::takeOver(Connection& other)
{
    close();
    name_ = std::exchange(other.name_, QString());
    connInfo_ = other.connInfo_;
    file_ = std::exchange(other.file_, std::nullopt);
    lastError_.clear();
    lastCode_.clear();
    lastReplaced_ = false;
    lastMissing_ = false;
    lastEmptied_ = false;
    lastFull_ = false;
    lastLost_ = false;
    lastCommitUnknown_ = false;
}

void Connection::close()
{
    if (!name_.isEmpty() && QSqlDatabase::contains(name_)) {
        {
            QSqlDatabase d = QSqlDatabase::database(name_, false);
            d.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    if (file_)
        releaseFile(*file_);
    file_.reset();
}

bool Connection::isOpen() const
{
    return !name_.isEmpty() && QSqlDatabase::contains(name_) && QSqlDatabase::database(name_, false).isOpen();
}

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(name_, false);
}

Connection& mainCon()
{
    // Never destroyed: the SQL layer may be gone by the time statics end.
    static Connection* c = new Connection(QStringLiteral("mainCon"));
    return *c;
}

Connection& imgCon()
{
    // Never destroyed: the SQL layer may be gone by the time statics end.
    static Connection* c = new Connection(QStringLiteral("imgCon"));
    return *c;
}

Connection& oraCon()
{
    // Never destroyed: the SQL layer may be gone by the time statics end.
    static Connection* c = new Connection(QStringLiteral("oraCon"));
    return *c;
}

QString notDoneBecause(const QString& notDone, const QString& reason, const Connection& con)
{
    return reason.contains(con.commitUnknownText()) ? reason : notDone + reason;
}

bool RecordSet::open(const QString& sql, const QVariantList& params)
{
    return open(sql, params, {});
}

bool RecordSet::open(const QString& sql, const QVariantList& params, const std::function<bool(QSqlQuery&)>& run)
{
    close();
    if (!con_->isOpen()) {
        error_ = QStringLiteral("The connection is not open.\n[") + sql + QLatin1Char(']');
        con_->setLastError(error_);
        return false;
    }
    // Its rows come as they are read, and the driver ends a prepared
    // statement with a round trip of its own when the query goes: watched
    // to the last, so made before the query and ended after it.
    const StatementWatch watch(con_->database().driver());
    QSqlQuery q(con_->database());
    q.setForwardOnly(true);
    const bool commits = commitsByItself(*con_, sql);
    bool sent = false;
    if (!prepareAndRun(q, sql, params, error_, run, &sent)) {
        con_->setLastError(error_, q.lastError());
        Unanswered::mark(*con_, commits, sent, q.lastError());
        error_ = con_->lastError();
        return false;
    }
    QSqlRecord rec = q.record();
    names_.reserve(rec.count());
    for (int i = 0; i < rec.count(); ++i) {
        names_.push_back(rec.fieldName(i));
        index_.insert(rec.fieldName(i).toLower(), i);
    }
    while (q.next()) {
        QVector<QVariant> row(rec.count());
        for (int i = 0; i < rec.count(); ++i)
            row[i] = q.value(i);
        rows_.push_back(std::move(row));
    }
    // A result read row by row can fail halfway: the rows so far are not
    // the answer, and are not kept as if they were.
    if (q.lastError().isValid()) {
        rows_.clear();
        con_->setLastError(describe(q, sql), q.lastError());
        error_ = con_->lastError();
        return false;
    }
    open_ = true;
    pos_ = 0;
    return true;
}

void RecordSet::close()
{
    names_.clear();
    index_.clear();
    rows_.clear();
    pos_ = 0;
    open_ = false;
    error_.clear();
}

int RecordSet::fieldIndex(const QString& name) const
{
    return index_.value(name.toLower(), -1);
}

QVariant RecordSet::field(int i) const
{
    if (pos_ < 0 || pos_ >= rows_.size() || i < 0 || i >= names_.size())
        return {};
    return rows_[pos_][i];
}

QVariant RecordSet::field(const QString& name) const
{
    return field(fieldIndex(name));
}

QString RecordSet::toText(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (v.typeId() == QMetaType::Double) {
        // Numeric columns of SQLite come back as doubles: print them plainly.
        double d = v.toDouble();
        return QString::number(d, 'f', 4).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
    }
    return v.toString();
}

std::optional<Currency> RecordSet::toMoney(const QVariant& v, Engine engine)
{
    if (v.isNull() || !v.isValid())
        return Currency{};
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        // Only a value written before amounts were stored exactly.
        const double d = v.toDouble();
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e14)
            return std::nullopt;
        return Currency::fromDouble(d);
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        const qint64 n = v.toLongLong();
        if (engine == Engine::Sqlite)
            return Currency::fromUnits(n);
        qint64 units = 0;
        if (__builtin_mul_overflow(n, Currency::Scale, &units))
            return std::nullopt;
        return Currency::fromUnits(units);
    }
    default:
        return decimalTextToMoney(v.toString());
    }
}

QDate RecordSet::toDate(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    // Read in place: a text held by the value is neither copied nor
    // detached (a non-const index would copy it to the heap for every cell).
    const QString other = v.typeId() == QMetaType::QString ? QString() : v.toString();
    const QString& s = v.typeId() == QMetaType::QString ? *static_cast<const QString*>(v.constData()) : other;
    // The stored form, read digit by digit: lists of many dates read fast.
    if (s.size() >= 10 && s[4] == QLatin1Char('-') && s[7] == QLatin1Char('-')) {
        int part[3] = {0, 0, 0};
        bool digits = true;
        for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
            const char16_t ch = s[i].unicode();
            if (ch < u'0' || ch > u'9') {
                digits = false;
                break;
            }
            int& p = part[i < 4 ? 0 : i < 7 ? 1 : 2];
            p = p * 10 + (ch - u'0');
        }
        if (digits)
            return QDate(part[0], part[1], part[2]);
    }
    return QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
}

bool RecordSet::updateCurrent(const QString& table, const QString& keyColumn, const Values& values)
{
    if (eof() || bof()) {
        error_ = QStringLiteral("No current row to update in ") + table;
        return false;
    }
    QVariant key = field(keyColumn);
    if (!update(*con_, table, values, keyColumn + QStringLiteral(" = ?"), {key})) {
        error_ = con_->lastError();
        return false;
    }
    for (const auto& [name, value] : values) {
        int i = fieldIndex(name);
        if (i >= 0)
            rows_[pos_][i] = value;
    }
    return true;
}

bool exec(Connection& con, const QString& sql, const QVariantList& params, int* rowsAffected)
{
    if (!con.isOpen()) {
        con.setLastError(QStringLiteral("The connection is not open.\n[") + sql + QLatin1Char(']'));
        return false;
    }
    // Watched to the query's end (RecordSet::open).
    const StatementWatch watch(con.database().driver());
    QSqlQuery q(con.database());
    q.setForwardOnly(true);
    QString error;
    const bool commits = commitsByItself(con, sql);
    bool sent = false;
    if (!prepareAndRun(q, sql, params, error, {}, &sent)) {
        con.setLastError(error, q.lastError());
        Unanswered::mark(con, commits, sent, q.lastError());
        return false;
    }
    if (q.isSelect() && !runToEnd(con, q, sql))
        return false;
    if (rowsAffected)
        *rowsAffected = q.numRowsAffected();
    return true;
}

bool forEachRow(Connection& con, const QString& sql, const QVariantList& params,
                const std::function<void(const QSqlQuery&)>& each)
{
    return forEachRowWhile(con, sql, params, [&each](const QSqlQuery& q) {
        each(q);
        return true;
    });
}

bool forEachRowWhile(Connection& con, const QString& sql, const QVariantList& params,
                     const std::function<bool(const QSqlQuery&)>& each, QSqlRecord* columns)
{
    if (!con.isOpen()) {
        con.setLastError(QStringLiteral("The connection is not open.\n[") + sql + QLatin1Char(']'));
        return false;
    }
    // Watched to the query's end (RecordSet::open).
    const StatementWatch watch(con.database().driver());
    QSqlQuery q(con.database());
    q.setForwardOnly(true);
    QString error;
    const bool commits = commitsByItself(con, sql);
    bool sent = false;
    if (!prepareAndRun(q, sql, params, error, {}, &sent)) {
        con.setLastError(error, q.lastError());
        Unanswered::mark(con, commits, sent, q.lastError());
        return false;
    }
    if (columns)
        *columns = q.record();
    while (q.next())
        if (!each(q))
            return true;
    // A result read row by row can fail halfway.
    if (q.lastError().isValid()) {
        con.setLastError(describe(q, sql), q.lastError());
        return false;
    }
    return true;
}

QVariant scalar(Connection& con, const QString& sql, const QVariantList& params)
{
    RecordSet rs(con);
    if (!rs.open(sql, params) || rs.recordCount() == 0)
        return {};
    return rs.field(0);
}

QVariant insert(Connection& con, const QString& table, const Values& values, const QString& keyColumn)
{
    QStringList cols;
    QStringList marks;
    QVariantList params;
    for (const auto& [name, value] : values) {
        cols << name;
        marks << QStringLiteral("?");
        params << value;
    }
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    if (keyColumn.isEmpty())
        return exec(con, sql, params) ? QVariant(1) : QVariant();
    sql += QStringLiteral(" RETURNING ") + keyColumn;
    // Watched to the query's end (RecordSet::open).
    const StatementWatch watch(con.database().driver());
    QSqlQuery q(con.database());
    q.setForwardOnly(true);
    QString error;
    const bool commits = commitsByItself(con, sql);
    bool sent = false;
    if (!con.isOpen() || !prepareAndRun(q, sql, params, error, {}, &sent) || !q.next()) {
        con.setLastError(error.isEmpty() ? describe(q, sql) : error, q.lastError());
        Unanswered::mark(con, commits, sent, q.lastError());
        return {};
    }
    const QVariant key = q.value(0);
    // The key is answered only once the statement's end found nothing wrong.
    if (!runToEnd(con, q, sql))
        return {};
    return key;
}

bool update(Connection& con, const QString& table, const Values& values, const QString& where,
            const QVariantList& whereParams, int* rowsAffected)
{
    QStringList sets;
    QVariantList params;
    for (const auto& [name, value] : values) {
        sets << name + QStringLiteral(" = ?");
        params << value;
    }
    params << whereParams;
    QString sql = QStringLiteral("UPDATE %1 SET %2").arg(table, sets.join(QStringLiteral(", ")));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return exec(con, sql, params, rowsAffected);
}

Transaction::Transaction(Connection& con, Mode mode) : con_(con)
{
    if (!con_.isOpen())
        return;
    if (mode == Mode::Writer && con_.engine() == Engine::Sqlite) {
        // The driver's commit and rollback end it as any other transaction.
        QSqlQuery q(con_.database());
        started_ = q.exec(QStringLiteral("BEGIN IMMEDIATE"));
        if (!started_)
            con_.setLastError(describe(q, QStringLiteral("BEGIN IMMEDIATE")), q.lastError());
        return;
    }
    const StatementWatch watch(con_.database().driver());
    started_ = con_.database().transaction();
    if (!started_)
        con_.setLastError(con_.database().lastError().text(), con_.database().lastError());
}

Transaction::~Transaction()
{
    if (started_ && !done_) {
        const StatementWatch watch(con_.database().driver());
        con_.database().rollback();
    }
}

bool Transaction::commit()
{
    if (!started_ || done_)
        return false;
    done_ = true;
    const StatementWatch watch(con_.database().driver());
    // A connection lost before the commit was sent: nothing was committed.
    // (The driver takes a connection it lost for one closed.)
    const bool sent = con_.isOpen() && !connectionLost(con_.database().driver());
    if (!con_.database().commit()) {
        const QSqlError cause = con_.database().lastError();
        con_.setLastError(cause.text(), cause);
        // Lost while it committed: the server may have carried it out and
        // lost only its answer (one given up as silent goes on with it).
        Unanswered::mark(con_, true, sent, cause);
        con_.database().rollback();
        return false;
    }
    return true;
}

QVariant moneyValue(const Connection& con, Currency c)
{
    if (con.engine() == Engine::Sqlite)
        return QVariant::fromValue<qint64>(c.units());
    return c.toString(4);
}

std::optional<Currency> decimalTextToMoney(const QString& text)
{
    const QString s = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+')))
        negative = s[i++] == QLatin1Char('-');
    qint64 units = 0;
    int digits = 0;
    for (; i < s.size() && s[i].isDigit(); ++i, ++digits)
        if (__builtin_mul_overflow(units, qint64(10), &units) || __builtin_add_overflow(units, qint64(s[i].digitValue()), &units))
            return std::nullopt;
    if (__builtin_mul_overflow(units, Currency::Scale, &units))
        return std::nullopt;
    if (i < s.size() && s[i] == QLatin1Char('.')) {
        ++i;
        qint64 place = Currency::Scale / 10;
        for (; i < s.size() && s[i].isDigit(); ++i, ++digits) {
            // Digits beyond the fourth decimal must be zeros: nothing is rounded away.
            if (place == 0) {
                if (s[i] != QLatin1Char('0'))
                    return std::nullopt;
                continue;
            }
            if (__builtin_add_overflow(units, s[i].digitValue() * place, &units))
                return std::nullopt;
            place /= 10;
        }
    }
    if (digits == 0 || i != s.size() || units < 0)
        return std::nullopt;
    return Currency::fromUnits(negative ? -units : units);
}

} // namespace pv::db
