/*
 * Reads and writes company rows of tblCompMain on the main connection; listing and loading share
 * one column list and the fromRow conversion. createCompany stores the row, the first user and
 * copies of the voucher layouts in one transaction, and a LayoutCopies object removes the files it
 * copied on any return made before keep(). updateCompany takes a writer transaction and, on
 * Postgres, a lock through holdAdminRule before it re-reads the company. It then refuses to
 * deactivate the last active company with an Admin, and otherwise rewrites the row.
 */
#include "masterdata/companystore.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include "data/login.h"
#include "data/schema.h"
#include "platform/db.h"
#include "reports/reporthost.h"

namespace pv::companies {

namespace {

// Writes only when the caller passed a pointer, so every error argument of this file may be null.
void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// No compAutokey here: the database assigns it on insert and the update keeps it. Activity is
// stored as the text "1" or "0", which isActive reads back.
db::Values companyValues(const Company& c)
{
    return {{QStringLiteral("displayname"), c.name},       {QStringLiteral("address"), c.address},
            {QStringLiteral("phone"), c.phone},            {QStringLiteral("email"), c.email},
            {QStringLiteral("cname"), c.contactName},      {QStringLiteral("cphone"), c.contactPhone},
            {QStringLiteral("active"), c.active ? QStringLiteral("1") : QStringLiteral("0")}};
}

// Active only when the trimmed text reads as the whole number 1: "1" and " 1 " are active; "0", ""
// and "yes" are not.
bool isActive(const QString& stored)
{
    bool ok = false;
    return stored.trimmed().toLongLong(&ok) == 1 && ok;
}

// Columns are taken by name, in the member order of Company: name, address, phone, email,
// contactName, contactPhone, active.
Company fromRow(const db::RecordSet& rs)
{
    return {rs.text("displayname"), rs.text("address"), rs.text("phone"), rs.text("email"),
            rs.text("cname"),       rs.text("cphone"),  isActive(rs.text("active"))};
}

// compAutokey comes first, so listCompanies reads each key at index 0.
const char* const columns = "compAutokey, displayname, address, phone, email, cname, cphone, active";

// The company's copies of the payment and receipt voucher layouts, made from
// the first company's shipped layouts. Copies made are removed again when the
// object goes before keep() was called, so a creation that surely failed
// leaves none.
class LayoutCopies {
public:
    // Copies the layouts of company 1 to the paths of the given company, stopping at the first
    // failure. Files already copied stay in made_, so the destructor removes them.
    bool make(qint64 company, QString* error)
    {
        const std::pair<QString, QString> copies[] = {
            {report::paymentVoucherLayout(1), report::paymentVoucherLayout(company)},
            {report::receiptVoucherLayout(1), report::receiptVoucherLayout(company)},
        };
        for (const auto& [from, to] : copies) {
            QFile source(from);
            if (!source.exists()) {
                setError(error, QStringLiteral("The voucher layout %1 is missing.").arg(QDir::toNativeSeparators(from)));
                return false;
            }
            // A copy replaces a file of the same name.
            if (QFile::exists(to) && !QFile::remove(to)) {
                setError(error, QStringLiteral("%1 could not be replaced.").arg(QDir::toNativeSeparators(to)));
                return false;
            }
            if (!source.copy(to)) {
                setError(error, QStringLiteral("%1 could not be copied to %2: %3")
                                    .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to),
                                         source.errorString()));
                return false;
            }
            // Recorded only after the copy succeeded, so the destructor removes only files this
            // object created.
            made_ << to;
        }
        return true;
    }
    // Called once the copies belong to a stored company; with the list empty, the destructor
    // removes nothing.
    void keep() { made_.clear(); }
    ~LayoutCopies()
    {
        for (const QString& f : made_)
            QFile::remove(f);
    }

private:
    QStringList made_;
};

} // namespace

// An empty result with *error untouched means there are no companies; a failed read also answers
// empty, but sets *error.
QVector<Listed> listCompanies(QString* error)
{
    QVector<Listed> out;
    db::RecordSet rs(db::mainCon());
    if (!rs.open(QStringLiteral("SELECT %1 FROM tblCompMain ORDER BY compAutokey").arg(QLatin1String(columns)))) {
        setError(error, db::mainCon().lastErrorInWords());
        return out;
    }
    for (; !rs.eof(); rs.moveNext())
        out.push_back({rs.integer(0), fromRow(rs)});
    return out;
}

