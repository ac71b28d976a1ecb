/*
 * Turns a layout and its query rows into pages of positioned items, and replays those pages on a
 * printer or a painter. layOut first checks that every field-bound control in the three bands
 * names a column of the rows. It then moves a running y down each page. Pager draws each band's
 * controls into the last page of the shared Document, so a page must exist before any band is
 * drawn. printDocument and paintPage walk the same PageItems, so the printed output and the
 * on-screen output come from one layout pass.
 */
#include "reports/reportpages.h"

#include <QFileInfo>
#include <QPainter>

#include "platform/db.h"
#include "reports/reportlayout.h"

namespace pv::report {

namespace {

// The lines a text takes in a box `width` twips wide: its own line breaks,
// and a break before each word that would pass the box's right edge. A
// line that fits is kept exactly, blanks included.
QStringList wrap(const QString& text, const print::Font& font, double width)
{
    QStringList out;
    QString plain = text;
    plain.remove(QLatin1Char('\r'));
    for (const QString& para : plain.split(QLatin1Char('\n'))) {
        // A zero or negative width, or a paragraph that already fits, keeps the paragraph whole,
        // so its blanks survive only in that case.
        if (width <= 0 || print::textWidth(font, para) <= width) {
            out << para;
            continue;
        }
        QString line;
        // Splitting drops runs of blanks. A single word wider than the box stays unbroken on a
        // line of its own, because the first word of a line is never tested.
        for (const QString& word : para.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (!line.isEmpty() && print::textWidth(font, longer) > width) {
                out << line;
                line = word;
            } else {
                line = longer;
            }
        }
        out << line;
    }
    return out;
}

QImage pictureOf(const QVariant& value)
{
    // Byte-array data is tried as image data first; otherwise the value's text is used as a file
    // path. If neither works, the result is a null image, and picture() then draws nothing.
    if (value.isNull())
        return {};
    QImage img;
    if (value.typeId() == QMetaType::QByteArray && img.loadFromData(value.toByteArray()))
        return img;
    const QString path = value.toString().trimmed();
    if (!path.isEmpty() && QFileInfo(path).isFile())
        img.load(path);
    return img;
}

// Holds references to the layout, the rows, the parameters and the document, so layOut's locals
// must outlive it.
class Pager {
public:
    Pager(const Layout& l, const Rows& rows, const std::vector<QVariant>& params, Document& doc)
        : l_(l), rows_(rows), params_(params), doc_(doc)
    {
    }

    // The band's controls with the values of row `row` (none: -1), its top at y.
    void drawBand(const Band& band, int row, double y)
    {
        // A row of -1 or past the end leaves values null, so field controls get an empty QVariant.
        // layOut passes -1 for the footer when there are no rows.
        const QVector<QVariant>* values = row >= 0 && row < int(rows_.values.size()) ? &rows_.values[size_t(row)] : nullptr;
        for (const Control& c : band.controls) {
            const QRectF box(l_.leftMargin + c.left, y + c.top, c.width, c.height);
            QVariant value;
            // A control's parameter takes precedence over its field.
            if (!c.parameter.isEmpty())
                value = params_[size_t(l_.parameterIndex(c.parameter))];
            else if (!c.field.isEmpty() && values)
                value = values->value(rows_.column(c.field));
            switch (c.type) {
            case ControlType::Label:
                text(c, box, c.text);
                break;
            case ControlType::Field:
                text(c, box, fieldText(value, c.numberFormat, c.dateFormat));
                break;
            case ControlType::Picture:
                // With no field, the control shows the picture loaded with the layout; with a
                // field, it shows the row's value.
                picture(c, box, c.field.isEmpty() ? c.picture : pictureOf(value));
                break;
            case ControlType::Line:
                page().push_back({PageItem::Kind::Line, box, {}, {}, {}, c.lineWidth});
                break;
            case ControlType::Rectangle:
                page().push_back({PageItem::Kind::Box, box, {}, {}, {}, c.lineWidth});
                break;
            }
        }
    }

