#pragma once
// Companies in the main database: what the company list and the company
// editor read and write. A new company is stored with its first user and its
// own copies of the voucher layouts, all of them or none.
// A write answers success only once it reached the database (its commit
// included); the database's failure comes in *error as the windows show it,
// in words (db::Connection::lastErrorInWords), never the driver's text.
#include <QString>
#include <QVector>
#include <optional>

namespace pv::db {
class Connection;
}

namespace pv::companies {

struct Company {
    QString name;   // displayname
    QString address, phone, email, contactName, contactPhone;
    bool active = false;
};

struct Listed {
    qint64 key = 0;
    Company company;
};

// Every company, active or not, in key order.
QVector<Listed> listCompanies(QString* error = nullptr);
// A company; nothing when there is no such company, or when the read failed,
// which alone sets *error.
std::optional<Company> loadCompany(qint64 key, QString* error = nullptr);

// Stores a new company, its user "Admin" with the installation's initial
// password, and the copies of the voucher layouts; nothing is kept when a
// step fails. The new key, or nothing with *error. A commit whose answer
// never came keeps the layouts' copies (the company may be stored), and
// *error says that whether it was is not known.
std::optional<qint64> createCompany(const Company& c, QString* error = nullptr);

// Rewrites a company's own values (its users and layouts stay as they are).
// *found is false when there is no such company; a read of it that failed is
// no "not found": false with *error, nothing written. An active company is
// not made inactive when no other active company has an Admin user: nobody
// could then log in as one (refused in *error).
bool updateCompany(qint64 key, const Company& c, bool* found, QString* error = nullptr);

// Inside a writer's transaction on the main connection: holds every other
// desktop's change of users' types and companies' activity until it ends,
// so that what one change reads of the company's Admins stays true until it
// commits (SQLite's writer lock does so already). False when the lock could
// not be taken (the connection's error says why).
bool holdAdminRule(db::Connection& con);

} // namespace pv::companies
