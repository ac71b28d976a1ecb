// Reading workbooks: .xlsx and .ods through liborcus (into our own cell
// store, so that date cells are known as dates), .xls through libfreexl.
#include "platform/spreadsheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTime>
#include <cctype>
#include <climits>
#include <cmath>
#include <map>
#include <unordered_map>

#include <freexl.h>
#include <orcus/exception.hpp>
#include <orcus/orcus_ods.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/import_interface.hpp>
#include <orcus/zip_archive.hpp>
#include <orcus/zip_archive_stream.hpp>

namespace pv::sheet {

const QVariant& Table::at(int r, int c) const
{
    static const QVariant none;
    if (r < 0 || c < 0 || r >= rows || c >= cols)
        return none;
    return values[size_t(r) * size_t(cols) + size_t(c)];
}

QString valueText(const QVariant& v, const QString& dateFormat)
{
    switch (v.typeId()) {
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::QDate: return v.toDate().toString(dateFormat);
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.date().toString(dateFormat) + QLatin1Char(' ') + dt.time().toString(QStringLiteral("HH:mm:ss"));
    }
    default: return v.toString();
    }
}

QVector<QStringList> pastedRows(const QString& text)
{
    QStringList pieces = text.split(QLatin1Char('\n'));
    // A block ends with a line end after its last row: no row follows it.
    if (!pieces.isEmpty() && pieces.back().isEmpty())
        pieces.removeLast();
    QVector<QStringList> rows;
    for (QString piece : pieces) {
        if (piece.endsWith(QLatin1Char('\r')))
            piece.chop(1);
        rows.push_back(piece.split(QLatin1Char('\t')));
    }
    return rows;
}

QDate readDateText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    const QLocale system = QLocale::system();
    for (const QString& format :
         {QStringLiteral("dd-MM-yyyy"), QStringLiteral("d-M-yyyy"), QStringLiteral("yyyy-MM-dd"),
          system.dateFormat(QLocale::ShortFormat), system.dateFormat(QLocale::LongFormat),
          QStringLiteral("d/M/yyyy")}) {
        QDate d = system.toDate(t, format);
        if (!d.isValid())
            d = QDate::fromString(t, format);
        if (d.isValid())
            return d;
    }
    return {};
}

namespace {

namespace ss = orcus::spreadsheet;
namespace iface = orcus::spreadsheet::iface;

// The cells of one sheet as they arrive, in any order.
struct CellStore {
    std::unordered_map<qint64, QVariant> cells;
    std::unordered_map<qint64, size_t> numberXf;   // number cells and their cell format

    static qint64 key(int r, int c) { return (qint64(r) << 20) | qint64(c); }
    void put(int r, int c, QVariant v)
    {
        if (r < 0 || c < 0)
            return;
        if (!v.isValid() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()))
            cells.erase(key(r, c));
        else
            cells[key(r, c)] = std::move(v);
    }

    Table table() const
    {
        Table t;
        if (cells.empty())
            return t;
        int r0 = INT_MAX, c0 = INT_MAX, r1 = -1, c1 = -1;
        for (const auto& [k, v] : cells) {
            const int r = int(k >> 20), c = int(k & 0xFFFFF);
            r0 = qMin(r0, r); c0 = qMin(c0, c); r1 = qMax(r1, r); c1 = qMax(c1, c);
        }
        t.firstRow = r0;
        t.firstCol = c0;
        t.rows = r1 - r0 + 1;
        t.cols = c1 - c0 + 1;
        t.values.resize(size_t(t.rows) * size_t(t.cols));
        for (const auto& [k, v] : cells)
            t.values[size_t(int(k >> 20) - r0) * size_t(t.cols) + size_t(int(k & 0xFFFFF) - c0)] = v;
        return t;
    }
};

// A date with a time of day when it has one.
QVariant dateValue(const QDate& d, int h, int m, double s)
{
    if (h == 0 && m == 0 && s < 0.0005)
        return d;
    return QDateTime(d, QTime(h, m).addMSecs(qRound(s * 1000)));
}

// The built-in number formats of .xlsx that show a date.
bool builtinDateFormat(size_t id)
{
    return (id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58);
}

