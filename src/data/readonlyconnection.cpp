#include "data/readonlyconnection.h"

#include "data/boundedprintf.h"
#include "platform/serverwatch.h"

#include <QSqlDriver>
#include <atomic>
#include <algorithm>
#include <climits>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace pv {

namespace {

QString readOnlyName()
{
    static std::atomic<quint64> next{0};
    return QStringLiteral("reportReader%1").arg(++next);
}

// The statement as Qt's PostgreSQL driver sends it when values are bound,
// by the driver's own two passes, which know no quoting but '…', "…" and
// `…`: each :name (a colon not after a colon, then letters, digits or _)
// becomes ?, then each ? becomes $1, $2, …; so that what is parsed here is
// the very text that runs.
QString driverText(const QString& sql)
{
    auto isAlnum = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
    };
    auto isQuote = [](QChar c) { return c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`'); };
    QString positional;
    QChar closing;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar ch = sql[i];
        if (!closing.isNull()) {
            if (ch == closing)
                closing = QChar();
            positional += ch;
        } else if (ch == QLatin1Char(':') && (i == 0 || sql[i - 1] != QLatin1Char(':')) && i + 1 < sql.size()
                   && isAlnum(sql[i + 1])) {
            while (i + 1 < sql.size() && isAlnum(sql[i + 1]))
                ++i;
            positional += QLatin1Char('?');
        } else {
            if (isQuote(ch))
                closing = ch;
            positional += ch;
        }
    }
    QString out;
    int n = 0;
    closing = QChar();
    for (const QChar ch : positional) {
        if (!closing.isNull()) {
            if (ch == closing)
                closing = QChar();
            out += ch;
        } else if (ch == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(++n);
        } else {
            if (isQuote(ch))
                closing = ch;
            out += ch;
        }
    }
    return out;
}

// The driver's handle names the library's type by its typedef or its struct.
template <class T>
T* driverHandle(db::Connection& con, const char* typedefName, const char* structName)
{
    const QVariant handle = con.database().driver()->handle();
    const bool is = handle.isValid() && (qstrcmp(handle.typeName(), typedefName) == 0
                                         || qstrcmp(handle.typeName(), structName) == 0);
    return is ? *static_cast<T* const*>(handle.constData()) : nullptr;
}

PGconn* postgresHandle(db::Connection& con)
{
    return con.engine() == db::Engine::Postgres ? driverHandle<PGconn>(con, "PGconn*", "pg_conn*") : nullptr;
}

sqlite3* sqliteHandle(db::Connection& con)
{
    return con.engine() == db::Engine::Sqlite ? driverHandle<sqlite3>(con, "sqlite3*", "sqlite3*") : nullptr;
}

} // namespace

ReadOnlyConnection::ReadOnlyConnection(const db::Connection& like, int milliseconds, qint64 valueBytes)
    : con_(readOnlyName()), deadline_(milliseconds)
{
    if (like.engine() == db::Engine::Odbc) {
        error_ = QStringLiteral("a report reads the program's own database only");
        return;
    }
    // A report reads the database the program has open: a file gone since
    // is not made again for it.
    // What fails before the layout's query is sent is the connection's, not
    // the layout's: said in words (a server gone or silent, a file gone).
    if (!con_.open(like.connInfo(), db::NewFile::Refuse)) {
        error_ = con_.lastErrorInWords();
        return;
    }
    if (like.engine() == db::Engine::Postgres) {
        tx_.emplace(con_);
        if (!tx_->ok() || !db::exec(con_, QStringLiteral("SET TRANSACTION READ ONLY"))
            || !db::exec(con_, QStringLiteral("SET LOCAL statement_timeout = %1").arg(qMax(1, milliseconds)))) {
            error_ = con_.lastErrorInWords();
            return;
        }
    } else {
        if (!db::exec(con_, QStringLiteral("PRAGMA query_only = ON"))
            || db::scalar(con_, QStringLiteral("PRAGMA query_only")).toInt() != 1) {
            error_ = con_.lastError().isEmpty() ? QStringLiteral("the database did not take the query-only mode")
                                                : con_.lastErrorInWords();
            return;
        }
        sqlite3* lite = sqliteHandle(con_);
        if (!lite || !boundPrintf(lite)) {
            error_ = QStringLiteral("the database connection cannot bound the query");
            return;
        }
        sqlite3_limit(lite, SQLITE_LIMIT_LENGTH, int(std::clamp<qint64>(valueBytes, 1, INT_MAX)));
        // Called every thousand steps of the engine; not zero interrupts.
        sqlite3_progress_handler(
            lite, 1000, [](void* deadline) { return static_cast<QDeadlineTimer*>(deadline)->hasExpired() ? 1 : 0; },
            &deadline_);
    }
    ok_ = true;
}

bool ReadOnlyConnection::lost() const
{
    return con_.engine() == db::Engine::Postgres && (!con_.isOpen() || db::connectionLost(con_.database().driver()));
}

void ReadOnlyConnection::cancel()
{
    // Bounded: a silent server never answers the request.
    if (postgresHandle(con_))
        db::CancelRequest(con_.database().driver()).send();
}

bool ReadOnlyConnection::isOneStatement(const QString& sql, bool bound, QString* error)
{
    if (con_.engine() != db::Engine::Postgres)
        return true;
    PGconn* pg = postgresHandle(con_);
    if (!pg) {
        *error = QStringLiteral("the database connection cannot parse the query");
        return false;
    }
    // The unnamed statement of the protocol that takes one statement only.
    const QByteArray text = (bound ? driverText(sql) : sql).toUtf8();
    const db::StatementWatch watch(con_.database().driver());
    PGresult* r = PQprepare(pg, "", text.constData(), 0, nullptr);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok)
        *error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    PQclear(r);
    return ok;
}

std::optional<std::vector<ReadOnlyConnection::Column>> ReadOnlyConnection::columns(const QString& sql, bool bound,
                                                                                   QString* error)
{
    std::vector<Column> found;
    if (PGconn* pg = postgresHandle(con_)) {
        const QByteArray text = (bound ? driverText(sql) : sql).toUtf8();
        const db::StatementWatch watch(con_.database().driver());
        PGresult* r = PQprepare(pg, "", text.constData(), 0, nullptr);
        const bool prepared = PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!prepared)
            *error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        PQclear(r);
        if (!prepared)
            return std::nullopt;
        r = PQdescribePrepared(pg, "");
        const bool described = PQresultStatus(r) == PGRES_COMMAND_OK;
        if (described) {
            // The server names a domain's column by the type it is over.
            const auto form = [](Oid type) {
                switch (type) {
                case 17: return Column::Form::Bytes;      // bytea
                case 25:                                  // text
                case 1043: return Column::Form::Text;     // varchar
                case 1042: return Column::Form::Padded;   // char(n)
                default: return Column::Form::Shown;
                }
            };
            for (int i = 0; i < PQnfields(r); ++i)
                found.push_back({QString::fromUtf8(PQfname(r, i)), form(PQftype(r, i))});
        } else {
            *error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        }
        PQclear(r);
        if (!described)
            return std::nullopt;
        return found;
    }
    sqlite3* lite = sqliteHandle(con_);
    if (!lite) {
        *error = QStringLiteral("the database connection cannot parse the query");
        return std::nullopt;
    }
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(lite, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK || !stmt) {
        *error = QString::fromUtf8(sqlite3_errmsg(lite));
        sqlite3_finalize(stmt);
        return std::nullopt;
    }
    for (int i = 0; i < sqlite3_column_count(stmt); ++i)
        found.push_back({QString::fromUtf8(sqlite3_column_name(stmt, i)), Column::Form::Text});
    sqlite3_finalize(stmt);
    return found;
}

void ReadOnlyConnection::limitValueBytes(qint64 valueBytes)
{
    if (sqlite3* lite = sqliteHandle(con_))
        sqlite3_limit(lite, SQLITE_LIMIT_LENGTH, int(std::clamp<qint64>(valueBytes, 1, INT_MAX)));
}

bool ReadOnlyConnection::valueTooLong()
{
    sqlite3* lite = sqliteHandle(con_);
    return lite && sqlite3_errcode(lite) == SQLITE_TOOBIG;
}

ReadOnlyConnection::~ReadOnlyConnection()
{
    // Rolled back (PostgreSQL) before the connection goes.
    tx_.reset();
    con_.close();
}

} // namespace pv
