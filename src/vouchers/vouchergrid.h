#pragma once
// The detail grid of the voucher windows: one line per bill (line number,
// bill number, bill date, description, amount) edited in place by a text box
// laid over the current cell, with the voucher's total kept beside it.
//
// The editor is closed the same way whatever ends the edit (Enter, the
// arrows, Tab, a click on another cell or control, the window's Save): a
// bill date that is not a date becomes today's date, an amount of letters
// becomes "0.00"; any other amount that does not read stays as typed and
// the window's Save refuses it naming the line, as it refuses the same text
// pasted (too large, or a number mistyped: "12,5", "1 234.56", "5-"). Only
// Escape drops the text. The heading row is fixed and never edited.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

#include "platform/currency.h"
#include "platform/spreadsheet.h"
#include "vouchers/voucherstore.h"

class QPlainTextEdit;

namespace pv {
class Grid;
}

namespace pv::vouchers {

// Grid columns.
enum Column { ColLine = 0, ColBill = 1, ColDate = 2, ColDescr = 3, ColAmount = 4 };

// A bill date as the grid keeps it ("dd-MM-yyyy").
QString billDateText(const QDate& d);
// The date a cell's text reads as, read as the desktop means it
// (pv::typedDate: the program's "dd-MM-yyyy", ISO, the desktop's own short
// and long forms, "d/M/yyyy" on a desktop writing the day first); invalid
// when none reads it.
QDate readBillDate(const QString& text);
// The amount a cell's or box's text reads as, through the one reader of
// typed amounts (pv::typedAmount): "," only between groups of digits
// ("1,234.50"; "12,5" is none), blanks only around the number. Nothing
// when it is not a number or has more whole digits than an amount holds.
std::optional<Currency> readAmount(const QString& text);
// Why an amount text does not read: letters (pv::typedAmountLetters), too
// large, or a number mistyped (pv::typedAmountUnreadable: a separator where
// an amount has none, a sign after the digits, brackets).
enum class AmountProblem { NotNumeric, TooLarge, Unreadable };
AmountProblem amountProblem(const QString& text);

// Why a voucher cannot keep an amount typed into a box or a line.
enum class AmountFault { NotNumeric, TooLarge, Negative, TooManyDecimals, Unreadable };
// The one check of every voucher amount: the text reads as an amount (see
// readAmount), is not negative and has no more decimals than the account
// keeps (`decimals`, 2 or 3; trailing zeros do not count, so "12.500" is
// 12.50, while "12.00001" is refused rather than rounded). Zero passes here:
// whether it may be saved is the caller's (savedAmountRefusal).
std::optional<AmountFault> amountFault(const QString& text, int decimals);

// A line amount the voucher cannot store.
struct BadAmount {
    int row = 0;
    AmountFault problem = AmountFault::NotNumeric;
    QString text;   // the cell as typed
};

// The messages of an amount the voucher windows do not save: a line's
// amount, an amount typed into a box, the total of the lines beyond what an
// amount holds, an amount that is zero or negative (nothing for one above
// zero).
QString lineAmountRefusal(const BadAmount& bad);
QString amountTextRefusal(AmountFault fault, const QString& typed);
QString totalTooLargeText();
std::optional<QString> savedAmountRefusal(Currency amount);

// The lines of a block copied from a spreadsheet.
using sheet::pastedRows;

struct GridLayout {
    int cols = 7;
    QVector<int> widths{500, 1800, 1200, 3500, 2000};
    QStringList headings{QStringLiteral("SN"), QStringLiteral("Bill No"), QStringLiteral("Date"),
                         QStringLiteral("Description"), QStringLiteral("Amount")};
    // Enter moves to the next column, and past the amount to a new line.
    bool enterMovesOn = true;
    // The editor is 600 twips high on the description column.
    bool tallDescription = false;
    // Escape drops the editor's text; otherwise Escape does nothing.
    bool escapeDrops = true;
    // Up and Down close the editor and move one line.
    bool arrowsMove = true;
    // One line of text: Enter adds no line break (when it does not move on).
    bool singleLine = false;
    // The heading row as a format text ("<Bill No|^Date|>Amount": each
    // column's heading and alignment); set before the widths. Empty: the
    // headings above.
    QString headingFormat;
};

class VoucherGrid : public QObject {
    Q_OBJECT
public:
    VoucherGrid(Grid* grid, GridLayout layout, QObject* parent = nullptr);

    Grid* grid() const { return grid_; }
    // The heading format the next setfg writes.
    void setHeadingFormat(const QString& format) { layout_.headingFormat = format; }
    QPlainTextEdit* editor() const { return editor_; }

    // The headings and widths, the heading row and one line (its cells keep
    // what they held).
    void setfg();
    // The lines as stored, numbered from 1, and nothing else of what the
    // grid held; a voucher without lines shows one empty line.
    void fill(const QVector<Line>& lines, int decimals);
    // Replaces every line by the rows of a spreadsheet block: numbers 1 to
    // n, dates "dd-MM-yyyy" (today's when a cell is no date), amounts with
    // three decimals (a text that is no number is kept as it is).
    void paste(const QString& text);

    // The lines as the grid holds them: every line, an empty one among
    // them too, but none of the empty lines at the end (Enter past the last
    // amount leaves one). An empty amount cell is an amount of 0, or, with
    // skipWithoutAmount, drops its line. Nothing when an amount cell fails
    // the amount check (the first such line in *bad): no text is ever
    // stored as another amount than it names.
    std::optional<QVector<Line>> lines(int decimals, bool skipWithoutAmount = false, BadAmount* bad = nullptr) const;
    // The first line whose amount cell fails the amount check (amountFault
    // with the account's decimals); empty cells pass.
    std::optional<BadAmount> firstBadAmount(int decimals) const;
    // The sum of the amount cells that read as numbers; nothing when a cell
    // or the sum is beyond what an amount holds.
    std::optional<Currency> total() const;
    // The total for the window to show; when it goes beyond what an amount
    // holds, the user is told once (until it fits again).
    std::optional<Currency> shownTotal(QWidget* owner);

    // Opens the editor over the current cell: a printable character
    // replaces the cell's text, anything else keeps it.
    void placeCellEditor(int key);
    bool editing() const;
    // Writes an open editor's text back with the checks; true when one was open.
    bool closeEditor();
    // Closes an open editor without writing.
    void cancelEditor();

    void addRow();
    // The line where the selection ends; the total is shown again.
    void removeRow();

signals:
    // After an edit was written, a paste, a fill or a line removed: the
    // window shows the total.
    void totalChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void moveTo(int row, int col);

    Grid* grid_;
    GridLayout layout_;
    QPlainTextEdit* editor_;
    int editRow_ = -1;
    int editCol_ = -1;
    bool closing_ = false;
    bool tooLargeSaid_ = false;
};

} // namespace pv::vouchers
