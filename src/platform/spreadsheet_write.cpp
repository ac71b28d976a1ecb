// Writing a new .xlsx workbook through libxlsxwriter, and handing a file to
// the desktop.
#include "platform/spreadsheet.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringEncoder>
#include <QTemporaryFile>
#include <QUrl>

#include <xlsxwriter.h>

namespace pv::sheet {

namespace {

lxw_color_t rgbOf(const QColor& c) { return lxw_color_t(c.rgb() & 0xFFFFFF); }

QByteArray styleKey(const WorkbookWriter::Style& s)
{
    QByteArray k;
    k.reserve(64);
    k.append(s.fill.isValid() ? QByteArray::number(s.fill.rgb() & 0xFFFFFF) : QByteArray("-"));
    k.append('|').append(s.font.isValid() ? QByteArray::number(s.font.rgb() & 0xFFFFFF) : QByteArray("-"));
    k.append('|').append(s.bold ? '1' : '0').append(s.vcenter ? '1' : '0');
    k.append('|').append(QByteArray::number(s.fontSize));
    k.append('|').append(s.fontName.toUtf8());
    k.append('|').append(s.dateFormat.toUtf8());
    return k;
}

OpenHandler& openHandler()
{
    static OpenHandler h;
    return h;
}

} // namespace

QString spreadsheetDateFormat(const QString& qtFormat)
{
    // Qt's and the spreadsheet's day, month and year letters differ only in case.
    QString f;
    for (const QChar ch : qtFormat)
        f += (ch == u'M' || ch == u'D' || ch == u'Y') ? ch.toLower() : ch;
    return f;
}

struct WorkbookWriter::Impl {
    QString target;
    QString temp;
    QString tempError;
    lxw_workbook* wb = nullptr;
    lxw_worksheet* ws = nullptr;
    QByteArray sheetName;
    std::vector<lxw_format*> formats{nullptr};   // handle 0: no format
    QHash<QByteArray, int> byKey;
    int defaultDate = -1;
    QStringEncoder utf8{QStringEncoder::Utf8};
    std::vector<char> buffer;

    // The text as the library takes it, in a buffer kept between cells: a
    // sheet of a hundred thousand rows makes no allocation per cell.
    const char* cString(const QString& text)
    {
        buffer.resize(size_t(utf8.requiredSpace(text.size())) + 1);
        *utf8.appendToBuffer(buffer.data(), text) = '\0';
        return buffer.data();
    }

