#include "platform/griddata.h"

namespace pv {

namespace {
const QString& emptyText()
{
    static const QString e;
    return e;
}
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
                    h.text = seg.mid(1);
                }
            }
            out << h;
        }
        return out;
    };
    GridFormat f;
    const qsizetype semi = formatString.indexOf(QLatin1Char(';'));
    const QString colPart = semi < 0 ? formatString : formatString.left(semi);
    if (!colPart.isEmpty())
        f.columns = headings(colPart);
    if (semi >= 0)
        f.rows = headings(formatString.mid(semi + 1));
    return f;
}

// The grid's own defaults: two rows and two columns, one of each fixed.
GridData::GridData()
{
    setRows(2);
    setCols(2);
    fixedRows_ = 1;
    fixedCols_ = 1;
}

void GridData::setRows(int n)
{
    n = qMax(0, n);
    rows_.resize(size_t(n));
    fixedRows_ = qMin(fixedRows_, n);
}

void GridData::setCols(int n)
{
    n = qMax(0, n);
    if (n < cols_) {
        for (Row& r : rows_) {
            if (r.text.size() > n)
                r.text.resize(n);
            if (r.formats.size() > n)
                r.formats.resize(n);
        }
    }
    cols_ = n;
    columns_.resize(size_t(n));
    fixedCols_ = qMin(fixedCols_, n);
}

bool GridData::setFixedRows(int n)
{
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

const QString& GridData::text(int r, int c) const
{
    if (!isCell(r, c))
        return emptyText();
    const Row& row = rows_[size_t(r)];
    return c < row.text.size() ? row.text[c] : emptyText();
}

bool GridData::setText(int r, int c, const QString& t)
{
    if (!isCell(r, c))
        return false;
    Row& row = rows_[size_t(r)];
    if (c >= row.text.size()) {
        if (t.isEmpty())
            return true;
        row.text.resize(cols_);
    }
    row.text[c] = t;
    return true;
}

const CellFormat& GridData::format(int r, int c) const
{
    if (!isCell(r, c))
        return neutralFormat();
    const Row& row = rows_[size_t(r)];
    return c < row.formats.size() ? row.formats[c] : neutralFormat();
}

CellFormat* GridData::editFormat(int r, int c)
{
    if (!isCell(r, c))
        return nullptr;
    Row& row = rows_[size_t(r)];
    if (c >= row.formats.size())
        row.formats.resize(cols_);
    return &row.formats[c];
}

int GridData::colWidth(int c) const
{
    if (c < 0 || c >= cols_)
        return 0;
    const int w = columns_[size_t(c)].width;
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
    if (h == 0)
        return 0;
    return qMax(h < 0 ? defaultRowHeight : h, rowHeightMin_);
}

bool GridData::setRowHeight(int r, int twips)
{
    if (r < 0 || r >= rows())
        return false;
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
        if (!mergeRow(k) || c + 1 >= cols_ || !sameColumnArea(c, c + 1))
            return false;
        const QString& t = text(k, c);
        if (t.isEmpty() || t != text(k, c + 1))
            return false;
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
    if (merge_ == GridMerge::Never || !mergeCol(c) || r < 0 || r + 1 >= rows() || !sameRowArea(r, r + 1))
        return false;
    const QString& t = text(r, c);
    if (t.isEmpty() || t != text(r + 1, c))
        return false;
    // A cell already merged across its row does not also merge down.
    if (inHorizontalRun(r, c) || inHorizontalRun(r + 1, c))
        return false;
    const bool restricted = merge_ == GridMerge::RestrictRows || merge_ == GridMerge::RestrictAll;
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
        for (int c = 0; c + 1 < cols_; ++c) {
            if (!joinedRight(r, c))
                continue;
            int end = c + 1;
            while (joinedRight(r, end))
                ++end;
            out.push_back(QRect(QPoint(c, r), QPoint(end, r)));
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
            r = end;
        }
    }
    return out;
}

void GridData::clear()
{
    for (Row& r : rows_) {
        r.text.clear();
        r.formats.clear();
    }
}

bool GridData::addItem(const QString& items, int index)
{
    if (index < 0)
        index = rows();
    if (index > rows() || index < fixedRows_)
        return false;
    Row row;
    const QStringList parts = items.split(QLatin1Char('\t'));
    for (int c = 0; c < parts.size() && c < cols_; ++c) {
        if (row.text.isEmpty())
            row.text.resize(cols_);
        row.text[c] = parts[c];
    }
    rows_.insert(rows_.begin() + index, std::move(row));
    return true;
}

bool GridData::removeItem(int index)
{
    if (index < fixedRows_ || index >= rows() || rows() - fixedRows_ <= 1)
        return false;
    rows_.erase(rows_.begin() + index);
    return true;
}

} // namespace pv
