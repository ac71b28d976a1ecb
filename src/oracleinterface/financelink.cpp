#include "oracleinterface/financelink.h"

#include "core/config.h"
#include "platform/db.h"
#include "platform/dialogs.h"

namespace pv::finance {

namespace {

const QString fileTitle = QStringLiteral("Check the orpath.txt file");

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

void readOraPathFile()
{
    OraPath& p = oraPath();
    const QString path = programFolder() + QStringLiteral("/orpath.txt");
    QString error;
    if (const std::optional<QString> item = lastItemOfFile(path, &error)) {
        const QStringList fields = item->isEmpty() ? QStringList() : item->split(QLatin1Char(';'));
        QString* targets[] = {&p.source, &p.user, &p.password};
        for (int k = 0; k < 3; ++k) {
            if (k >= fields.size()) {
                error = QStringLiteral("orpath.txt holds %1 of its 3 fields data source;user;password.\n")
                            .arg(fields.size());
                break;
            }
            *targets[k] = fields[k];
        }
    }
    if (!error.isEmpty())
        dlg::msgBox(error + QLatin1Char('[') + fileTitle + QLatin1Char(']'), dlg::Buttons::Ok, fileTitle,
                    dlg::Icon::Critical);
}

bool openOracleConnection()
{
    readOraPathFile();
    const OraPath& p = oraPath();
    db::ConnectionInfo info;
    info.engine = db::Engine::Odbc;
    info.database = p.source;
    info.user = p.user;
    info.password = driverPassword(p.password);
    db::Connection& con = db::oraCon();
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
