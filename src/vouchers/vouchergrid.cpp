/*
 * Reads, checks and shows the amounts and bill dates of voucher lines, and edits those lines in a
 * grid through one floating text editor. A key press or double click places the editor over the
 * current cell. Leaving the cell, the grid taking focus, the editor losing focus, Enter or an
 * arrow key writes its text back, with a bad date or lettered amount replaced. fill and paste load
 * lines, lines, firstBadAmount and total read them back, and totalChanged follows each change.
 * editRow_ and editCol_ hold the cell under edit between placing and closing, and closing_ keeps
 * hiding the editor from closing it a second time.
 */
#include "vouchers/vouchergrid.h"

#include <QEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "chequewindow/chequewords.h"
#include "data/chequestore.h"
#include "platform/dialogs.h"
#include "platform/grid.h"
#include "platform/spreadsheet.h"
#include "platform/typeddate.h"
#include "platform/typednumber.h"
#include "platform/window.h"

namespace pv::vouchers {

// Two-digit day and month with dashes and a four-digit year; paste and closeEditor write dates in
// this form.
QString billDateText(const QDate& d)
{
    return d.toString(QStringLiteral("dd-MM-yyyy"));
}

// An invalid QDate stands for text that is no date; callers test isValid.
QDate readBillDate(const QString& text)
{
    return typedDate(text).value_or(QDate());
}

std::optional<Currency> readAmount(const QString& text)
{
    return typedAmount(text);
}

// In this file it runs only after readAmount has failed. Unreadable is tested before too large,
// and anything else counts as not numeric.
AmountProblem amountProblem(const QString& text)
{
    if (typedAmountUnreadable(text))
        return AmountProblem::Unreadable;
    return typedAmountTooLarge(text) ? AmountProblem::TooLarge : AmountProblem::NotNumeric;
}

// Zero is no fault here; savedAmountRefusal refuses it. With decimals 2, "12.3400" drops its
// trailing zeros to "34" and passes, while "12.345" keeps three digits and gives TooManyDecimals.
std::optional<AmountFault> amountFault(const QString& text, int decimals)
{
    const std::optional<Currency> a = readAmount(text);
    if (!a) {
        switch (amountProblem(text)) {
        case AmountProblem::TooLarge: return AmountFault::TooLarge;
        case AmountProblem::Unreadable: return AmountFault::Unreadable;
        case AmountProblem::NotNumeric: return AmountFault::NotNumeric;
        }
    }
    if (a->isNegative())
        return AmountFault::Negative;
    // The decimals as typed: the amount type keeps four and would round a
    // fifth away unseen.
    const QString t = plainNumber(text).value_or(QString()).trimmed();
    if (const qsizetype point = t.indexOf(QLatin1Char('.')); point >= 0) {
        QString fraction = t.mid(point + 1).trimmed();
        while (fraction.endsWith(QLatin1Char('0')))
            fraction.chop(1);
        if (fraction.size() > decimals)
            return AmountFault::TooManyDecimals;
    }
    return std::nullopt;
}

// bad.row is the grid row, which is also the line number because row 0 is the heading row.
// NotNumeric falls through to the general message.
QString lineAmountRefusal(const BadAmount& bad)
{
    switch (bad.problem) {
    case AmountFault::TooLarge:
        return QStringLiteral("Cannot Save. The amount of line %1 is larger than an amount can hold.").arg(bad.row);
    case AmountFault::TooManyDecimals:
        return QStringLiteral("Cannot Save. The amount of line %1 has more decimals than the bank's sub-units.")
            .arg(bad.row);
    case AmountFault::Negative:
        return QStringLiteral("Cannot Save. The amount of line %1 is negative.").arg(bad.row);
    case AmountFault::Unreadable:
        return unreadableAmountText(QStringLiteral("Cannot Save. The amount of line %1").arg(bad.row), bad.text);
    case AmountFault::NotNumeric:
        break;
    }
    return QStringLiteral("Cannot Save. Amount Should be numeric");
}

// The same faults for a single typed amount, which has no line number to name.
QString amountTextRefusal(AmountFault fault, const QString& typed)
{
    switch (fault) {
    case AmountFault::Unreadable:
        return unreadableAmountText(QStringLiteral("Cannot Save. The amount"), typed.trimmed());
    case AmountFault::TooLarge:
        return QStringLiteral("Cannot Save. The amount is larger than an amount can hold.");
    case AmountFault::TooManyDecimals:
        return QStringLiteral("Cannot Save. The amount has more decimals than the bank's sub-units.");
    case AmountFault::Negative:
        return QStringLiteral("Cannot Save. Amount should be greater than zero.");
    case AmountFault::NotNumeric:
        break;
    }
    return QStringLiteral("Cannot Save. Amount Should be numeric");
}

// The largest amount is shown grouped with four decimals.
QString totalTooLargeText()
{
    return QStringLiteral("The total of the lines is larger than an amount can hold (%1).")
        .arg(cheque::largestAmount().toGroupedString(4));
}

// Zero is tested before negative, so it gets its own message; any positive amount passes.
std::optional<QString> savedAmountRefusal(Currency amount)
{
    if (amount.isZero())
        return QStringLiteral("Cannot Save. Amount is Zero.");
    if (amount.isNegative())
        return QStringLiteral("Cannot Save. Amount should be greater than zero.");
    return std::nullopt;
}

namespace {

// The editor's text as typed. Its plain text would turn a no-break space
// into a blank, and an amount grouped by one ("1 000.50") into no number;
// only the line ends are written as line ends.
QString typedText(const QPlainTextEdit& editor)
{
    // toRawText keeps QTextDocument's paragraph and line separators and its frame markers, and the
    // loop turns each of these into '\n'.
    QString text = editor.document()->toRawText();
    for (QChar& c : text)
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1))
            c = u'\n';
    return text;
}

} // namespace

