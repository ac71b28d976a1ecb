#include "data/backup.h"

// What makes a copy to restore this program's own: its schema compared with
// the one the program's schema code builds, its amounts, its cheque numbers
// and its logins; and what is derived from its rows, made anew.
#include <QDir>
#include <QMap>
#include <QLockFile>
#include <QSet>
#include <QUuid>
#include <memory>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif
#include <QRegularExpression>
#include <algorithm>

#include "data/chequestore.h"
#include "data/login.h"
#include "data/probes.h"
#include "data/registershape.h"
#include "data/schema.h"
#include "platform/db.h"

namespace pv::backup {

namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// A schema object of a SQLite database (not one of the engine's own).
struct SchemaObject {
    QString type, name, table, sql;
};

// The statement text as the engine keeps it, with the blanks that do not
// change its meaning evened out.
QString normalisedSql(const QString& sql)
{
    static const QRegularExpression aroundPunctuation(QStringLiteral("\\s*([(),;=])\\s*"));
    return sql.simplified().replace(aroundPunctuation, QStringLiteral("\\1"));
}

// By type and name in small letters (the engine's names ignore letter case).
bool schemaObjects(db::Connection& con, QMap<QString, SchemaObject>& out, QString* error)
{
    db::RecordSet rs(con);
    if (!rs.open(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' "
                                "ESCAPE '\\'"))) {
        setError(error, con.lastErrorInWords());
        return false;
    }
    for (; !rs.eof(); rs.moveNext())
        out.insert(rs.text(0) + QLatin1Char(' ') + rs.text(1).toLower(),
                   {rs.text(0), rs.text(1), rs.text(2), normalisedSql(rs.text(3))});
    return true;
}

