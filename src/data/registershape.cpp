#include "data/registershape.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>

#include "data/catalogueseed.h"
#include "data/password.h"
#include "data/probes.h"

namespace pv::schema {

namespace {

// How SQLite stores and gives the values of a column declared so.
enum class Affinity { Integer, Text, Blob, Real, Numeric };

Affinity affinityOf(const QString& declaredType)
{
    const QString t = declaredType.toUpper();
    if (t.contains(QLatin1String("INT")))
        return Affinity::Integer;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT")))
        return Affinity::Text;
    if (t.trimmed().isEmpty() || t.contains(QLatin1String("BLOB")))
        return Affinity::Blob;
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB")))
        return Affinity::Real;
    return Affinity::Numeric;
}

// The type this program declares for the column on SQLite.
QString ourType(const Column& c)
{
    return columnDefinition(c, db::Engine::Sqlite).mid(c.name.size() + 1);
}

// A column a migration or the start-up probes add to a table made before
// it: read by name only, it may stand anywhere after the columns the table
// was made with.
bool addedLater(const Table& declared, const Column& c)
{
    return c.since > 1 || probes::mendedAtStartup(declared.name, c.name);
}

// The items between the parentheses of a CREATE TABLE statement, split at
// the commas outside parentheses and quotes; `after` receives what follows
// the closing parenthesis (WITHOUT ROWID, STRICT).
QStringList tableItems(const QString& sql, QString& after)
{
    const qsizetype open = sql.indexOf(QLatin1Char('(')), close = sql.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < open)
        return {};
    after = sql.mid(close + 1).trimmed();
    QStringList items;
    QString item;
    int depth = 0;
    QChar quote;
    for (const QChar ch : sql.mid(open + 1, close - open - 1)) {
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
        } else if (ch == QLatin1Char('\'') || ch == QLatin1Char('"') || ch == QLatin1Char('`')) {
            quote = ch;
        } else if (ch == QLatin1Char('[')) {
            quote = QLatin1Char(']');
        } else if (ch == QLatin1Char('(')) {
            ++depth;
        } else if (ch == QLatin1Char(')')) {
            --depth;
        } else if (ch == QLatin1Char(',') && depth == 0) {
            items << item.simplified();
            item.clear();
            continue;
        }
        item += ch;
    }
    items << item.simplified();
    return items;
}

// A constraint the table holds of its own (not one of a column): a CHECK,
// a key or a reference over the whole row, which this program never makes.
std::optional<QString> tableConstraint(const QString& sql)
{
    QString after;
    for (const QString& item : tableItems(sql, after)) {
        const QString first = item.section(QLatin1Char(' '), 0, 0).section(QLatin1Char('('), 0, 0).toUpper();
        if (first == QLatin1String("CONSTRAINT") || first == QLatin1String("PRIMARY") || first == QLatin1String("UNIQUE")
            || first == QLatin1String("CHECK") || first == QLatin1String("FOREIGN"))
            return item;
    }
    if (!after.isEmpty())
        return after;
    return std::nullopt;
}

// A column's definition in a CREATE TABLE statement: its name, and what
// follows its type (its constraints: NOT NULL, CHECK, DEFAULT, COLLATE …).
struct ColumnItem {
    QString name, constraints;
};

