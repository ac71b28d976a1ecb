#include "designs/upgradecopy.h"

#include <cmath>

#include "chequewindow/chequeregister.h"
#include "platform/settings.h"

namespace pv::designs::upgrade {

namespace {

const QString app = QStringLiteral("Quelvar");
const QString section = QStringLiteral("Upgrade");

QString nothingCopied(const QString& error)
{
    return QStringLiteral("Nothing was copied.\r\n") + error;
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

QString configuredPassword()
{
    const QString stored = settings::getSetting(app, section, QStringLiteral("password"));
    if (stored.isEmpty())
        return {};
    if (settings::isSealed(stored))
        return settings::unsealSecret(stored).value_or(QString());
    settings::saveSetting(app, section, QStringLiteral("password"), settings::sealSecret(stored));
    return stored;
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

CopyResult copyCheques(db::Connection& con, const QVector<jet::Row>& oldRows, const ChequeTarget& target)
{
    CopyResult r;
    db::Transaction tx(con);
    if (!tx.ok()) {
        r.error = con.lastError();
        return r;
    }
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
        c.party = jet::displayText(old.value(det::payee));
        c.entryDate = jet::dateOf(old.value(det::entryDate));
        c.chequeDate = jet::dateOf(old.value(det::chequeDate));
        c.amount = *amount;
        c.ref = jet::displayText(old.value(det::ref));
        c.number = oldChequeNumber(old.value(det::number));

        QString sql = QStringLiteral("SELECT count(*) FROM tblChequeDet WHERE AccAutokey = ? AND CNO = ? AND amt = ? AND ");
        QVariantList params{c.accAutokey, c.number, db::moneyValue(con, c.amount)};
        if (c.chequeDate.isValid()) {
            sql += QStringLiteral("cdate = ?");
            params << c.chequeDate;
        } else {
            sql += QStringLiteral("cdate IS NULL");
        }
        const QVariant there = db::scalar(con, sql, params);
        if (!there.isValid()) {
            r = {};
            r.error = con.lastError();
            return r;
        }
        if (there.toLongLong() > 0) {
            ++r.skipped;
            continue;
        }
        QString error;
        if (!cheque::storeCheque(con, c, QStringLiteral("Printed"), &error)) {
            r = {};
            r.error = error;
            return r;
        }
        ++r.copied;
    }
    if (!tx.commit()) {
        r = {};
        r.error = con.lastError();
    }
    return r;
}

QString chequesCopiedText(const CopyResult& r)
{
    return countsText(r, QStringLiteral("Cheques"), QStringLiteral("already in the register"),
                      QStringLiteral("without an amount"));
}

CopyResult copyPayees(db::Connection& con, jet::File& file, qint64 compAutokey)
{
    CopyResult r;
    const std::optional<jet::Table> company = file.isOpen() ? file.table(QStringLiteral("company")) : std::nullopt;
    if (!company) {
        r.error = file.unreadable() ? file.lastError() : QStringLiteral("The older database has no payee list.");
        return r;
    }
    db::Transaction tx(con);
    if (!tx.ok()) {
        r.error = con.lastError();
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
            r.error = con.lastError();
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
            r.error = con.lastError();
            return r;
        }
        ++r.copied;
    }
    if (!tx.commit()) {
        r = {};
        r.error = con.lastError();
    }
    return r;
}

QString payeesCopiedText(const CopyResult& r)
{
    return countsText(r, QStringLiteral("Payees"), QStringLiteral("already in the payee list"),
                      QStringLiteral("without a name"));
}

} // namespace pv::designs::upgrade
