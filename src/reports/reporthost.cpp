#include "reports/reporthost.h"

#include <QDir>
#include <QFileInfo>

#include "core/programfolder.h"
#include "data/readonlyconnection.h"
#include "platform/dialogs.h"
#include "reports/frmReport.h"
#include "reports/reportquery.h"

namespace pv::report {

bool Report::refuse(const QString& why)
{
    error_ = why;
    return false;
}

bool Report::open(const QString& file)
{
    LayoutResult r = readLayout(file);
    layout_ = std::move(r.layout);
    selection_.clear();
    values_.assign(layout_ ? layout_->parameters.size() : 0, std::nullopt);
    error_ = r.error;
    return layout_.has_value();
}

void Report::setSelection(const QString& selection)
{
    selection_ = selection.trimmed();
}

QString Report::selection() const
{
    return selection_.isEmpty() && layout_ ? layout_->selection : selection_;
}

bool Report::setParameterValues(const QVariantList& values)
{
    if (!layout_)
        return refuse(QStringLiteral("No report layout is open."));
    const auto& params = layout_->parameters;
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
    const int i = layout_->parameterIndex(name);
    if (i < 0)
        return refuse(QStringLiteral("The report layout %1 has no parameter %2.").arg(QFileInfo(layout_->file).fileName(), name));
    QString why;
    auto v = parameterValue(layout_->parameters[size_t(i)], value, &why);
    if (!v)
        return refuse(why);
    values_[size_t(i)] = std::move(v);
    return true;
}

bool Report::setControlProperty(const QString& control, const QString& property, const QString& value)
{
    if (!layout_)
        return refuse(QStringLiteral("No report layout is open."));
    QString why;
    return report::setControlProperty(*layout_, control, property, value, &why) || refuse(why);
}

std::optional<Document> Report::run(db::Connection& con)
{
    if (!layout_) {
        refuse(QStringLiteral("No report layout is open."));
        return std::nullopt;
    }
    std::vector<QVariant> values;
    for (size_t i = 0; i < values_.size(); ++i) {
        if (!values_[i]) {
            refuse(QStringLiteral("The parameter %1 of the report layout %2 has no value.")
                       .arg(layout_->parameters[i].name, QFileInfo(layout_->file).fileName()));
            return std::nullopt;
        }
        values.push_back(*values_[i]);
    }
    Rows rows;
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
        ReadOnlyConnection reader(con);
        if (!reader.ok()) {
            refuse(QStringLiteral("The query of the report layout %1 cannot run: %2").arg(name, reader.error()));
            return std::nullopt;
        }
        db::RecordSet rs(reader.connection());
        if (!reader.isOneStatement(bound->sql, !bound->values.isEmpty(), &why)
            || !rs.open(bound->sql, bound->values)) {
            refuse(QStringLiteral("The query of the report layout %1 failed: %2")
                       .arg(name, why.isEmpty() ? rs.lastError() : why));
            return std::nullopt;
        }
        for (int i = 0; i < rs.fieldCount(); ++i)
            rows.columns << rs.fieldName(i);
        std::vector<bool> amount(size_t(rs.fieldCount()), false);
        for (const QString& column : layout_->amounts) {
            const int i = rows.column(column);
            if (i < 0) {
                refuse(QStringLiteral("The report layout %1 names the amount column %2, which its query does not give.")
                           .arg(QFileInfo(layout_->file).fileName(), column));
                return std::nullopt;
            }
            amount[size_t(i)] = true;
        }
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            QVector<QVariant> row(rs.fieldCount());
            for (int i = 0; i < rs.fieldCount(); ++i) {
                row[i] = rs.field(i);
                // Stored amounts are whole 1/10,000 units on some engines:
                // shown as the exact decimal they stand for.
                if (amount[size_t(i)] && !row[i].isNull()) {
                    const auto exact = rs.exactMoney(i);
                    row[i] = exact ? QVariant(exact->toString(4)) : QVariant();
                }
            }
            rows.values.push_back(std::move(row));
        }
    }
    QString why;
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
    w.ARV->setDocument(std::move(*doc));
    w.setWindowState(w.windowState() | Qt::WindowMaximized);
    w.showModeless();
    return true;
}

namespace {

QString layoutFile(const char* folder, const char* stem, qint64 key)
{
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