// Whether a number format code shows a date: a day, month or year part
// outside quoted text, escapes and bracketed colours or conditions.
bool codeShowsDate(std::string_view code)
{
    bool date = false, time = false;
    for (size_t i = 0; i < code.size(); ++i) {
        const char ch = code[i];
        if (ch == '"') {
            i = code.find('"', i + 1);
            if (i == std::string_view::npos)
                break;
        } else if (ch == '\\' || ch == '_' || ch == '*') {
            ++i;
        } else if (ch == '[') {
            i = code.find(']', i + 1);
            if (i == std::string_view::npos)
                break;
        } else if (ch == ';') {
            break;   // the first section decides
        } else {
            const char lc = char(std::tolower(static_cast<unsigned char>(ch)));
            if (lc == 'd' || lc == 'y')
                date = true;
            else if (lc == 'h' || lc == 's')
                time = true;
            else if (lc == 'm' && !time)
                date = true;   // months; minutes only follow hours
        }
    }
    return date;
}

class SharedStrings : public iface::import_shared_strings {
public:
    std::vector<std::string> strings;
    std::map<std::string, size_t, std::less<>> index;
    std::string segments;

    size_t append(std::string_view s) override
    {
        strings.emplace_back(s);
        index.emplace(std::string(s), strings.size() - 1);
        return strings.size() - 1;
    }
    size_t add(std::string_view s) override
    {
        const auto it = index.find(s);
        return it != index.end() ? it->second : append(s);
    }
    void set_segment_font(size_t) override {}
    void set_segment_bold(bool) override {}
    void set_segment_italic(bool) override {}
    void set_segment_font_name(std::string_view) override {}
    void set_segment_font_size(double) override {}
    void set_segment_font_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
    void append_segment(std::string_view s) override { segments.append(s); }
    size_t commit_segments() override
    {
        const size_t i = append(segments);
        segments.clear();
        return i;
    }
};

// Only the number formats of the cell formats matter: they tell date cells.
class Styles : public iface::import_styles {
public:
    std::map<size_t, std::string> codes;   // number format id -> code
    std::vector<size_t> xfFormat;          // cell format -> number format id
    size_t pendingId = 0;
    std::string pendingCode;
    size_t xfNumber = 0;

    bool isDate(size_t xf) const
    {
        if (xf >= xfFormat.size())
            return false;
        const size_t id = xfFormat[xf];
        const auto it = codes.find(id);
        return it != codes.end() ? codeShowsDate(it->second) : builtinDateFormat(id);
    }