    // layOut's startPage adds a page before the first band is drawn, so back() always has a page
    // here.
    Page& page() { return doc_.pages.back(); }

private:
    void text(const Control& c, const QRectF& box, const QString& s)
    {
        if (s.isEmpty())
            return;
        const double lineHeight = print::textHeight(c.font);
        const QStringList lines = wrap(s, c.font, c.width);
        // Lines below the box are left out; the first always shows.
        // Counted in doubles: only a count known to fit becomes an int.
        const double room = lineHeight > 0 ? (c.height + 0.5) / lineHeight : 1;
        // Example: height 600 and line height 240 give room (600.5)/240 ≈ 2.5, so of four wrapped
        // lines only two are drawn.
        const int fit = room >= double(lines.size()) ? int(lines.size()) : room >= 1 ? int(room) : 1;
        for (int i = 0; i < std::min(fit, int(lines.size())); ++i) {
            const double w = print::textWidth(c.font, lines[i]);
            double x = box.left();
            // Offsets use the measured width, so a line wider than the box moves left of the box
            // when centred or right-aligned.
            if (c.align == Align::Center)
                x += (box.width() - w) / 2;
            else if (c.align == Align::Right)
                x += box.width() - w;
            page().push_back({PageItem::Kind::Text, QRectF(x, box.top() + i * lineHeight, w, lineHeight), lines[i],
                              c.font, {}, 0});
        }
    }

    void picture(const Control& c, const QRectF& box, const QImage& img)
    {
        if (img.isNull())
            return;
        QRectF at = box;
        const QSizeF own = print::pictureSizeTwips(img);
        // Normal keeps the picture's own size at the box corner, even if it overflows. Zoom scales
        // it to fit with the aspect kept and centres it. Stretch keeps the box as is, so the
        // picture fills it.
        if (c.sizing == Sizing::Normal) {
            at.setSize(own);
        } else if (c.sizing == Sizing::Zoom) {
            const QSizeF fitted = own.scaled(box.size(), Qt::KeepAspectRatio);
            at = QRectF(box.left() + (box.width() - fitted.width()) / 2, box.top() + (box.height() - fitted.height()) / 2,
                        fitted.width(), fitted.height());
        }
        page().push_back({PageItem::Kind::Picture, at, {}, {}, img, 0});
    }