// The editor is a child of the grid's parent and not of the grid, so placeCellEditor adds the
// grid's top-left to the cell's place. It stays hidden until a cell is edited, and the event
// filter sees its focus and key events.
VoucherGrid::VoucherGrid(Grid* grid, GridLayout layout, QObject* parent)
    : QObject(parent), grid_(grid), layout_(std::move(layout)), editor_(new QPlainTextEdit(grid->parentWidget()))
{
    editor_->setObjectName(QStringLiteral("Text1"));
    editor_->setFrameStyle(0);
    editor_->setTabChangesFocus(true);
    editor_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    editor_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(8.25);
    f.setBold(true);
    editor_->setFont(f);
    editor_->hide();
    editor_->installEventFilter(this);

    // The key arrives by reference; setting it to 0 keeps the grid from acting on it as well, so
    // it only becomes the editor's first character. 0 means the key was already taken.
    connect(grid_, &Grid::keyPress, this, [this](int& ascii) {
        if (ascii == 0)
            return;
        const int key = ascii;
        ascii = 0;
        placeCellEditor(key);
    });
    // 32 makes placeCellEditor keep the cell's text instead of replacing it.
    connect(grid_, &Grid::gridDoubleClicked, this, [this] { placeCellEditor(32); });
    connect(grid_, &Grid::leaveCell, this, [this] { closeEditor(); });
    connect(grid_, &Grid::gotFocus, this, [this] { closeEditor(); });
}

// Any open edit is dropped unwritten, because its row may be gone after the reset. The grid is
// left with the heading row and one empty line; formats, widths and headings are applied only as
// far as the layout gives them.
void VoucherGrid::setfg()
{
    cancelEditor();
    grid_->setCols(layout_.cols);
    grid_->setRows(2);
    grid_->setFixedRows(1);
    grid_->setFixedCols(1);
    grid_->setRowHeight(0, 350);
    if (!layout_.headingFormat.isEmpty())
        grid_->setFormatString(layout_.headingFormat);
    for (int c = 0; c < layout_.widths.size(); ++c)
        grid_->setColWidth(c, layout_.widths[c]);
    for (int c = 0; c < layout_.headings.size(); ++c)
        grid_->setTextMatrix(0, c, layout_.headings[c]);
}

// With no lines, one empty line row is still shown. Every column of each shown row is cleared,
// column 0 included, before the lines are written with their line numbers and amounts formatted to
// `decimals`.
void VoucherGrid::fill(const QVector<Line>& lines, int decimals)
{
    cancelEditor();
    // Nothing of what the grid held stays beside these lines: a window
    // that showed another voucher (Find Voucher) would otherwise show, and
    // save, its lines and cells as this one's.
    const int shown = int(std::max<qsizetype>(lines.size(), 1));
    grid_->setRows(shown + 1);
    for (int r = 1; r <= shown; ++r)
        for (int c = 0; c < grid_->cols(); ++c)
            grid_->setTextMatrix(r, c, {});
    for (int i = 0; i < lines.size(); ++i) {
        const int r = i + 1;
        grid_->setTextMatrix(r, ColLine, QString::number(r));
        grid_->setTextMatrix(r, ColBill, lines[i].billno);
        grid_->setTextMatrix(r, ColDate, lines[i].billdate);
        grid_->setTextMatrix(r, ColDescr, lines[i].descr);
        grid_->setTextMatrix(r, ColAmount, lines[i].amount.toString(decimals));
    }
    emit totalChanged();
}