    void set_font_count(size_t) override {}
    void set_font_bold(bool) override {}
    void set_font_italic(bool) override {}
    void set_font_name(std::string_view) override {}
    void set_font_size(double) override {}
    void set_font_underline(ss::underline_t) override {}
    void set_font_underline_width(ss::underline_width_t) override {}
    void set_font_underline_mode(ss::underline_mode_t) override {}
    void set_font_underline_type(ss::underline_type_t) override {}
    void set_font_underline_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
    void set_font_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
    void set_strikethrough_style(ss::strikethrough_style_t) override {}
    void set_strikethrough_type(ss::strikethrough_type_t) override {}
    void set_strikethrough_width(ss::strikethrough_width_t) override {}
    void set_strikethrough_text(ss::strikethrough_text_t) override {}
    size_t commit_font() override { return 0; }
    void set_fill_count(size_t) override {}
    void set_fill_pattern_type(ss::fill_pattern_t) override {}
    void set_fill_fg_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
    void set_fill_bg_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
    size_t commit_fill() override { return 0; }
    void set_border_count(size_t) override {}
    void set_border_style(ss::border_direction_t, ss::border_style_t) override {}
    void set_border_color(ss::border_direction_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t,
                          ss::color_elem_t) override {}
    void set_border_width(ss::border_direction_t, double, orcus::length_unit_t) override {}
    size_t commit_border() override { return 0; }
    void set_cell_hidden(bool) override {}
    void set_cell_locked(bool) override {}
    void set_cell_print_content(bool) override {}
    void set_cell_formula_hidden(bool) override {}
    size_t commit_cell_protection() override { return 0; }
    void set_number_format_count(size_t) override {}
    void set_number_format_identifier(size_t id) override { pendingId = id; }
    void set_number_format_code(std::string_view s) override { pendingCode = s; }
    size_t commit_number_format() override
    {
        codes[pendingId] = pendingCode;
        pendingCode.clear();
        return pendingId;
    }
    void set_cell_xf_count(size_t) override {}
    void set_cell_style_xf_count(size_t) override {}
    void set_dxf_count(size_t) override {}
    void set_xf_font(size_t) override {}
    void set_xf_fill(size_t) override {}
    void set_xf_border(size_t) override {}
    void set_xf_protection(size_t) override {}
    void set_xf_number_format(size_t index) override { xfNumber = index; }
    void set_xf_style_xf(size_t) override {}
    void set_xf_apply_alignment(bool) override {}
    void set_xf_horizontal_alignment(ss::hor_alignment_t) override {}
    void set_xf_vertical_alignment(ss::ver_alignment_t) override {}
    size_t commit_cell_xf() override
    {
        xfFormat.push_back(xfNumber);
        xfNumber = 0;
        return xfFormat.size() - 1;
    }
    size_t commit_cell_style_xf() override { xfNumber = 0; return 0; }
    size_t commit_dxf() override { xfNumber = 0; return 0; }
    void set_cell_style_count(size_t) override {}
    void set_cell_style_name(std::string_view) override {}
    void set_cell_style_xf(size_t) override {}
    void set_cell_style_builtin(size_t) override {}
    void set_cell_style_parent_name(std::string_view) override {}
    size_t commit_cell_style() override { return 0; }
};

class GlobalSettings : public iface::import_global_settings {
public:
    QDate origin{1899, 12, 30};
    ss::formula_grammar_t grammar = ss::formula_grammar_t::unknown;
    void set_origin_date(int y, int m, int d) override { origin = QDate(y, m, d); }
    void set_default_formula_grammar(ss::formula_grammar_t g) override { grammar = g; }
    ss::formula_grammar_t get_default_formula_grammar() const override { return grammar; }
    void set_character_set(orcus::character_set_t) override {}
};

// Cell addresses of the A1 kind, as .xlsx writes them ("C2", "$A$1",
// "Sheet1!A1:B2", "A:A").
class A1Resolver : public iface::import_reference_resolver {
public:
    ss::src_address_t resolve_address(std::string_view a) override
    {
        const ss::src_address_t r = parse(a, false);
        if (r.row < 0 || r.column < 0)
            throw orcus::invalid_arg_error("not a cell address: " + std::string(a));
        return r;
    }
    ss::src_range_t resolve_range(std::string_view a) override
    {
        const size_t colon = a.find(':');
        ss::src_range_t r;
        r.first = parse(a.substr(0, colon), true);
        r.last = colon == std::string_view::npos ? r.first : parse(a.substr(colon + 1), true);
        if (r.first.row < 0) { r.first.row = 0; r.last.row = 1048575; }
        if (r.first.column < 0) { r.first.column = 0; r.last.column = 16383; }
        return r;
    }

private:
    static ss::src_address_t parse(std::string_view a, bool partial)
    {
        if (const size_t bang = a.rfind('!'); bang != std::string_view::npos)
            a.remove_prefix(bang + 1);
        ss::src_address_t r{0, -1, -1};
        size_t i = 0;
        int col = 0, row = 0;
        bool letters = false, digits = false;
        if (i < a.size() && a[i] == '$')
            ++i;
        for (; i < a.size() && std::isalpha(static_cast<unsigned char>(a[i])); ++i, letters = true)
            col = col * 26 + (std::toupper(static_cast<unsigned char>(a[i])) - 'A' + 1);
        if (i < a.size() && a[i] == '$')
            ++i;
        for (; i < a.size() && std::isdigit(static_cast<unsigned char>(a[i])); ++i, digits = true)
            row = row * 10 + (a[i] - '0');
        if (i != a.size() || (!partial && (!letters || !digits)))
            throw orcus::invalid_arg_error("not a cell address: " + std::string(a));
        if (letters)
            r.column = col - 1;
        if (digits)
            r.row = row - 1;
        return r;
    }
};

