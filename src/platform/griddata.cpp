/*
 * Holds a grid's contents apart from any view. Each column keeps its cell texts packed in one
 * character buffer, with a start and length per row. Overwriting a text reuses the space it had
 * when the new text fits, and otherwise appends and counts the old characters as unused until
 * compact() packs the buffer again. Formats live in a map keyed by row and column, which
 * insertions and removals renumber. Merging is not stored but worked out on every query, from the
 * merge mode, the row and column flags, the texts and the fixed areas; joinedRight and joinedDown
 * decide pairs, and mergeRange and mergedBlocks build blocks from them.
 */
#include "platform/griddata.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace pv {

namespace {
// Cells without a format of their own get this one default object, so format() can return a
// reference without adding anything to the map.
const CellFormat& neutralFormat()
{
    static const CellFormat f;
    return f;
}
} // namespace

GridFormat GridFormat::parse(const QString& formatString)
{
    auto headings = [](const QString& part) {
        QList<GridHeading> out;
        // Each '|' piece is a heading, empty ones included, so "a||b" gives three headings with an
        // empty one in the middle.
        for (const QString& seg : part.split(QLatin1Char('|'))) {
            GridHeading h;
            h.text = seg;
            if (!seg.isEmpty()) {
                const QChar m = seg.front();
                if (m == QLatin1Char('<') || m == QLatin1Char('^') || m == QLatin1Char('>')) {
                    h.hasAlign = true;
                    h.align = m == QLatin1Char('<')   ? GridAlign::LeftCenter
                              : m == QLatin1Char('^') ? GridAlign::CenterCenter
                                                      : GridAlign::RightCenter;
                    // The mark is stripped from the text: "<Name" becomes "Name", left-aligned and
                    // vertically centred.
                    h.text = seg.mid(1);
                }
            }
            out << h;
        }
        return out;
    };
    GridFormat f;
    // Only the first ';' splits; any later ';' stays in the row headings. E.g. "<A|>B;^C" gives
    // columns A (left) and B (right) and one row heading C (centred).
    const qsizetype semi = formatString.indexOf(QLatin1Char(';'));
    const QString colPart = semi < 0 ? formatString : formatString.left(semi);
    // An empty column part leaves no column headings, where splitting it would give one empty
    // heading.
    if (!colPart.isEmpty())
        f.columns = headings(colPart);
    if (semi >= 0)
        f.rows = headings(formatString.mid(semi + 1));
    return f;
}

// The grid's own defaults: two rows and two columns, one of each fixed.
GridData::GridData()
{
    // Sizes come before fixed counts, since setRows and setCols clamp the fixed counts to the new
    // size.
    setRows(2);
    setCols(2);
    fixedRows_ = 1;
    fixedCols_ = 1;
}

void GridData::Column::set(int r, QStringView t)
{
    Place& p = cells[size_t(r)];
    const std::size_t n = std::size_t(t.size());
    // A text that fits is written over the old one; memmove allows a source that overlaps the
    // buffer.
    if (n <= p.length) {
        // Shorter or as long: written over the old text.
        if (n > 0)
            std::memmove(chars.data() + p.start, t.utf16(), n * sizeof(char16_t));
        // E.g. writing 3 characters over 10 frees 7, counted in unused until the next compaction.
        unused += p.length - n;
        p.length = std::uint32_t(n);
        // An empty text points at 0 so that its place refers to nothing beyond the buffer.
        if (n == 0)
            p.start = 0;
    } else {
        // A text taken from this very buffer is copied before the buffer grows.
        const char16_t* from = reinterpret_cast<const char16_t*>(t.utf16());
        // The append below may move the buffer and leave a view into it pointing at freed memory,
        // so such a text is first copied and the call repeated with the copy.
        if (!chars.empty() && from >= chars.data() && from < chars.data() + chars.size()) {
            const QString copy = t.toString();
            set(r, copy);
            return;
        }
        // Starts and lengths are 32-bit, so the buffer is compacted before it would grow past that
        // range.
        if (chars.size() + n > std::numeric_limits<std::uint32_t>::max())
            compact();
        // The old characters stay where they are, unused, and the new text goes at the end.
        unused += p.length;
        p.start = std::uint32_t(chars.size());
        p.length = std::uint32_t(n);
        chars.append(from, n);
    }
    // E.g. a buffer of 10,000 characters is compacted once more than 5,000 of them are unused;
    // under 4,096 unused it never is, so small grids are not compacted on each edit.
    if (unused > 4096 && unused * 2 > chars.size())
        compact();
}

void GridData::Column::drop(std::size_t from, std::size_t to)
{
    // The range is clamped to the rows that exist, so setRows may pass to = cells.size().
    for (std::size_t r = from; r < to && r < cells.size(); ++r) {
        unused += cells[r].length;
        cells[r] = Place{};
    }
    // Unlike set, this has no lower limit, so dropping rows compacts even a small buffer once half
    // of it is unused.
    if (unused * 2 > chars.size())
        compact();
}

