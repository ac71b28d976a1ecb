// .xls workbooks through libfreexl.
#include "reader/workbook.h"

#include <QFile>

#include <freexl.h>

#include "platform/readerprocess.h"

namespace pv::reader {

namespace {

// Turns one FreeXL cell into the value put stores: whole numbers become doubles like every other
// number, texts are read as UTF-8, and dates and date-times arrive as text and are parsed back
// into dates.
QVariant xlsValue(const FreeXL_CellValue& v)
{
    switch (v.type) {
    case FREEXL_CELL_INT: return double(v.value.int_value);
    case FREEXL_CELL_DOUBLE: return v.value.double_value;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT: return QString::fromUtf8(v.value.text_value);
    case FREEXL_CELL_DATE: return QDate::fromString(QString::fromLatin1(v.value.text_value), Qt::ISODate);
    case FREEXL_CELL_DATETIME: {
        const QDateTime dt = QDateTime::fromString(QString::fromLatin1(v.value.text_value), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // A date-time whose time is exactly midnight is kept as a plain QDate; any other time of
        // day keeps the QDateTime.
        return dt.time() == QTime(0, 0) ? QVariant(dt.date()) : QVariant(dt);
    }
    // A time of day alone stays as its text; every other cell type gives an invalid QVariant.
    case FREEXL_CELL_TIME: return QString::fromLatin1(v.value.text_value);
    default: return {};
    }
}

// Closes the FreeXL handle on every way out of readXls, the throws of Refused among them.
struct Handle {
    const void* h = nullptr;
    ~Handle()
    {
        if (h)
            freexl_close(h);
    }
};

} // namespace

void readXls(const QString& path, std::vector<SheetCells>& sheets, qint64& counter)
{
    Handle h;
    const QByteArray local = QFile::encodeName(path);
    const int rc = freexl_open(local.constData(), &h.h);
    if (rc != FREEXL_OK)
        throw Refused(rc == FREEXL_BIFF_WORKBOOK_NOT_FOUND ? QStringLiteral("it is protected by a password or is no .xls workbook")
                                                           : QStringLiteral("it is damaged"));
    unsigned int info = 0;
    if (freexl_get_info(h.h, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        throw Refused(QStringLiteral("it is protected by a password"));
    unsigned int count = 0;
    // Sheet indexes go to FreeXL as unsigned short, so a count above 65535 could not be addressed
    // and is taken for damage.
    if (freexl_get_info(h.h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count > 65535)
        throw Refused(QStringLiteral("it is damaged"));
    for (unsigned int i = 0; i < count; ++i) {
        const char* name = nullptr;
        unsigned int rows = 0;
        unsigned short cols = 0;
        // The sheet is made active before its dimensions and cells are asked for, since FreeXL
        // answers those for the active worksheet.
        if (freexl_get_worksheet_name(h.h, static_cast<unsigned short>(i), &name) != FREEXL_OK
            || freexl_select_active_worksheet(h.h, static_cast<unsigned short>(i)) != FREEXL_OK
            || freexl_worksheet_dimensions(h.h, &rows, &cols) != FREEXL_OK)
            throw Refused(QStringLiteral("it is damaged"));
        SheetCells cells;
        cells.name = QString::fromUtf8(name ? name : "");
        cells.counter = &counter;
        // The product is taken in 64 bits, where rows times columns cannot overflow. A sheet too
        // large keeps its name and its reason and is still listed, without cells.
        if (rows > unsigned(sheetRows) || qint64(rows) * cols > maxRangeCells) {
            cells.error = QStringLiteral("its used range is too large to read");
            sheets.push_back(std::move(cells));
            continue;
        }
        // Every cell of the used range is read, empty ones too, and a cell that fails to read
        // refuses the whole file, not only this sheet.
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(h.h, r, c, &v) != FREEXL_OK)
                    throw Refused(QStringLiteral("it is damaged"));
                cells.put(int(r), int(c), xlsValue(v));
            }
        }
        sheets.push_back(std::move(cells));
    }
}

} // namespace pv::reader
