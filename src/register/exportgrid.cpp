#include "register/exportgrid.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QProgressDialog>
#include <QStandardPaths>
#include <optional>
#include <vector>

#include "platform/dialogs.h"
#include "platform/grid.h"
#include "platform/spreadsheet.h"
#include "platform/typeddate.h"

namespace pv {

namespace {

constexpr int maxColumns = 255;

struct Visible {
    std::vector<int> rows, cols;   // grid indexes of the visible ones, in order
    int fixedRows = 0, fixedCols = 0;   // how many of them are fixed
};

// The indexes among n rows or columns whose size is not 0, in order, and how
// many of them lie below `fixed`.
template <typename Size>
std::vector<int> shown(int n, int fixed, Size size, int* shownFixed)
{
    std::vector<int> out;
    *shownFixed = 0;
    for (int i = 0; i < n; ++i) {
        if (size(i) == 0)
            continue;
        out.push_back(i);
        *shownFixed += i < fixed;
    }
    return out;
}

Visible visibleCells(const Grid& grid)
{
    Visible v;
    v.cols = shown(grid.cols(), grid.fixedCols(), [&](int c) { return grid.colWidth(c); }, &v.fixedCols);
    v.rows = shown(grid.rows(), grid.fixedRows(), [&](int r) { return grid.rowHeight(r); }, &v.fixedRows);
    return v;
}

int visibleColumnCount(const Grid& grid)
{
    int fixed = 0;
    return int(shown(grid.cols(), grid.fixedCols(), [&](int c) { return grid.colWidth(c); }, &fixed).size());
}

// Refuses a grid wider than a sheet takes, with the message that says so.
bool refuseTooWide(const Grid& grid)
{
    const int n = visibleColumnCount(grid);
    if (n <= maxColumns)
        return false;
    dlg::msgBox(QStringLiteral("Sheet2Excel: %1 columns specified.\r\nThe maximum number of colums Excel can handle is 255").arg(n),
                dlg::Buttons::Ok, {}, dlg::Icon::Exclamation);
    return true;
}

// Refuses the export for a cell whose text the sheet cannot hold whole.
bool refuseCell(int row, int col, const QString& why)
{
    dlg::msgBox(QStringLiteral("The list was not saved: its cell %1 %2.").arg(sheet::cellName(row, col), why),
                dlg::Buttons::Ok, {}, dlg::Icon::Exclamation);
    return false;
}

// Date texts read as the one reader of dates reads them (the program's form,
// ISO, the desktop's short form), each written as a date cell showing in
// the form it was read in. A text in the desktop's long form, or with "/" on
// a desktop writing another separator, stays text, as the cell's form would
// not show it alike.
class DateTexts {
public:
    // The form the text is a date in, or null.
    const QString* match(const QString& t, QDate* date) const
    {
        using Form = DateForms::Form;
        const auto r = forms_.read(t);
        if (!r || (r->form != Form::Program && r->form != Form::Iso && r->form != Form::DesktopShort))
            return nullptr;
        *date = r->date;
        return r->format;
    }

private:
    DateForms forms_;
};

// Number texts in the desktop's number format or the plain one: a sign,
// digits with or without group separators, a decimal part, an exponent,
// blanks around. Read by hand for the same reason as the dates.
class NumberTexts {
public:
    NumberTexts()
    {
        const QLocale here;
        marks_.push_back({here.decimalPoint(), here.groupSeparator()});
        if (marks_.front() != Marks{QStringLiteral("."), QStringLiteral(",")})
            marks_.push_back({QStringLiteral("."), QStringLiteral(",")});
    }

    bool isNumber(const QString& t) const
    {
        for (const Marks& m : marks_)
            if (reads(t, m))
                return true;
        return false;
    }

private:
    struct Marks {
        QString point, group;
        bool operator==(const Marks&) const = default;
    };

    static bool reads(QStringView t, const Marks& m)
    {
        t = t.trimmed();
        qsizetype i = 0;
        const auto digits = [&] {
            const qsizetype from = i;
            while (i < t.size() && t[i].isDigit())
                ++i;
            return i - from;
        };
        if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
            ++i;
        qsizetype whole = digits();
        while (whole > 0 && !m.group.isEmpty() && t.mid(i).startsWith(m.group)) {
            i += m.group.size();
            if (digits() == 0)
                return false;
        }
        qsizetype fraction = 0;
        if (t.mid(i).startsWith(m.point)) {
            i += m.point.size();
            fraction = digits();
        }
        if (whole == 0 && fraction == 0)
            return false;
        if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
            ++i;
            if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
                ++i;
            if (digits() == 0)
                return false;
        }
        return i == t.size();
    }

