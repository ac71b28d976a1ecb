#include "designs/upgradecopy.h"

#include <QHash>
#include <cmath>

#include "chequewindow/chequeregister.h"
#include "data/chequestore.h"
#include "data/schema.h"
#include "platform/settings.h"

namespace pv::designs::upgrade {

namespace {

const QString app = QStringLiteral("Quelvar");
const QString section = QStringLiteral("Upgrade");

QString nothingCopied(const QString& error)
{
    return db::notDoneBecause(QStringLiteral("Nothing was copied.\r\n"), error);
}

QString countsText(const CopyResult& r, const QString& what, const QString& skippedWhy, const QString& failedWhy)
{
    if (!r.ok())
        return nothingCopied(r.error);
    return QStringLiteral("%1 copied: %2\r\nSkipped, %3: %4\r\nNot copied, %5: %6")
        .arg(what)
        .arg(r.copied)
        .arg(skippedWhy)
        .arg(r.skipped)
        .arg(failedWhy)
        .arg(r.failed);
}

// A value of the older file as the copies bind it: currency as exact text,
// yes/no as 1 or 0.
QVariant bindable(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<Currency>())
        // Design and settings values are sizes and texts, not amounts of
        // the register: exact decimal text suits their columns on both engines.
        return v.value<Currency>().toString(4);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    return v;
}

// The first row of the table whose column holds the name. Without the table:
// an error when it is required, else no row.
RowLookup firstRowNamed(jet::File& file, const QString& table, const QString& column, const QString& name,
                        bool required)
{
    RowLookup out;
    const std::optional<jet::Table> t = file.isOpen() ? file.table(table) : std::nullopt;
    if (!t) {
        if (file.unreadable())
            out.error = file.lastError();
        else if (required)
            out.error = QStringLiteral("The older database has no table %1.").arg(table);
        return out;
    }
    const QVector<jet::Row> rows = t->rowsWhere(column, name);
    if (rows.isEmpty())
        return out;
    StoredRow row;
    for (const QVariant& v : rows.first())
        row << bindable(v);
    out.row = row;
    return out;
}

} // namespace

QStringList OlderSource::designNames(QString* error)
{
    const std::optional<QStringList> names = oldBankNames(file_);
    if (!names && error)
        *error = file_.unreadable() ? file_.lastError() : QStringLiteral("The older database has no table details.");
    return names.value_or(QStringList());
}

RowLookup OlderSource::design(const QString& name)
{
    return firstRowNamed(file_, QStringLiteral("details"), QStringLiteral("name"), name, true);
}

RowLookup OlderSource::settings(const QString& name)
{
    return firstRowNamed(file_, QStringLiteral("Settings"), QStringLiteral("settings"), name, false);
}

QString configuredPassword(QString* unreadable)
{
    // The older version's own database password, unless a site sets another.
    static const QString olderVersionPassword = QStringLiteral("krelp947");
    const std::optional<QString> stored = settings::getSecretSetting(app, section, QStringLiteral("password"));
    if (unreadable)
        *unreadable = stored ? QString()
                             : settings::unsealableText(app, section, QStringLiteral("password"))
                                   + QStringLiteral(" Type the older file's password.");
    if (!stored)
        return {};
    return stored->isEmpty() ? olderVersionPassword : *stored;
}

QByteArray jet3CodePage()
{
    return settings::getSetting(app, section, QStringLiteral("codePage")).trimmed().toLatin1();
}

std::optional<QStringList> oldBankNames(jet::File& file)
{
    const std::optional<jet::Table> details = file.table(QStringLiteral("details"));
    if (!details)
        return std::nullopt;
    const int name = details->columnIndex(QStringLiteral("name"));
    if (name < 0)
        return std::nullopt;
    QStringList out;
    for (const jet::Row& r : details->rows)
        out << jet::displayText(r.value(name));
    return out;
}

std::optional<QVector<jet::Row>> oldCheques(jet::File& file, const QString& bank)
{
    const std::optional<jet::Table> t = file.table(QStringLiteral("det"));
    if (!t)
        return std::nullopt;
    return t->rowsWhere(QStringLiteral("bank"), bank);
}

qint64 oldChequeNumber(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return 0;
    if (v.typeId() == QMetaType::Double) {
        // Beyond any whole number (or none at all): no number, like a text.
        const double d = v.toDouble();
        return std::fabs(d) < 9.2e18 ? std::llround(d) : 0;
    }
    return jet::displayText(v).trimmed().toLongLong();
}

namespace {

// What tells two register rows apart: payee, both dates, both amounts,
// reference, status and number. The account is the one the copy writes to.
QStringList chequeKey(const QString& party, const QDate& odate, const QDate& cdate, Currency amt, Currency amtRec,
                      const QString& ref, const QString& status, qint64 cno)
{
    return {party,           odate.toString(Qt::ISODate), cdate.toString(Qt::ISODate), amt.toString(4),
            amtRec.toString(4), ref, status, QString::number(cno)};
}

// How many rows of the account's register are that same cheque. The rows of
// the cheque's day and amount come through the index on (account, cheque
// date, amount); the other columns are compared here, exactly.
std::optional<int> registerCopies(db::Connection& con, const cheque::PreparedCheque& c, const QStringList& key,
                                  QString* error)
{
    QString sql = QStringLiteral("SELECT party, odate, cdate, amt, amtRec, ref, status, cno FROM tblChequeDet "
                                 "WHERE AccAutokey = ? AND ");
    QVariantList params{c.accAutokey};
    if (c.chequeDate.isValid()) {
        sql += QStringLiteral("cdate >= ? AND cdate < ?");
        params << c.chequeDate << c.chequeDate.addDays(1);
    } else {
        sql += QStringLiteral("cdate IS NULL");
    }
    sql += QStringLiteral(" AND amt = ?");
    params << db::moneyValue(con, c.amount);
    db::RecordSet rs(con);
    if (!rs.open(sql, params)) {
        *error = con.lastErrorInWords();
        return std::nullopt;
    }
    int n = 0;
    for (; !rs.eof(); rs.moveNext())
        if (chequeKey(rs.text(0), rs.date(1), rs.date(2), rs.money(3), rs.money(4), rs.text(5), rs.text(6),
                      rs.integer(7)) == key)
            ++n;
    return n;
}

} // namespace

