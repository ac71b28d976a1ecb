#include "platform/grideditor.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QValidator>
#include <utility>

#include "platform/typeddate.h"
#include "platform/typednumber.h"
#include "platform/window.h"

namespace pv {

namespace {

// A number column's editor takes the keys a number is typed with (digits,
// separators and signs of every script, blanks, direction marks) and keeps
// each of them: a separator where it means nothing, a digit beyond the
// column's limit or a decimal too many stays for the window to refuse when
// the edit ends, naming the cell. A key dropped from the middle of a number
// would run the digits around it together into another number.
class NumberKeysValidator : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int&) const override
    {
        return numberCharactersOnly(input) ? Acceptable : Invalid;
    }
};

class CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(GridEditor* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int c = index.column();
        if (!grid_->columnEditable(c))
            return nullptr;
        switch (grid_->columnKind(c)) {
        case GridEditor::Kind::Date: {
            auto* e = new QDateEdit(parent);
            e->setDisplayFormat(grid_->dateFormat());
            e->setCalendarPopup(true);
            return e;
        }
        case GridEditor::Kind::List: {
            auto* e = new QComboBox(parent);
            e->setEditable(true);
            e->setInsertPolicy(QComboBox::NoInsert);
            // The list's texts shared, not copied into items one by one: a
            // payee column offers hundreds of thousands of names.
            e->setModel(new QStringListModel(grid_->listItems(), e));
            if (auto* list = qobject_cast<QListView*>(e->view()))
                list->setUniformItemSizes(true);
            return e;
        }
        case GridEditor::Kind::Number: {
            auto* e = new QLineEdit(parent);
            e->setValidator(new NumberKeysValidator(e));
            e->setAlignment(Qt::AlignRight);
            return e;
        }
        case GridEditor::Kind::Text: break;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const QString text = index.data().toString();
        if (auto* d = qobject_cast<QDateEdit*>(editor)) {
            QDate date = QDate::fromString(text, grid_->dateFormat());
            if (!date.isValid())
                date = typedDate(text).value_or(QDate());
            d->setDate(date.isValid() ? date : grid_->offeredDate());
        } else if (auto* b = qobject_cast<QComboBox*>(editor)) {
            b->setEditText(text);
        } else if (auto* l = qobject_cast<QLineEdit*>(editor)) {
            // A number column keeps only what its editor accepts.
            l->setText(text);
            if (!l->hasAcceptableInput() && l->validator())
                l->clear();
            l->selectAll();
        } else {
            QStyledItemDelegate::setEditorData(editor, index);
        }
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* d = qobject_cast<QDateEdit*>(editor))
            model->setData(index, d->date().toString(grid_->dateFormat()));
        else if (auto* b = qobject_cast<QComboBox*>(editor))
            model->setData(index, b->currentText());
        else if (auto* l = qobject_cast<QLineEdit*>(editor))
            model->setData(index, l->text());
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    GridEditor* grid_;
};

} // namespace

GridEditor::GridEditor(QWidget* parent) : QTableWidget(parent)
{
    setItemDelegate(new CellDelegate(this));
    setEditTriggers(DoubleClicked | EditKeyPressed | AnyKeyPressed | SelectedClicked);
    setSelectionMode(SingleSelection);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    setRowCount(createNewRows_ ? 1 : 0);
}

int GridEditor::rows() const
{
    return dataRows() + 1;
}

void GridEditor::setRows(int n)
{
    const int data = std::max(0, n - 1);
    setRowCount(data);
    if (createNewRows_)
        insertRow(data);   // a fresh trailing row, whatever stood there
}

void GridEditor::setCols(int n)
{
    setColumnCount(n);
    kinds_.resize(n);
    editable_.resize(n, true);
}

int GridEditor::row() const
{
    const int r = currentRow();
    return r >= 0 && r < dataRows() ? r + 1 : 0;
}

QString GridEditor::textMatrix(int r, int c) const
{
    if (r == 0) {
        const QTableWidgetItem* h = horizontalHeaderItem(c);
        return h ? h->text() : QString();
    }
    const QTableWidgetItem* i = item(r - 1, c);
    return i ? i->text() : QString();
}

void GridEditor::setTextMatrix(int r, int c, const QString& text)
{
    if (c < 0 || c >= columnCount() || r < 0 || r > dataRows())
        return;
    if (r == 0) {
        setHorizontalHeaderItem(c, new QTableWidgetItem(text));
        return;
    }
    if (QTableWidgetItem* i = item(r - 1, c))
        i->setText(text);
    else
        setItem(r - 1, c, new QTableWidgetItem(text));
}

void GridEditor::removeRow(int r)
{
    if (r >= 1 && r <= dataRows())
        QTableWidget::removeRow(r - 1);
}

void GridEditor::setColWidth(int c, int twips)
{
    setColumnWidth(c, twipsToPx(twips));
}

void GridEditor::setRowHeight(int r, int twips)
{
    if (r == 0)
        horizontalHeader()->setFixedHeight(twipsToPx(twips));
    else
        verticalHeader()->setDefaultSectionSize(twipsToPx(twips));
}

void GridEditor::setColumnKind(int c, Kind kind)
{
    if (c >= 0 && c < kinds_.size())
        kinds_[c] = kind;
}

GridEditor::Kind GridEditor::columnKind(int c) const
{
    return kinds_.value(c, Kind::Text);
}

void GridEditor::setColumnEditable(int c, bool editable)
{
    if (c >= 0 && c < editable_.size())
        editable_[c] = editable;
}

bool GridEditor::columnEditable(int c) const
{
    return editable_.value(c, false);
}

void GridEditor::setNumberLimit(int c, qint64 maximum, int decimals)
{
    setColumnKind(c, Kind::Number);
    limits_[c] = {maximum, decimals};
}

void GridEditor::setDateFormat(const QString& format)
{
    dateFormat_ = format;
}

void GridEditor::setOfferedDate(const QDate& date)
{
    offered_ = date;
}

void GridEditor::setCreateNewRows(bool on)
{
    if (on == createNewRows_)
        return;
    const int data = dataRows();
    createNewRows_ = on;
    setRows(data + 1);
}

bool GridEditor::rowEmpty(int tableRow) const
{
    for (int c = 0; c < columnCount(); ++c)
        if (const QTableWidgetItem* i = item(tableRow, c); i && !i->text().isEmpty())
            return false;
    return true;
}

bool GridEditor::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    const bool trailing = createNewRows_ && index.isValid() && index.row() == rowCount() - 1;
    const bool empty = index.isValid() && rowEmpty(index.row());
    if (!QTableWidget::edit(index, trigger, event))
        return false;
    if (trailing) {
        insertRow(rowCount());   // the row being filled becomes a row; a new empty one follows
        newRow_ = index.row();
    }
    if (empty)
        emit rowStart(index.row() + 1);
    return true;
}

void GridEditor::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    const int r = currentRow() + 1;
    const int c = currentColumn();
    const int started = std::exchange(newRow_, -1);
    QTableWidget::closeEditor(editor, hint);
    // Escape from the first cell of a new row leaves no row behind.
    if (hint == QAbstractItemDelegate::RevertModelCache && started >= 0 && started < dataRows()) {
        QTableWidget::removeRow(started);
        return;
    }
    emit editEnd(r, c);
}

void GridEditor::keyPressEvent(QKeyEvent* e)
{
    int key = e->key();
    emit keyDown(key, e->modifiers());
    if (key == 0) {
        e->accept();
        return;
    }
    QTableWidget::keyPressEvent(e);
}

} // namespace pv
