#pragma once
// What the login window does below its controls: the company and user
// look-ups on the shared connection and the remembered login in the
// settings store. The remembered password is kept sealed for this user.
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

#include "platform/db.h"

namespace pv::login {

// Display names of the companies offered at login (active = '1'). When
// the listing met a lock another desktop or program kept through the whole
// wait, `busy` receives that in words (else it is left as it was). `read`,
// when given, tells whether the list could be read at all (false: the
// empty list says nothing of the companies).
QStringList activeCompanies(QString* busy = nullptr, bool* read = nullptr);

// compAutokey of the company with this display name (the database's text
// comparison; of two of one name, the first by key), active or not: a
// company made inactive is no longer listed, but its name typed or
// remembered still reaches it. Nothing when there is none or the query
// cannot run.
std::optional<qint64> companyKey(const QString& displayName);

// Who can log in to a register, by this login's own rule: the company box
// reaches each company of a name (companyKey), active or not, and any user
// of it logs in, of whatever type (findUser). The backup and the restore
// judge a register by this, and an earlier installation nobody could log in
// to is given its first user by it (data/schema.h).
struct WhoLogsIn {
    qint64 users = 0;     // the users of the companies a login reaches
    qint64 admins = 0;    // of them Admins (rights::isAdmin)
    std::optional<qint64> firstCompany;   // the first of those companies by key, an active one
                                          // before any other; nothing: none
};
// Nothing when it could not be read (the reason in con's last error).
std::optional<WhoLogsIn> whoLogsIn(db::Connection& con);
// Whether the company box reaches any company of the register (one with a
// name) by the same rule; nothing when it could not be read. An earlier
// installation without one is refused at its opening (data/schema.h).
std::optional<bool> anyCompanyReached(db::Connection& con);
// What the login says when the company has no user at all.
QString noUserText(const QString& company);

struct User {
    qint64 key = 0;       // UserAutokey
    QString name;         // username1 as stored
    QString type;         // "Admin", "User", "CRM" or "Finance"
};
struct Lookup {
    std::optional<User> user;   // nothing: no user of that name and password
    QString error;              // why the query could not run (without the statement)
    bool noUsers = false;       // the company has no user at all: nobody can log in to it
};
// Whether two user names name one user: compared without regard to case for
// every letter, as the names are stored (in capitals: "Straße" is kept as
// "STRASSE"), on every engine alike. SQLite's own comparison folds only
// the letters A to Z, and the server's depends on its locale: the login and
// the user window's check compare by this one rule instead.
bool sameUserName(const QString& a, const QString& b);

// How many of the users a query lists (its only column: their stored types)
// are Admins, by the rights' one test (rights::isAdmin: "admin" is none);
// nothing when they could not be read (the reason in con's last error).
std::optional<qint64> countAdmins(db::Connection& con, const QString& typesSql, const QVariantList& params = {});

// The user of the company whose name matches (sameUserName) and whose
// stored password hash verifies the typed password.
Lookup findUser(const QString& name, const QString& password, qint64 compAutokey);
// The hash a password typed for an unknown name is verified against: a hash
// of a text nobody knows, made at the cost of the stored ones, so that the
// answer takes as long as a wrong password's and does not tell which names exist.
const QString& unknownUserHash();

// Stores the hash of a new password for the user. An empty password is
// refused: no user is left without one.
bool storePassword(qint64 userKey, const QString& password, QString* error);
// The text of that refusal.
QString emptyPasswordText();

// Login\rem, Login\user and the sealed Login\pass, as "&Login" leaves them,
// saved as one change. A password that cannot be sealed (this user's key
// could not be read or made) is not remembered at all, never kept empty in
// its place as if it were. The answer is the words that say what was not
// remembered (or forgotten), naming the key or the settings file; empty
// when everything asked was done.
QString rememberLogin(bool remember, const QString& user, const QString& password);
// The remembered password. A plain value left by an earlier installation is
// returned and sealed in its place. One that does not open (sealed for
// another user) reads as empty, and `unreadable` receives the words that
// say so, naming the setting (empty when it was read).
QString rememberedPassword(QString* unreadable = nullptr);

} // namespace pv::login
