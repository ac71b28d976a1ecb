/*
 * Reads and writes tblLogin for the user window and the password change. Passwords go in only as
 * hashes from hashPassword and are checked with verifyPassword. updateUser and removeUser each run
 * in a writer transaction and read the user through loadUser, and removeUser also reads listUsers,
 * so their checks and their write see the same rows. Each failing statement puts lastErrorInWords
 * in *error, and a failed read is never treated as a missing user.
 */
#include "masterdata/userstore.h"

#include "core/rights.h"
#include "data/login.h"
#include "data/password.h"
#include "masterdata/companystore.h"
#include "platform/db.h"

#include <algorithm>

namespace pv::users {

namespace {

// A null error pointer is allowed, and the text is then dropped.
void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// The hash to store; nothing (with *error) for an empty password or when
// hashing failed.
std::optional<QString> hashed(const QString& password, QString* error)
{
    // An empty password is refused with login's own text before any hashing happens.
    if (password.isEmpty()) {
        setError(error, login::emptyPasswordText());
        return std::nullopt;
    }
    const QString hash = hashPassword(password);
    if (hash.isEmpty()) {
        setError(error, QStringLiteral("The password could not be hashed."));
        return std::nullopt;
    }
    return hash;
}

} // namespace

QString lastAdminTypeText()
{
    return QStringLiteral("The company's last administrator cannot be given another type: make another user of the "
                          "company an Admin first. Nothing was saved.");
}

// A failed read returns an empty list with *error set, so only the error tells a failure apart
// from a company with no users.
QVector<User> listUsers(qint64 company, QString* error)
{
    QVector<User> out;
    db::RecordSet rs(db::mainCon());
    if (!rs.open(QStringLiteral("SELECT UserAutokey, username1, usertype FROM tblLogin WHERE compAutokey = ? "
                                "ORDER BY UserAutokey"),
                 {company})) {
        setError(error, db::mainCon().lastErrorInWords());
        return out;
    }
    for (; !rs.eof(); rs.moveNext())
        out.push_back({rs.integer(0), rs.text(1), rs.text(2)});
    return out;
}

// Both the key and the company must match, so another company's key loads nothing.
std::optional<User> loadUser(qint64 key, qint64 company, QString* error)
{
    db::RecordSet rs(db::mainCon());
    if (!rs.open(QStringLiteral("SELECT UserAutokey, username1, usertype FROM tblLogin "
                                "WHERE UserAutokey = ? AND compAutokey = ?"),
                 {key, company})) {
        setError(error, db::mainCon().lastErrorInWords());
        return std::nullopt;
    }
    if (rs.recordCount() == 0)
        return std::nullopt;
    return User{rs.integer(0), rs.text(1), rs.text(2)};
}

// exceptKey leaves out the user being edited, so he can keep his own name; for an add it is 0. A
// failed read answers false with *error set.
bool nameFree(const QString& name, qint64 company, qint64 exceptKey, QString* error)
{
    db::RecordSet rs(db::mainCon());
    if (!rs.open(QStringLiteral("SELECT username1 FROM tblLogin WHERE compAutokey = ? AND UserAutokey <> ?"),
                 {company, exceptKey})) {
        setError(error, db::mainCon().lastErrorInWords());
        return false;
    }
    // By the login's rule, so that no two users answer to one typed name.
    for (; !rs.eof(); rs.moveNext())
        if (login::sameUserName(rs.text(0), name))
            return false;
    return true;
}

// The password is hashed before the insert, so an empty password stops the call before any row is
// written. The name is stored in upper case and the user as active "Yes".
std::optional<qint64> addUser(qint64 company, const QString& name, const QString& password, const QString& type,
                              QString* error)
{
    const auto hash = hashed(password, error);
    if (!hash)
        return std::nullopt;
    const QVariant key = db::insert(db::mainCon(), QStringLiteral("tblLogin"),
                                    {{QStringLiteral("compAutokey"), company},
                                     {QStringLiteral("username1"), name.toUpper()},
                                     {QStringLiteral("password1"), *hash},
                                     {QStringLiteral("usertype"), type},
                                     {QStringLiteral("active"), QStringLiteral("Yes")}},
                                    QStringLiteral("UserAutokey"));
    if (!key.isValid()) {
        setError(error, db::mainCon().lastErrorInWords());
        return std::nullopt;
    }
    return key.toLongLong();
}

bool updateUser(qint64 key, qint64 company, const QString& name, const std::optional<QString>& password,
                const QString& type, bool* found, QString* error)
{
    // Hashed before the transaction: a password's hash is slow by design,
    // and the write lock holds every other desktop's change meanwhile.
    std::optional<QString> hash;
    // With no password given, the stored hash stays as it is; an empty string given as the
    // password is refused just as in addUser.
    if (password) {
        hash = hashed(*password, error);
        if (!hash)
            return false;
    }
    // The company keeps an Admin, as a removal keeps it one: its Admins are
    // read and the type written in one writer's transaction.
    db::Connection& con = db::mainCon();
    db::Transaction tx(con, db::Transaction::Mode::Writer);
    if (!tx.ok() || !companies::holdAdminRule(con)) {
        setError(error, con.lastErrorInWords());
        return false;
    }
    QString failed;
    const std::optional<User> user = loadUser(key, company, &failed);
    if (!failed.isEmpty()) {
        setError(error, failed);
        return false;
    }
    *found = user.has_value();
    // A missing user is a success with *found false, and nothing is written.
    if (!*found)
        return true;
    // Only taking the Admin type away counts the company's other Admins. For example, the only
    // Admin changed to "User" gives 0 others and is refused.
    if (rights::isAdmin(user->type) && !rights::isAdmin(type)) {
        const std::optional<qint64> others = login::countAdmins(
            con, QStringLiteral("SELECT usertype FROM tblLogin WHERE compAutokey = ? AND UserAutokey <> ?"),
            {company, key});
        if (!others) {
            setError(error, con.lastErrorInWords());
            return false;
        }
        if (*others == 0) {
            setError(error, lastAdminTypeText());
            return false;
        }
    }
    db::Values values{{QStringLiteral("username1"), name.toUpper()},
                      {QStringLiteral("usertype"), type},
                      {QStringLiteral("active"), QStringLiteral("Yes")}};
    // The password column is written only when a new hash exists.
    if (hash)
        values.push_back({QStringLiteral("password1"), *hash});
    if (!db::update(con, QStringLiteral("tblLogin"), values, QStringLiteral("UserAutokey = ? AND compAutokey = ?"),
                    {key, company})
        || !tx.commit()) {
        setError(error, con.lastErrorInWords());
        return false;
    }
    return true;
}

// The refusals are checked in a fixed order: NotFound, LastUser, Self, LastAdmin, HasCheques. A
// company whose only user is the logged-in one therefore gets LastUser.
Removal removeUser(qint64 key, qint64 company, qint64 currentUser, QString* error)
{
    db::Transaction tx(db::mainCon(), db::Transaction::Mode::Writer);
    if (!tx.ok() || !companies::holdAdminRule(db::mainCon())) {
        setError(error, db::mainCon().lastErrorInWords());
        return Removal::Failed;
    }
    // A read that failed is said as such, never taken for a missing user
    // or a company of one user.
    QString failed;
    const auto user = loadUser(key, company, &failed);
    // The company's users are read only when the user himself was found; an error from either read
    // ends in Failed.
    const QVector<User> all = user ? listUsers(company, &failed) : QVector<User>();
    if (!failed.isEmpty()) {
        setError(error, failed);
        return Removal::Failed;
    }
    if (!user)
        return Removal::NotFound;
    if (all.size() < 2)
        return Removal::LastUser;
    if (key == currentUser)
        return Removal::Self;
    if (rights::isAdmin(user->type)) {
        // The count includes the user himself, so fewer than 2 means he is the only Admin.
        const auto admins = std::count_if(all.begin(), all.end(), [](const User& u) { return rights::isAdmin(u.type); });
        if (admins < 2)
            return Removal::LastAdmin;
    }
    // Cheques are counted by user key alone, across every company.
    const QVariant cheques =
        db::scalar(db::mainCon(), QStringLiteral("SELECT count(*) FROM tblChequeDet WHERE userAutokey = ?"), {key});
    if (!cheques.isValid()) {
        setError(error, db::mainCon().lastErrorInWords());
        return Removal::Failed;
    }
    if (cheques.toLongLong() > 0)
        return Removal::HasCheques;
    if (!db::exec(db::mainCon(), QStringLiteral("DELETE FROM tblLogin WHERE UserAutokey = ? AND compAutokey = ?"),
                  {key, company})) {
        setError(error, db::mainCon().lastErrorInWords());
        return Removal::Failed;
    }
    if (!tx.commit()) {
        setError(error, db::mainCon().lastErrorInWords());
        return Removal::Failed;
    }
    return Removal::Removed;
}

// The hash is read by user key alone. A missing user and a wrong old password give the same
// WrongOldPassword answer.
PasswordChange changePassword(qint64 userKey, const QString& oldPassword, const QString& newPassword,
                              const QString& confirmation, QString* error)
{
    db::RecordSet rs(db::mainCon());
    if (!rs.open(QStringLiteral("SELECT password1 FROM tblLogin WHERE UserAutokey = ?"), {userKey})) {
        setError(error, db::mainCon().lastErrorInWords());
        return PasswordChange::Failed;
    }
    if (rs.recordCount() == 0 || !verifyPassword(oldPassword, rs.text(0)))
        return PasswordChange::WrongOldPassword;
    // The comparison is exact, with letter case included; the text of a failure in storePassword
    // is passed on in *error as Failed.
    if (newPassword != confirmation)
        return PasswordChange::Mismatch;
    QString why;
    if (!login::storePassword(userKey, newPassword, &why)) {
        setError(error, why);
        return PasswordChange::Failed;
    }
    return PasswordChange::Changed;
}

} // namespace pv::users