class SheetImport;

// A formula cell keeps the result the file stored with it.
class FormulaResult : public iface::import_formula {
public:
    explicit FormulaResult(CellStore& cells) : cells_(cells) {}
    void set_position(ss::row_t r, ss::col_t c) override { row_ = r; col_ = c; value_ = {}; }
    void set_formula(ss::formula_grammar_t, std::string_view) override {}
    void set_shared_formula_index(size_t) override {}
    void set_result_string(std::string_view s) override { value_ = QString::fromUtf8(s.data(), qsizetype(s.size())); }
    void set_result_value(double v) override { value_ = v; }
    void set_result_bool(bool b) override { value_ = b; }
    void set_result_empty() override { value_ = {}; }
    void commit() override
    {
        if (value_.typeId() == QMetaType::Double && !cells_.numberXf.count(CellStore::key(row_, col_)))
            cells_.numberXf[CellStore::key(row_, col_)] = 0;
        cells_.put(row_, col_, value_);
    }

private:
    CellStore& cells_;
    int row_ = 0, col_ = 0;
    QVariant value_;
};

class SheetImport : public iface::import_sheet {
public:
    SheetImport(QString name, SharedStrings& strings) : name(std::move(name)), strings_(strings), formula_(cells) {}
    QString name;
    CellStore cells;

    iface::import_formula* get_formula() override { return &formula_; }
    void set_auto(ss::row_t r, ss::col_t c, std::string_view s) override
    {
        cells.put(r, c, QString::fromUtf8(s.data(), qsizetype(s.size())));
    }
    void set_string(ss::row_t r, ss::col_t c, ss::string_id_t i) override
    {
        if (i < strings_.strings.size()) {
            const std::string& s = strings_.strings[i];
            cells.put(r, c, QString::fromUtf8(s.data(), qsizetype(s.size())));
        }
    }
    void set_value(ss::row_t r, ss::col_t c, double v) override
    {
        cells.put(r, c, v);
        cells.numberXf.emplace(CellStore::key(r, c), 0);   // until a cell format says otherwise
    }
    void set_bool(ss::row_t r, ss::col_t c, bool v) override { cells.put(r, c, v); }
    void set_date_time(ss::row_t r, ss::col_t c, int y, int mo, int d, int h, int mi, double s) override
    {
        cells.put(r, c, dateValue(QDate(y, mo, d), h, mi, s));
    }
    void set_format(ss::row_t r, ss::col_t c, size_t xf) override { formats_[CellStore::key(r, c)] = xf; }
    void set_format(ss::row_t r0, ss::col_t c0, ss::row_t r1, ss::col_t c1, size_t xf) override
    {
        // Whole rows or columns of a format: only cells that hold numbers care.
        ranges_.push_back({r0, c0, r1, c1, xf});
    }
    void fill_down_cells(ss::row_t r, ss::col_t c, ss::row_t n) override
    {
        const auto it = cells.cells.find(CellStore::key(r, c));
        if (it == cells.cells.end())
            return;
        for (ss::row_t i = 1; i <= n; ++i)
            cells.put(r + i, c, it->second);
    }
    ss::range_size_t get_sheet_size() const override { return {1048576, 16384}; }

    // Numbers whose cell format shows a date become dates.
    void resolveDates(const Styles& styles, const QDate& origin)
    {
        for (auto& [k, xfDefault] : cells.numberXf) {
            const auto cell = cells.cells.find(k);
            if (cell == cells.cells.end() || cell->second.typeId() != QMetaType::Double)
                continue;
            size_t xf = xfDefault;
            if (const auto f = formats_.find(k); f != formats_.end())
                xf = f->second;
            else
                xf = rangeFormat(int(k >> 20), int(k & 0xFFFFF), xf);
            if (!styles.isDate(xf))
                continue;
            const double serial = cell->second.toDouble();
            const double days = std::floor(serial);
            const QDate d = origin.addDays(qint64(days));
            const double secs = std::round((serial - days) * 86400.0);
            const int s = int(secs);
            cell->second = dateValue(d, s / 3600, (s / 60) % 60, s % 60);
        }
    }

private:
    struct Range { int r0, c0, r1, c1; size_t xf; };
    size_t rangeFormat(int r, int c, size_t fallback) const
    {
        for (auto it = ranges_.rbegin(); it != ranges_.rend(); ++it)
            if (r >= it->r0 && r <= it->r1 && c >= it->c0 && c <= it->c1)
                return it->xf;
        return fallback;
    }
    SharedStrings& strings_;
    FormulaResult formula_;
    std::unordered_map<qint64, size_t> formats_;
    std::vector<Range> ranges_;
};

