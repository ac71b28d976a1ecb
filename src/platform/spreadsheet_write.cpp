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

// A text as a workbook holds it: characters XML cannot carry (controls but
// tab and line feed, U+FFFE, U+FFFF) written as _xHHHH_, and a text that
// already reads as such an escape kept as it is by escaping its "_" as
// _x005F_, or a reader would turn "_x0041_" into "A".
QString escapedText(const QString& text)
{
    const auto isHex = [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    };
    const qsizetype n = text.size();
    const auto needsEscape = [&](qsizetype i) {
        const char16_t c = text[i].unicode();
        if ((c < 0x20 && c != u'\t' && c != u'\n') || c == 0xFFFE || c == 0xFFFF)
            return true;
        return c == u'_' && i + 6 < n && text[i + 1] == u'x' && isHex(text[i + 2]) && isHex(text[i + 3])
               && isHex(text[i + 4]) && isHex(text[i + 5]) && text[i + 6] == u'_';
    };
    // Most texts need nothing: they are passed on as they are, unallocated.
    qsizetype first = 0;
    while (first < n && !needsEscape(first))
        ++first;
    if (first == n)
        return text;
    QString out = text.left(first);
    out.reserve(n + 16);
    for (qsizetype i = first; i < n; ++i) {
        if (needsEscape(i))
            out += QStringLiteral("_x%1_").arg(
                QString::number(text[i].unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0')));
        else
            out += text[i];
    }
    return out;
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

    // The text as the file will hold it, or nothing (and why) when a cell
    // cannot hold it whole: a cell holds at most maxCellChars characters,
    // counted as spreadsheets count them and as the file writes them.
    std::optional<QString> cellText(const QString& text, QString* why) const
    {
        if (text.size() > maxCellChars) {
            if (why)
                *why = QStringLiteral("holds a text of %L1 characters, and a cell of a workbook holds at most %L2")
                           .arg(text.size())
                           .arg(maxCellChars);
            return std::nullopt;
        }
        QString held = escapedText(text);
        if (held.size() > maxCellChars) {
            if (why)
                *why = QStringLiteral("holds a text of %L1 characters that a workbook writes as %L2, and a cell of a "
                                      "workbook holds at most %L3")
                           .arg(text.size())
                           .arg(held.size())
                           .arg(maxCellChars);
            return std::nullopt;
        }
        return held;
    }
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

bool WorkbookWriter::writeText(int row, int col, const QString& text, int style, QString* why)
{
    if (!d_->wb)
        return true;
    if (text.isEmpty()) {
        // An empty text is an empty cell; it still shows its fill and font.
        if (lxw_format* f = d_->format(style))
            worksheet_write_blank(d_->sheet(), lxw_row_t(row), lxw_col_t(col), f);
        return true;
    }
    const std::optional<QString> held = d_->cellText(text, why);
    if (!held)
        return false;
    worksheet_write_string(d_->sheet(), lxw_row_t(row), lxw_col_t(col), d_->cString(*held), d_->format(style));
    return true;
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

bool WorkbookWriter::merge(int firstRow, int firstCol, int lastRow, int lastCol, const QString& text, int style,
                           QString* why)
{
    if (!d_->wb)
        return true;
    const std::optional<QString> held = d_->cellText(text, why);
    if (!held)
        return false;
    worksheet_merge_range(d_->sheet(), lxw_row_t(firstRow), lxw_col_t(firstCol), lxw_row_t(lastRow),
                          lxw_col_t(lastCol), d_->cString(*held), d_->format(style));
    return true;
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
