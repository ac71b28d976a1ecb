#include "data/connection.h"

#include <algorithm>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTextStream>
#include <odbcinst.h>
#include <sqlite3.h>

#include "core/config.h"
#include "core/session.h"
#include "data/backup.h"
#include "data/chequeimage.h"
#include "data/schema.h"
#include "data/spareconnection.h"
#include "platform/dialogs.h"
#include "platform/serverwatch.h"
#include "platform/settings.h"

namespace pv {

namespace {

const QString sqlAuthentication = QStringLiteral("SQL Authentication");
const char* const sqliteDriver = "SQLite3";

// A path from a configuration file, made absolute against the program folder.
QString absoluteFromProgram(const QString& path)
{
    if (path.isEmpty())
        return path;
    return QDir::cleanPath(QDir(programFolder()).absoluteFilePath(path));
}

// Constant-initialised: a window that installs itself while the program's
// statics are made finds it ready.
void (*settingsWindowOpener)() = nullptr;

void showSqlWindow()
{
    if (settingsWindowOpener)
        settingsWindowOpener();
}

bool driverRegistered()
{
    char value[512] = {};
    return SQLGetPrivateProfileString(sqliteDriver, "Driver", "", value, sizeof value, "odbcinst.ini") > 0
        && value[0] != '\0';
}

// The installer writes drivers only into the system's odbcinst.ini, which a
// desktop user may not change; unixODBC also reads the user's own file.
bool registerDriverForUser()
{
    QFile file(QDir::homePath() + QStringLiteral("/.odbcinst.ini"));
    QString content;
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            return false;
        content = QString::fromUtf8(file.readAll());
        file.close();
    }
    if (!content.isEmpty() && !content.endsWith(QLatin1Char('\n')))
        content += QLatin1Char('\n');
    content += QStringLiteral("[%1]\nDescription=SQLite3 ODBC Driver\nDriver=libsqlite3odbc.so\nSetup=libsqlite3odbc.so\n")
                   .arg(QLatin1String(sqliteDriver));
    QSaveFile out(file.fileName());
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(content.toUtf8());
    return out.commit();
}

bool writeDsnValue(const QByteArray& dsn, const char* key, const QString& value)
{
    return SQLWritePrivateProfileString(dsn.constData(), key, value.toUtf8().constData(), "odbc.ini");
}

// A SQLite file of 0 bytes where a connection (kept since the last window,
// or opened ahead) has a database open: another program emptied it since,
// and the connection's engine would take it for a new database. Such a
// connection serves no window; one opened anew says the file emptied.
bool emptiedFile(const db::ConnectionInfo& connInfo)
{
    const QFileInfo file(connInfo.database);
    return connInfo.engine == db::Engine::Sqlite && file.isFile() && file.size() == 0;
}

// The main connection as the last window left it may serve the next one:
// open with these details, on the file still at that path (not one a
// restore put there since), with no transaction and no statement open (no
// lock held and nothing read from an older state of the database).
bool keepable(db::Connection& con, const db::ConnectionInfo& connInfo)
{
    return con.isOpen() && con.connInfo() == connInfo && !con.fileReplaced() && !emptiedFile(connInfo) && spare::idle(con);
}

// The SQLite files this user's program has had as its main or picture
// database, in this run or an earlier one: one of them missing was moved
// away or deleted, and one of 0 bytes was emptied; neither is made or begun
// again unasked, after a restart either. Kept in the settings store by a
// digest of the path (a path is no settings key).
class KnownFiles {
public:
    bool contains(const QString& file)
    {
        return session_.contains(file)
            || !settings::getSetting(app(), section(), key(file)).isEmpty();
    }
    void insert(const QString& file)
    {
        if (session_.contains(file))
            return;
        session_.insert(file);
        if (settings::getSetting(app(), section(), key(file)) != file)
            settings::saveSetting(app(), section(), key(file), file);
    }

private:
    static QString app() { return QStringLiteral("Quelvar"); }
    static QString section() { return QStringLiteral("Databases"); }
    static QString key(const QString& file)
    {
        return QString::fromLatin1(
            QCryptographicHash::hash(QFileInfo(file).absoluteFilePath().toUtf8(), QCryptographicHash::Sha1).toHex());
    }
    QSet<QString> session_;
};

KnownFiles& knownFiles()
{
    static KnownFiles files;
    return files;
}

// The messages shown while a SayOnce lives; null while none does.
QStringList* saidOnce = nullptr;
int sayOnceDepth = 0;
// A file kept locked was said while the SayOnce lives: the openings after
// it look without waiting (the user has been told; one whose program has
// let go meanwhile opens at once).
bool busySaid = false;

// The last openMainConnection that failed said why (now or, the same
// message, earlier while a SayOnce lives).
bool failureSaid = false;

void say(const QString& message)
{
    failureSaid = true;
    if (saidOnce) {
        if (saidOnce->contains(message))
            return;
        saidOnce->append(message);
    }
    dlg::msgBox(message, dlg::Buttons::Ok, {}, dlg::Icon::Critical);
}

// A file this program had that is gone or was emptied.
bool fileLost(const db::Connection& con)
{
    return con.fileMissing() || con.fileEmptied();
}

// A database file with something in it: a file this program has just made
// is not yet a database it had (a start that failed before the schema was
// written leaves one of 0 bytes).
bool holdsData(const QString& file)
{
    return QFileInfo(file).size() > 0;
}

QString busyMessage(db::Connection& con)
{
    return QStringLiteral("The database could not be opened. %1").arg(con.lastErrorInWords());
}

// How long statements on `d` wait for another connection's lock (0: they
// look without waiting).
void setLockWait(const QSqlDatabase& d, int ms)
{
    const QVariant handle = d.driver() ? d.driver()->handle() : QVariant();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
        if (sqlite3* lite = *static_cast<sqlite3* const*>(handle.constData()))
            sqlite3_busy_timeout(lite, ms);
    } else if (d.isOpen() && d.driverName() == QLatin1String("QPSQL")) {
        // The server's own 0 would wait without end. Watched as every
        // statement is (serverwatch.h).
        const db::StatementWatch watch(d.driver());
        QSqlQuery(d).exec(QStringLiteral("SET lock_timeout = %1").arg(std::max(1, ms)));
    }
}

} // namespace

