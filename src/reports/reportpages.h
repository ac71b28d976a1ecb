#pragma once
// A report laid out on pages: the layout's bands filled from the rows of its
// query, as texts, lines, boxes and pictures in twips from the paper's
// corner. The same pages go to the viewer on screen and to a printer.
#include <QImage>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <optional>
#include <vector>

#include "platform/printing.h"

class QPainter;

namespace pv::report {

struct Layout;

struct PageItem {
    enum class Kind { Text, Line, Box, Picture };
    Kind kind = Kind::Text;
    // Text: its top-left corner; Line: from the top-left to the bottom-right
    // corner; Box and Picture: the rectangle.
    QRectF rect;
    QString text;
    print::Font font;
    QImage picture;
    double lineWidth = 15;
};

using Page = std::vector<PageItem>;

struct Document {
    QString title;
    QPageSize paper;                  // the sheet, upright
    print::Orientation orientation = print::Orientation::Portrait;
    double width = 0, height = 0;     // the page as printed, twips
    std::vector<Page> pages;
};

// The rows of the query: column names and one list of values per row.
struct Rows {
    QStringList columns;
    std::vector<QVector<QVariant>> values;
    int column(const QString& name) const;   // -1 when missing
};

// Lays the rows out: the page header at the top of every page, the detail
// band once per row (a row that does not fit below the last one starts a
// new page), the report footer after the last row. `parameters` holds one
// value per parameter of the layout. Nothing, with the reason, when a field
// names no column of the rows.
std::optional<Document> layOut(const Layout& layout, const Rows& rows, const std::vector<QVariant>& parameters,
                               QString* error);

// The text of a field's value in its format (number or date), or as stored.
QString fieldText(const QVariant& value, const QString& numberFormat, const QString& dateFormat);

// Sends the document to the printer as one print document, on the
// document's paper and orientation. False with the printer's reason.
bool printDocument(const Document& doc, print::Printer& printer, QString* error);

// Draws one page on a painter whose coordinates are twips.
void paintPage(QPainter& p, const Document& doc, int page);

} // namespace pv::report
