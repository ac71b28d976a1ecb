#include "oracleinterface/financelink.h"

#include "core/config.h"
#include "platform/db.h"
#include "platform/dialogs.h"

namespace pv::finance {

namespace {

// A password that would end or confuse the driver's key=value login is
// given braced, as connection-string syntax allows.
QString driverPassword(const QString& password)
{
    static const QString special = QStringLiteral(";{}=");
    bool braced = !password.isEmpty() && (password.front().isSpace() || password.back().isSpace());
    for (QChar c : password)
        braced = braced || special.contains(c);
    if (!braced)
        return password;
    QString escaped = password;
    escaped.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + escaped + QLatin1Char('}');
}

} // namespace

OraPath& oraPath()
{
    static OraPath p;
    return p;
}

bool readOraPathFile()
{
    OraPath& p = oraPath();
    return readFieldsFile(QStringLiteral("orpath.txt"), {&p.source, &p.user, &p.password},
                   QStringLiteral("data source;user;password"));
}

bool openOracleConnection()
{
    db::Connection& con = db::oraCon();
    // A file that cannot be read has said so; one message is enough.
    if (!readOraPathFile()) {
        con.close();
        return false;
    }
    const OraPath& p = oraPath();
    db::ConnectionInfo info;
    info.engine = db::Engine::Odbc;
    info.database = p.source;
    info.user = p.user;
    info.password = driverPassword(p.password);
    if (p.source.trimmed().isEmpty()) {
        // The driver manager would fall back on a default data source.
        con.close();
        dlg::msgBox(QStringLiteral("No data source is named in orpath.txt."));
        return false;
    }
    if (con.open(info))
        return true;
    dlg::msgBox(withoutPassword(con.lastError()));
    return false;
}

QString withoutPassword(const QString& text)
{
    const QString& password = oraPath().password;
    if (password.isEmpty())
        return text;
    QString out = text;
    out.replace(password, QStringLiteral("****"));
    return out;
}

} // namespace pv::finance