std::optional<db::ConnectionInfo> mainConnectionInfo(QString* error)
{
    const SessionState& s = session();
    auto fail = [&](const QString& why) -> std::optional<db::ConnectionInfo> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    db::ConnectionInfo connInfo;
    connInfo.connectTimeoutSeconds = 10;
    if (s.sqlHost.compare(QLatin1String("sqlite"), Qt::CaseInsensitive) == 0) {
        if (s.sqlDatabase.isEmpty())
            return fail(QStringLiteral("path.txt names no database file."));
        connInfo.engine = db::Engine::Sqlite;
        connInfo.database = QDir::cleanPath(QDir(dataFolder()).absoluteFilePath(s.sqlDatabase));
        return connInfo;
    }
    connInfo.engine = db::Engine::Postgres;
    connInfo.host = s.sqlHost;
    const qsizetype colon = s.sqlHost.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0) {
        bool ok = false;
        const int port = s.sqlHost.mid(colon + 1).toInt(&ok);
        if (!ok || port <= 0 || port > 65535)
            return fail(QStringLiteral("The port in \"%1\" is not a number from 1 to 65535.").arg(s.sqlHost));
        connInfo.host = s.sqlHost.left(colon);
        connInfo.port = port;
    }
    connInfo.database = s.sqlDatabase;
    // Any other choice than a password login lets the server identify the
    // desktop user itself: neither name nor password is sent.
    connInfo.sendPassword = settings::getSetting("Queue", "Sql", "aut", sqlAuthentication) == sqlAuthentication;
    if (connInfo.sendPassword) {
        connInfo.user = s.sqlUser;
        connInfo.password = s.sqlPassword;
    }
    return connInfo;
}

void setConnectionSettingsOpener(void (*opener)())
{
    settingsWindowOpener = opener;
}