// setfg drops whatever the grid held. Pasted columns are taken in the order bill, date,
// description, amount, and a row may carry fewer of them.
void VoucherGrid::paste(const QString& text)
{
    setfg();
    const QVector<QStringList> rows = pastedRows(text);
    if (rows.isEmpty())
        return;   // nothing to paste: the grid keeps its heading row and one line
    grid_->setRedraw(false);
    grid_->setRows(rows.size() + 1);
    // Row 1 is the line setfg kept, so its old cells are cleared before the pasted text goes in.
    for (int c = ColBill; c < grid_->cols(); ++c)
        grid_->setTextMatrix(1, c, {});
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList& cells = rows[i];
        const int r = i + 1;
        grid_->setTextMatrix(r, ColLine, QString::number(r));
        if (cells.size() > 0)
            grid_->setTextMatrix(r, ColBill, cells[0]);
        if (cells.size() > 1) {
            const QDate d = readBillDate(cells[1]);
            // A date that cannot be read becomes today's date.
            grid_->setTextMatrix(r, ColDate, billDateText(d.isValid() ? d : QDate::currentDate()));
        }
        if (cells.size() > 2)
            grid_->setTextMatrix(r, ColDescr, cells[2]);
        if (cells.size() > 3) {
            const std::optional<Currency> a = readAmount(cells[3]);
            // An amount that cannot be read stays as pasted, so Save can refuse it by its line.
            grid_->setTextMatrix(r, ColAmount, a ? a->toString(3) : cells[3]);
        }
    }
    grid_->setRedraw(true);
    emit totalChanged();
}

// Nothing is returned while any line has a bad amount, and `bad` (when given) gets the first one.
// Blank rows at the end are dropped, while blank rows between lines are kept unless
// skipWithoutAmount drops them. For example, with rows 1 to 4, row 4 blank and row 2 without an
// amount, skipWithoutAmount gives the lines of rows 1 and 3.
std::optional<QVector<Line>> VoucherGrid::lines(int decimals, bool skipWithoutAmount, BadAmount* bad) const
{
    if (const std::optional<BadAmount> b = firstBadAmount(decimals)) {
        if (bad)
            *bad = *b;
        return std::nullopt;
    }
    QVector<Line> out;
    int last = grid_->rows() - 1;
    // The line-number column does not count: a row with only its number is blank.
    const auto blank = [this](int r) {
        for (int c = ColBill; c <= ColAmount; ++c)
            if (!grid_->textMatrix(r, c).trimmed().isEmpty())
                return false;
        return true;
    };
    while (last >= grid_->fixedRows() && blank(last))
        --last;
    for (int r = grid_->fixedRows(); r <= last; ++r) {
        const QString amount = grid_->textMatrix(r, ColAmount);
        if (skipWithoutAmount && amount.trimmed().isEmpty())
            continue;
        out.push_back({grid_->textMatrix(r, ColBill), grid_->textMatrix(r, ColDate), grid_->textMatrix(r, ColDescr),
                       readAmount(amount).value_or(Currency{})});
    }
    return out;
}

// Empty amounts are skipped, so they are never a fault. The row and the trimmed text go into the
// refusal message.
std::optional<BadAmount> VoucherGrid::firstBadAmount(int decimals) const
{
    for (int r = grid_->fixedRows(); r < grid_->rows(); ++r) {
        const QString amount = grid_->textMatrix(r, ColAmount);
        if (amount.trimmed().isEmpty())
            continue;
        if (const std::optional<AmountFault> fault = amountFault(amount, decimals))
            return BadAmount{r, *fault, amount.trimmed()};
    }
    return std::nullopt;
}

// Cells that are empty, lettered or unreadable add nothing, while a cell too large for an amount
// makes the whole total unreadable. Both an overflow in store::add and a sum outside plus or minus
// the largest amount give no total.
std::optional<Currency> VoucherGrid::total() const
{
    Currency sum;
    for (int r = grid_->fixedRows(); r < grid_->rows(); ++r) {
        const QString cell = grid_->textMatrix(r, ColAmount);
        const std::optional<Currency> a = readAmount(cell);
        if (!a) {
            if (amountProblem(cell) == AmountProblem::TooLarge)
                return std::nullopt;
            continue;
        }
        const std::optional<Currency> next = store::add(sum, *a);
        if (!next)
            return std::nullopt;
        sum = *next;
    }
    const Currency largest = cheque::largestAmount();
    if (sum > largest || sum < Currency{} - largest)
        return std::nullopt;
    return sum;
}

// The message is shown once per run of failures: tooLargeSaid_ clears as soon as the total can be
// read again, so the next failure is shown.
std::optional<Currency> VoucherGrid::shownTotal(QWidget* owner)
{
    const std::optional<Currency> sum = total();
    if (!sum && !tooLargeSaid_)
        dlg::msgBox(totalTooLargeText(), dlg::Buttons::Ok, {}, dlg::Icon::Exclamation, owner);
    tooLargeSaid_ = !sum;
    return sum;
}

