#pragma once
// The Qt pieces behind pv::Grid: the table model over GridData, the view of
// the scrolling cells, the two headers that draw the fixed rows and columns,
// and the corner where they meet. Private to the grid's own sources.
#include <QAbstractItemDelegate>
#include <QAbstractTableModel>
#include <QHeaderView>
#include <QTableView>

namespace pv {

class Grid;

class GridModel : public QAbstractTableModel {
public:
    explicit GridModel(Grid* g);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void insertingRows(int first, int last) { beginInsertRows({}, first, last); }
    void rowsInserted() { endInsertRows(); }
    void removingRows(int first, int last) { beginRemoveRows({}, first, last); }
    void rowsRemoved() { endRemoveRows(); }
    void insertingCols(int first, int last) { beginInsertColumns({}, first, last); }
    void colsInserted() { endInsertColumns(); }
    void removingCols(int first, int last) { beginRemoveColumns({}, first, last); }
    void colsRemoved() { endRemoveColumns(); }
    void resetting() { beginResetModel(); }
    void reset() { endResetModel(); }
    void cellChanged(int r, int c);

private:
    Grid* g_;
};

// Draws the scrolling cells the way the grid's picture draws them.
class GridDelegate : public QAbstractItemDelegate {
public:
    explicit GridDelegate(Grid* g);
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    Grid* g_;
};

class GridView : public QTableView {
public:
    explicit GridView(Grid* g);
    void relayout() { updateGeometries(); }

protected:
    void updateGeometries() override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    QModelIndex cellNear(const QPoint& pos) const;
    Grid* g_;
    bool pressed_ = false;
    bool afterDouble_ = false;
};

// The header above the scrolling columns holds the fixed rows; the one
// beside the scrolling rows holds the fixed columns. Each draws, for its
// section, the fixed cells that line up with it.
class GridHeader : public QHeaderView {
public:
    GridHeader(Qt::Orientation o, Grid* g, QWidget* parent);
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* p, const QRect& rect, int logical) const override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    // The fixed cell at a point of the header, or (-1, -1).
    QPoint cellAt(const QPoint& pos) const;
    Grid* g_;
    bool pressed_ = false;
    bool resized_ = false;
};

class GridCorner : public QWidget {
public:
    GridCorner(Grid* g, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    QPoint cellAt(const QPoint& pos) const;
    Grid* g_;
};

} // namespace pv