ColumnItem columnItem(const QString& item)
{
    ColumnItem c;
    QString rest;
    const QChar first = item.isEmpty() ? QChar() : item.front();
    const QChar close = first == QLatin1Char('[') ? QLatin1Char(']') : first;
    if (first == QLatin1Char('"') || first == QLatin1Char('`') || first == QLatin1Char('[')) {
        const qsizetype end = item.indexOf(close, 1);
        c.name = item.mid(1, end - 1);
        rest = end < 0 ? QString() : item.mid(end + 1);
    } else {
        c.name = item.section(QLatin1Char(' '), 0, 0);
        rest = item.section(QLatin1Char(' '), 1);
    }
    static const QRegularExpression constraint(
        QStringLiteral("\\b(CONSTRAINT|PRIMARY|NOT|NULL|UNIQUE|CHECK|DEFAULT|COLLATE|REFERENCES|GENERATED|AS)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = constraint.match(rest);
    if (m.hasMatch())
        c.constraints = rest.mid(m.capturedStart()).simplified();
    return c;
}

// A constraint a column holds that this program never gives one: it makes
// every column but the row key with a type and at most a collation (which
// an earlier installation's may lack), so anything else there (a CHECK, NOT
// NULL, UNIQUE, a DEFAULT, a reference) would refuse or change the values
// this program writes.
std::optional<QString> columnConstraint(const Table& declared, const QString& sql)
{
    static const QRegularExpression harmless(QStringLiteral("\\bCOLLATE\\s+\\S+|^NULL$"),
                                             QRegularExpression::CaseInsensitiveOption);
    QString after;
    for (const QString& item : tableItems(sql, after)) {
        const ColumnItem c = columnItem(item);
        const auto d = std::find_if(declared.columns.begin(), declared.columns.end(), [&](const Column& col) {
            return col.name.compare(c.name, Qt::CaseInsensitive) == 0;
        });
        if (d == declared.columns.end() || d->type == ColumnType::Counter)
            continue;
        QString left = c.constraints;
        left.remove(harmless);
        left = left.simplified();
        if (!left.isEmpty() && left.compare(QLatin1String("NULL"), Qt::CaseInsensitive) != 0)
            return QStringLiteral("its column %1 holds %2, which this program does not make").arg(d->name, left);
    }
    return std::nullopt;
}

// The declared column a stored one is (any letter case); nullptr when none.
const Column* declaredColumn(const Table& declared, const QString& name)
{
    for (const Column& c : declared.columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// Whether PostgreSQL stores and gives a column of that type (as the server
// names it) as this program writes and reads a column it declares so: any
// whole-number type for a whole number, a floating type for positions, an
// exact number keeping four decimals and an amount's whole digits for money,
// a text of any length for a text (with the case compared or not), a date
// for a date. Another type would refuse, round, pad or change what the
// program writes, or what its updates do with the column.
bool pgHolds(ColumnType declared, const QString& type)
{
    static const QRegularExpression numeric(QStringLiteral("^numeric(?:\\((\\d+),(\\d+)\\))?$"));
    const QString t = type.section(QLatin1Char('.'), -1).toLower();
    switch (declared) {
    case ColumnType::Counter:
    case ColumnType::Integer:
        // Not smallint: it stops at 32,767, where this program writes a
        // voucher number or a key of INTEGER's range.
        return t == QLatin1String("integer") || t == QLatin1String("bigint");
    case ColumnType::Real:
        return t == QLatin1String("real") || t == QLatin1String("double precision");
    case ColumnType::Money: {
        const QRegularExpressionMatch m = numeric.match(t);
        if (!m.hasMatch())
            return false;
        if (m.captured(1).isEmpty())
            return true;
        const int precision = m.captured(1).toInt(), scale = m.captured(2).toInt();
        return scale >= 4 && precision - scale >= 15;
    }
    case ColumnType::Text:
        return t == QLatin1String("citext") || t == QLatin1String("text") || t.startsWith(QLatin1String("character varying"));
    case ColumnType::Date:
        return t == QLatin1String("date");
    case ColumnType::Timestamp:
        return t == QLatin1String("timestamp without time zone");
    case ColumnType::Blob:
        return t == QLatin1String("bytea");
    }
    return false;
}

// The longest text this program's updates write into a column of an
// earlier installation's table (the first user, a password's hash, the
// catalogue it is given), as the update writes it; 0 for a column they
// leave alone. A text column of a bounded length shorter than that would
// refuse the update midway, at every start after.
qsizetype longestWrittenByUpdates(const QString& table, const QString& column)
{
    static const QHash<QString, qsizetype> longest = [] {
        QHash<QString, qsizetype> l;
        const auto note = [&](const QString& t, const QString& c, const QVariant& v) {
            if (v.typeId() != QMetaType::QString)
                return;
            qsizetype& n = l[t.toLower() + QLatin1Char('.') + c.toLower()];
            n = std::max(n, v.toString().size());
        };
        // The first user of a register nobody could log in to.
        for (const char* c : {"username1", "usertype"})
            note(QStringLiteral("tblLogin"), QLatin1String(c), QStringLiteral("Admin"));
        note(QStringLiteral("tblLogin"), QStringLiteral("active"), QStringLiteral("Yes"));
        // The catalogue, by the places the seed writes its values into.
        const QStringList design = findTable(QStringLiteral("tblPBankDet"))->columnNames();
        const QStringList settings = findTable(QStringLiteral("tblPBankSettings"))->columnNames();
        const QVector<QVariant> printSettings = catalogueseed::settingsValues();
        for (const catalogueseed::SeedSeries& s : catalogueseed::seedSeries()) {
            note(QStringLiteral("tblPrinter"), QStringLiteral("series"), s.series);
            note(QStringLiteral("tblPrinter"), QStringLiteral("descr"), s.descr);
            for (const catalogueseed::SeedTemplate& t : s.templates) {
                note(QStringLiteral("tblPBankDet"), design.value(2), t.name);
                const QVector<QVariant> values = catalogueseed::designValues(t);
                for (qsizetype i = 0; i < values.size(); ++i)
                    note(QStringLiteral("tblPBankDet"), design.value(3 + i), values[i]);
                for (qsizetype j = 0; j < printSettings.size(); ++j)
                    note(QStringLiteral("tblPBankSettings"), settings.value(2 + j), printSettings[j]);
            }
        }
        return l;
    }();
    // Passwords kept as typed are replaced by their hash, of the library's
    // own length: it is measured only where a bounded password column asks.
    if (table.compare(QLatin1String("tblLogin"), Qt::CaseInsensitive) == 0
        && column.compare(QLatin1String("password1"), Qt::CaseInsensitive) == 0) {
        static const qsizetype hash = hashPassword(QString()).size();
        return hash;
    }
    return longest.value(table.toLower() + QLatin1Char('.') + column.toLower());
}

// The length a PostgreSQL text type bounds its values to; nothing when none.
std::optional<qsizetype> pgTextBound(const QString& type)
{
    static const QRegularExpression bounded(QStringLiteral("^character varying\\((\\d+)\\)$"));
    const QRegularExpressionMatch m = bounded.match(type.section(QLatin1Char('.'), -1).toLower());
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toLongLong();
}

// On PostgreSQL, why a table of our columns is not the one this program
// makes: a column of a type the server stores otherwise than this program
// writes and reads it (a text amount, cheque number or date, which the
// updates cannot carry), or a row key that is not the table's own, numbered
// by the server. Nothing when it is.
std::optional<QString> notOurPgTypes(const Table& declared, const StoredTable& stored)
{
    for (const StoredColumn& s : stored.columns) {
        const Column* c = declaredColumn(declared, s.name);
        if (!c)
            continue;
        const bool rowKey = c->type == ColumnType::Counter;
        if (rowKey && (!s.key || !s.numbered))
            return QStringLiteral("its row key %1 is not the table's own, numbered by the database (SERIAL PRIMARY KEY)")
                .arg(s.name);
        if (!rowKey && s.key)
            return QStringLiteral("its column %1 is a key, which this program does not make").arg(s.name);
        if (!pgHolds(c->type, s.type))
            return QStringLiteral("its column %1 is of the type %2, which the database stores otherwise than the %3 "
                                  "this program makes")
                .arg(s.name, s.type, columnDefinition(*c, db::Engine::Postgres).mid(c->name.size() + 1));
        const std::optional<qsizetype> bound = c->type == ColumnType::Text ? pgTextBound(s.type) : std::nullopt;
        const qsizetype written = bound ? longestWrittenByUpdates(declared.name, c->name) : 0;
        if (bound && *bound < written)
            return QStringLiteral("its column %1 holds at most %2 characters, fewer than the %3 this program writes "
                                  "into it when it brings the database to this version")
                .arg(s.name)
                .arg(*bound)
                .arg(written);
        if (!rowKey && !s.constraints.isEmpty())
            return QStringLiteral("its column %1 holds %2, which this program does not make").arg(s.name, s.constraints);
    }
    if (stored.constraints.isEmpty())
        return std::nullopt;
    const StoredConstraint& k = stored.constraints.front();
    return k.column.isEmpty()
        ? QStringLiteral("it holds %1, which this program does not make").arg(k.definition)
        : QStringLiteral("its column %1 holds %2, which this program does not make").arg(k.column, k.definition);
}

// On SQLite, why a table of our columns is not the one this program makes:
// a column of another affinity or with a constraint of its own, a row key
// that is not the table's own, a constraint of the table's own. Nothing
// when it is.
std::optional<QString> notOurSqliteTypes(const Table& declared, const StoredTable& stored)
{
    if (const std::optional<QString> constraint = tableConstraint(stored.sql))
        return QStringLiteral("it holds %1, which this program does not make").arg(*constraint);
    if (const std::optional<QString> constraint = columnConstraint(declared, stored.sql))
        return constraint;
    for (const StoredColumn& s : stored.columns) {
        const auto c = std::find_if(declared.columns.begin(), declared.columns.end(), [&](const Column& d) {
            return d.name.compare(s.name, Qt::CaseInsensitive) == 0;
        });
        if (c == declared.columns.end())
            continue;
        const bool rowKey = c->type == ColumnType::Counter;
        if (rowKey != s.key || (rowKey && s.type.trimmed().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) != 0))
            return rowKey ? QStringLiteral("its row key %1 is not the table's own (INTEGER PRIMARY KEY)").arg(s.name)
                          : QStringLiteral("its column %1 is a key, which this program does not make").arg(s.name);
        if (!rowKey && affinityOf(s.type) != affinityOf(ourType(*c)))
            return QStringLiteral("its column %1 is declared %2, which the database stores otherwise than the %3 "
                                  "this program makes")
                .arg(s.name, s.type.isEmpty() ? QStringLiteral("without a type") : s.type, ourType(*c));
    }
    return std::nullopt;
}

// Why a table of our columns is not the one this program makes, on its engine.
std::optional<QString> notOurTypes(const Table& declared, const StoredTable& stored, db::Engine engine)
{
    return engine == db::Engine::Postgres ? notOurPgTypes(declared, stored) : notOurSqliteTypes(declared, stored);
}

// The declared columns a stored table holds when they stand where the
// table of that version has them (names and places alone).
std::optional<Table> columnsAtVersion(const Table& declared, const StoredTable& stored, int version)
{
    const QStringList names = stored.columnNames();
    const auto at = [&](const Column& c) {
        for (qsizetype i = 0; i < names.size(); ++i)
            if (names[i].compare(c.name, Qt::CaseInsensitive) == 0)
                return i;
        return qsizetype(-1);
    };
    // The columns the table is made with, first and in their order.
    qsizetype made = 0;
    for (const Column& c : declared.columns) {
        if (addedLater(declared, c))
            continue;
        if (made >= names.size() || names[made].compare(c.name, Qt::CaseInsensitive) != 0)
            return std::nullopt;
        ++made;
    }
    // Then those added later, each once, in any order.
    qsizetype later = 0;
    Table shape{declared.name, {}};
    for (const Column& c : declared.columns) {
        const qsizetype i = at(c);
        if (i >= 0) {
            shape.columns.push_back(c);
            later += addedLater(declared, c) ? 1 : 0;
        } else if (c.since <= std::max(version, 1) && !probes::mendedAtStartup(declared.name, c.name)) {
            return std::nullopt;
        }
    }
    if (made + later != names.size())
        return std::nullopt;
    return shape;
}

QString notOursText(const QString& shown, const QString& why)
{
    return QStringLiteral("%1 is not a database of this program: %2.").arg(shown, why);
}

} // namespace

QStringList StoredTable::columnNames() const
{
    QStringList out;
    for (const StoredColumn& c : columns)
        out << c.name;
    return out;
}

std::optional<QVector<StoredTable>> storedTables(db::Connection& con)
{
    const bool pg = con.engine() == db::Engine::Postgres;
    db::RecordSet rs(con);
    const bool read = pg
        ? rs.open(QStringLiteral("SELECT c.relname, '', a.attname, format_type(a.atttypid, a.atttypmod), "
                                 "CASE WHEN EXISTS (SELECT 1 FROM pg_index i WHERE i.indrelid = c.oid AND i.indisprimary "
                                 "AND a.attnum = ANY (i.indkey)) THEN 1 ELSE 0 END, "
                                 "CASE WHEN a.atthasdef OR a.attidentity <> '' THEN 1 ELSE 0 END, "
                                 "concat_ws(' ', CASE WHEN a.attnotnull THEN 'NOT NULL' END, 'DEFAULT ' || "
                                 "(SELECT pg_get_expr(d.adbin, d.adrelid) FROM pg_attrdef d WHERE d.adrelid = c.oid "
                                 "AND d.adnum = a.attnum), CASE WHEN a.attidentity <> '' THEN 'GENERATED AS IDENTITY' "
                                 "END, CASE WHEN a.attgenerated <> '' THEN 'GENERATED' END) FROM pg_class c "
                                 "JOIN pg_namespace n ON n.oid = c.relnamespace JOIN pg_attribute a ON a.attrelid = c.oid "
                                 "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p') AND a.attnum > 0 "
                                 "AND NOT a.attisdropped ORDER BY c.relname, a.attnum"))
        : rs.open(QStringLiteral("SELECT m.name, m.sql, p.name, p.type, p.pk, p.pk, '' FROM sqlite_master m "
                                 "JOIN pragma_table_info(m.name) p WHERE m.type = 'table' AND m.name NOT LIKE "
                                 "'sqlite\\_%' ESCAPE '\\' ORDER BY m.name, p.cid"));
    if (!read)
        return std::nullopt;
    QVector<StoredTable> out;
    for (; !rs.eof(); rs.moveNext()) {
        const QString table = rs.text(0);
        if (out.isEmpty() || out.back().name != table)
            out.push_back({table, rs.text(1), {}, {}});
        out.back().columns.push_back({rs.text(2), rs.text(3), rs.integer(4) != 0, rs.integer(5) != 0, rs.text(6)});
    }
    if (!pg)
        return out;
    // A row key's own NOT NULL and numbering are the key's (SERIAL).
    for (StoredTable& t : out)
        for (StoredColumn& c : t.columns)
            if (c.key)
                c.constraints.clear();
    if (!rs.open(QStringLiteral("SELECT c.relname, CASE WHEN cardinality(k.conkey) = 1 THEN (SELECT a.attname FROM "
                                "pg_attribute a WHERE a.attrelid = c.oid AND a.attnum = k.conkey[1]) ELSE '' END, "
                                "pg_get_constraintdef(k.oid) FROM pg_constraint k JOIN pg_class c ON c.oid = k.conrelid "
                                "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = current_schema() "
                                "AND k.contype NOT IN ('p', 'n') ORDER BY c.relname, k.conname")))
        return std::nullopt;
    for (; !rs.eof(); rs.moveNext())
        for (StoredTable& t : out)
            if (t.name == rs.text(0))
                t.constraints.push_back({rs.text(1), rs.text(2)});
    return out;
}

const StoredTable* findStored(const QVector<StoredTable>& tables, const QString& name)
{
    for (const StoredTable& t : tables)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

std::optional<Table> shapeAtVersion(const Table& declared, const StoredTable& stored, int version, db::Engine engine)
{
    std::optional<Table> shape = columnsAtVersion(declared, stored, version);
    if (shape && notOurTypes(declared, stored, engine))
        return std::nullopt;
    return shape;
}

std::optional<QString> notOurRegister(const QVector<Table>& declared, const QVector<StoredTable>& tables,
                                      int version, db::Engine engine, const QString& shown, bool lackingRefused)
{
    // Columns first, for every table, then their types: a table of other
    // columns is said as such even where another's types differ too.
    for (const Table& t : declared) {
        const StoredTable* stored = findStored(tables, t.name);
        if (!stored) {
            if (lackingRefused && !probes::mendedAtStartup(t.name, QString()))
                return notOursText(shown, QStringLiteral("it has no table %1").arg(t.name));
            continue;
        }
        if (!columnsAtVersion(t, *stored, version))
            return notOursText(shown, QStringLiteral("the table %1 has the columns %2")
                                          .arg(t.name, stored->columnNames().join(QStringLiteral(", "))));
    }
    for (const Table& t : declared) {
        const StoredTable* stored = findStored(tables, t.name);
        if (!stored)
            continue;
        if (const std::optional<QString> why = notOurTypes(t, *stored, engine))
            return notOursText(shown, QStringLiteral("its table %1 is not the one this program makes: %2").arg(t.name, *why));
    }
    return std::nullopt;
}

std::optional<QString> earlierInstallationObjects(db::Connection& con, const QString& shown, bool* read)
{
    *read = true;
    // The first version of the register made tables alone; an index,
    // trigger or view beside them was made by another program (the
    // engine's own indexes keep no statement; on PostgreSQL a key's index
    // is its constraint's, judged with its table).
    db::RecordSet rs(con);
    const bool listed = con.engine() == db::Engine::Postgres
        ? rs.open(QStringLiteral("SELECT o.type, o.name FROM (SELECT 'index' AS type, i.relname AS name FROM pg_index x "
                                 "JOIN pg_class i ON i.oid = x.indexrelid JOIN pg_namespace n ON n.oid = i.relnamespace "
                                 "WHERE n.nspname = current_schema() AND NOT EXISTS (SELECT 1 FROM pg_constraint k "
                                 "WHERE k.conindid = x.indexrelid) UNION ALL SELECT 'trigger', t.tgname FROM pg_trigger t "
                                 "JOIN pg_class c ON c.oid = t.tgrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
                                 "WHERE n.nspname = current_schema() AND NOT t.tgisinternal UNION ALL SELECT 'view', "
                                 "c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE "
                                 "n.nspname = current_schema() AND c.relkind IN ('v', 'm')) o ORDER BY 1, 2"))
        : rs.open(QStringLiteral("SELECT type, name FROM sqlite_master WHERE type IN ('index', 'trigger', 'view') "
                                 "AND sql IS NOT NULL ORDER BY type, name"));
    if (!listed) {
        *read = false;
        return std::nullopt;
    }
    if (rs.eof())
        return std::nullopt;
    return notOursText(shown, QStringLiteral("it has the %1 %2, which this program does not make")
                                  .arg(rs.text(0), rs.text(1)));
}

} // namespace pv::schema