void GridData::Column::compact()
{
    // In place, in the order the texts lie, so the buffer keeps its room for
    // the next fill (a refill after shrinking the grid allocates nothing).
    std::vector<std::uint32_t> order;
    for (std::size_t r = 0; r < cells.size(); ++r)
        if (cells[r].length > 0)
            order.push_back(std::uint32_t(r));
    // Taking texts in buffer order means each one moves only towards the start, so a move never
    // overwrites a text not yet moved. E.g. B at 0 (2 chars) and A at 10 (3 chars): B stays, A
    // moves to 2, and the buffer shrinks to 5.
    std::sort(order.begin(), order.end(), [this](std::uint32_t a, std::uint32_t b) { return cells[a].start < cells[b].start; });
    std::size_t at = 0;
    for (std::uint32_t r : order) {
        Place& p = cells[r];
        if (p.start != at)
            std::memmove(chars.data() + at, chars.data() + p.start, p.length * sizeof(char16_t));
        p.start = std::uint32_t(at);
        at += p.length;
    }
    chars.resize(at);
    unused = 0;
}

void GridData::setRows(int n)
{
    n = qMax(0, n);
    // Formats of the rows being dropped go first; a column limit of INT_MAX makes the drop test
    // rows only.
    if (size_t(n) < rows_.size())
        dropFormats(n, std::numeric_limits<int>::max());
    rows_.resize(size_t(n));
    for (Column& col : columns_) {
        // Texts of the dropped rows are released before the places that point at them are cut off.
        col.drop(size_t(n), col.cells.size());
        col.cells.resize(size_t(n));
    }
    fixedRows_ = qMin(fixedRows_, n);
}

void GridData::setCols(int n)
{
    n = qMax(0, n);
    // Only formats are dropped here; removed columns take their buffers with them when columns_
    // shrinks.
    if (n < cols_)
        dropFormats(std::numeric_limits<int>::max(), n);
    cols_ = n;
    columns_.resize(size_t(n));
    // New columns start with one empty place per existing row.
    for (Column& col : columns_)
        col.cells.resize(rows_.size());
    fixedCols_ = qMin(fixedCols_, n);
}

bool GridData::setFixedRows(int n)
{
    // n equal to the row count is allowed: then every row is fixed.
    if (n < 0 || n > rows())
        return false;
    fixedRows_ = n;
    return true;
}

bool GridData::setFixedCols(int n)
{
    if (n < 0 || n > cols_)
        return false;
    fixedCols_ = n;
    return true;
}

QString GridData::text(int r, int c) const
{
    if (!isCell(r, c))
        return {};
    // A copy, unlike textView, so it stays valid after the grid changes.
    return columns_[size_t(c)].view(r).toString();
}

bool GridData::isEmptyText(int r, int c) const
{
    // Outside the grid a cell counts as empty.
    return !isCell(r, c) || columns_[size_t(c)].cells[size_t(r)].length == 0;
}

bool GridData::sameText(int r1, int c1, int r2, int c2) const
{
    // A cell outside the grid compares as an empty view, so it matches an empty cell.
    const QStringView a = isCell(r1, c1) ? columns_[size_t(c1)].view(r1) : QStringView();
    const QStringView b = isCell(r2, c2) ? columns_[size_t(c2)].view(r2) : QStringView();
    return a == b;
}

bool GridData::setText(int r, int c, const QString& t)
{
    return setText(r, c, QStringView(t));
}

bool GridData::setText(int r, int c, QStringView t)
{
    if (!isCell(r, c))
        return false;
    columns_[size_t(c)].set(r, t);
    return true;
}

const CellFormat& GridData::format(int r, int c) const
{
    // An empty map is answered without hashing a key.
    if (!isCell(r, c) || formats_.empty())
        return neutralFormat();
    const auto it = formats_.find(formatKey(r, c));
    return it == formats_.end() ? neutralFormat() : it->second;
}

CellFormat* GridData::editFormat(int r, int c)
{
    if (!isCell(r, c))
        return nullptr;
    // operator[] adds a neutral format when the cell has none, so the map grows on every call for
    // a new cell, even if the caller changes nothing.
    return &formats_[formatKey(r, c)];
}

void GridData::dropFormats(int firstRow, int firstCol)
{
    for (auto it = formats_.begin(); it != formats_.end();) {
        // The key holds the row in its high 32 bits and the column in its low 32, as built by
        // formatKey.
        const int r = int(it->first >> 32), c = int(it->first & 0xffffffffu);
        if (r >= firstRow || c >= firstCol)
            it = formats_.erase(it);
        else
            ++it;
    }
}

