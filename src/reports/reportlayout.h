#pragma once
// Report layouts: the program's own text format for vouchers and other
// reports (docs/report-layouts.md is the user's guide to it).
//
// A layout names its paper, margins, query parameters, one SQL query, and
// three bands — PageHeader (top of every page), Detail (once per row of the
// query) and ReportFooter (after the last row) — each holding controls at
// twips positions: labels, fields, pictures, lines and rectangles. Every
// control is a section "[Band.Name]" of key = value lines, so a control's
// property set by a caller ("PageHeader.Image1", "Picture") is the same key
// a person writes in the file.
#include <QHash>
#include <QImage>
#include <QPageSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

#include "platform/printing.h"

namespace pv::report {

// The extension of layout files.
QString layoutExtension();

enum class ParamType { Text, Number, Decimal, Date };

struct Parameter {
    QString name;
    ParamType type = ParamType::Text;
};

enum class ControlType { Label, Field, Picture, Line, Rectangle };
enum class Align { Left, Center, Right };
enum class Sizing { Stretch, Zoom, Normal };

struct Control {
    QString name;
    ControlType type = ControlType::Label;
    double left = 0, top = 0, width = 0, height = 0;   // twips within the band
    print::Font font;
    Align align = Align::Left;
    QString text;            // Label
    QString field;           // Field, Picture: a column of the query
    QString parameter;       // Field: a parameter of the layout
    QString numberFormat;    // Field
    QString dateFormat;      // Field
    QString pictureFile;     // Picture: the file as written (absolute, or beside the layout)
    QImage picture;          // Picture: the file's picture
    Sizing sizing = Sizing::Stretch;
    double lineWidth = 15;   // Line, Rectangle
    int line = 0;            // where the control's section begins in the file
};

struct Band {
    QString name;            // "PageHeader", "Detail", "ReportFooter"
    double height = 0;
    std::vector<Control> controls;
    Control* control(const QString& name);
    const Control* control(const QString& name) const;
};

struct Layout {
    QString file;            // the layout file; pictures are looked for beside it
    QString title;
    double paperWidth = 11906, paperHeight = 16838;   // the sheet upright, twips (A4)
    print::Orientation orientation = print::Orientation::Portrait;
    double leftMargin = 720, topMargin = 720, rightMargin = 720, bottomMargin = 720;
    QString selection;
    // Columns of the query that hold amounts as the register stores them:
    // read exactly, in the database's own way, before they are shown.
    QStringList amounts;
    std::vector<Parameter> parameters;
    QString query;
    Band pageHeader, detail, reportFooter;

    // The page as printed: the sheet turned for landscape.
    double pageWidth() const;
    double pageHeight() const;
    QPageSize paper() const;
    Band* band(const QString& name);
    const Band* bandAt(int i) const;   // 0 page header, 1 detail, 2 report footer
    int parameterIndex(const QString& name) const;   // -1 when missing
};

struct LayoutResult {
    std::optional<Layout> layout;
    QString error;   // why there is no layout: the file and line, and what is wrong
};

// Reads a layout file.
LayoutResult readLayout(const QString& file);
// Reads a layout from its text; `file` names it in messages and locates its pictures.
LayoutResult parseLayout(const QString& text, const QString& file);

// Sets one property of a control named "Band.Control", exactly as the same
// key in the control's section would; the control is unchanged and the
// reason given when the value is refused.
bool setControlProperty(Layout& layout, const QString& control, const QString& property, const QString& value,
                        QString* error);

// A number written with a format of 0 and # digits, an optional "," for
// thousands and an optional "." with decimals: "0.00", "#,##0.000", "00000".
// Nothing when the format is not one of these.
std::optional<QString> formatNumber(const QVariant& value, const QString& format);
bool isNumberFormat(const QString& format);

} // namespace pv::report