bool VoucherGrid::editing() const
{
    return editor_->isVisible();
}

// Heading row and line-number column cells are never edited. When tallDescription is set, the
// description editor is 600 twips tall, and every other cell uses the cell's own height.
void VoucherGrid::placeCellEditor(int key)
{
    if (grid_->row() < grid_->fixedRows() || grid_->col() < grid_->fixedCols())
        return;
    editRow_ = grid_->row();
    editCol_ = grid_->col();
    const QPoint origin = grid_->geometry().topLeft();
    int height = grid_->cellHeight();
    if (layout_.tallDescription && editCol_ == ColDescr)
        height = 600;
    editor_->setGeometry(origin.x() + twipsToPx(grid_->cellLeft()), origin.y() + twipsToPx(grid_->cellTop()),
                         twipsToPx(grid_->cellWidth()), twipsToPx(height));
    // A printable key (above 32) or a negative code starts the text afresh with that character;
    // space and double click (32) keep the cell's text.
    if (key > 32 || key < 0) {
        const char32_t typed = char32_t(key);
        editor_->setPlainText(QString::fromUcs4(&typed, 1));
    }
    else
        editor_->setPlainText(grid_->text());
    editor_->moveCursor(QTextCursor::End);
    editor_->show();
    editor_->raise();
    editor_->setFocus();
}

// Returns false when there was nothing to write. closing_ keeps the FocusOut caused by hiding the
// editor from writing the cell a second time.
bool VoucherGrid::closeEditor()
{
    if (!editing() || closing_)
        return false;
    closing_ = true;
    QString text = typedText(*editor_);
    // An unreadable date becomes today's date.
    if (editCol_ == ColDate && !readBillDate(text).isValid())
        text = billDateText(QDate::currentDate());
    // Only letters become 0.00: a number too large for an amount, or one
    // mistyped ("1 234.56", "5-"), stays as typed, to be refused by Save
    // naming the line, as the same text pasted is.
    else if (editCol_ == ColAmount && !readAmount(text) && amountProblem(text) == AmountProblem::NotNumeric)
        text = QStringLiteral("0.00");
    grid_->setTextMatrix(editRow_, editCol_, text);
    editor_->hide();
    closing_ = false;
    emit totalChanged();
    return true;
}

// Hides the editor without writing. closing_ keeps the FocusOut caused by hiding from committing
// the text.
void VoucherGrid::cancelEditor()
{
    if (!editing())
        return;
    closing_ = true;
    editor_->hide();
    closing_ = false;
}

void VoucherGrid::moveTo(int row, int col)
{
    grid_->setRow(row);
    grid_->setCol(col);
}

void VoucherGrid::addRow()
{
    // The new row is added at the bottom, whatever row is current.
    grid_->setRows(grid_->rows() + 1);
}

void VoucherGrid::removeRow()
{
    // Any open edit is committed first, so the removed row cannot take the editor's text with it.
    // totalChanged is emitted only when a row was really removed.
    closeEditor();
    if (grid_->removeItem(grid_->rowSel()))
        emit totalChanged();
}

bool VoucherGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != editor_)
        return QObject::eventFilter(watched, event);
    // The editor's FocusOut commits the text but is not consumed, so focus still moves.
    if (event->type() == QEvent::FocusOut) {
        closeEditor();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
    case Qt::Key_Escape:
        // Escape is always consumed, but it drops the edit only when the layout's escapeDrops is
        // set.
        if (layout_.escapeDrops) {
            cancelEditor();
            grid_->setFocus();
        }
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // True swallows Enter in a single-line cell; false lets the editor take it as a line
        // break.
        if (!layout_.enterMovesOn)
            return layout_.singleLine;   // else a new line inside the cell's text
        const int row = editRow_;
        const int col = editCol_;
        closeEditor();
        // Enter moves right until the amount column. From the amount it adds a row at the bottom
        // and goes to the next row's bill column; for example, row 3 of five rows gives six rows
        // and the cursor on row 4.
        if (col < ColAmount) {
            moveTo(row, col + 1);
        } else {
            addRow();
            moveTo(row + 1, ColBill);
        }
        grid_->setFocus();
        return true;
    }
    case Qt::Key_Down:
    case Qt::Key_Up: {
        if (!layout_.arrowsMove)
            return false;
        const int row = editRow_;
        closeEditor();
        grid_->setFocus();
        // The move stays within the lines: Down on the last row and Up on the first line leave the
        // row unchanged, though the edit is still committed.
        if (key->key() == Qt::Key_Down && row < grid_->rows() - 1)
            grid_->setRow(row + 1);
        else if (key->key() == Qt::Key_Up && row > grid_->fixedRows())
            grid_->setRow(row - 1);
        return true;
    }
    default:
        return false;
    }
}

} // namespace pv::vouchers