// A unique index the program leaves out while the rows it would key are not
// unique (a database that held such rows before the index came).
bool keyedRowsRepeat(db::Connection& reference, db::Connection& con, const SchemaObject& index)
{
    const QString unique = db::scalar(reference, QStringLiteral("SELECT \"unique\" FROM pragma_index_list(?) WHERE name = ?"),
                                      {index.table, index.name})
                               .toString();
    if (unique != QLatin1String("1"))
        return false;
    QStringList columns;
    db::RecordSet rs(reference);
    if (!rs.open(QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"), {index.name}))
        return false;
    for (; !rs.eof(); rs.moveNext())
        columns << rs.text(0);
    return !columns.isEmpty()
        && db::scalar(con, QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM %1 GROUP BY %2 HAVING count(*) > 1)")
                               .arg(index.table, columns.join(QStringLiteral(", "))))
               .toInt()
        > 0;
}

// The tables this program declares for a main database or a picture database.
QVector<schema::Table> declaredTables(bool mainDatabase)
{
    return mainDatabase ? schema::mainTables() : QVector<schema::Table>{schema::imageTable()};
}

// Builds in `reference` what this program makes for a database of the
// copy's tables at the copy's schema version: the declared tables the copy
// has, with the declared columns it has (judged by notOurRegister, as the
// opening judges an earlier installation), then the migrations up to its
// version, as they ran over such a database.
bool buildReference(db::Connection& con, db::Connection& reference, bool mainDatabase, const QString& shown, QString* error)
{
    const std::optional<int> version = mainDatabase ? schema::storedVersion(con) : std::optional<int>(schema::currentVersion());
    if (!version) {
        setError(error, QStringLiteral("%1: its schema version cannot be read.").arg(shown));
        return false;
    }
    // The tables are judged as the opening judges an earlier installation
    // (registershape.h); the reference is made of the columns they hold.
    const QVector<schema::Table> declared = declaredTables(mainDatabase);
    const std::optional<QVector<schema::StoredTable>> tables = schema::storedTables(con);
    if (!tables) {
        setError(error, con.lastErrorInWords());
        return false;
    }
    if (const std::optional<QString> notOurs =
            schema::notOurRegister(declared, *tables, *version, db::Engine::Sqlite, shown, true)) {
        setError(error, *notOurs);
        return false;
    }
    for (const schema::Table& t : declared) {
        const schema::StoredTable* stored = schema::findStored(*tables, t.name);
        const std::optional<schema::Table> shape =
            stored ? schema::shapeAtVersion(t, *stored, *version, db::Engine::Sqlite) : std::nullopt;
        if (shape && !db::exec(reference, schema::createTableStatement(*shape, db::Engine::Sqlite))) {
            setError(error, reference.lastErrorInWords());
            return false;
        }
    }
    if (!mainDatabase)
        return true;
    const schema::Result r = schema::ensure(reference, *version, schema::Empty::Model);
    if (!r.ok)
        setError(error, QStringLiteral("%1: %2").arg(shown, r.message));
    return r.ok;
}

// The copy's schema objects are the reference's, nothing more and nothing
// less, each made by the same statement. An index may be missing where the
// program leaves it out: on a table the start-up probes made after the
// migrations had run, or a unique one over rows that repeat.
bool sameSchema(db::Connection& con, db::Connection& reference, const QString& shown, QString* error)
{
    QMap<QString, SchemaObject> have, want;
    if (!schemaObjects(con, have, error) || !schemaObjects(reference, want, error))
        return false;
    const QString notOurs = QStringLiteral("%1 is not a database of this program: ").arg(shown);
    for (const SchemaObject& o : have)
        if (!want.contains(o.type + QLatin1Char(' ') + o.name.toLower())) {
            setError(error, notOurs + QStringLiteral("it has the %1 %2, which this program does not make.").arg(o.type, o.name));
            return false;
        }
    for (const SchemaObject& o : want) {
        const auto it = have.constFind(o.type + QLatin1Char(' ') + o.name.toLower());
        if (it == have.constEnd()) {
            const bool leftOut = o.type == QLatin1String("index")
                && (probes::mendedAtStartup(o.table, QString()) || keyedRowsRepeat(reference, con, o));
            if (leftOut)
                continue;
            setError(error, notOurs + QStringLiteral("it lacks the %1 %2 that this program makes.").arg(o.type, o.name));
            return false;
        }
        // A declared table was judged by its columns (buildReference): the
        // order of the later ones and the spelling of a type are not the
        // statement's text.
        const bool judgedTable = o.type == QLatin1String("table") && schema::findTable(o.name);
        if ((!judgedTable && it->sql != o.sql) || it->table.compare(o.table, Qt::CaseInsensitive) != 0) {
            setError(error, notOurs + QStringLiteral("its %1 %2 is not the one this program makes:\n%3").arg(o.type, o.name, it->sql));
            return false;
        }
    }
    return true;
}

// The stored types a column of each declared type holds as this program
// writes it (empty for the row key, which the engine keeps whole itself),
// and what its values are called in a refusal. Amounts are whole numbers of
// 1/10,000 (see db::moneyValue), dates and times texts: a value of another
// type reads as 0 or as no date, or cannot be compared as the program does.
struct StoredForm {
    QStringList types;
    const char* values;
    const char* storedAs;
};

StoredForm storedForm(schema::ColumnType type)
{
    using T = schema::ColumnType;
    switch (type) {
    case T::Counter: return {{}, "", ""};
    case T::Integer: return {{QStringLiteral("integer")}, "values", "whole numbers"};
    case T::Real: return {{QStringLiteral("real"), QStringLiteral("integer")}, "values", "numbers"};
    case T::Money: return {{QStringLiteral("integer")}, "amounts", "amounts"};
    case T::Text: return {{QStringLiteral("text")}, "values", "texts"};
    case T::Date: return {{QStringLiteral("text")}, "values", "dates"};
    case T::Timestamp: return {{QStringLiteral("text")}, "values", "times"};
    case T::Blob: return {{QStringLiteral("blob")}, "values", "pictures"};
    }
    return {{}, "", ""};
}

// The row key (the declared counter column) of a table; empty when none.
QString keyColumn(const schema::Table& t)
{
    for (const schema::Column& c : t.columns)
        if (c.type == schema::ColumnType::Counter)
            return c.name;
    return {};
}

// The first row of the table that `where` picks, named for the user: its
// key, and for a cheque its payee.
QString firstRowText(db::Connection& con, const schema::Table& t, const QString& where)
{
    const QString key = keyColumn(t);
    if (key.isEmpty())
        return {};
    const bool cheque = t.name == QLatin1String("tblChequeDet");
    db::RecordSet rs(con);
    if (!rs.open(QStringLiteral("SELECT %1%2 FROM %3 WHERE %4 ORDER BY %1 LIMIT 1")
                     .arg(key, cheque ? QStringLiteral(", party") : QString(), t.name, where))
        || rs.eof())
        return {};
    return cheque ? QStringLiteral(" The first is the cheque to %1 (row %2 of the register).").arg(rs.text(1), rs.text(0))
                  : QStringLiteral(" The first is the row %1 = %2.").arg(key, rs.text(0));
}

// Every value of every declared column is stored as the program stores
// that column's type (or is empty).
bool valuesStoredAsDeclared(db::Connection& con, bool mainDatabase, const QString& shown, QString* error)
{
    const QVector<schema::Table> declared = declaredTables(mainDatabase);
    for (const schema::Table& t : declared) {
        if (!schema::tableExists(con, t.name))
            continue;
        const std::optional<QStringList> stored = schema::storedColumns(con, t.name);
        if (!stored) {
            setError(error, con.lastErrorInWords());
            return false;
        }
        for (const schema::Column& c : t.columns) {
            const StoredForm form = storedForm(c.type);
            if (form.types.isEmpty() || !stored->contains(c.name, Qt::CaseInsensitive))
                continue;
            const QString where = QStringLiteral("typeof(%1) NOT IN ('null', '%2')")
                                      .arg(c.name, form.types.join(QStringLiteral("', '")));
            const QVariant bad = db::scalar(con, QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(t.name, where));
            if (bad.toInt() != 0 || !bad.isValid()) {
                setError(error, QStringLiteral("%1 is not a database of this program: %2 %3 of the table %4 (column %5) "
                                               "are not stored as %6.%7")
                                    .arg(shown)
                                    .arg(bad.toInt())
                                    .arg(QLatin1String(form.values), t.name, c.name, QLatin1String(form.storedAs),
                                         firstRowText(con, t, where)));
                return false;
            }
        }
    }
    return true;
}

// Every cheque number (the cno columns of the register, the vouchers and the
// designs) lies in the range the program writes: a restored row outside it
// would be a cheque no box takes and no numbering counts from.
bool chequeNumbersInRange(db::Connection& con, const QString& shown, QString* error)
{
    for (const schema::Table& t : declaredTables(true)) {
        const auto cno = std::find_if(t.columns.begin(), t.columns.end(), [](const schema::Column& c) {
            return QString::compare(c.name, QLatin1String("cno"), Qt::CaseInsensitive) == 0;
        });
        if (cno == t.columns.end() || !schema::tableExists(con, t.name))
            continue;
        const std::optional<QStringList> stored = schema::storedColumns(con, t.name);
        if (!stored) {
            setError(error, con.lastErrorInWords());
            return false;
        }
        if (!stored->contains(cno->name, Qt::CaseInsensitive))
            continue;
        const QString where = QStringLiteral("%1 < 0 OR %1 > %2").arg(cno->name).arg(store::lastChequeNumber);
        const QVariant outside = db::scalar(con, QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(t.name, where));
        if (!outside.isValid() || outside.toLongLong() != 0) {
            setError(error, outside.isValid()
                                ? QStringLiteral("%1 holds cheque numbers this program never writes: %2 rows of the "
                                                 "table %3 hold a cheque number outside 0 to %4.%5")
                                      .arg(shown)
                                      .arg(outside.toLongLong())
                                      .arg(t.name)
                                      .arg(store::lastChequeNumber)
                                      .arg(firstRowText(con, t, where))
                                : QStringLiteral("%1: the cheque numbers of the table %2 could not be read.")
                                      .arg(shown, t.name));
            return false;
        }
    }
    return true;
}

// Someone can log in to the register, by the login's own rule
// (login::whoLogsIn: a company reached by its name, active or not, and any
// user of it), so a register a clerk is logged in to is never said to be one
// nobody could log in to. An Admin among them is the only type that may
// change users and companies; a register without one (the previous release
// let the last Admin give himself another type) is worked with all the same,
// and `note` says what nobody can do in it.
bool loginsUsable(db::Connection& con, const QString& shown, QString* error, QString* mend, QString* note)
{
    const std::optional<login::WhoLogsIn> who = login::whoLogsIn(con);
    if (!who) {
        setError(error, QStringLiteral("%1: its users could not be read. %2").arg(shown, con.lastErrorInWords()));
        return false;
    }
    if (who->users == 0) {
        setError(error, QStringLiteral("%1 has no user who can log in: no company of it has a user, so nobody could "
                                       "log in to it.")
                            .arg(shown));
        setError(mend, QStringLiteral("No window of this program gives its companies a user: restore a backup taken "
                                      "while it had users."));
        return false;
    }
    if (who->admins == 0)
        setError(note, QStringLiteral("%1 has no company with an Admin user who can log in: its users log in and work "
                                      "with it, but none of them can change its users or companies, which only an "
                                      "Admin may do.")
                           .arg(shown));
    return true;
}

// The one rule for what the register holds, whichever road copies it: a
// backup copies only what a restore brings back. Run on a main database at
// this program's version (a restore brings an older copy up to it first).
// `mend` says how the register in use is put right, `note` what a register
// taken says (see loginsUsable).
bool registerUsable(db::Connection& con, const QString& shown, QString* error, QString* mend, QString* note)
{
    setError(mend, QStringLiteral("This program never writes such a value: another program changed the register. "
                                  "Correct or remove that row with the program that changed it, or restore a backup "
                                  "taken before that."));
    setError(note, {});
    return valuesStoredAsDeclared(con, true, shown, error) && chequeNumbersInRange(con, shown, error)
        && loginsUsable(con, shown, error, mend, note);
}

// Opens a copy to look at (a file that is not there is never made).
bool openCopy(db::Connection& con, const QString& path, const QString& shown, QString* error)
{
    db::ConnectionInfo connInfo;
    connInfo.database = path;
    if (con.open(connInfo, db::NewFile::Refuse))
        return true;
    setError(error, QStringLiteral("%1: %2").arg(shown, con.lastErrorInWords()));
    return false;
}

// The copy's schema objects are what the program makes for its version.
bool schemaIsOurs(db::Connection& con, bool mainDatabase, const QString& shown, QString* error)
{
    db::Connection reference(QStringLiteral("pvBackupReference"));
    db::ConnectionInfo memory;
    memory.database = QStringLiteral(":memory:");
    if (!reference.open(memory)) {
        setError(error, reference.lastErrorInWords());
        return false;
    }
    return buildReference(con, reference, mainDatabase, shown, error) && sameSchema(con, reference, shown, error);
}

const QString judgedPrefix = QStringLiteral("judging-");
const QString lockSuffix = QStringLiteral(".lock");

// In the temporary folder, one of this user's own: a copy of the register
// is for no other user's eyes.
QString judgingFolder()
{
#ifdef Q_OS_UNIX
    return QDir(QDir::tempPath()).filePath(QStringLiteral("plumavex-judging-%1").arg(::getuid()));
#else
    return QDir(QDir::tempPath()).filePath(QStringLiteral("plumavex-judging"));
#endif
}

bool ownFolder(const QString& path)
{
    const QFileInfo folder(path);
#ifdef Q_OS_UNIX
    return folder.isDir() && !folder.isSymLink() && folder.ownerId() == ::getuid();
#else
    return folder.isDir() && !folder.isSymLink();
#endif
}

// The copy and whatever the engine or the copying left beside it.
void removeCopyFiles(const QDir& dir, const QString& copy)
{
    for (const QString& f : dir.entryList({copy + QLatin1Char('*')}, QDir::Files | QDir::Hidden))
        QFile::remove(dir.filePath(f));
}

// A copy of a register made to judge it, held by its lock file while it is
// judged and removed with everything beside it once judged; one a killed
// process left is removed by removeLeftJudgedCopies.
class JudgedCopy {
public:
    JudgedCopy()
    {
        const QDir dir(judgingFolder());
        QDir().mkpath(dir.path());
        if (!ownFolder(dir.path())
            || !QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
            why_ = QStringLiteral("the folder %1 could not be made as this user's own.")
                       .arg(QDir::toNativeSeparators(dir.path()));
            return;
        }
        const QString base = judgedPrefix + QUuid::createUuid().toString(QUuid::Id128);
        lock_ = std::make_unique<QLockFile>(dir.filePath(base + lockSuffix));
        lock_->setStaleLockTime(0);
        if (!lock_->tryLock(0)) {
            why_ = QStringLiteral("its lock file in %1 could not be made.").arg(QDir::toNativeSeparators(dir.path()));
            lock_.reset();
            return;
        }
        path_ = dir.filePath(base + QStringLiteral(".mdb"));
    }
    ~JudgedCopy()
    {
        if (lock_) {
            removeCopyFiles(QDir(judgingFolder()), QFileInfo(path_).fileName());
            lock_->unlock();
        }
    }
    JudgedCopy(const JudgedCopy&) = delete;
    JudgedCopy& operator=(const JudgedCopy&) = delete;

    bool ok() const { return lock_ != nullptr; }
    const QString& path() const { return path_; }
    const QString& why() const { return why_; }

private:
    std::unique_ptr<QLockFile> lock_;
    QString path_, why_;
};

bool isMainDatabase(const DbFile& file)
{
    return file.tables.contains(QStringLiteral("tblCompMain"));
}

} // namespace

