/*
 * Reads and creates an account's row of tblBankSettings. readAccountSettings takes the account's
 * first row in BSAutokey order and turns each column into an optional text, some read by stored
 * position and some by name. createAccountSettings copies the row with BSAutokey 1 into a new row
 * for the account and sets fixed defaults. addAccountSettings runs it under the account's lock and
 * commits only when a row was made.
 */
#include "chequewindow/accountsettings.h"

#include "data/chequestore.h"

namespace pv::cheque {

namespace {

// Callers may pass no error pointer, and the text is then dropped.
void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// An invalid or null field gives nothing, so a missing value stays apart from an empty text.
std::optional<QString> textAt(const db::RecordSet& rs, int column)
{
    const QVariant v = rs.field(column);
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return db::RecordSet::toText(v);
}

std::optional<QString> textOf(const db::RecordSet& rs, const char* column)
{
    return textAt(rs, rs.fieldIndex(QLatin1String(column)));
}

} // namespace

std::optional<AccountSettings> readAccountSettings(db::Connection& con, qint64 accAutokey, QString* error)
{
    db::RecordSet rs(con);
    if (!rs.open(QStringLiteral("SELECT * FROM tblBankSettings WHERE AccAutokey = ? ORDER BY BSAutokey"),
                 {accAutokey})) {
        setError(error, con.lastErrorInWords());
        return std::nullopt;
    }
    // Having no row is not a failure: nothing is returned and *error is left as it was.
    if (rs.recordCount() == 0)
        return std::nullopt;
    AccountSettings s;
    // Only the current (first) record is read. Positions 2, 3, 7, 9, 11 and 12 are taken as
    // stored, and the others are looked up by name.
    s.fontName = textAt(rs, 2);
    s.fontStyle = textAt(rs, 3);
    s.orient = textOf(rs, "orient");
    s.decName = textAt(rs, 7);
    s.logo = textOf(rs, "logo");
    s.align = textAt(rs, 9);
    s.lng = textOf(rs, "lng");
    s.ar = textAt(rs, 11);
    s.arr = textAt(rs, 12);
    s.symbol = textOf(rs, "symbol");
    s.curname = textOf(rs, "curname");
    s.block = textOf(rs, "block");
    s.ar1 = textOf(rs, "ar1");
    s.ar2 = textOf(rs, "ar2");
    return s;
}

NewSettingsRow createAccountSettings(db::Connection& con, qint64 accAutokey, QString* error)
{
    db::RecordSet own(con);
    if (!own.open(QStringLiteral("SELECT BSAutokey FROM tblBankSettings WHERE AccAutokey = ?"), {accAutokey})) {
        setError(error, con.lastErrorInWords());
        return NewSettingsRow::Failed;
    }
    // An existing row of the account wins whatever it holds, and the template is then never read.
    if (own.recordCount() > 0)
        return NewSettingsRow::Exists;
    db::RecordSet tpl(con);
    if (!tpl.open(QStringLiteral("SELECT * FROM tblBankSettings WHERE BSAutokey = 1"))) {
        setError(error, con.lastErrorInWords());
        return NewSettingsRow::Failed;
    }
    if (tpl.recordCount() == 0)
        return NewSettingsRow::NoTemplate;

    db::Values values{{QStringLiteral("AccAutokey"), accAutokey}};
    // Copied by position: fontName, fontStyle, printer, reserved, decName,
    // logo, align.
    for (int column : {2, 3, 4, 6, 7, 8, 9})
        values.append({tpl.fieldName(column), tpl.field(column)});
    // Column 5 (orient) is written under the template's own name for it, but with the fixed date
    // format in place of the template's value.
    values.append({tpl.fieldName(5), QStringLiteral("dd-MM-yyyy")});
    values.append({QStringLiteral("lng"), QStringLiteral("E")});
    values.append({QStringLiteral("ar"), QStringLiteral("100")});
    values.append({QStringLiteral("block"), QStringLiteral("0")});
    values.append({QStringLiteral("symbol"), QStringLiteral("#")});
    values.append({QStringLiteral("curname"), QString(QLatin1String(""))});
    if (!db::insert(con, QStringLiteral("tblBankSettings"), values).isValid()) {
        setError(error, con.lastErrorInWords());
        return NewSettingsRow::Failed;
    }
    return NewSettingsRow::Created;
}

NewSettingsRow addAccountSettings(db::Connection& con, qint64 accAutokey, QString* error)
{
    store::AccountLock lock(con, accAutokey);
    if (!lock.ok()) {
        setError(error, lock.error());
        return NewSettingsRow::Failed;
    }
    const NewSettingsRow made = createAccountSettings(con, accAutokey, error);
    // Exists, NoTemplate and Failed return without a commit, so only a newly made row is
    // committed. A failed commit turns Created into Failed.
    if (made == NewSettingsRow::Created && !lock.commit()) {
        setError(error, lock.error());
        return NewSettingsRow::Failed;
    }
    return made;
}

} // namespace pv::cheque