std::optional<Company> loadCompany(qint64 key, QString* error)
{
    db::RecordSet rs(db::mainCon());
    if (!rs.open(QStringLiteral("SELECT %1 FROM tblCompMain WHERE compAutokey = ?").arg(QLatin1String(columns)), {key})) {
        setError(error, db::mainCon().lastErrorInWords());
        return std::nullopt;
    }
    // A missing row leaves *error untouched, which is how updateCompany tells it apart from a
    // failed read.
    if (rs.recordCount() == 0)
        return std::nullopt;
    return fromRow(rs);
}

std::optional<qint64> createCompany(const Company& c, QString* error)
{
    db::Connection& con = db::mainCon();
    db::Transaction tx(con);
    if (!tx.ok()) {
        setError(error, con.lastErrorInWords());
        return std::nullopt;
    }
    db::Values values = companyValues(c);
    values.prepend({QStringLiteral("constval"), 12222});
    // Answers the generated compAutokey, or an invalid QVariant when the insert failed.
    const QVariant key = db::insert(con, QStringLiteral("tblCompMain"), values, QStringLiteral("compAutokey"));
    if (!key.isValid()) {
        setError(error, con.lastErrorInWords());
        return std::nullopt;
    }
    QString why;
    // The first user is created inside the same transaction with the new key, and its own reason
    // text is passed on.
    if (!schema::createFirstUser(con, key.toLongLong(), &why)) {
        setError(error, why);
        return std::nullopt;
    }
    // Declared only after the rows are written, so every later early return removes the copies it
    // made.
    LayoutCopies layouts;
    if (!layouts.make(key.toLongLong(), error))
        return std::nullopt;
    if (!tx.commit()) {
        // A commit that may have been carried out keeps the layouts: a
        // company stored without them could print no voucher by layout.
        QString why = con.lastErrorInWords();
        // When the commit's outcome is unknown, the company may exist, so its layouts are kept and
        // the message says why.
        if (con.commitUnknown()) {
            layouts.keep();
            why += QStringLiteral(" The company's voucher layouts are kept, in case the company was stored.");
        }
        setError(error, why);
        return std::nullopt;
    }
    layouts.keep();
    return key.toLongLong();
}

bool holdAdminRule(db::Connection& con)
{
    // Other engines answer true without a statement. On Postgres, a transaction-scoped advisory
    // lock on a fixed key makes concurrent callers wait until this transaction ends.
    return con.engine() != db::Engine::Postgres
        || db::exec(con, QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(0x506c4164));
}

bool updateCompany(qint64 key, const Company& c, bool* found, QString* error)
{
    db::Connection& con = db::mainCon();
    db::Transaction tx(con, db::Transaction::Mode::Writer);
    // The lock is taken before the company is read, so the Admin check below rests on data that no
    // other desktop can change until the commit.
    if (!tx.ok() || !holdAdminRule(con)) {
        setError(error, con.lastErrorInWords());
        return false;
    }
    QString failed;
    // Uses the same connection, so the read runs inside this transaction. A non-empty text marks a
    // failed read rather than a missing company.
    const std::optional<Company> stored = loadCompany(key, &failed);
    if (!failed.isEmpty()) {
        setError(error, failed);
        return false;
    }
    *found = stored.has_value();
    if (!*found)
        return true;
    // Checked only when an active company is being made inactive. countAdmins gets the user types
    // of every other active company's users, and nothing back means the query failed.
    if (stored->active && !c.active) {
        const std::optional<qint64> others = login::countAdmins(
            con, QStringLiteral("SELECT l.usertype FROM tblLogin l JOIN tblCompMain m ON m.compAutokey = l.compAutokey "
                                "WHERE m.active = '1' AND m.compAutokey <> ?"),
            {key});
        if (!others) {
            setError(error, con.lastErrorInWords());
            return false;
        }
        if (*others == 0) {
            setError(error, QStringLiteral("%1 is the only active company with an Admin user: made inactive, no Admin "
                                           "could log in. It stays active; make another company with an Admin active "
                                           "first. Nothing was saved.")
                                .arg(stored->name));
            return false;
        }
    }
    // A failed update skips the commit, and both failures report the connection's error.
    if (!db::update(con, QStringLiteral("tblCompMain"), companyValues(c), QStringLiteral("compAutokey = ?"), {key})
        || !tx.commit()) {
        setError(error, con.lastErrorInWords());
        return false;
    }
    return true;
}

} // namespace pv::companies