void removeLeftJudgedCopies()
{
    const QDir dir(judgingFolder());
    if (!ownFolder(dir.path()))
        return;
    // A lock no running process holds: its copy was left.
    QSet<QString> held;
    for (const QString& lockName : dir.entryList({judgedPrefix + QLatin1Char('*') + lockSuffix}, QDir::Files)) {
        const QString base = lockName.chopped(lockSuffix.size());
        QLockFile lock(dir.filePath(lockName));
        lock.setStaleLockTime(0);
        if (lock.tryLock(0)) {
            removeCopyFiles(dir, base + QStringLiteral(".mdb"));
            lock.unlock();
        } else {
            held.insert(base);
        }
    }
    // A copy without its lock (made after it, removed before it) is no
    // process's either.
    for (const QString& f : dir.entryList({judgedPrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden)) {
        const QString base = f.section(QLatin1Char('.'), 0, 0);
        if (!held.contains(base) && !QFileInfo::exists(dir.filePath(base + lockSuffix)))
            QFile::remove(dir.filePath(f));
    }
}

bool checkFile(const QString& path, const DbFile& file, QString* error, const QString& shownAs, bool* busy,
               QString* mend, QString* note)
{
    setError(mend, {});
    setError(note, {});
    if (!checkDatabase(path, file.tables, error, shownAs, busy))
        return false;
    const QString shown = QDir::toNativeSeparators(shownAs.isEmpty() ? path : shownAs);
    db::Connection con(QStringLiteral("pvBackupCheck"));
    const bool mainDatabase = isMainDatabase(file);
    if (!openCopy(con, path, shown, error) || !schemaIsOurs(con, mainDatabase, shown, error))
        return false;
    if (!mainDatabase)
        return valuesStoredAsDeclared(con, false, shown, error);
    if (schema::storedVersion(con) == schema::currentVersion())
        return registerUsable(con, shown, error, mend, note);
    // A register of an earlier version is judged as a restore judges it:
    // a copy of it brought up to this version, which the restore's checks
    // then hold to the rule.
    con.close();
    const JudgedCopy scratch;
    QString why;
    if (!scratch.ok() || !copyDatabase(path, scratch.path(), &why)) {
        setError(error, QStringLiteral("%1 is of an earlier version, and no copy of it could be made to check it as "
                                       "a restore would: %2")
                            .arg(shown, why.isEmpty() ? scratch.why() : why));
        return false;
    }
    if (diesAt(QStringLiteral("judging an earlier register")))
        return false;
    return checkContent(scratch.path(), true, error, shown, note, mend);
}

bool checkContent(const QString& path, bool mainDatabase, QString* error, const QString& shownAs, QString* note,
                  QString* mend)
{
    const QString shown = QDir::toNativeSeparators(shownAs.isEmpty() ? path : shownAs);
    setError(note, {});
    db::Connection con(QStringLiteral("pvBackupContent"));
    if (!openCopy(con, path, shown, error) || !schemaIsOurs(con, mainDatabase, shown, error))
        return false;
    if (!mainDatabase)
        return valuesStoredAsDeclared(con, false, shown, error);
    // A backup of an earlier version is brought up to this one, as opening
    // it would; then what is derived from the rest is made anew from it.
    // Each update is a transaction of its own: one that fails leaves the
    // copy at the version before it, and the copy is not restored.
    const int from = schema::storedVersion(con).value_or(0);
    if (!schema::ensure(con).ok) {
        const QString why = con.lastErrorInWords();
        const int reached = schema::storedVersion(con).value_or(from);
        setError(error, QStringLiteral("%1 holds a database of version %2, and it could not be brought up to this "
                                       "program's version %3: the update to version %4 failed.\n%5")
                            .arg(shown)
                            .arg(from)
                            .arg(schema::currentVersion())
                            .arg(reached + 1)
                            .arg(why));
        return false;
    }
    if (!registerUsable(con, shown, error, mend, note))
        return false;
    db::Transaction tx(con);
    QString why;
    if (!tx.ok() || !schema::refillChequeTotals(con, why) || !schema::hashStoredPasswords(con, why) || !tx.commit()) {
        setError(error, QStringLiteral("%1: %2").arg(shown, why.isEmpty() ? con.lastErrorInWords() : why));
        return false;
    }
    return true;
}

} // namespace pv::backup
