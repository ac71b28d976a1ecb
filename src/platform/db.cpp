#include "platform/db.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QRegularExpression>
#include <cmath>
#include <optional>

namespace pv::db {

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

// Runs a statement; false with the reason in `error`.
bool prepareAndRun(QSqlQuery& q, const QString& sql, const QVariantList& params, QString& error)
{
    if (const std::optional<QString> refusal = nulRefusal(params)) {
        error = *refusal;
        return false;
    }
    bool ok = false;
    // Statements without values run directly: PostgreSQL cannot prepare DDL.
    if (params.isEmpty()) {
        ok = q.exec(sql);
    } else if (q.prepare(sql)) {
        for (int i = 0; i < params.size(); ++i)
            q.bindValue(i, params[i]);
        ok = q.exec();
    }
    if (!ok)
        error = describe(q, sql);
    return ok;
}

} // namespace

Connection::Connection(QString qtName) : name_(std::move(qtName)) {}

Connection::~Connection()
{
    close();
}

bool Connection::open(const ConnectionInfo& connInfo)
{
    close();
    connInfo_ = connInfo;
    lastError_.clear();
    {
        const QString driver = connInfo.engine == Engine::Sqlite ? QStringLiteral("QSQLITE")
            : connInfo.engine == Engine::Postgres                ? QStringLiteral("QPSQL")
                                                                 : QStringLiteral("QODBC");
        QSqlDatabase d = QSqlDatabase::addDatabase(driver, name_);
        d.setDatabaseName(connInfo.database);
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
            d.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(connInfo.connectTimeoutSeconds));
            // NUMERIC comes back as its exact text, not as a double.
            d.setNumericalPrecisionPolicy(QSql::HighPrecision);
        } else {
            d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(connInfo.connectTimeoutSeconds * 1000));
        }
        if (!d.open()) {
            lastError_ = d.lastError().text();
            return false;
        }
        if (connInfo.engine == Engine::Sqlite) {
            QSqlQuery q(d);
            q.exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
            // Room for the pages of a long register listing, so a second
            // look at it does not read the file again (taken as it is used).
            q.exec(QStringLiteral("PRAGMA cache_size=-32768"));
        }
    }
    return true;
}

void Connection::close()
{
    if (!QSqlDatabase::contains(name_))
        return;
    {
        QSqlDatabase d = QSqlDatabase::database(name_, false);
        d.close();
    }
    QSqlDatabase::removeDatabase(name_);
}

bool Connection::isOpen() const
{
    return QSqlDatabase::contains(name_) && QSqlDatabase::database(name_, false).isOpen();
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

bool RecordSet::open(const QString& sql, const QVariantList& params)
{
    close();
    if (!con_->isOpen()) {
        error_ = QStringLiteral("The connection is not open.\n[") + sql + QLatin1Char(']');
        con_->setLastError(error_);
        return false;
    }
    QSqlQuery q(con_->database());
    q.setForwardOnly(true);
    if (!prepareAndRun(q, sql, params, error_)) {
        con_->setLastError(error_);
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
    QString s = v.toString();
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
    QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
    return d;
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

bool exec(Connection& con, const QString& sql, const QVariantList& params)
{
    if (!con.isOpen()) {
        con.setLastError(QStringLiteral("The connection is not open.\n[") + sql + QLatin1Char(']'));
        return false;
    }
    QSqlQuery q(con.database());
    QString error;
    if (!prepareAndRun(q, sql, params, error)) {
        con.setLastError(error);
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
    QSqlQuery q(con.database());
    QString error;
    if (!con.isOpen() || !prepareAndRun(q, sql, params, error) || !q.next()) {
        con.setLastError(error.isEmpty() ? describe(q, sql) : error);
        return {};
    }
    return q.value(0);
}

bool update(Connection& con, const QString& table, const Values& values, const QString& where,
            const QVariantList& whereParams)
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
    return exec(con, sql, params);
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
            con_.setLastError(describe(q, QStringLiteral("BEGIN IMMEDIATE")));
        return;
    }
    started_ = con_.database().transaction();
    if (!started_)
        con_.setLastError(con_.database().lastError().text());
}

Transaction::~Transaction()
{
    if (started_ && !done_)
        con_.database().rollback();
}

bool Transaction::commit()
{
    if (!started_ || done_)
        return false;
    done_ = true;
    if (!con_.database().commit()) {
        con_.setLastError(con_.database().lastError().text());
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
