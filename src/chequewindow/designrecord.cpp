/*
 * Reads and writes an account's cheque design, a tblBankDetails row keyed by AccAutokey.
 * readDesign reads layout columns by position and font and placement columns by name; any
 * unreadable value is left empty. storeDesign takes the account lock, checks for an existing row,
 * then updates it or inserts a new row plus the account's settings row, and commits. storeFontSize
 * changes one font column of an existing row. Every failure puts its message in the optional error
 * text.
 */
#include "chequewindow/designrecord.h"

#include "chequewindow/accountsettings.h"
#include "data/chequestore.h"

#include <QStringList>
#include <cmath>

namespace pv::cheque {

namespace {

const char* const table = "tblBankDetails";

// error may be null when the caller wants no message.
void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

std::optional<double> number(const QVariant& v)
{
    // Null, non-numeric, infinite and NaN values all read as nothing, so a bad column never
    // becomes zero.
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

std::optional<qint64> whole(const QVariant& v)
{
    const auto d = number(v);
    if (!d)
        return std::nullopt;
    // llround rounds halves away from zero: 2.5 gives 3.
    return qint64(std::llround(*d));
}

StoredRect rectAt(const db::RecordSet& rs, int first)
{
    // Four consecutive columns, in the stored order Width, Height, Left, Top.
    return {number(rs.field(first)), number(rs.field(first + 1)), number(rs.field(first + 2)),
            number(rs.field(first + 3))};
}

// The columns of a stored rectangle, in stored order.
QStringList rectColumns(const QString& prefix)
{
    return {prefix + QStringLiteral("Width"), prefix + QStringLiteral("Height"), prefix + QStringLiteral("Left"),
            prefix + QStringLiteral("Top")};
}

void addRect(db::Values& values, const QString& prefix, const TwipsRect& r)
{
    const QStringList c = rectColumns(prefix);
    values.append({c[0], r.width});
    values.append({c[1], r.height});
    values.append({c[2], r.left});
    values.append({c[3], r.top});
}

// Columns 2 to 28 without `picture`, then the cheque number, stamp and logo.
std::optional<db::Values> layoutValues(const DesignLayout& l, QString* error)
{
    // The cheque number text is checked first, so an unreadable one refuses the whole layout
    // before any value is built.
    const std::optional<qint64> cno = store::readChequeNumber(l.cno);
    if (!cno) {
        setError(error, store::chequeNumberRefusal(l.cno.trimmed()));
        return std::nullopt;
    }
    db::Values v;
    v.append({QStringLiteral("chqWidth"), l.chqWidth});
    v.append({QStringLiteral("chqHeight"), l.chqHeight});
    addRect(v, QStringLiteral("ref"), l.ref);
    addRect(v, QStringLiteral("date"), l.date);
    addRect(v, QStringLiteral("pay"), l.pay);
    addRect(v, QStringLiteral("words"), l.words);
    addRect(v, QStringLiteral("amt"), l.amt);
    addRect(v, QStringLiteral("words2"), l.words2);
    v.append({QStringLiteral("cno"), *cno});
    v.append({QStringLiteral("apl"), l.apl});
    v.append({QStringLiteral("apt"), l.apt});
    v.append({QStringLiteral("lgl"), l.logo.left});
    v.append({QStringLiteral("lgt"), l.logo.top});
    v.append({QStringLiteral("lgw"), l.logo.width});
    v.append({QStringLiteral("lgh"), l.logo.height});
    return v;
}

} // namespace

std::optional<DesignRecord> readDesign(db::Connection& con, qint64 accAutokey, QString* error)
{
    db::RecordSet rs(con);
    // The ordering fixes which row is read when an account has several.
    if (!rs.open(QStringLiteral("SELECT * FROM tblBankDetails WHERE AccAutokey = ? ORDER BY BDAutokey"),
                 {accAutokey})) {
        setError(error, con.lastErrorInWords());
        return std::nullopt;
    }
    // No row returns nothing and leaves the error untouched, unlike a failed query, which sets it.
    if (rs.recordCount() == 0)
        return std::nullopt;
    DesignRecord d;
    d.accAutokey = whole(rs.field(1));
    d.chqWidth = number(rs.field(2));
    d.chqHeight = number(rs.field(3));
    // Positional reads: ref 4-7, date 8-11, pay 12-15, words 16-19, amt 20-23, then words2 from
    // 25; column 24 is passed over.
    d.ref = rectAt(rs, 4);
    d.date = rectAt(rs, 8);
    d.pay = rectAt(rs, 12);
    d.words = rectAt(rs, 16);
    d.amt = rectAt(rs, 20);
    d.words2 = rectAt(rs, 25);
    // Fonts and placements are read by name, so their column positions do not matter.
    d.fontDate = number(rs.field(QStringLiteral("fontDate")));
    d.fontPay = number(rs.field(QStringLiteral("fontPay")));
    d.fontFigurs = number(rs.field(QStringLiteral("fontFigurs")));
    d.fontAmount = number(rs.field(QStringLiteral("fontAmount")));
    d.fontRef = number(rs.field(QStringLiteral("fontRef")));
    d.cno = whole(rs.field(QStringLiteral("cno")));
    d.apl = number(rs.field(QStringLiteral("apl")));
    d.apt = number(rs.field(QStringLiteral("apt")));
    d.lgl = number(rs.field(QStringLiteral("lgl")));
    d.lgt = number(rs.field(QStringLiteral("lgt")));
    d.lgw = number(rs.field(QStringLiteral("lgw")));
    d.lgh = number(rs.field(QStringLiteral("lgh")));
    return d;
}

std::optional<bool> hasDesign(db::Connection& con, qint64 accAutokey, QString* error)
{
    db::RecordSet rs(con);
    if (!rs.open(QStringLiteral("SELECT BDAutokey FROM tblBankDetails WHERE AccAutokey = ?"), {accAutokey})) {
        setError(error, con.lastErrorInWords());
        return std::nullopt;
    }
    return rs.recordCount() > 0;
}

bool insertDesign(db::Connection& con, qint64 accAutokey, const DesignLayout& layout, QString* error)
{
    auto values = layoutValues(layout, error);
    if (!values)
        return false;
    values->prepend({QStringLiteral("AccAutokey"), accAutokey});
    values->append({QStringLiteral("picture"), QString(QLatin1String(""))});
    for (const char* font : {"fontDate", "fontPay", "fontFigurs", "fontAmount", "fontRef"}) {
        // Each font column defaults to 12 points. fontSizes keys match ignoring case, and when
        // several match, the last in map order wins.
        int points = 12;
        for (auto it = layout.fontSizes.begin(); it != layout.fontSizes.end(); ++it)
            if (it.key().compare(QLatin1String(font), Qt::CaseInsensitive) == 0)
                points = it.value();
        values->append({QLatin1String(font), points});
    }
    values->append({QStringLiteral("bname"), QString(QLatin1String(""))});
    // An invalid result from db::insert counts as a failure.
    if (!db::insert(con, QLatin1String(table), *values).isValid()) {
        setError(error, con.lastErrorInWords());
        return false;
    }
    return true;
}

bool updateDesign(db::Connection& con, qint64 accAutokey, const DesignLayout& layout, QString* error)
{
    auto values = layoutValues(layout, error);
    if (!values)
        return false;
    // Only the layout columns change; font sizes, picture and bname keep their stored values.
    if (!db::update(con, QLatin1String(table), *values, QStringLiteral("AccAutokey = ?"), {accAutokey})) {
        setError(error, con.lastErrorInWords());
        return false;
    }
    return true;
}

DesignStored storeDesign(db::Connection& con, qint64 accAutokey, const DesignLayout& layout, QString* error)
{
    store::AccountLock lock(con, accAutokey);
    if (!lock.ok()) {
        setError(error, lock.error());
        return DesignStored::Failed;
    }
    // Checked once the lock is held, so the choice between update and insert is made under it.
    const auto exists = hasDesign(con, accAutokey, error);
    if (!exists)
        return DesignStored::Failed;
    // The settings row is created only on the insert path and only after the insert succeeded,
    // because the || sits inside the false branch of ?:.
    if (*exists ? !updateDesign(con, accAutokey, layout, error)
                : !insertDesign(con, accAutokey, layout, error)
                      || createAccountSettings(con, accAutokey, error) == NewSettingsRow::Failed)
        return DesignStored::Failed;
    // Commit is reached only if every earlier step succeeded; the result tells the caller which
    // path was taken.
    if (!lock.commit()) {
        setError(error, lock.error());
        return DesignStored::Failed;
    }
    return *exists ? DesignStored::Updated : DesignStored::Added;
}

bool storeFontSize(db::Connection& con, qint64 accAutokey, const QString& column, const QString& size,
                   QString* error)
{
    // The column name becomes part of the statement, so only the five
    // font-size columns are accepted.
    static const QStringList fontColumns = {QStringLiteral("fontRef"), QStringLiteral("fontDate"),
                                            QStringLiteral("fontPay"), QStringLiteral("fontFigurs"),
                                            QStringLiteral("fontAmount")};
    QString name;
    // Matched after trimming and ignoring case, and the statement uses the list's spelling: "
    // FONTPAY" becomes fontPay.
    for (const QString& c : fontColumns)
        if (c.compare(column.trimmed(), Qt::CaseInsensitive) == 0)
            name = c;
    if (name.isEmpty()) {
        setError(error, QStringLiteral("The cheque design has no font size named \"%1\".").arg(column));
        return false;
    }
    bool ok = false;
    // A size such as "10.5" is accepted and stored rounded to 11.
    const double points = size.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(points)) {
        setError(error, QStringLiteral("The font size \"%1\" is not a number.").arg(size));
        return false;
    }
    const auto exists = hasDesign(con, accAutokey, error);
    if (!exists)
        return false;
    // A font size is never written to a missing row; the design must be stored first.
    if (!*exists) {
        setError(error, QStringLiteral("The account has no cheque design yet: store its design first."));
        return false;
    }
    if (!db::update(con, QLatin1String(table), {{name, qint64(std::llround(points))}}, QStringLiteral("AccAutokey = ?"),
                    {accAutokey})) {
        setError(error, con.lastErrorInWords());
        return false;
    }
    return true;
}

} // namespace pv::cheque
