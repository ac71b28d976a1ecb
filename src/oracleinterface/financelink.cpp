#include "oracleinterface/financelink.h"

#include <QSqlDriver>
#include <sql.h>
#include <sqlext.h>

#include "core/config.h"

namespace pv::finance {

namespace {

// A connection-string value in braces, as ODBC lets any value be given: the
// driver then takes it as it stands. Unbraced, a driver may read ';', '{',
// '}' and '=' as syntax, and one decodes '%' escapes and '+' in a password.
QString braced(const QString& value)
{
    if (value.isEmpty())
        return value;
    QString escaped = value;
    escaped.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + escaped + QLatin1Char('}');
}

// Every statement of the connection gives up after this long; the driver
// takes it as the default of the statements it allocates.
void setStatementTimeout(db::Connection& con, int seconds)
{
    const QSqlDatabase db = con.database();
    const QVariant handle = db.driver()->handle();
    if (db.driverName() != QLatin1String("QODBC") || !handle.isValid())
        return;
    SQLHANDLE dbc = *static_cast<const SQLHANDLE*>(handle.data());
    if (dbc)
        SQLSetConnectAttr(dbc, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(seconds)), 0);
}

} // namespace

OraPath& oraPath()
{
    static OraPath p;
    return p;
}

FinanceTimeouts& financeTimeouts()
{
    static FinanceTimeouts t;
    return t;
}

bool readOraPathFile()
{
    OraPath& p = oraPath();
    return readFieldsFile(QStringLiteral("orpath.txt"), {&p.source, &p.user, &p.password},
                   QStringLiteral("data source;user;password"));
}

std::optional<QString> openFinance(db::Connection& con, const OraPath& path)
{
    if (path.source.trimmed().isEmpty()) {
        // The driver manager would fall back on a default data source.
        con.close();
        return QStringLiteral("No data source is named in orpath.txt.");
    }
    db::ConnectionInfo info;
    info.engine = db::Engine::Odbc;
    info.database = path.source;
    info.user = path.user;
    info.password = braced(path.password);
    info.connectTimeoutSeconds = financeTimeouts().connectSeconds;
    // The driver's text names its own internals; the user is told in words.
    if (!con.open(info))
        return QStringLiteral("The finance system could not be reached through the data source named in orpath.txt: "
                              "it did not answer within %1 seconds, refused the user or password, or the data source "
                              "is not set up on this desktop.")
            .arg(financeTimeouts().connectSeconds);
    // Amounts come as the database's exact decimal text, never a double.
    con.database().setNumericalPrecisionPolicy(QSql::HighPrecision);
    setStatementTimeout(con, financeTimeouts().statementSeconds);
    return std::nullopt;
}

} // namespace pv::finance
