#pragma once
// The editable grid: cells typed in place, with an editor per column (plain
// text, a date editor offering a date, a drop-down list whose items the
// typed text need not match, or a number with its largest value), columns
// that cannot be edited, and a trailing empty row that becomes a new row
// once the user starts to fill it.
//
// A number cell takes only the keys a number is typed with
// (pv::numberCharactersOnly) and keeps every one of them: its largest value
// and decimals are the window's to check when the edit ends (editEnd), so
// that a separator of another script, a digit too many or a sign is refused
// naming the cell, never dropped with the digits around it run together.
//
// Rows and columns count as in the flex grid: row 0 is the heading row
// (the column headings), rows 1 and up are data rows; the trailing empty
// row is no row of the count.
#include <QDate>
#include <QStringList>
#include <QTableWidget>
#include <QVector>

namespace pv {

class GridEditor : public QTableWidget {
    Q_OBJECT
public:
    enum class Kind { Text, Date, List, Number };

    explicit GridEditor(QWidget* parent = nullptr);

    int rows() const;
    void setRows(int n);
    int cols() const { return columnCount(); }
    void setCols(int n);
    // The current row, 0 when no data row is current.
    int row() const;

    QString textMatrix(int r, int c) const;
    void setTextMatrix(int r, int c, const QString& text);
    void removeRow(int r);

    void setColWidth(int c, int twips);
    void setRowHeight(int r, int twips);

    void setColumnKind(int c, Kind kind);
    Kind columnKind(int c) const;
    void setColumnEditable(int c, bool editable);
    bool columnEditable(int c) const;
    // A number column: numbers up to `maximum`, with up to `decimals`
    // places (the window holds the typed text to these, see above).
    void setNumberLimit(int c, qint64 maximum, int decimals);
    // Date columns write and read dates in this format and offer this date
    // for an empty cell.
    void setDateFormat(const QString& format);
    QString dateFormat() const { return dateFormat_; }
    void setOfferedDate(const QDate& date);
    QDate offeredDate() const { return offered_; }
    // The items of the drop-down list columns.
    void setListItems(const QStringList& items) { listItems_ = items; }
    QStringList listItems() const { return listItems_; }

    void setCreateNewRows(bool on);

    struct Limit {
        qint64 maximum = 0;
        int decimals = 0;
    };
    Limit numberLimit(int c) const { return limits_.value(c); }

signals:
    // The user begins to fill an empty row (the trailing one included; an
    // edit begun there and left with Escape leaves no row).
    void rowStart(int row);
    // An edit of a cell ended.
    void editEnd(int row, int col);
    // A key pressed while no cell is being edited; set key to 0 to swallow it.
    void keyDown(int& key, Qt::KeyboardModifiers mods);

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    int dataRows() const { return rowCount() - (createNewRows_ ? 1 : 0); }
    bool rowEmpty(int tableRow) const;

    QVector<Kind> kinds_;
    QVector<bool> editable_;
    QHash<int, Limit> limits_;
    QString dateFormat_ = QStringLiteral("dd-MM-yyyy");
    QDate offered_ = QDate::currentDate();
    QStringList listItems_;
    bool createNewRows_ = true;
    int newRow_ = -1;   // the row the open editor's edit created
};

} // namespace pv