    const Layout& l_;
    const Rows& rows_;
    const std::vector<QVariant>& params_;
    Document& doc_;
};

} // namespace

// Matching ignores case, and with duplicate names the first column wins.
int Rows::column(const QString& name) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString fieldText(const QVariant& value, const QString& numberFormat, const QString& dateFormat)
{
    // A number format takes precedence over a date format; a value that formatNumber refuses shows
    // as empty text.
    if (!numberFormat.isEmpty())
        return formatNumber(value, numberFormat).value_or(QString());
    if (!dateFormat.isEmpty()) {
        const QDate d = db::RecordSet::toDate(value);
        // A value that is not a date is shown as its stored text instead.
        return d.isValid() ? d.toString(dateFormat) : db::RecordSet::toText(value);
    }
    // Binary values, such as picture data, show as nothing.
    if (value.typeId() == QMetaType::QByteArray)
        return {};
    return db::RecordSet::toText(value);
}

std::optional<Document> layOut(const Layout& l, const Rows& rows, const std::vector<QVariant>& parameters,
                               QString* error)
{
    // Every band is checked before any page is made, so a bad field yields no partial document.
    for (int b = 0; b < 3; ++b) {
        for (const Control& c : l.bandAt(b)->controls) {
            if (!c.field.isEmpty() && rows.column(c.field) < 0) {
                *error = QStringLiteral("The report layout %1 shows the field \"%2\" in %3.%4, and the query has no such column.")
                             .arg(QFileInfo(l.file).fileName(), c.field, l.bandAt(b)->name, c.name);
                return std::nullopt;
            }
        }
    }
    Document doc;
    doc.title = l.title;
    doc.paper = l.paper();
    doc.orientation = l.orientation;
    doc.width = l.pageWidth();
    doc.height = l.pageHeight();

    Pager pager(l, rows, parameters, doc);
    // The 0.5 tolerance lets a band end exactly on the margin. Example: 16838 − 720 gives 16118.5,
    // so y 15878 plus a 240 detail band still fits.
    const double bottom = l.pageHeight() - l.bottomMargin + 0.5;
    double y = 0;
    // A page holding no rows never breaks, so a detail band taller than the page is drawn anyway
    // instead of starting pages endlessly.
    bool bodyOnPage = false;
    // The header is drawn with the values of the row that starts the new page.
    auto startPage = [&](int row) {
        doc.pages.emplace_back();
        y = l.topMargin;
        pager.drawBand(l.pageHeader, row, y);
        y += l.pageHeader.height;
        bodyOnPage = false;
    };
    const int count = int(rows.values.size());
    // The first page always exists; with no rows it holds the header and the footer.
    startPage(0);
    for (int r = 0; r < count; ++r) {
        if (bodyOnPage && y + l.detail.height > bottom)
            startPage(r);
        pager.drawBand(l.detail, r, y);
        y += l.detail.height;
        bodyOnPage = true;
    }
    if (bodyOnPage && y + l.reportFooter.height > bottom)
        startPage(count - 1);
    // The footer shows the last row's values, or none when count is 0.
    pager.drawBand(l.reportFooter, count - 1, y);
    return doc;
}

bool printDocument(const Document& doc, print::Printer& printer, QString* error)
{
    // The orientation is restored afterwards, and the paper is reset to a default QPageSize.
    const print::Orientation before = printer.orientation();
    printer.setOrientation(doc.orientation);
    printer.setPaper(doc.paper);
    for (size_t i = 0; i < doc.pages.size(); ++i) {
        // Each page after the first starts a new printer page.
        if (i > 0)
            printer.newPage();
        else if (doc.pages[i].empty())
            printer.print(QString());   // an empty first page is a page all the same
        for (const PageItem& item : doc.pages[i]) {
            switch (item.kind) {
            case PageItem::Kind::Text:
                // Font and position are set before each text, because the printer keeps them as
                // state.
                printer.font = item.font;
                printer.currentX = item.rect.left();
                printer.currentY = item.rect.top();
                printer.print(item.text);
                break;
            case PageItem::Kind::Picture:
                printer.paintPicture(item.picture, item.rect.left(), item.rect.top(), item.rect.width(),
                                     item.rect.height());
                break;
            case PageItem::Kind::Line:
                printer.lineWidth = item.lineWidth;
                printer.line(item.rect.left(), item.rect.top(), item.rect.right(), item.rect.bottom());
                break;
            case PageItem::Kind::Box:
                printer.lineWidth = item.lineWidth;
                printer.box(item.rect.left(), item.rect.top(), item.rect.width(), item.rect.height());
                break;
            }
        }
    }
    // The settings are restored whether endDoc succeeds or fails.
    const bool ok = printer.endDoc();
    printer.setPaper(QPageSize());
    printer.setOrientation(before);
    if (!ok)
        *error = printer.lastError();
    return ok;
}

void paintPage(QPainter& p, const Document& doc, int page)
{
    // A page index out of range draws nothing.
    if (page < 0 || page >= int(doc.pages.size()))
        return;
    for (const PageItem& item : doc.pages[size_t(page)]) {
        switch (item.kind) {
        case PageItem::Kind::Text:
            print::paint::text(p, item.font, item.rect.topLeft(), item.text);
            break;
        case PageItem::Kind::Picture:
            // drawImage scales the image into the item's rectangle.
            p.drawImage(item.rect, item.picture);
            break;
        case PageItem::Kind::Line:
            print::paint::line(p, item.rect.topLeft(), item.rect.bottomRight(), item.lineWidth);
            break;
        case PageItem::Kind::Box:
            print::paint::box(p, item.rect, item.lineWidth);
            break;
        }
    }
}

} // namespace pv::report