CopyResult copyCheques(db::Connection& con, const QVector<jet::Row>& oldRows, const ChequeTarget& target)
{
    const QString status = QStringLiteral("Printed");
    CopyResult r;
    // Under the account's lock, as every write of its register rows: two
    // desktops copying the same file into one account at once copy it once.
    // The kept totals get the copies once per month at the end rather than
    // a trigger's work per row.
    store::AccountLock tx(con, target.accAutokey);
    QString paused;
    if (!tx.ok() || !schema::pauseKeptTotals(con, true, paused)) {
        r.error = tx.ok() ? paused : tx.error();
        return r;
    }
    // An old cheque is one the register holds already when the register has
    // more rows of its values than the old rows before it that have the same
    // values: the n-th of n alike old cheques (cash cheques without a number,
    // say) is copied unless the register has n of them, and a second copy of
    // the same file finds every one.
    QHash<QStringList, int> seen;
    QVector<qint64> keys;
    for (const jet::Row& old : oldRows) {
        const std::optional<Currency> amount = jet::moneyOf(old.value(det::amount));
        if (!amount) {
            ++r.failed;
            continue;
        }
        cheque::PreparedCheque c;
        c.accAutokey = target.accAutokey;
        c.bank = target.accBank;
        c.compAutokey = target.compAutokey;
        c.userAutokey = target.userAutokey;
        c.party = jet::displayText(old.value(det::payee)).trimmed();
        c.entryDate = jet::dateOf(old.value(det::entryDate));
        c.chequeDate = jet::dateOf(old.value(det::chequeDate));
        c.amount = *amount;
        c.ref = jet::displayText(old.value(det::ref));
        c.number = oldChequeNumber(old.value(det::number));
        if (!store::chequeNumberInRange(c.number)) {
            ++r.outOfRange;
            continue;
        }

        const QStringList key =
            chequeKey(c.party, c.entryDate, c.chequeDate, c.amount, Currency{}, c.ref, status, c.number);
        QString error;
        const std::optional<int> there = registerCopies(con, c, key, &error);
        if (!there) {
            r = {};
            r.error = error;
            return r;
        }
        int& before = seen[key];
        ++before;
        if (*there >= before) {
            ++r.skipped;
            continue;
        }
        const std::optional<qint64> stored = cheque::storeCheque(con, c, status, &error);
        if (!stored) {
            r = {};
            r.error = error;
            return r;
        }
        keys << *stored;
        ++r.copied;
    }
    QString error;
    if (!schema::addToKeptTotals(con, keys, error) || !schema::pauseKeptTotals(con, false, error) || !tx.commit()) {
        r = {};
        r.error = error.isEmpty() ? con.lastErrorInWords() : error;
    }
    return r;
}

QString chequesCopiedText(const CopyResult& r)
{
    QString text = countsText(r, QStringLiteral("Cheques"), QStringLiteral("already in the register"),
                              QStringLiteral("without an amount"));
    if (r.ok() && r.outOfRange > 0)
        text += QStringLiteral("\r\nNot copied, with a cheque number outside 0 to %1: %2")
                    .arg(store::lastChequeNumber)
                    .arg(r.outOfRange);
    return text;
}

CopyResult copyPayees(db::Connection& con, jet::File& file, qint64 compAutokey)
{
    CopyResult r;
    const std::optional<jet::Table> company = file.isOpen() ? file.table(QStringLiteral("company")) : std::nullopt;
    if (!company) {
        r.error = file.unreadable() ? file.lastError() : QStringLiteral("The older database has no payee list.");
        return r;
    }
    // It reads before it writes: the write lock is taken first (SQLite
    // refuses a reading transaction the write lock at once, without waiting).
    db::Transaction tx(con, db::Transaction::Mode::Writer);
    if (!tx.ok()) {
        r.error = con.lastErrorInWords();
        return r;
    }
    for (const jet::Row& old : company->rows) {
        const QString name = jet::displayText(old.value(0));
        if (name.trimmed().isEmpty()) {
            ++r.failed;
            continue;
        }
        const QVariant there = db::scalar(
            con, QStringLiteral("SELECT count(*) FROM tblPartyName WHERE partyname = ? AND (compAutokey = ? OR compAutokey = 0)"),
            {name, compAutokey});
        if (!there.isValid()) {
            r = {};
            r.error = con.lastErrorInWords();
            return r;
        }
        if (there.toLongLong() > 0) {
            ++r.skipped;
            continue;
        }
        if (!db::insert(con, QStringLiteral("tblPartyName"),
                        {{QStringLiteral("compAutokey"), compAutokey},
                         {QStringLiteral("partyname"), name},
                         {QStringLiteral("active"), QStringLiteral("1")}})
                 .isValid()) {
            r = {};
            r.error = con.lastErrorInWords();
            return r;
        }
        ++r.copied;
    }
    if (!tx.commit()) {
        r = {};
        r.error = con.lastErrorInWords();
    }
    return r;
}

QString payeesCopiedText(const CopyResult& r)
{
    return countsText(r, QStringLiteral("Payees"), QStringLiteral("already in the payee list"),
                      QStringLiteral("without a name"));
}

} // namespace pv::designs::upgrade