class Factory : public iface::import_factory {
public:
    SharedStrings strings;
    Styles styles;
    GlobalSettings settings;
    A1Resolver resolver;
    std::vector<std::unique_ptr<SheetImport>> sheets;

    iface::import_global_settings* get_global_settings() override { return &settings; }
    iface::import_shared_strings* get_shared_strings() override { return &strings; }
    iface::import_styles* get_styles() override { return &styles; }
    iface::import_reference_resolver* get_reference_resolver(ss::formula_ref_context_t) override { return &resolver; }
    iface::import_sheet* append_sheet(ss::sheet_t, std::string_view name) override
    {
        sheets.push_back(std::make_unique<SheetImport>(QString::fromUtf8(name.data(), qsizetype(name.size())), strings));
        return sheets.back().get();
    }
    iface::import_sheet* get_sheet(std::string_view name) override
    {
        const QString n = QString::fromUtf8(name.data(), qsizetype(name.size()));
        for (auto& s : sheets)
            if (s->name == n)
                return s.get();
        return nullptr;
    }
    iface::import_sheet* get_sheet(ss::sheet_t i) override
    {
        return i >= 0 && size_t(i) < sheets.size() ? sheets[size_t(i)].get() : nullptr;
    }
    void finalize() override
    {
        for (auto& s : sheets)
            s->resolveDates(styles, settings.origin);
    }
};

QString fileMessage(const QString& path, const QString& reason)
{
    return QStringLiteral("The file \"%1\" cannot be read as a workbook: %2.").arg(QDir::toNativeSeparators(path), reason);
}

enum class Kind { Unknown, Zip, Compound };

Kind kindOf(const QByteArray& head)
{
    if (head.startsWith("PK\x03\x04"))
        return Kind::Zip;
    if (head.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")))
        return Kind::Compound;
    return Kind::Unknown;
}

} // namespace