    std::vector<Marks> marks_;
};

struct ColumnFit {
    std::vector<double> chars;   // per sheet column, the widest text in characters
    void take(int col, const QString& text, double scale)
    {
        const double w = double(text.size()) * scale;
        if (w > chars[size_t(col)])
            chars[size_t(col)] = w;
    }
    void apply(sheet::WorkbookWriter& w, int columns) const
    {
        for (int c = 0; c < columns; ++c)
            if (chars[size_t(c)] > 0)
                w.setColumnWidth(c, qMin(255.0, chars[size_t(c)] + 2));
    }
};

// How a cell looks in the sheet, from the grid's cell and its colours.
class CellLooks {
public:
    CellLooks(const Grid& grid, sheet::WorkbookWriter& w, bool copyFormatting)
        : grid_(grid), w_(w), copy_(copyFormatting), font_(grid.font())
    {
    }

    // The style of a cell; dateFormat when the cell is written as a date.
    int style(int r, int c, const QString* dateFormat, bool vcenter = false)
    {
        if (!copy_) {
            if (!dateFormat)
                return 0;
            for (const auto& [fmt, handle] : dateStyles_)
                if (fmt == dateFormat)
                    return handle;
            sheet::WorkbookWriter::Style s;
            s.dateFormat = *dateFormat;
            dateStyles_.emplace_back(dateFormat, w_.style(s));
            return dateStyles_.back().second;
        }
        const CellFormat& f = grid_.data().format(r, c);
        const bool fixed = grid_.data().isFixed(r, c);
        // The few looks of a grid (headings, dates, texts, coloured rows)
        // alternate from cell to cell: each is made once and found again.
        for (const Look& l : looks_)
            if (l.fixed == fixed && l.dateFormat == dateFormat && l.vcenter == vcenter && same(f, l.format))
                return l.handle;
        sheet::WorkbookWriter::Style s;
        if (fixed)
            s.fill = grid_.backColorFixed();
        else if (f.back.isValid() && f.back != grid_.backColor() && (f.back.rgb() & 0xFFFFFF) != 0)
            s.fill = f.back;
        if (f.fore.isValid() && (f.fore.rgb() & 0xFFFFFF) != 0)
            s.font = f.fore;
        s.bold = f.bold >= 0 ? f.bold == 1 : font_.bold();
        s.fontName = f.fontName.isEmpty() ? font_.family() : f.fontName;
        s.fontSize = f.fontSize > 0 ? f.fontSize : font_.pointSizeF();
        s.vcenter = vcenter;
        if (dateFormat)
            s.dateFormat = *dateFormat;
        looks_.push_back({f, fixed, dateFormat, vcenter, w_.style(s)});
        return looks_.back().handle;
    }

    // Characters of the grid's font that one character of the cell takes.
    double scale(int r, int c) const
    {
        const CellFormat& f = grid_.data().format(r, c);
        const double size = f.fontSize > 0 ? f.fontSize : font_.pointSizeF();
        const bool bold = f.bold >= 0 ? f.bold == 1 : font_.bold();
        return (size > 0 ? size / 11.0 : 1.0) * (bold ? 1.1 : 1.0);
    }

private:
    static bool same(const CellFormat& a, const CellFormat& b)
    {
        return a.back == b.back && a.fore == b.fore && a.bold == b.bold && a.fontSize == b.fontSize
            && a.fontName == b.fontName;
    }
    const Grid& grid_;
    sheet::WorkbookWriter& w_;
    bool copy_;
    QFont font_;
    struct Look {
        CellFormat format;
        bool fixed;
        const QString* dateFormat;
        bool vcenter;
        int handle;
    };
    std::vector<Look> looks_;
    std::vector<std::pair<const QString*, int>> dateStyles_;
};

// Merges runs along one line of `count` visible cells: equalToNext(k) says
// whether the k-th cell joins the next one, merge(a, b) merges cells a to b
// as one block (a run of three equal headings is one block, not two pairs).
template <typename Equal, typename Merge>
void mergeRuns(int count, Equal equalToNext, Merge merge)
{
    int start = -1;
    for (int k = 0; k + 1 < count; ++k) {
        if (equalToNext(k)) {
            if (start < 0)
                start = k;
        } else if (start >= 0) {
            merge(start, k);
            start = -1;
        }
    }
    if (start >= 0)
        merge(start, count - 1);
}

QString fileBaseName(const QString& title)
{
    QString base = title;
    for (const QChar ch : QStringLiteral("\\/:*?\"<>|"))
        base.remove(ch);
    base = base.trimmed();
    return base.isEmpty() ? QStringLiteral("Export") : base;
}

} // namespace

QString sheetName(const QString& title)
{
    QString name = title;
    for (const QChar ch : QStringLiteral("\\/[]?*:\""))
        name.remove(ch);
    return name.trimmed().left(31);
}

bool isNumberText(const QString& text)
{
    return NumberTexts().isNumber(text);
}

