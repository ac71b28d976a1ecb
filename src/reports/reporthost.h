#pragma once
// The report host: opens a report layout (reportlayout.h), takes its
// selection, parameter values and control settings from the caller, runs
// its query on the main connection and shows the pages in the report window
// frmReport ("Cheque Report"), or hands them to another viewer.
//
// A caller that prints a voucher through its layout:
//
//     auto report = pv::report::openReport(pv::report::paymentVoucherLayout(company));
//     if (report) {
//         report->setParameter("chkAuto", chequeKey);
//         report->setControlProperty("PageHeader.Image1", "Picture", logoFile);   // false: the layout's own stays
//         report->setControlProperty("ReportFooter.words", "Text", words);
//         pv::report::showReport(*report);
//     }
//
// or, with the values in the layout's parameter order:
//
//     if (auto report = pv::report::openReport(file, QString(), {key, "E", amount, cash}))
//         pv::report::showReport(*report);
//
// The free functions show every failure (a missing or unreadable layout, a
// short list of values, a value of the wrong kind, a failing query) as its
// text in an OK box, and then show nothing: no earlier report stands in.
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

#include "platform/db.h"
#include "reports/reportlayout.h"
#include "reports/reportpages.h"

namespace pv::report {

class Report {
public:
    // Reads the layout file. False, with error(), when it cannot be used.
    bool open(const QString& file);
    bool isOpen() const { return layout_.has_value(); }
    const Layout& layout() const { return *layout_; }

    // A condition on the rows of the layout's query, in place of the
    // layout's own Selection; a blank text keeps the layout's own.
    void setSelection(const QString& selection);
    QString selection() const;

    // Values for the parameters in the layout's order: value i goes to
    // parameter i. A list with fewer values than the layout has parameters is
    // refused (nothing is set); values beyond the parameters are not used.
    bool setParameterValues(const QVariantList& values);
    // One parameter by name.
    bool setParameter(const QString& name, const QVariant& value);

    // A property of a named control in a named band ("PageHeader.Image1",
    // "Picture", a file); the same keys as in the layout file. Refused (the
    // control as it was) when the band, control, property or value is not
    // one the layout can take.
    bool setControlProperty(const QString& control, const QString& property, const QString& value);

    // Runs the query on the connection with the selection and the
    // parameters and lays out the pages. Refused when a parameter has no
    // value, the query fails or goes beyond queryLimits().
    std::optional<Document> run(db::Connection& con);

    QString error() const { return error_; }

private:
    bool refuse(const QString& why);

    std::optional<Layout> layout_;
    QString selection_;
    std::vector<std::optional<QVariant>> values_;
    QString error_;
};

// What a layout's query may take: its time on the engine, its rows, and
// the bytes of its values (texts count two bytes a character). A query
// beyond them stops with a message naming the layout; the program's own
// connection is not touched.
struct QueryLimits {
    int milliseconds = 30'000;
    qint64 rows = 100'000;
    qint64 bytes = qint64(32) << 20;
};
QueryLimits queryLimits();
// For tests; answers the previous ones.
QueryLimits setQueryLimits(const QueryLimits& l);

// Opens a layout with a selection (blank: the layout's own) and parameter
// values in the layout's order (an empty list sets none: the caller names
// them afterwards). Nothing, after the OK box with the reason, on failure.
std::optional<Report> openReport(const QString& file, const QString& selection = {}, const QVariantList& values = {});

// Runs the report on the main connection. Nothing, after the OK box, on failure.
std::optional<Document> runReport(Report& report);

// Runs the report and shows its pages in frmReport, maximised and
// modeless; a window already open shows the new pages. False, after the
// OK box, when the report could not run: then no window is shown.
bool showReport(Report& report);

// The voucher layouts in the program's folder.
QString paymentVoucherLayout(qint64 company);      // Rpt/rptPV<company>
QString receiptVoucherLayout(qint64 company);      // Rpt/rptRV<company>
QString chequeVoucherLayout(qint64 account);       // Reports/rptChPv<account>

} // namespace pv::report