void GridData::shiftFormats(int from, int by)
{
    if (formats_.empty())
        return;
    // Keys change as rows move, so entries go into a fresh map instead of being renamed in place,
    // where a moved key could meet one not yet moved.
    std::unordered_map<std::uint64_t, CellFormat> moved;
    moved.reserve(formats_.size());
    for (auto& [key, f] : formats_) {
        int r = int(key >> 32);
        const int c = int(key & 0xffffffffu);
        if (r >= from)
            r += by;
        moved.emplace(formatKey(r, c), std::move(f));
    }
    formats_.swap(moved);
}

int GridData::colWidth(int c) const
{
    if (c < 0 || c >= cols_)
        return 0;
    const int w = columns_[size_t(c)].width;
    // -1 is stored for the default, so changing defaultColWidth changes every column that has no
    // width of its own.
    return w < 0 ? defaultColWidth : w;
}

bool GridData::setColWidth(int c, int twips)
{
    if (c < 0 || c >= cols_)
        return false;
    columns_[size_t(c)].width = twips < 0 ? -1 : twips;
    return true;
}

int GridData::rowHeight(int r) const
{
    if (r < 0 || r >= rows())
        return 0;
    const int h = rows_[size_t(r)].height;
    // A height of 0 hides the row and bypasses the minimum; e.g. with a minimum of 300, a default
    // row is 300, a row set to 200 is 300, and a row set to 0 stays 0.
    if (h == 0)
        return 0;
    return qMax(h < 0 ? defaultRowHeight : h, rowHeightMin_);
}

bool GridData::setRowHeight(int r, int twips)
{
    if (r < 0 || r >= rows())
        return false;
    // Every negative height is stored as -1, meaning the default.
    rows_[size_t(r)].height = twips < 0 ? -1 : twips;
    return true;
}

std::vector<int> GridData::rowsWithOwnHeight() const
{
    std::vector<int> out;
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].height >= 0)
            out.push_back(int(i));
    return out;
}

GridAlign GridData::colAlignment(int c) const
{
    return c >= 0 && c < cols_ ? columns_[size_t(c)].align : GridAlign::General;
}

bool GridData::setColAlignment(int c, GridAlign a)
{
    if (c < 0 || c >= cols_)
        return false;
    columns_[size_t(c)].align = a;
    return true;
}

GridAlign GridData::fixedAlignment(int c) const
{
    return c >= 0 && c < cols_ ? columns_[size_t(c)].fixedAlign : GridAlign::LeftCenter;
}

bool GridData::setFixedAlignment(int c, GridAlign a)
{
    if (c < 0 || c >= cols_)
        return false;
    columns_[size_t(c)].fixedAlign = a;
    return true;
}

GridAlign GridData::cellAlignment(int r, int c) const
{
    // A cell's own alignment comes first; otherwise a cell in a fixed row or fixed column takes
    // the column's fixed alignment, and every other cell the column's alignment.
    const int own = format(r, c).align;
    if (own >= 0)
        return GridAlign(own);
    return isFixed(r, c) ? fixedAlignment(c) : colAlignment(c);
}

bool GridData::setMergeRow(int r, bool on)
{
    if (r < 0 || r >= rows())
        return false;
    rows_[size_t(r)].merge = on;
    return true;
}

bool GridData::setMergeCol(int c, bool on)
{
    if (c < 0 || c >= cols_)
        return false;
    columns_[size_t(c)].merge = on;
    return true;
}

bool GridData::anyMerging() const
{
    // Only the flags are checked, not the texts, so true means merging may happen, not that any
    // cells merge.
    if (merge_ == GridMerge::Never)
        return false;
    for (const Column& c : columns_)
        if (c.merge)
            return true;
    for (const Row& r : rows_)
        if (r.merge)
            return true;
    return false;
}

bool GridData::joinedRight(int r, int c) const
{
    if (merge_ == GridMerge::Never)
        return false;
    const bool restricted = merge_ == GridMerge::RestrictColumns || merge_ == GridMerge::RestrictAll;
    // A restricted pair needs the same pair merged in every row above it,
    // up to the first row of its area (fixed or scrolling).
    for (int k = r; k >= 0; --k) {
        // Past the last column, or between a fixed column and a scrolling one, nothing merges.
        if (!mergeRow(k) || c + 1 >= cols_ || !sameColumnArea(c, c + 1))
            return false;
        // Empty cells never merge, even with each other.
        if (isEmptyText(k, c) || !sameText(k, c, k, c + 1))
            return false;
        // In restricted mode the walk goes on upwards and stops with true at row 0 or at the row
        // above which the fixed/scrolling area changes. E.g. RestrictColumns, one fixed row, r =
        // 3: rows 3, 2 and 1 must all merge the pair.
        if (!restricted || k == 0 || !sameRowArea(k, k - 1))
            return true;
    }
    return true;
}