// Fills a workbook from a file of one of the three kinds.
struct WorkbookReader {
    // A zip archive whose directory reads: some other kind of package.
    static bool intactZip(const QByteArray& data)
    {
        try {
            orcus::zip_archive_stream_blob stream(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()));
            orcus::zip_archive zip(&stream);
            zip.load();
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    static bool readZip(Workbook& wb, const QString& path, const QByteArray& data, QString* error)
    {
        const auto* blob = reinterpret_cast<const unsigned char*>(data.constData());
        const bool xlsx = orcus::orcus_xlsx::detect(blob, size_t(data.size()));
        const bool ods = !xlsx && orcus::orcus_ods::detect(blob, size_t(data.size()));
        if (!xlsx && !ods) {
            *error = fileMessage(path, intactZip(data) ? QStringLiteral("it is not an .xlsx, .ods or .xls workbook")
                                                       : QStringLiteral("it is damaged"));
            return false;
        }
        Factory factory;
        try {
            if (xlsx) {
                orcus::orcus_xlsx filter(&factory);
                filter.read_stream(std::string_view(data.constData(), size_t(data.size())));
            } else {
                orcus::orcus_ods filter(&factory);
                filter.read_stream(std::string_view(data.constData(), size_t(data.size())));
            }
        } catch (const std::exception& e) {
            *error = fileMessage(path, QStringLiteral("it is damaged (%1)").arg(QString::fromLocal8Bit(e.what())));
            return false;
        }
        if (xlsx)
            factory.finalize();
        for (auto& s : factory.sheets)
            wb.sheets_.push_back({s->name, s->cells.table()});
        return true;
    }

    static bool readXls(Workbook& wb, const QString& path, QString* error)
    {
        const void* h = nullptr;
        const QByteArray local = QFile::encodeName(path);
        int rc = freexl_open(local.constData(), &h);
        const auto fail = [&](const QString& reason) {
            if (h)
                freexl_close(h);
            *error = fileMessage(path, reason);
            return false;
        };
        if (rc != FREEXL_OK)
            return fail(rc == FREEXL_BIFF_WORKBOOK_NOT_FOUND ? QStringLiteral("it is protected by a password or is no .xls workbook")
                                                             : QStringLiteral("it is damaged"));
        unsigned int info = 0;
        if (freexl_get_info(h, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
            return fail(QStringLiteral("it is protected by a password"));
        unsigned int count = 0;
        if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
            return fail(QStringLiteral("it is damaged"));
        for (unsigned short i = 0; i < count; ++i) {
            const char* name = nullptr;
            unsigned int rows = 0;
            unsigned short cols = 0;
            if (freexl_get_worksheet_name(h, i, &name) != FREEXL_OK || freexl_select_active_worksheet(h, i) != FREEXL_OK
                || freexl_worksheet_dimensions(h, &rows, &cols) != FREEXL_OK)
                return fail(QStringLiteral("it is damaged"));
            CellStore cells;
            for (unsigned int r = 0; r < rows; ++r) {
                for (unsigned short c = 0; c < cols; ++c) {
                    FreeXL_CellValue v;
                    if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK)
                        return fail(QStringLiteral("it is damaged"));
                    cells.put(int(r), int(c), xlsValue(v));
                }
            }
            wb.sheets_.push_back({QString::fromUtf8(name ? name : ""), cells.table()});
        }
        freexl_close(h);
        return true;
    }

    static QVariant xlsValue(const FreeXL_CellValue& v)
    {
        switch (v.type) {
        case FREEXL_CELL_INT: return double(v.value.int_value);
        case FREEXL_CELL_DOUBLE: return v.value.double_value;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT: return QString::fromUtf8(v.value.text_value);
        case FREEXL_CELL_DATE: return QDate::fromString(QString::fromLatin1(v.value.text_value), Qt::ISODate);
        case FREEXL_CELL_DATETIME: {
            const QDateTime dt = QDateTime::fromString(QString::fromLatin1(v.value.text_value), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            return dt.time() == QTime(0, 0) ? QVariant(dt.date()) : QVariant(dt);
        }
        case FREEXL_CELL_TIME: return QString::fromLatin1(v.value.text_value);
        default: return {};
        }
    }
};

std::unique_ptr<Workbook> Workbook::open(const QString& path, QString* error)
{
    QString dummy;
    if (!error)
        error = &dummy;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = fileMessage(path, QStringLiteral("it cannot be opened (%1)").arg(f.errorString()));
        return nullptr;
    }
    auto wb = std::unique_ptr<Workbook>(new Workbook);
    const Kind kind = kindOf(f.peek(8));
    bool ok = false;
    if (kind == Kind::Zip) {
        const QByteArray data = f.readAll();
        ok = WorkbookReader::readZip(*wb, path, data, error);
    } else if (kind == Kind::Compound) {
        // A password-protected .xlsx is a compound file too, holding the
        // encrypted package instead of a workbook stream.
        const QByteArray data = f.readAll();
        if (data.contains(QByteArray("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e", 31))) {
            *error = fileMessage(path, QStringLiteral("it is protected by a password"));
            return nullptr;
        }
        f.close();
        ok = WorkbookReader::readXls(*wb, path, error);
    } else {
        *error = fileMessage(path, QStringLiteral("it is not an .xlsx, .ods or .xls workbook"));
    }
    return ok ? std::move(wb) : nullptr;
}

QStringList Workbook::sheetNames() const
{
    QStringList names;
    for (const auto& s : sheets_)
        names << s.name;
    return names;
}

std::optional<Table> Workbook::usedRange(const QString& sheetName) const
{
    for (const auto& s : sheets_)
        if (s.name == sheetName)
            return s.table;
    return std::nullopt;
}

} // namespace pv::sheet
