/*
 * Keeps one report's open layout, its selection, a value slot for each of its parameters and the
 * text of the last refusal, and turns them into laid-out pages. open resets the selection and
 * every parameter slot, so the values must be set after it. run takes the slots in parameter order
 * and binds them into the layout's query. It then runs the query through a ReadOnlyConnection held
 * to QueryLimits, gathers the rows and hands them with the values to layOut. Each failing step
 * records its text through refuse. The free functions show that text in an OK box, and showReport
 * puts a finished Document into frmReport.
 */
#include "reports/reporthost.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

#include "core/programfolder.h"
#include "data/readonlyconnection.h"
#include "platform/dialogs.h"
#include "reports/frmReport.h"
#include "reports/reportquery.h"

namespace pv::report {

namespace {

QueryLimits& currentQueryLimits()
{
    // A function-local static, so every Report shares one set of limits, set up with QueryLimits'
    // defaults on first use.
    static QueryLimits l;
    return l;
}

// What a value of a query's row holds, counted as the size cap counts it.
qint64 valueBytes(const QVariant& v)
{
    // Strings count two bytes for each UTF-16 unit, so "abc" counts 6. Byte arrays count their
    // length, and any other value counts a flat 16.
    switch (v.typeId()) {
    case QMetaType::QString: return 2 * qint64(v.toString().size());
    case QMetaType::QByteArray: return qint64(v.toByteArray().size());
    default: return 16;
    }
}

} // namespace

QueryLimits queryLimits() { return currentQueryLimits(); }

// Handing back the old limits lets a test put them back when it is done.
QueryLimits setQueryLimits(const QueryLimits& l)
{
    const QueryLimits old = currentQueryLimits();
    currentQueryLimits() = l;
    return old;
}

bool Report::refuse(const QString& why)
{
    // Always false, so a caller can write "return refuse(...)" or "ok || refuse(why)".
    error_ = why;
    return false;
}

bool Report::open(const QString& file)
{
    // A failed read also drops any layout opened before, so the Report is closed afterwards.
    LayoutResult r = readLayout(file);
    layout_ = std::move(r.layout);
    selection_.clear();
    // One empty slot per parameter: run refuses until every slot has been given a value. With no
    // layout there are no slots.
    values_.assign(layout_ ? layout_->parameters.size() : 0, std::nullopt);
    // On success this is the empty error text of the read, so an older refusal does not linger.
    error_ = r.error;
    return layout_.has_value();
}

void Report::setSelection(const QString& selection)
{
    // Trimming turns an all-blank text into an empty one, and an empty one makes selection() fall
    // back to the layout's own Selection.
    selection_ = selection.trimmed();
}

QString Report::selection() const
{
    // Without an open layout and without an override the selection is empty.
    return selection_.isEmpty() && layout_ ? layout_->selection : selection_;
}

bool Report::setParameterValues(const QVariantList& values)
{
    if (!layout_)
        return refuse(QStringLiteral("No report layout is open."));
    const auto& params = layout_->parameters;
    // Only a short list is refused. The loop below reads only the first params.size() values, so
    // any extra ones are ignored.
    if (size_t(values.size()) < params.size()) {
        QStringList names;
        for (const Parameter& p : params)
            names << p.name;
        return refuse(QStringLiteral("The report layout %1 has %2 parameters (%3) and was given %4 values.")
                          .arg(QFileInfo(layout_->file).fileName())
                          .arg(params.size())
                          .arg(names.join(QStringLiteral(", ")))
                          .arg(values.size()));
    }
    // Values are converted into a separate vector so that a failure partway leaves every earlier
    // slot as it was.
    std::vector<std::optional<QVariant>> converted(params.size());
    for (size_t i = 0; i < params.size(); ++i) {
        QString why;
        converted[i] = parameterValue(params[i], values[int(i)], &why);
        if (!converted[i])
            return refuse(why);
    }
    values_ = std::move(converted);
    return true;
}

bool Report::setParameter(const QString& name, const QVariant& value)
{
    if (!layout_)
        return refuse(QStringLiteral("No report layout is open."));
    // The lookup ignores case, so "CHKAUTO" finds a parameter written as chkAuto.
    const int i = layout_->parameterIndex(name);
    if (i < 0)
        return refuse(QStringLiteral("The report layout %1 has no parameter %2.").arg(QFileInfo(layout_->file).fileName(), name));
    QString why;
    auto v = parameterValue(layout_->parameters[size_t(i)], value, &why);
    if (!v)
        return refuse(why);
    // Only this slot changes; the other parameters keep their values.
    values_[size_t(i)] = std::move(v);
    return true;
}

bool Report::setControlProperty(const QString& control, const QString& property, const QString& value)
{
    if (!layout_)
        return refuse(QStringLiteral("No report layout is open."));
    QString why;
    // A success returns true without touching error_; a failure records why and returns false.
    return report::setControlProperty(*layout_, control, property, value, &why) || refuse(why);
}

std::optional<Document> Report::run(db::Connection& con)
{
    if (!layout_) {
        refuse(QStringLiteral("No report layout is open."));
        return std::nullopt;
    }
    std::vector<QVariant> values;
    // The values are collected in the layout's parameter order, which is the order bindQuery
    // expects.
    for (size_t i = 0; i < values_.size(); ++i) {
        if (!values_[i]) {
            refuse(QStringLiteral("The parameter %1 of the report layout %2 has no value.")
                       .arg(layout_->parameters[i].name, QFileInfo(layout_->file).fileName()));
            return std::nullopt;
        }
        values.push_back(*values_[i]);
    }
    Rows rows;
    // A layout without a query lays out with no rows, using only its parameter values.
    if (!layout_->query.isEmpty()) {
        QString why;
        const auto bound = bindQuery(*layout_, selection(), values, con.engine(), &why);
        if (!bound) {
            refuse(why);
            return std::nullopt;
        }
        // The guide's promise that a layout's query changes nothing is kept
        // by the engine, not by reading the query's text.
        const QString name = QFileInfo(layout_->file).fileName();
        const QueryLimits limits = queryLimits();
        // The time and byte limits are copied once, so a change to the limits during the run does
        // not affect this run.
        ReadOnlyConnection reader(con, limits.milliseconds, limits.bytes);
        if (!reader.ok()) {
            refuse(QStringLiteral("The query of the report layout %1 cannot run: %2").arg(name, reader.error()));
            return std::nullopt;
        }
        // The engine's words on the layout's query are for its author; a
        // server gone or silent meanwhile is not the query's fault.
        const auto failed = [&](const QString& engineWords) {
            refuse(reader.lost() ? QStringLiteral("The query of the report layout %1 cannot run: %2")
                                       .arg(name, reader.connection().lostServerText())
                                 : QStringLiteral("The query of the report layout %1 failed: %2").arg(name, engineWords));
        };
        // The second argument tells the check whether the statement carries bound values.
        if (!reader.isOneStatement(bound->sql, !bound->values.isEmpty(), &why)) {
            failed(why);
            return std::nullopt;
        }
        // An engine hands a row over whole, computed before the program can
        // count it: on PostgreSQL the statement measures each row and gives
        // no value of one larger than the bound; SQLite computes it inside
        // the program, and each value is held to its share of the bound.
        const auto described = reader.columns(bound->sql, !bound->values.isEmpty(), &why);
        if (!described) {
            failed(why);
            return std::nullopt;
        }
        QStringList names;
        for (const auto& c : *described)
            names << c.name;
        const bool measured = con.engine() == db::Engine::Postgres;
        // On PostgreSQL the text from sizedQuery yields one column after the described ones, at
        // index width, which take reads as the flag for a row over the bound.
        const QString sql = measured ? sizedQuery(bound->sql, *described, limits.bytes) : bound->sql;
        // Text arrives as two bytes a character.
        const qint64 share = qMax<qint64>(1, limits.bytes / 2 / qMax<qsizetype>(1, names.size()));
        reader.limitValueBytes(share);
        // An amount column the query does not give is refused before it runs.
        rows.columns = names;
        const int width = int(names.size());
        // One flag per result column, set for the columns the layout names under Amounts.
        std::vector<bool> amount(size_t(width), false);
        for (const QString& column : layout_->amounts) {
            const int i = rows.column(column);
            if (i < 0) {
                refuse(QStringLiteral("The report layout %1 names the amount column %2, which its query does not give.")
                           .arg(name, column));
                return std::nullopt;
            }
            amount[size_t(i)] = true;
        }
        qint64 bytes = 0;
        QString beyond;
        // On PostgreSQL whether a row passes the bound comes in its last
        // column, before its values are taken; the bound is counted from
        // the values taken.
        const auto take = [&](const QSqlQuery& q) {
            // The count is checked before a row is taken. With a limit of 100,000, the 100,001st
            // row stops the query.
            if (qint64(rows.values.size()) >= limits.rows) {
                beyond = QStringLiteral("it gives more than %L1 rows").arg(limits.rows);
                return false;
            }
            // A row larger than the bound comes without its values.
            if (measured && q.value(width).toBool()) {
                beyond = QStringLiteral("its values come to more than %L1 MB").arg(limits.bytes >> 20);
                return false;
            }
            QVector<QVariant> row(width);
            for (int i = 0; i < row.size(); ++i) {
                row[i] = q.value(i);
                // The running total counts the value as it came from the engine, before any amount
                // conversion, and adds up across all rows taken so far.
                bytes += valueBytes(row[i]);
                // Stored amounts are whole 1/10,000 units on some engines:
                // shown as the exact decimal they stand for.
                if (amount[size_t(i)] && !row[i].isNull()) {
                    // A stored amount that cannot be read as money becomes a null value rather
                    // than failing the report.
                    const auto exact = db::RecordSet::toMoney(row[i], reader.connection().engine());
                    row[i] = exact ? QVariant(exact->toString(4)) : QVariant();
                }
            }
            if (bytes > limits.bytes) {
                beyond = QStringLiteral("its values come to more than %L1 MB").arg(limits.bytes >> 20);
                return false;
            }
            rows.values.push_back(std::move(row));
            return true;
        };
        // Each row goes to take. When take answers false, the stop reason is left in beyond.
        const bool ran = db::forEachRowWhile(reader.connection(), sql, bound->values, take);
        // The checks run in a fixed order. A lost server is reported first, then a stop over a
        // bound (including a value too long for its share), then a timeout, and then any other
        // engine error.
        if (!ran && reader.lost()) {
            failed({});
            return std::nullopt;
        }
        if (!ran && reader.valueTooLong())
            beyond = QStringLiteral("a value of it is longer than %L1 bytes, the most one of its columns may hold "
                                    "for its rows to stay within %L2 MB")
                         .arg(share)
                         .arg(limits.bytes >> 20);
        if (!beyond.isEmpty()) {
            // The reader is cancelled before the refusal, so the stopped statement is not left
            // behind it.
            reader.cancel();
            refuse(QStringLiteral("The query of the report layout %1 was stopped: %2.").arg(name, beyond));
            return std::nullopt;
        }
        if (!ran) {
            if (reader.timedOut())
                refuse(QStringLiteral("The query of the report layout %1 was stopped: it ran longer than %L2 seconds.")
                           .arg(name)
                           .arg(limits.milliseconds / 1000.0));
            else
                failed(reader.connection().lastError());
            return std::nullopt;
        }
    }
    QString why;
    // The rows may be empty, either because the query gave none or because the layout has no
    // query.
    auto doc = layOut(*layout_, rows, values, &why);
    if (!doc)
        refuse(why);
    return doc;
}

std::optional<Report> openReport(const QString& file, const QString& selection, const QVariantList& values)
{
    Report r;
    bool ok = r.open(file);
    if (ok) {
        r.setSelection(selection);
        // An empty list sets nothing, so the caller can name the parameters one by one. Passing it
        // to setParameterValues would refuse it for any layout with parameters.
        ok = values.isEmpty() || r.setParameterValues(values);
    }
    if (!ok) {
        dlg::msgBox(r.error(), dlg::Buttons::Ok);
        return std::nullopt;
    }
    return r;
}

std::optional<Document> runReport(Report& report)
{
    // Reports always run on the program's main connection here.
    auto doc = report.run(db::mainCon());
    if (!doc)
        dlg::msgBox(report.error(), dlg::Buttons::Ok);
    return doc;
}

bool showReport(Report& report)
{
    auto doc = runReport(report);
    if (!doc)
        return false;
    frmReport& w = form<frmReport>();
    // The pages are moved into the viewer; the Document is not used afterwards.
    w.ARV->setDocument(std::move(*doc));
    // The maximised flag is OR-ed in, so the window's other state flags stay as they were.
    w.setWindowState(w.windowState() | Qt::WindowMaximized);
    w.showModeless();
    return true;
}

namespace {

QString layoutFile(const char* folder, const char* stem, qint64 key)
{
    // The path is the program folder, then the folder, then the stem, the key and the extension.
    // For example, chequeVoucherLayout(7) gives <program folder>/Reports/rptChPv7.pvl.
    return QDir(programFolder()).filePath(QStringLiteral("%1/%2%3%4").arg(QLatin1String(folder), QLatin1String(stem)).arg(key).arg(layoutExtension()));
}

} // namespace

QString paymentVoucherLayout(qint64 company)
{
    return layoutFile("Rpt", "rptPV", company);
}

QString receiptVoucherLayout(qint64 company)
{
    return layoutFile("Rpt", "rptRV", company);
}

QString chequeVoucherLayout(qint64 account)
{
    return layoutFile("Reports", "rptChPv", account);
}

} // namespace pv::report
