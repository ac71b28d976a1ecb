#include "data/login.h"

#include "core/rights.h"
#include "data/connection.h"
#include "data/password.h"
#include "platform/db.h"
#include "platform/settings.h"

namespace pv::login {

namespace {
const QString app = QStringLiteral("Quelvar");
const QString section = QStringLiteral("Login");
} // namespace

const QString& unknownUserHash()
{
    static const QString hash = QStringLiteral(
        "$argon2id$v=19$m=65536,t=2,p=1$NWscAPL/rz5tI+3E24qkdg$TeaVf8ItOvvvvarZC8w7EDdBZ6IO2z2/u602d1O6788");
    return hash;
}

QStringList activeCompanies(QString* busy, bool* read)
{
    QStringList names;
    db::RecordSet rs(db::mainCon());
    const bool opened = rs.open(QStringLiteral("select displayname from tblCompMain where active = ?"), {QStringLiteral("1")});
    if (read)
        *read = opened;
    if (!opened) {
        if (busy && db::mainCon().fileBusy() && !busySaidOnce())
            *busy = QStringLiteral("The companies could not be listed. %1").arg(db::mainCon().lastErrorInWords());
        return names;
    }
    for (; !rs.eof(); rs.moveNext())
        names << rs.text(0);
    return names;
}

std::optional<qint64> companyKey(const QString& displayName)
{
    db::RecordSet rs(db::mainCon());
    if (!rs.open(QStringLiteral("select compAutokey from tblCompMain where displayname = ? order by compAutokey"),
                 {displayName}) ||
        rs.eof())
        return std::nullopt;
    return rs.integer(0);
}

bool sameUserName(const QString& a, const QString& b)
{
    // Capitals first, as the names are stored, then folded: a letter with
    // no single capital ("ß") meets its capitals, and every capital its
    // small letter.
    return a.toUpper().toCaseFolded() == b.toUpper().toCaseFolded();
}

std::optional<qint64> countAdmins(db::Connection& con, const QString& typesSql, const QVariantList& params)
{
    db::RecordSet rs(con);
    if (!rs.open(typesSql, params))
        return std::nullopt;
    qint64 admins = 0;
    for (; !rs.eof(); rs.moveNext())
        admins += rights::isAdmin(rs.text(0)) ? 1 : 0;
    return admins;
}

namespace {

// The companies the box reaches: of each name (as the database compares
// names, as companyKey does), the first by key; a company without a name
// is reached by no text.
const QString reached = QStringLiteral("SELECT min(compAutokey) FROM tblCompMain WHERE displayname <> '' "
                                       "GROUP BY displayname");

} // namespace

std::optional<bool> anyCompanyReached(db::Connection& con)
{
    const QVariant companies = db::scalar(con, QStringLiteral("SELECT count(*) FROM (%1) c").arg(reached));
    return companies.isValid() ? std::optional<bool>(companies.toLongLong() > 0) : std::nullopt;
}

std::optional<WhoLogsIn> whoLogsIn(db::Connection& con)
{
    const QString types = QStringLiteral("SELECT usertype FROM tblLogin WHERE compAutokey IN (%1)").arg(reached);
    const QVariant users = db::scalar(con, QStringLiteral("SELECT count(*) FROM (%1) u").arg(types));
    const std::optional<qint64> admins = users.isValid() ? countAdmins(con, types) : std::nullopt;
    db::RecordSet first(con);
    // Of them an active one first: the login lists only those, so a first
    // user given to a company made inactive would be reached by none of
    // the names the clerk is offered.
    if (!admins
        || !first.open(QStringLiteral("SELECT compAutokey FROM tblCompMain WHERE compAutokey IN (%1) "
                                      "ORDER BY CASE WHEN active = '1' THEN 0 ELSE 1 END, compAutokey LIMIT 1")
                           .arg(reached)))
        return std::nullopt;
    WhoLogsIn who{users.toLongLong(), *admins, std::nullopt};
    if (!first.eof())
        who.firstCompany = first.integer(0);
    return who;
}

QString noUserText(const QString& company)
{
    return QStringLiteral("The company %1 has no user, so nobody can log in to it. Choose another company.")
        .arg(company);
}

Lookup findUser(const QString& name, const QString& password, qint64 compAutokey)
{
    Lookup result;
    db::RecordSet rs(db::mainCon());
    // The company's users (a handful), their names compared here.
    if (!rs.open(QStringLiteral("select * from tblLogin where compAutokey = ?"), {compAutokey})) {
        // In words: the login window shows it to someone not yet known.
        result.error = db::mainCon().lastErrorInWords();
        return result;
    }
    // Columns in stored order: UserAutokey, compAutokey, username1, password1, usertype.
    bool found = false;
    result.noUsers = rs.eof();
    for (; !rs.eof(); rs.moveNext()) {
        if (!sameUserName(rs.text(2), name))
            continue;
        found = true;
        if (verifyPassword(password, rs.text(3))) {
            result.user = User{rs.integer(0), rs.text(2), rs.text(4)};
            break;
        }
    }
    // An unknown name costs the same verification as a known one.
    if (!found)
        verifyPassword(password, unknownUserHash());
    return result;
}

QString emptyPasswordText()
{
    return QStringLiteral("A password cannot be empty.");
}

bool storePassword(qint64 userKey, const QString& password, QString* error)
{
    if (password.isEmpty()) {
        *error = emptyPasswordText();
        return false;
    }
    const QString hash = hashPassword(password);
    if (hash.isEmpty()) {
        *error = QStringLiteral("The password could not be hashed.");
        return false;
    }
    if (!db::update(db::mainCon(), QStringLiteral("tblLogin"), {{QStringLiteral("password1"), hash}},
                    QStringLiteral("UserAutokey = ?"), {userKey})) {
        *error = db::mainCon().lastErrorInWords();
        return false;
    }
    return true;
}

QString rememberLogin(bool remember, const QString& user, const QString& password)
{
    const QString sealed = remember && !password.isEmpty() ? settings::sealSecret(password) : QString();
    const bool unsealable = remember && !password.isEmpty() && sealed.isEmpty();
    // One change: another copy remembering its own login at the same moment
    // never leaves one user's name with the other's password. The password
    // of an earlier login is not left to be typed in for this one.
    const bool saved = settings::saveSettings(
        app, section,
        {{QStringLiteral("user"), remember ? user : QString()},
         {QStringLiteral("pass"), sealed.isEmpty() ? std::nullopt : std::optional<QString>(sealed)},
         {QStringLiteral("rem"), remember ? QStringLiteral("1") : QStringLiteral("0")}});
    const QString file = settings::settingsFile(app);
    if (!saved)
        return remember ? QStringLiteral("Nothing of this login was remembered: the settings file %1 could not be "
                                         "written, or another copy of the program kept it locked.")
                              .arg(file)
                        : QStringLiteral("The login remembered earlier was not forgotten: the settings file %1 could "
                                         "not be written, or another copy of the program kept it locked. Its name and "
                                         "password are still filled in at the next start.")
                              .arg(file);
    if (!unsealable)
        return {};
    return QStringLiteral("The password of %1 was not remembered: this user's sealing key (%2) could not be read or "
                          "made, and a password is never kept in the clear. The user name is remembered; type the "
                          "password at each login until that key file can be read and written.")
        .arg(user, settings::sealingKeyFile());
}

QString rememberedPassword(QString* unreadable)
{
    const std::optional<QString> password = settings::getSecretSetting(app, section, QStringLiteral("pass"));
    if (unreadable)
        *unreadable = password ? QString()
                               : settings::unsealableText(app, section, QStringLiteral("pass"))
                                     + (settings::sealingKeyHad()
                                            ? QStringLiteral(" Type the password; \"Remember Login\" keeps it again.")
                                            : QStringLiteral(" Type the password."));
    return password.value_or(QString());
}

} // namespace pv::login