    lxw_worksheet* sheet()
    {
        if (!ws)
            ws = workbook_add_worksheet(wb, sheetName.isEmpty() ? nullptr : sheetName.constData());
        return ws;
    }
    lxw_format* format(int h) const { return h > 0 && size_t(h) < formats.size() ? formats[size_t(h)] : nullptr; }
};

WorkbookWriter::WorkbookWriter(const QString& path) : d_(std::make_unique<Impl>())
{
    d_->target = path;
    // The workbook is written beside its place and moved there when complete.
    QTemporaryFile tmp(QFileInfo(path).absolutePath() + QStringLiteral("/.workbook-XXXXXX.xlsx"));
    tmp.setAutoRemove(false);
    if (!tmp.open()) {
        d_->tempError = tmp.errorString();
        return;
    }
    d_->temp = tmp.fileName();
    tmp.close();
    // Only the name is kept: the library makes the file anew, with the
    // permissions any new file of the user gets, not a temporary file's.
    QFile::remove(d_->temp);
    d_->wb = workbook_new(QFile::encodeName(d_->temp).constData());
}

WorkbookWriter::~WorkbookWriter()
{
    if (d_->wb)
        lxw_workbook_free(d_->wb);
    if (!d_->temp.isEmpty())
        QFile::remove(d_->temp);
}

bool WorkbookWriter::setSheetName(const QString& name)
{
    if (d_->ws || !d_->wb || name.isEmpty())
        return false;
    const QByteArray utf8 = name.toUtf8();
    if (workbook_validate_sheet_name(d_->wb, utf8.constData()) != LXW_NO_ERROR)
        return false;
    d_->sheetName = utf8;
    return true;
}

int WorkbookWriter::style(const Style& s)
{
    if (!d_->wb)
        return 0;
    const QByteArray key = styleKey(s);
    if (const auto it = d_->byKey.constFind(key); it != d_->byKey.constEnd())
        return it.value();
    lxw_format* f = workbook_add_format(d_->wb);
    if (s.fill.isValid()) {
        format_set_pattern(f, LXW_PATTERN_SOLID);
        format_set_bg_color(f, rgbOf(s.fill));
    }
    if (s.font.isValid())
        format_set_font_color(f, rgbOf(s.font));
    if (s.bold)
        format_set_bold(f);
    if (!s.fontName.isEmpty())
        format_set_font_name(f, s.fontName.toUtf8().constData());
    if (s.fontSize > 0)
        format_set_font_size(f, s.fontSize);
    if (s.vcenter)
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    if (!s.dateFormat.isEmpty())
        format_set_num_format(f, spreadsheetDateFormat(s.dateFormat).toUtf8().constData());
    d_->formats.push_back(f);
    const int h = int(d_->formats.size()) - 1;
    d_->byKey.insert(key, h);
    return h;
}

void WorkbookWriter::writeText(int row, int col, const QString& text, int style)
{
    if (!d_->wb)
        return;
    if (text.isEmpty()) {
        // An empty text is an empty cell; it still shows its fill and font.
        if (lxw_format* f = d_->format(style))
            worksheet_write_blank(d_->sheet(), lxw_row_t(row), lxw_col_t(col), f);
        return;
    }
    worksheet_write_string(d_->sheet(), lxw_row_t(row), lxw_col_t(col), d_->cString(text), d_->format(style));
}

void WorkbookWriter::writeNumber(int row, int col, double value, int style)
{
    if (d_->wb)
        worksheet_write_number(d_->sheet(), lxw_row_t(row), lxw_col_t(col), value, d_->format(style));
}

void WorkbookWriter::writeDate(int row, int col, const QDate& date, int style)
{
    if (!d_->wb)
        return;
    if (style == 0) {
        if (d_->defaultDate < 0) {
            Style s;
            s.dateFormat = QStringLiteral("dd-MM-yyyy");
            d_->defaultDate = this->style(s);
        }
        style = d_->defaultDate;
    }
    lxw_datetime dt{date.year(), date.month(), date.day(), 0, 0, 0.0};
    worksheet_write_datetime(d_->sheet(), lxw_row_t(row), lxw_col_t(col), &dt, d_->format(style));
}

void WorkbookWriter::merge(int firstRow, int firstCol, int lastRow, int lastCol, const QString& text, int style)
{
    if (d_->wb)
        worksheet_merge_range(d_->sheet(), lxw_row_t(firstRow), lxw_col_t(firstCol), lxw_row_t(lastRow),
                              lxw_col_t(lastCol), d_->cString(text), d_->format(style));
}

void WorkbookWriter::setColumnWidth(int col, double chars)
{
    if (d_->wb)
        worksheet_set_column(d_->sheet(), lxw_col_t(col), lxw_col_t(col), chars, nullptr);
}

bool WorkbookWriter::save(int* errorNumber, QString* description)
{
    const auto fail = [&](int number, const QString& text) {
        if (errorNumber)
            *errorNumber = number;
        if (description)
            *description = text;
        return false;
    };
    if (!d_->tempError.isEmpty())
        return fail(LXW_ERROR_CREATING_XLSX_FILE, d_->tempError);
    if (!d_->wb)
        return fail(LXW_ERROR_MEMORY_MALLOC_FAILED, QString::fromUtf8(lxw_strerror(LXW_ERROR_MEMORY_MALLOC_FAILED)));
    d_->sheet();   // a workbook always has its sheet, even an empty one
    const lxw_error rc = workbook_close(d_->wb);
    d_->wb = nullptr;
    if (rc != LXW_NO_ERROR)
        return fail(int(rc), QString::fromUtf8(lxw_strerror(rc)));
    if (QFile::exists(d_->target) && !QFile::remove(d_->target))
        return fail(LXW_ERROR_CREATING_XLSX_FILE, QStringLiteral("The file %1 cannot be replaced.").arg(d_->target));
    if (!QFile::rename(d_->temp, d_->target))
        return fail(LXW_ERROR_CREATING_XLSX_FILE, QStringLiteral("The file %1 cannot be written.").arg(d_->target));
    d_->temp.clear();
    return true;
}

OpenHandler setOpenHandler(OpenHandler h)
{
    OpenHandler old = std::move(openHandler());
    openHandler() = std::move(h);
    return old;
}

bool openInDesktop(const QString& path)
{
    if (openHandler())
        return openHandler()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace pv::sheet
