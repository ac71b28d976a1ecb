#include "data/registershape.h"

#include <QRegularExpression>
#include <algorithm>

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

// On SQLite, why a table of our columns is not the one this program makes:
// a column of another affinity or with a constraint of its own, a row key
// that is not the table's own, a constraint of the table's own. Nothing
// when it is.
std::optional<QString> notOurTypes(const Table& declared, const StoredTable& stored)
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
        ? rs.open(QStringLiteral("SELECT c.relname, '', a.attname, '', 0 FROM pg_class c "
                                 "JOIN pg_namespace n ON n.oid = c.relnamespace JOIN pg_attribute a ON a.attrelid = c.oid "
                                 "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p') AND a.attnum > 0 "
                                 "AND NOT a.attisdropped ORDER BY c.relname, a.attnum"))
        : rs.open(QStringLiteral("SELECT m.name, m.sql, p.name, p.type, p.pk FROM sqlite_master m "
                                 "JOIN pragma_table_info(m.name) p WHERE m.type = 'table' AND m.name NOT LIKE "
                                 "'sqlite\\_%' ESCAPE '\\' ORDER BY m.name, p.cid"));
    if (!read)
        return std::nullopt;
    QVector<StoredTable> out;
    for (; !rs.eof(); rs.moveNext()) {
        const QString table = rs.text(0);
        if (out.isEmpty() || out.back().name != table)
            out.push_back({table, rs.text(1), {}});
        out.back().columns.push_back({rs.text(2), rs.text(3), rs.integer(4) != 0});
    }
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
    if (engine == db::Engine::Sqlite && notOurTypes(declared, stored))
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
        if (!shapeAtVersion(t, *stored, version, db::Engine::Postgres))
            return notOursText(shown, QStringLiteral("the table %1 has the columns %2")
                                          .arg(t.name, stored->columnNames().join(QStringLiteral(", "))));
    }
    for (const Table& t : engine == db::Engine::Sqlite ? declared : QVector<Table>{}) {
        const StoredTable* stored = findStored(tables, t.name);
        if (!stored)
            continue;
        if (const std::optional<QString> why = notOurTypes(t, *stored))
            return notOursText(shown, QStringLiteral("its table %1 is not the one this program makes: %2").arg(t.name, *why));
    }
    return std::nullopt;
}

std::optional<QString> earlierInstallationObjects(db::Connection& con, const QString& shown, bool* read)
{
    *read = true;
    if (con.engine() != db::Engine::Sqlite)
        return std::nullopt;
    // The first version of the register made tables alone; an index,
    // trigger or view beside them was made by another program (the
    // engine's own indexes keep no statement).
    db::RecordSet rs(con);
    if (!rs.open(QStringLiteral("SELECT type, name FROM sqlite_master WHERE type IN ('index', 'trigger', 'view') "
                                "AND sql IS NOT NULL ORDER BY type, name"))) {
        *read = false;
        return std::nullopt;
    }
    if (rs.eof())
        return std::nullopt;
    return notOursText(shown, QStringLiteral("it has the %1 %2, which this program does not make")
                                  .arg(rs.text(0), rs.text(1)));
}

} // namespace pv::schema
