#include "core/gridprint.h"

#include <QImage>
#include <QPainter>
#include <QtMath>

#include "platform/grid.h"
#include "platform/printing.h"
#include "platform/window.h"

namespace pv {

namespace {

// The picture is drawn at twice the screen's resolution: sharper on paper,
// the same size in twips.
constexpr double twipsPerPicturePixel = twipsPerPixel / 2.0;

QImage pictureOfRows(const Grid& grid, int first, int last, int width, int height)
{
    QImage img(qMax(1, qCeil(width / twipsPerPicturePixel)), qMax(1, qCeil(height / twipsPerPicturePixel)),
               QImage::Format_RGB32);
    img.fill(Qt::white);
    img.setDotsPerMeterX(qRound(1440.0 / twipsPerPicturePixel / 0.0254));
    img.setDotsPerMeterY(img.dotsPerMeterX());
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(1.0 / twipsPerPicturePixel, 1.0 / twipsPerPicturePixel);
    grid.paintRows(p, first, last);
    return img;
}

} // namespace

std::optional<std::vector<GridBand>> planGridPages(const std::vector<int>& rowHeights, int pageHeight, int rowLimit,
                                                   int topMargin, int headingHeight)
{
    const int room = pageHeight - 2 * topMargin;
    if (room <= 0 || (headingHeight > 0 && room - headingHeight <= 0))
        return std::nullopt;
    std::vector<GridBand> pages;
    const int last = int(rowHeights.size()) - 1;
    int start = 0, offset = 0;
    do {
        const int free = pages.empty() ? room : room - headingHeight;
        GridBand band{start, 0, offset, 0};
        for (int r = start; r <= last; ++r) {
            if ((rowLimit != -1 && band.rows > rowLimit) || band.height + rowHeights[size_t(r)] > free)
                break;
            band.height += rowHeights[size_t(r)];
            ++band.rows;
        }
        int advance = band.height;
        if (band.rows == 0 && start <= last) {
            // Too tall for any page: it goes alone, cut at the bottom margin.
            band.rows = 1;
            advance = rowHeights[size_t(start)];
            band.height = free;
        }
        pages.push_back(band);
        start += band.rows;
        offset += advance;
    } while (start <= last);
    return pages;
}

bool printGrid(Grid& grid, int orientation, int rowLimit, int topMargin, int leftMargin, int headingRows)
{
    if ((orientation != 1 && orientation != 2) || rowLimit < -1 || topMargin < 0 || leftMargin < 0 || headingRows < 0)
        return false;
    if (grid.rows() > 1)
        grid.setTopRow(1);
    print::Printer& printer = print::printer();
    printer.setOrientation(orientation == 2 ? print::Orientation::Landscape : print::Orientation::Portrait);
    // The page height of the orientation the pages are printed in.
    const int pageHeight = printer.pageHeight();

    std::vector<int> heights(size_t(grid.rows()));
    for (int r = 0; r < grid.rows(); ++r)
        heights[size_t(r)] = grid.rowHeight(r);
    headingRows = qMin(headingRows, grid.rows());
    const int headingHeight = grid.heightTwips(0, headingRows - 1);
    const std::optional<std::vector<GridBand>> pages = planGridPages(heights, pageHeight, rowLimit, topMargin, headingHeight);
    if (!pages)
        return false;

    const int width = grid.widthTwips();
    print::DocumentGroup group;
    for (size_t i = 0; i < pages->size(); ++i) {
        const GridBand& band = (*pages)[i];
        printer.setOrientation(orientation == 2 ? print::Orientation::Landscape : print::Orientation::Portrait);
        int y = topMargin;
        if (i > 0 && headingHeight > 0) {
            printer.paintPicture(pictureOfRows(grid, 0, headingRows - 1, width, headingHeight), leftMargin, y, width,
                                 headingHeight);
            y += headingHeight;
        }
        if (band.rows > 0) {
            // The band's rows, cut to the band's height when a row is taller
            // than the page.
            const QImage rows = pictureOfRows(grid, band.firstRow, band.firstRow + band.rows - 1, width, band.height);
            printer.paintPicture(rows, leftMargin, y, width, band.height);
        } else {
            printer.print(QString());   // a grid without rows: one empty page
        }
        if (!printer.endDoc())
            return false;
    }
    // The PDF printer's pages wait in the group's file: printed once there.
    return print::finishDocuments();
}

} // namespace pv