bool GridData::inHorizontalRun(int r, int c) const
{
    return joinedRight(r, c) || (c > 0 && joinedRight(r, c - 1));
}

bool GridData::joinedDown(int r, int c) const
{
    // Both rows must be in the same area, so a fixed row never merges down into a scrolling one.
    if (merge_ == GridMerge::Never || !mergeCol(c) || r < 0 || r + 1 >= rows() || !sameRowArea(r, r + 1))
        return false;
    if (isEmptyText(r, c) || !sameText(r, c, r + 1, c))
        return false;
    // A cell already merged across its row does not also merge down.
    if (inHorizontalRun(r, c) || inHorizontalRun(r + 1, c))
        return false;
    const bool restricted = merge_ == GridMerge::RestrictRows || merge_ == GridMerge::RestrictAll;
    // In restricted mode the pair to the left must merge down too, and that one asks about its own
    // left neighbour, back to the first column of the area. E.g. no fixed columns, c = 2: it needs
    // joinedDown(r, 1), which needs joinedDown(r, 0).
    if (restricted && c > 0 && sameColumnArea(c, c - 1))
        return joinedDown(r, c - 1);
    return true;
}

QRect GridData::mergeRange(int r, int c) const
{
    if (!isCell(r, c))
        return {};
    int left = c, right = c, top = r, bottom = r;
    while (left > 0 && joinedRight(r, left - 1))
        --left;
    while (joinedRight(r, right))
        ++right;
    // Vertical extension is tried only when the cell is in no horizontal run, since a cell in one
    // never merges down.
    if (left == right) {
        while (top > 0 && joinedDown(top - 1, c))
            --top;
        while (joinedDown(bottom, c))
            ++bottom;
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

std::vector<QRect> GridData::mergedBlocks() const
{
    std::vector<QRect> out;
    if (merge_ == GridMerge::Never)
        return out;
    for (int r = 0; r < rows(); ++r) {
        if (!mergeRow(r))
            continue;
        // c + 1 < cols_ keeps the pair inside the grid; a run of joined pairs c..end becomes one
        // block.
        for (int c = 0; c + 1 < cols_; ++c) {
            if (!joinedRight(r, c))
                continue;
            int end = c + 1;
            while (joinedRight(r, end))
                ++end;
            out.push_back(QRect(QPoint(c, r), QPoint(end, r)));
            // Jumping to the run's last column keeps its cells from starting another block; the
            // loop's ++c then moves past it.
            c = end;
        }
    }
    for (int c = 0; c < cols_; ++c) {
        if (!mergeCol(c))
            continue;
        for (int r = 0; r + 1 < rows(); ++r) {
            if (!joinedDown(r, c))
                continue;
            int end = r + 1;
            while (joinedDown(end, c))
                ++end;
            out.push_back(QRect(QPoint(c, r), QPoint(c, end)));
            // As above, one block per vertical run; joinedDown excludes cells in horizontal runs,
            // so no cell lands in both kinds of block.
            r = end;
        }
    }
    return out;
}

void GridData::clear()
{
    formats_.clear();
    // The buffers keep their room: a grid refilled with a list of the same
    // size allocates nothing.
    for (Column& col : columns_) {
        col.chars.clear();
        // Widths, alignments, merge flags and row heights stay; only texts and formats go.
        col.cells.assign(rows_.size(), Place{});
        col.unused = 0;
    }
}

bool GridData::addItem(const QString& items, int index)
{
    // Any negative index means the end.
    if (index < 0)
        index = rows();
    if (index > rows() || index < fixedRows_)
        return false;
    rows_.insert(size_t(index), Row{});
    for (Column& col : columns_)
        col.cells.insert(size_t(index), Place{});
    // Formats of this row and all below move down one, so each stays with its row.
    shiftFormats(index, 1);
    const QStringList parts = items.split(QLatin1Char('\t'));
    // Parts beyond the last column are ignored and columns beyond the last part stay empty; e.g.
    // "a\tb\tc" in a two-column grid fills "a" and "b".
    for (int c = 0; c < parts.size() && c < cols_; ++c)
        columns_[size_t(c)].set(index, parts[c]);
    return true;
}

bool GridData::removeItem(int index)
{
    // At least one row below the fixed rows always remains.
    if (index < fixedRows_ || index >= rows() || rows() - fixedRows_ <= 1)
        return false;
    for (Column& col : columns_) {
        // The row's characters are counted as unused before its place is removed.
        col.drop(size_t(index), size_t(index) + 1);
        col.cells.erase(size_t(index));
    }
    rows_.erase(size_t(index));
    // The removed row's formats go before the rows below move up one into its place.
    for (int c = 0; c < cols_; ++c)
        formats_.erase(formatKey(index, c));
    shiftFormats(index + 1, -1);
    return true;
}

} // namespace pv
