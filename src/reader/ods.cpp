// .ods workbooks through liborcus, into the reader's own cells: dates arrive
// as dates, texts and numbers as they are.
#include "reader/workbook.h"

#include <cctype>
#include <map>
#include <memory>

#include <orcus/exception.hpp>
#include <orcus/orcus_ods.hpp>
#include <orcus/spreadsheet/import_interface.hpp>

namespace pv::reader {

namespace {

namespace ss = orcus::spreadsheet;
namespace iface = orcus::spreadsheet::iface;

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

// Dates arrive as dates: the styles are not needed.
class Styles : public iface::import_styles {
public:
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
    void set_number_format_identifier(size_t) override {}
    void set_number_format_code(std::string_view) override {}
    size_t commit_number_format() override { return 0; }
    void set_cell_xf_count(size_t) override {}
    void set_cell_style_xf_count(size_t) override {}
    void set_dxf_count(size_t) override {}
    void set_xf_font(size_t) override {}
    void set_xf_fill(size_t) override {}
    void set_xf_border(size_t) override {}
    void set_xf_protection(size_t) override {}
    void set_xf_number_format(size_t) override {}
    void set_xf_style_xf(size_t) override {}
    void set_xf_apply_alignment(bool) override {}
    void set_xf_horizontal_alignment(ss::hor_alignment_t) override {}
    void set_xf_vertical_alignment(ss::ver_alignment_t) override {}
    size_t commit_cell_xf() override { return 0; }
    size_t commit_cell_style_xf() override { return 0; }
    size_t commit_dxf() override { return 0; }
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

// A formula cell keeps the result the file stored with it.
class FormulaResult : public iface::import_formula {
public:
    explicit FormulaResult(SheetCells& cells) : cells_(cells) {}
    void set_position(ss::row_t r, ss::col_t c) override { row_ = r; col_ = c; value_ = {}; }
    void set_formula(ss::formula_grammar_t, std::string_view) override {}
    void set_shared_formula_index(size_t) override {}
    void set_result_string(std::string_view s) override { value_ = QString::fromUtf8(s.data(), qsizetype(s.size())); }
    void set_result_value(double v) override { value_ = v; }
    void set_result_bool(bool b) override { value_ = b; }
    void set_result_empty() override { value_ = {}; }
    void commit() override { cells_.put(row_, col_, value_); }

private:
    SheetCells& cells_;
    int row_ = 0, col_ = 0;
    QVariant value_;
};

class SheetImport : public iface::import_sheet {
public:
    SheetImport(SheetCells& cells, SharedStrings& strings) : cells_(cells), strings_(strings), formula_(cells) {}

    iface::import_formula* get_formula() override { return &formula_; }
    void set_auto(ss::row_t r, ss::col_t c, std::string_view s) override
    {
        cells_.put(r, c, QString::fromUtf8(s.data(), qsizetype(s.size())));
    }
    void set_string(ss::row_t r, ss::col_t c, ss::string_id_t i) override
    {
        if (i < strings_.strings.size()) {
            const std::string& s = strings_.strings[i];
            cells_.put(r, c, QString::fromUtf8(s.data(), qsizetype(s.size())));
        }
    }
    void set_value(ss::row_t r, ss::col_t c, double v) override { cells_.put(r, c, v); }
    void set_bool(ss::row_t r, ss::col_t c, bool v) override { cells_.put(r, c, v); }
    void set_date_time(ss::row_t r, ss::col_t c, int y, int mo, int d, int h, int mi, double s) override
    {
        const QDate date(y, mo, d);
        cells_.put(r, c, date.isValid() && s >= 0 && s < 61 ? dateValue(date, h, mi, s) : QVariant());
    }
    void set_format(ss::row_t, ss::col_t, size_t) override {}
    void set_format(ss::row_t, ss::col_t, ss::row_t, ss::col_t, size_t) override {}
    void fill_down_cells(ss::row_t r, ss::col_t c, ss::row_t n) override
    {
        const auto it = cells_.cells.find(SheetCells::key(r, c));
        if (it == cells_.cells.end())
            return;
        const QVariant v = it->second;
        for (ss::row_t i = 1; i <= n; ++i)
            cells_.put(r + i, c, v);
    }
    ss::range_size_t get_sheet_size() const override { return {sheetRows, sheetCols}; }

private:
    SheetCells& cells_;
    SharedStrings& strings_;
    FormulaResult formula_;
};

class Factory : public iface::import_factory {
public:
    Factory(std::vector<SheetCells>& sheets, qint64& counter) : sheets_(sheets), counter_(counter) {}
    SharedStrings strings;
    Styles styles;
    GlobalSettings settings;
    A1Resolver resolver;

    iface::import_global_settings* get_global_settings() override { return &settings; }
    iface::import_shared_strings* get_shared_strings() override { return &strings; }
    iface::import_styles* get_styles() override { return &styles; }
    iface::import_reference_resolver* get_reference_resolver(ss::formula_ref_context_t) override { return &resolver; }
    iface::import_sheet* append_sheet(ss::sheet_t, std::string_view name) override
    {
        // The sheets vector is reserved by readOds: the cells stay in place.
        if (sheets_.size() == sheets_.capacity())
            throw Refused(QStringLiteral("it has too many sheets"));
        SheetCells s;
        s.name = QString::fromUtf8(name.data(), qsizetype(name.size()));
        s.counter = &counter_;
        sheets_.push_back(std::move(s));
        imports_.push_back(std::make_unique<SheetImport>(sheets_.back(), strings));
        return imports_.back().get();
    }
    iface::import_sheet* get_sheet(std::string_view name) override
    {
        const QString n = QString::fromUtf8(name.data(), qsizetype(name.size()));
        for (size_t i = 0; i < sheets_.size(); ++i)
            if (sheets_[i].name == n)
                return imports_[i].get();
        return nullptr;
    }
    iface::import_sheet* get_sheet(ss::sheet_t i) override
    {
        return i >= 0 && size_t(i) < imports_.size() ? imports_[size_t(i)].get() : nullptr;
    }
    void finalize() override {}

private:
    std::vector<SheetCells>& sheets_;
    qint64& counter_;
    std::vector<std::unique_ptr<SheetImport>> imports_;
};

} // namespace

void readOds(const QByteArray& data, std::vector<SheetCells>& sheets, qint64& counter)
{
    sheets.reserve(4096);
    Factory factory(sheets, counter);
    try {
        orcus::orcus_ods filter(&factory);
        filter.read_stream(std::string_view(data.constData(), size_t(data.size())));
    } catch (const Refused&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        throw Refused(QStringLiteral("it is damaged (%1)").arg(QString::fromLocal8Bit(e.what())));
    }
}

} // namespace pv::reader
