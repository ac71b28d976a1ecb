#pragma once
// Users of a company and their passwords in the main database: what the user
// window and the password change read and write. Passwords are stored only as
// the salted hashes of data/password; nothing here reads a password back.
// A write answers success only once it reached the database (its commit
// included); the database's failure comes in *error as the windows show it,
// in words (db::Connection::lastErrorInWords), never the driver's text.
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace pv::users {

inline const QStringList& userTypes()
{
    static const QStringList types{QStringLiteral("Admin"), QStringLiteral("User"), QStringLiteral("CRM"),
                                   QStringLiteral("Finance")};
    return types;
}

struct User {
    qint64 key = 0;   // UserAutokey
    QString name;     // username1 as stored
    QString type;     // usertype
};

// The users of the company in the order they were added.
QVector<User> listUsers(qint64 company, QString* error = nullptr);
// A user of the company; nothing for a key of another company, or when the
// read failed, which alone sets *error.
std::optional<User> loadUser(qint64 key, qint64 company, QString* error = nullptr);

// True when no other user of the company (any user but `exceptKey`) has the
// name, letter case aside (login::sameUserName, the login's own rule).
bool nameFree(const QString& name, qint64 company, qint64 exceptKey = 0, QString* error = nullptr);

// Adds a user with the name in upper case and the password's hash; the key,
// or nothing with *error. An empty password is refused, here and wherever a
// password is given below.
std::optional<qint64> addUser(qint64 company, const QString& name, const QString& password, const QString& type,
                              QString* error = nullptr);
// Rewrites a user of the company: name in upper case, type, and the password
// only when one is given. *found is false when there is no such user; a read
// of him that failed is no "not found": false with *error, nothing written.
// The company's last Admin keeps that type, as a removal keeps him: another
// type is refused with lastAdminTypeText() in *error, nothing written.
bool updateUser(qint64 key, qint64 company, const QString& name, const std::optional<QString>& password,
                const QString& type, bool* found, QString* error = nullptr);

QString lastAdminTypeText();

enum class Removal {
    Removed,
    NotFound,      // no such user in the company
    LastUser,      // the company would be left without users
    Self,          // the logged-in user
    LastAdmin,     // the company would be left without an "Admin"
    HasCheques,    // cheques carry the user's key
    Failed,        // a statement failed, a read among them (see *error)
};
// Deletes a user of the company unless one of the refusals applies.
Removal removeUser(qint64 key, qint64 company, qint64 currentUser, QString* error = nullptr);

enum class PasswordChange { Changed, WrongOldPassword, Mismatch, Failed };
// Changes the password of the user after verifying the old one; the new one
// and its confirmation must be equal (exactly), and not empty (Failed).
PasswordChange changePassword(qint64 userKey, const QString& oldPassword, const QString& newPassword,
                              const QString& confirmation, QString* error = nullptr);

} // namespace pv::users