bool openMainConnection(Spare spare, NewDatabase newDatabase)
{
    db::Connection& con = db::mainCon();
    failureSaid = false;
    QString error;
    const std::optional<db::ConnectionInfo> connInfo = mainConnectionInfo(&error);
    if (!connInfo) {
        con.close();
        con.setLastError(error);
        showSqlWindow();
        return false;
    }
    const bool sqlite = connInfo->engine == db::Engine::Sqlite;
    const db::NewFile newFile = !sqlite || newDatabase == NewDatabase::Make || !knownFiles().contains(connInfo->database)
        ? db::NewFile::Make
        : db::NewFile::Refuse;
    const bool wait = !(saidOnce && busySaid);
    // Looking without waiting, a lock kept is the one said already: said
    // again, its words would tell of a wait this look did not make.
    const auto sayUnlessLookedOnly = [&](const QString& message, bool busy) {
        if (!wait && busy)
            failureSaid = true;
        else
            say(message);
    };
    const auto openAnew = [&] {
        if (!wait)
            con.setOpenedHook([](QSqlDatabase& d) { setLockWait(d, 0); });
        const bool opened = con.open(*connInfo, newFile);
        con.setOpenedHook({});
        if (opened && !con.fileBusy())
            return true;
        // A file kept locked by another program (the open waited for it
        // once already) is no matter of settings: said as the schema check
        // would say it.
        if (con.fileBusy()) {
            busySaid = saidOnce != nullptr;
            sayUnlessLookedOnly(busyMessage(con), true);
            con.close();
            return false;
        }
        if (fileLost(con))
            say(QStringLiteral("%1 Put the file back where it was (or restore it from a backup); or, to begin a "
                               "new, empty database there, press \"Test Connection\" in the connection settings.")
                    .arg(con.lastErrorInWords()));
        showSqlWindow();
        return false;
    };
    std::unique_ptr<db::Connection> ahead = spare == Spare::Take ? spare::take(*connInfo) : nullptr;
    if (ahead && emptiedFile(*connInfo))
        ahead.reset();
    const bool kept = !ahead && keepable(con, *connInfo);
    if (ahead)
        con.takeOver(*ahead);
    if (!ahead && !kept && !openAnew())
        return false;
    if (sqlite && holdsData(connInfo->database))
        knownFiles().insert(connInfo->database);
    // A file this program had is never given a new schema unasked: a
    // database there that holds no version (emptied or replaced by another
    // program while a connection was kept) is refused.
    const schema::Empty empty = newFile == db::NewFile::Refuse ? schema::Empty::Refuse : schema::Empty::Make;
    const auto check = [&] {
        if (!wait)
            setLockWait(con.database(), 0);
        const schema::Result r = schema::ensure(con, empty);
        if (!wait && con.isOpen())
            setLockWait(con.database(), connInfo->connectTimeoutSeconds * 1000);
        return r;
    };
    schema::Result r = check();
    // A connection opened before this window (ahead, or kept since the last
    // window) that the server has ended since fails its first statement:
    // one opened anew takes its place. A file kept locked would keep a new
    // one waiting as long again.
    // So is one whose file was emptied since the check began: the opening
    // anew says it.
    if (!r.ok && (ahead || kept || (r.emptyRefused && emptiedFile(*connInfo))) && !con.fileBusy()) {
        if (!openAnew())
            return false;
        r = check();
    }
    if (!r.ok) {
        const bool busy = con.fileBusy();
        busySaid = busySaid || (saidOnce && busy);
        con.close();
        con.setLastError(r.message);
        sayUnlessLookedOnly(r.message, busy);
        return false;
    }
    if (sqlite)
        knownFiles().insert(connInfo->database);
    return true;
}

bool mainConnectionFailureSaid()
{
    return failureSaid;
}

namespace {

// A file this user's program had that is gone, or of 0 bytes.
std::optional<GoneFile> goneKnownFile(const QString& path)
{
    if (path.isEmpty() || !knownFiles().contains(path))
        return std::nullopt;
    const QFileInfo file(path);
    if (file.exists() && !(file.isFile() && file.size() == 0))
        return std::nullopt;
    return GoneFile{path, file.exists()};
}

// A free name beside a file, to set it aside under: never one that
// another file has, nor one beside a journal of the engine's.
QString asideName(const QString& path)
{
    for (int n = 1;; ++n) {
        const QString name = n == 1 ? path + QStringLiteral(".set-aside") : QStringLiteral("%1.set-aside-%2").arg(path).arg(n);
        if (!QFileInfo::exists(name) && !QFileInfo::exists(name + QStringLiteral("-journal")))
            return name;
    }
}

// Moves a file to `aside` with the engine's journal, log and log index
// beside it, so that none of them lies beside a file begun in its place;
// not while another connection of the program has it open, which would go
// on writing into the file set aside. QFile::rename replaces no file of the
// new name.
bool setAside(const QString& path, const QString& aside, QString* why)
{
    db::FileClaim claim;
    if (!claim.take(path)) {
        *why = QStringLiteral("%1 is open in Plumavex on this or another desktop: it was not set aside. Close the "
                              "program there, then open the pictures file again.")
                   .arg(QDir::toNativeSeparators(path));
        return false;
    }
    for (const QString& suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (!suffix.isEmpty() && !QFileInfo::exists(path + suffix))
            continue;
        QFile file(path + suffix);
        if (!file.rename(aside + suffix)) {
            *why = QStringLiteral("%1 could not be set aside as %2: %3")
                       .arg(QDir::toNativeSeparators(path + suffix), QDir::toNativeSeparators(aside + suffix),
                            file.errorString());
            return false;
        }
    }
    return true;
}

QString imageFile()
{
    const QString image = imageDbPath(getDbPath());
    return image.isEmpty() ? image : absoluteFromProgram(image);
}

} // namespace

