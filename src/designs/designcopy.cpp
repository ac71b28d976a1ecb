#include "designs/designcopy.h"

#include "data/chequestore.h"

#include <QLocale>
#include <QMetaType>
#include <cmath>

#include "data/schema.h"
#include "platform/dialogs.h"

namespace pv::designs {

namespace {

using schema::ColumnType;

// The values a short older row lacks, in value order after those it holds.
QVector<QVariant> shortDesignFill(const QString& designName)
{
    // Logo left, top, width and height in twips, then the design's bank name.
    return {200, 200, 200, 200, designName};
}

QVector<QVariant> shortSettingsFill()
{
    // logo, alignment, numbering, sub-units, currency decimal text
    return {QStringLiteral("None"), QStringLiteral("Left"), QStringLiteral("E"), QString(QLatin1String("")),
            QString(QLatin1String(""))};
}

// The values of one row kind taken from a source row, value i at index i.
// A value that the row does not hold is left out (the target column keeps
// what it has); a short row gets the fill for the values it lacks.
QVector<std::optional<QVariant>> takeValues(const StoredRow& row, int first, int count, int completeColumns,
                                            int shortCount, const QVector<QVariant>& fill)
{
    const bool isShort = completeColumns > 0 && row.size() < completeColumns;
    QVector<std::optional<QVariant>> out(count);
    for (int i = 0; i < count; ++i) {
        if (isShort && i >= shortCount)
            out[i] = fill.value(i - shortCount);
        else if (first + i < row.size())
            out[i] = row[first + i];
    }
    return out;
}

std::optional<ColumnType> declaredType(const QString& table, const QString& column)
{
    if (const schema::Table* t = schema::findTable(table))
        for (const schema::Column& c : t->columns)
            if (c.name.compare(column, Qt::CaseInsensitive) == 0)
                return c.type;
    return std::nullopt;
}

QVariant typedNull(ColumnType type)
{
    switch (type) {
    case ColumnType::Real: return QVariant(QMetaType(QMetaType::Double));
    case ColumnType::Integer: return QVariant(QMetaType(QMetaType::LongLong));
    default: return QVariant(QMetaType(QMetaType::QString));
    }
}

// A copied value as the target column takes it. Numbers written as text
// (older files keep some of them so) are read with "." before a fraction; a
// whole-number column takes the nearest whole number. Nothing, with the
// reason, when the value cannot be a number of a number column.
std::optional<QVariant> convert(const QVariant& v, std::optional<ColumnType> type, const QString& column,
                                QString& error)
{
    if (!type)
        return v;
    if (!v.isValid() || v.isNull())
        return typedNull(*type);
    if (*type == ColumnType::Text) {
        QString text = v.typeId() == QMetaType::QString ? v.toString() : db::RecordSet::toText(v);
        // An empty text stays an empty text, not a missing value.
        if (text.isNull())
            text = QString(QLatin1String(""));
        return QVariant(text);
    }
    if (*type != ColumnType::Real && *type != ColumnType::Integer)
        return v;
    double d = 0;
    bool ok = false;
    if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray) {
        const QString text = v.toString().trimmed();
        if (text.isEmpty())
            return typedNull(*type);
        d = QLocale::c().toDouble(text, &ok);
    } else {
        d = v.toDouble(&ok);
    }
    if (!ok || !std::isfinite(d)) {
        error = QStringLiteral("The value \"%1\" for %2 is not a number.").arg(v.toString(), column);
        return std::nullopt;
    }
    if (*type == ColumnType::Integer) {
        if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
            return QVariant(v.toLongLong());
        return QVariant(qint64(std::llround(d)));
    }
    return QVariant(d);
}

// Names the values by the target table's stored columns from `first` on
// and converts each to its column's type.
bool nameValues(db::Connection& con, const QString& table, int first,
                const QVector<std::optional<QVariant>>& values, db::Values& out, QString& error)
{
    const std::optional<QStringList> read = schema::storedColumns(con, table);
    if (!read) {
        error = con.lastErrorInWords();
        return false;
    }
    const QStringList& stored = *read;
    if (stored.size() < first + values.size()) {
        error = QStringLiteral("%1 holds %2 columns; a design needs %3.").arg(table).arg(stored.size()).arg(
            first + values.size());
        return false;
    }
    for (int i = 0; i < values.size(); ++i) {
        if (!values[i])
            continue;
        const QString& column = stored[first + i];
        const auto v = convert(*values[i], declaredType(table, column), column, error);
        if (!v)
            return false;
        out.append({column, *v});
    }
    return true;
}

// One side of a target: the table, its key column, and how its row is found.
struct TargetTable {
    QString table;
    QString keyColumn;
    QString ownerColumn;
};

// The row of a target, rewritten or added. Answers the row's key.
std::optional<QVariant> writeRow(db::Connection& con, const TargetTable& t, const QVariant& owner,
                                 const db::Values& values, const db::Values& onInsert, bool& existed,
                                 QString& error)
{
    db::RecordSet rs(con);
    if (!rs.open(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %1").arg(t.keyColumn, t.table, t.ownerColumn),
                 {owner})) {
        error = con.lastErrorInWords();
        return std::nullopt;
    }
    existed = rs.recordCount() > 0;
    if (existed) {
        if (!values.isEmpty()
            && !db::update(con, t.table, values, t.keyColumn + QStringLiteral(" = ?"), {rs.field(0)})) {
            error = con.lastErrorInWords();
            return std::nullopt;
        }
        return rs.field(0);
    }
    const QVariant key = db::insert(con, t.table, onInsert + values, t.keyColumn);
    if (!key.isValid()) {
        error = con.lastErrorInWords();
        return std::nullopt;
    }
    return key;
}

// What tells two targets apart.
struct Target {
    RowLayout layout;
    TargetTable design;
    QVariant designOwner;        // the value of design.ownerColumn that finds the row
    db::Values designAlways;     // written on every copy
    db::Values designOnInsert;   // written on a new row only
    TargetTable settings;
    bool settingsOwnedByDesignKey = false;   // else owned by designOwner
    QString shortDesignName;
};

CopyResult copyDesign(db::Connection& con, DesignSource& source, const QString& sourceName, const Target& t)
{
    CopyResult r;
    const RowLayout from = source.layout();
    const RowLookup design = source.design(sourceName);
    if (!design.error.isEmpty()) {
        r.error = design.error;
        return r;
    }
    if (!design.row) {
        r.outcome = CopyOutcome::NoSourceDesign;
        return r;
    }
    const RowLookup settings = source.settings(sourceName);
    if (!settings.error.isEmpty()) {
        r.error = settings.error;
        return r;
    }

    db::Values designValues = t.designAlways;
    if (!nameValues(con, t.design.table, t.layout.firstDesignValue,
                    takeValues(*design.row, from.firstDesignValue, designValueCount, from.completeDesignColumns,
                               shortDesignValueCount, shortDesignFill(t.shortDesignName)),
                    designValues, r.error))
        return r;
    if (const std::optional<QString> why = store::startingNumberRefusal(designValues)) {
        r.error = *why;
        return r;
    }
    db::Values settingsValues;
    if (settings.row
        && !nameValues(con, t.settings.table, t.layout.firstSettingsValue,
                       takeValues(*settings.row, from.firstSettingsValue, settingsValueCount,
                                  from.completeSettingsColumns, shortSettingsValueCount, shortSettingsFill()),
                       settingsValues, r.error))
        return r;

    // Onto an account: under the account's lock, so that a first design and
    // its settings row are written once however many desktops copy at once.
    QVector<qint64> accounts;
    if (t.design.table.compare(QLatin1String("tblBankDetails"), Qt::CaseInsensitive) == 0)
        accounts << t.designOwner.toLongLong();
    store::AccountLock tx(con, accounts);
    if (!tx.ok()) {
        r.error = tx.error().isEmpty() ? QStringLiteral("The database could not start a transaction.") : tx.error();
        return r;
    }
    bool designExisted = false;
    const auto designKey =
        writeRow(con, t.design, t.designOwner, designValues, t.designOnInsert, designExisted, r.error);
    if (!designKey)
        return r;
    if (settings.row) {
        const QVariant owner = t.settingsOwnedByDesignKey ? *designKey : t.designOwner;
        bool settingsExisted = false;
        if (!writeRow(con, t.settings, owner, settingsValues, {{t.settings.ownerColumn, owner}}, settingsExisted,
                      r.error))
            return r;
    }
    if (!tx.commit()) {
        r.error = tx.error();
        return r;
    }
    r.outcome = designExisted ? CopyOutcome::Updated : CopyOutcome::Added;
    r.settingsCopied = settings.row.has_value();
    return r;
}

RowLookup firstRow(db::Connection& con, const QString& sql, const QString& name)
{
    RowLookup out;
    db::RecordSet rs(con);
    if (!rs.open(sql, {name})) {
        out.error = con.lastErrorInWords();
        return out;
    }
    if (rs.recordCount() == 0)
        return out;
    StoredRow row;
    for (int i = 0; i < rs.fieldCount(); ++i)
        row << rs.field(i);
    out.row = row;
    return out;
}

const QString updatedText = QStringLiteral("Design Updated Successfully ");
const QString copiedText = QStringLiteral("Design Copied Successfully ");
const QString missingText = QStringLiteral("Cannot Copy the design \r\nThe selected Bank Design not Exist.");

} // namespace