bool Sheet2Excel(sheet::WorkbookWriter& w, const Grid& grid, const QString& title, bool copyFormatting,
                 bool fitColumns, const ExportProgress& progress)
{
    QCoreApplication::processEvents();
    if (!title.isEmpty())
        w.setSheetName(sheetName(title));   // a refused name leaves the sheet its own
    if (refuseTooWide(grid))
        return false;

    const Visible v = visibleCells(grid);
    const int nRows = int(v.rows.size()), nCols = int(v.cols.size());
    const GridData& data = grid.data();
    const DateTexts dates;
    const NumberTexts numbers;
    CellLooks looks(grid, w, copyFormatting);
    ColumnFit fit{std::vector<double>(size_t(nCols), 0.0)};
    // Values only fit the heading columns; with formatting, every column.
    const int fitted = !fitColumns ? 0 : copyFormatting ? nCols : v.fixedCols;

    for (int i = 0; i < nRows; ++i) {
        const int r = v.rows[size_t(i)];
        for (int k = 0; k < nCols; ++k) {
            const int c = v.cols[size_t(k)];
            const QString& t = data.text(r, c);
            QDate date;
            const QString* dateFormat = dates.match(t, &date);
            if (dateFormat && numbers.isNumber(t))
                dateFormat = nullptr;
            const int style = looks.style(r, c, dateFormat);
            QString why;
            if (dateFormat)
                w.writeDate(i, k, date, style);
            else if (!w.writeText(i, k, t, style, &why))
                return refuseCell(i, k, why);
            if (k < fitted)
                fit.take(k, t, copyFormatting ? looks.scale(r, c) : 1.0);
        }
        if (progress && (i % 1000 == 999 || i + 1 == nRows) && !progress(i + 1, nRows))
            return false;
    }

    // A merged block's text is the text its first cell was written with
    // above, which the cell held.
    if (copyFormatting) {
        // Equal texts side by side in a heading row whose merge flag is set.
        for (int i = 0; i < v.fixedRows; ++i) {
            const int f = v.rows[size_t(i)];
            if (!grid.mergeRow(f))
                continue;
            const int first = v.fixedCols;   // the columns after the fixed ones
            const auto gridCol = [&](int k) { return v.cols[size_t(first + k)]; };
            mergeRuns(
                nCols - first,
                [&](int k) { return gridCol(k) + 1 == gridCol(k + 1) && data.text(f, gridCol(k)) == data.text(f, gridCol(k + 1)); },
                [&](int a, int b) {
                    w.merge(i, first + a, i, first + b, data.text(f, gridCol(a)), looks.style(f, gridCol(a), nullptr));
                });
        }
        // Equal texts one above the other in a heading column whose merge flag is set.
        for (int k = 0; k < v.fixedCols; ++k) {
            const int e = v.cols[size_t(k)];
            if (!grid.mergeCol(e))
                continue;
            const int first = v.fixedRows;
            const auto gridRow = [&](int j) { return v.rows[size_t(first + j)]; };
            mergeRuns(
                nRows - first,
                [&](int j) { return gridRow(j) + 1 == gridRow(j + 1) && data.text(gridRow(j), e) == data.text(gridRow(j + 1), e); },
                [&](int a, int b) {
                    w.merge(first + a, k, first + b, k, data.text(gridRow(a), e), looks.style(gridRow(a), e, nullptr, true));
                });
        }
    }
    fit.apply(w, fitted);
    return true;
}

void exportToExcel(const Grid& grid, const QString& title, bool copyFormatting, bool fitColumns, QWidget* owner)
{
    if (refuseTooWide(grid))
        return;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString path = dlg::provider().saveFile(owner, QStringLiteral("Save As"),
                                            QDir(documents).filePath(fileBaseName(title) + QStringLiteral(".xlsx")),
                                            QStringLiteral("Workbooks (*.xlsx)"));
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".xlsx");

    sheet::WorkbookWriter w(path);
    QProgressDialog bar(QStringLiteral("Writing %1").arg(QFileInfo(path).fileName()), QStringLiteral("Cancel"), 0,
                        qMax(1, grid.rows()), owner);
    bar.setWindowModality(Qt::WindowModal);
    bar.setMinimumDuration(700);
    bar.setAutoClose(false);
    const auto progress = [&bar](int done, int total) {
        bar.setMaximum(total);
        bar.setValue(done);
        return !bar.wasCanceled();
    };
    if (!Sheet2Excel(w, grid, title, copyFormatting, fitColumns, progress))
        return;   // stopped: the writer leaves nothing behind
    int number = 0;
    QString description;
    if (!w.save(&number, &description)) {
        dlg::msgBox(QStringLiteral("Error: %1 on line: 0\nDescription: %2\nin procedure Sheet2Excel of Form modFlexExcel")
                        .arg(number)
                        .arg(description),
                    dlg::Buttons::Ok, {}, dlg::Icon::Critical, owner);
        return;
    }
    bar.close();
    dlg::msgBox(QStringLiteral("The list was saved in %1").arg(QDir::toNativeSeparators(path)), dlg::Buttons::Ok, {},
                dlg::Icon::Information, owner);
    // Opening it is a convenience: a desktop without a program for
    // workbooks still has the file where it was said to be.
    sheet::openInDesktop(path);
}

} // namespace pv