std::optional<GoneFile> goneMainFile()
{
    const std::optional<db::ConnectionInfo> connInfo = mainConnectionInfo();
    if (!connInfo || connInfo->engine != db::Engine::Sqlite)
        return std::nullopt;
    return goneKnownFile(connInfo->database);
}

std::optional<GoneFile> goneImageFile()
{
    return goneKnownFile(imageFile());
}

bool busySaidOnce()
{
    return saidOnce && busySaid;
}

SayOnce::SayOnce()
{
    if (sayOnceDepth++ == 0)
        saidOnce = new QStringList;
}

SayOnce::~SayOnce()
{
    if (--sayOnceDepth == 0) {
        delete saidOnce;
        saidOnce = nullptr;
        busySaid = false;
    }
}

void openImageDb(NewDatabase newDatabase)
{
    db::Connection& con = db::imgCon();
    if (con.isOpen())
        return;
    const QString prefix = QStringLiteral("Image File Not Found               ");
    auto fail = [&](const QString& why) { dlg::msgBox(prefix + why); };
    const QString path = imageFile();
    if (path.isEmpty())
        return fail(QStringLiteral("The local database path (database.dat) names no folder."));
    // A new installation starts without pictures: the file is made in an
    // existing data folder, never in a folder that is not there, and only
    // where this user's program never had it. One it had that is gone (or
    // emptied) is said naming it: an empty one made in its place would be
    // taken for the pictures, by the next backup too. It is begun anew only
    // on the user's say.
    if (!QFileInfo::exists(path) && !QFileInfo(path).absoluteDir().exists())
        return fail(QStringLiteral("The folder %1 does not exist.").arg(QFileInfo(path).absolutePath()));
    db::ConnectionInfo connInfo;
    connInfo.database = path;
    const bool make = newDatabase == NewDatabase::Make || !knownFiles().contains(path);
    if (!con.open(connInfo, make ? db::NewFile::Make : db::NewFile::Refuse)) {
        if (!fileLost(con))
            return fail(con.lastErrorInWords());
        const QString lost = QStringLiteral("%1 Put the pictures file back where it was, or restore it from a backup. "
                                            "Or begin a new, empty pictures file there now?")
                                 .arg(con.lastErrorInWords());
        if (dlg::msgBox(prefix + lost, dlg::Buttons::YesNo, {}, dlg::Icon::Question) == dlg::Answer::Yes)
            openImageDb(NewDatabase::Make);
        return;
    }
    // A file there is this program's pictures file, or one just begun that
    // holds nothing yet. A damaged file, or another program's database, is
    // said naming it and never written to: it is set aside, kept under a
    // name of its own, and a new one begun only on the user's say.
    const QVariant tables = db::scalar(con, "SELECT count(*) FROM sqlite_master");
    const bool begun = make && tables.isValid() && tables.toInt() == 0;
    QString why;
    bool busy = false;
    if (!begun && !checkPicturesFile(path, &why, &busy)) {
        con.close();
        if (busy)
            return fail(why);
        const QString aside = asideName(path);
        const QString broken = QStringLiteral("%1 Nothing was written to it. Restore the pictures file from a backup; or "
                                              "set this file aside as %2 and begin a new, empty pictures file there now?")
                                   .arg(why, QDir::toNativeSeparators(aside));
        if (dlg::msgBox(prefix + broken, dlg::Buttons::YesNo, {}, dlg::Icon::Question) != dlg::Answer::Yes)
            return;
        if (!setAside(path, aside, &why))
            return fail(why);
        return openImageDb(NewDatabase::Make);
    }
    const schema::Result r = schema::ensureImageSchema(con);
    if (!r.ok) {
        con.close();
        return fail(r.message);
    }
    knownFiles().insert(path);
}

bool createAccessDsn(const QString& dsn, const QString& filePath)
{
    if (!driverRegistered() && !registerDriverForUser())
        return false;
    const QByteArray name = dsn.toUtf8();
    // A desktop user may not add system data sources: the user's own list is used.
    SQLSetConfigMode(ODBC_USER_DSN);
    bool ok = SQLWriteDSNToIni(name.constData(), sqliteDriver)
        && writeDsnValue(name, "Description", QStringLiteral("Plumavex local database (%1)").arg(filePath))
        && writeDsnValue(name, "Database", filePath);
    SQLSetConfigMode(ODBC_BOTH_DSN);
    return ok;
}

bool registerLocalDsn()
{
    return createAccessDsn(QStringLiteral("checkODBC"), absoluteFromProgram(getDbPath()));
}

} // namespace pv