QStringList CatalogueSource::designNames(QString* error)
{
    QStringList out;
    db::RecordSet rs(con_);
    if (!rs.open(QStringLiteral("SELECT bankname FROM tblPBankDet ORDER BY PDAutokey"))) {
        if (error)
            *error = con_.lastErrorInWords();
        return out;
    }
    for (; !rs.eof(); rs.moveNext())
        out << rs.text(0);
    return out;
}

RowLookup CatalogueSource::design(const QString& name)
{
    return firstRow(con_, QStringLiteral("SELECT * FROM tblPBankDet WHERE bankname = ? ORDER BY PDAutokey"), name);
}

RowLookup CatalogueSource::settings(const QString& name)
{
    return firstRow(con_,
                    QStringLiteral("SELECT * FROM tblPBankSettings WHERE PDAutokey = "
                                   "(SELECT PDAutokey FROM tblPBankDet WHERE bankname = ? ORDER BY PDAutokey LIMIT 1) "
                                   "ORDER BY PBSAutokey"),
                    name);
}

CopyResult copyToAccount(db::Connection& con, DesignSource& source, const QString& sourceName,
                         const AccountTarget& target)
{
    if (target.accAutokey <= 0) {
        CopyResult r;
        r.error = QStringLiteral("No account is chosen.");
        return r;
    }
    Target t;
    t.layout = accountRows;
    t.design = {QStringLiteral("tblBankDetails"), QStringLiteral("BDAutokey"), QStringLiteral("AccAutokey")};
    t.designOwner = target.accAutokey;
    t.designOnInsert = {{QStringLiteral("AccAutokey"), target.accAutokey}};
    t.settings = {QStringLiteral("tblBankSettings"), QStringLiteral("BSAutokey"), QStringLiteral("AccAutokey")};
    t.shortDesignName = target.accBank;
    return copyDesign(con, source, sourceName, t);
}

CopyResult copyToCatalogue(db::Connection& con, DesignSource& source, const QString& sourceName,
                           const TemplateTarget& target)
{
    Target t;
    t.layout = catalogueRows;
    t.design = {QStringLiteral("tblPBankDet"), QStringLiteral("PDAutokey"), QStringLiteral("bankname")};
    t.designOwner = target.name;
    t.designAlways = {{QStringLiteral("PSAutokey"), target.seriesKey},
                      {QStringLiteral("bankname"), target.name.toUpper()}};
    t.settings = {QStringLiteral("tblPBankSettings"), QStringLiteral("PBSAutokey"), QStringLiteral("PDAutokey")};
    t.settingsOwnedByDesignKey = true;
    t.shortDesignName = target.name;
    return copyDesign(con, source, sourceName, t);
}

QString failureMessage(const CopyResult& r)
{
    return db::notDoneBecause(QStringLiteral("The design was not copied; nothing has been changed.\r\n"), r.error);
}

QString olderCopyMessage(const CopyResult& r)
{
    switch (r.outcome) {
    case CopyOutcome::Updated: return updatedText;
    case CopyOutcome::Added: return copiedText;
    case CopyOutcome::NoSourceDesign: return missingText;
    case CopyOutcome::Failed: break;
    }
    return failureMessage(r);
}

void reportOlderCopy(const CopyResult& r, QWidget* parent)
{
    dlg::msgBox(olderCopyMessage(r), dlg::Buttons::Ok, {},
                r.outcome == CopyOutcome::Failed ? dlg::Icon::Critical : dlg::Icon::None, parent);
}

} // namespace pv::designs
