#pragma once
// The batch grid's rows without a window: the columns, how their texts are
// written and read, the series rule (dates, numbers, amounts) and the
// renumbering. The batch windows and the store call these, so a grid is
// written and read in one format everywhere.
#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

#include "platform/currency.h"
#include "platform/spreadsheet.h"

namespace pv::batches {

// The batch grid's columns, heading row 0 and one cheque per data row.
enum Column {
    colSerial,
    colEntered,
    colPayee,
    colChequeDate,
    colBank,
    colNumber,
    colRef,
    colAmount,
    colSpare,
    columnCount
};

// A series holds at most this many rows (the count box's range).
constexpr int maxRows = 32767;

// A cheque number with at least six digits ("000123", "1000000").
QString numberText(qint64 number);
// A cell's cheque number: a number of the cheque numbers' range
// (store::readChequeNumber: 1 to 18 digits, blanks around); nothing else.
std::optional<qint64> readNumber(const QString& text);
// Digits only, however many (blanks around allowed): a number the user
// typed, perhaps beyond the range, which no box replaces unasked.
bool onlyDigits(const QString& text);
// Why `rows` cheques numbered from the start box's text cannot be made: the
// text is no number of the range, or the last number would lie beyond it.
// Nothing when they can.
std::optional<QString> seriesNumbersRefusal(const QString& startText, qsizetype rows);

// Dates of the grid are written and read in the standard date format
// ("dd-MM-yyyy") only.
QString dateText(const QDate& date);
std::optional<QDate> readDate(const QString& text);

// Decimals of an amount for the account's sub-units ("1000": 3, else 2).
int decimalsOf(const QString& chqDec);
// An amount as the grid writes it; nothing when the text is no amount.
// Typed and pasted amounts are read by the one reader of typed amounts
// (pv::typedAmount: the cheque window's figures rule, "," only between
// groups); a workbook's numeric cell arrives as its plain number.
std::optional<QString> amountText(const QString& typed, int decimals);
// What an amount box or cell shows once left: the amount as the grid writes
// it, "0.00" for a text of letters (pv::typedAmountLetters), and any other
// text as typed: a number mistyped ("12,5", "1.234,56", "1 234.56", "5-":
// pv::typedAmountUnreadable) or one with more whole digits than an amount
// holds; amountRefusal refuses such a text, naming the box or row.
QString amountBoxText(const QString& typed, int decimals);
std::optional<QString> amountRefusal(const QString& box, const QString& typed);

// A count or interval as typed (pv::typedGroupedWholeNumber: digits of
// every script, thousands separators between groups, so "١٬٢٠٠" is 1200);
// nothing for a text that is no whole number ("2.5" is none: a count or
// interval is never rounded to another).
std::optional<int> readWhole(const QString& text);
// Why a count or interval box's text gives no whole number, naming the box
// ("No. of Chqs"); nothing when it gives one.
std::optional<QString> wholeRefusal(const QString& box, const QString& text);
// The same for the count of a series, which also refuses more cheques than
// a batch holds (maxRows).
std::optional<QString> countRefusal(const QString& box, const QString& text);

// The number a cell of the editable grid names, read as the cheque window
// reads its figures (pv::typedAmount): digits and separators of
// every script, ',' only between groups of digits, blanks only around;
// nothing when it names none.
std::optional<Currency> cellNumber(const QString& typed);
// Why a number typed into a number cell cannot stand, naming the cell ("The
// amount of row 2"): a separator where it means nothing (a decimal comma
// too), no number, a number below 0, above the column's `maximum` or with
// more decimals than `decimals` (trailing zeros aside). Nothing for a number
// the cell holds, and for an empty cell, which the row check names.
std::optional<QString> cellRefusal(const QString& cell, const QString& typed, qint64 maximum, int decimals);

enum class Period { Days, Months };

// The date of the cheque `index` (0 for the first) of a series: the first
// date plus index intervals, always counted from the first date; months keep
// the day and fall back to the last day of a shorter month.
QDate seriesDate(const QDate& first, int index, int interval, Period period);

// The amount of every row: the typed amount each, or, divided, the total
// shared out at the account's decimals with the remainder on the last row so
// that the rows add up to the total (100 over 3: 33.33, 33.33, 33.34).
QVector<Currency> rowAmounts(Currency total, int count, bool divide, int decimals);

struct SeriesInput {
    QString payee;
    // A named batch: one row for each payee, in this order, in place of
    // `payee` (and of `count` when there is one at least).
    QStringList payees;
    QString bank;        // the account's AccBank
    QString ref;
    QDate entered;       // the day the rows are made
    QDate first;         // the first cheque's date
    qint64 firstNumber = 1;
    int count = 0;
    int interval = 1;
    Period period = Period::Months;
    Currency amount;
    bool divide = false;
    int decimals = 2;
};

// How many rows the series has: one per payee of a named batch, else the
// count; at most maxRows.
int seriesRows(const SeriesInput& in);
// The rows of a series, each a list of columnCount cell texts. A count
// below 1 gives none; one above maxRows gives maxRows.
QVector<QStringList> makeSeries(const SeriesInput& in);

// Rows from cells copied in a spreadsheet (payee, cheque date, cheque
// number, reference, amount on each line; see sheet::pastedRows). A date
// is read as the desktop means it (pv::typedDate: its own short and long
// forms, the program's and ISO, "d/M/yyyy" on a desktop writing the day
// first) and written in the grid's format; one that
// cannot be read stays as pasted, so that the row check names it. Amounts
// take the account's decimals; other texts stay as they were.
QVector<QStringList> pastedBatchRows(const QString& text, const QString& bank, int decimals, const QDate& today);

// Why a sheet's used range cannot become a batch: more rows than a batch
// holds (maxRows), or a number of its amount column (the sixth) that an
// amount of the account cannot take as it stands: one with more decimals
// than the account keeps, one beyond what an amount holds, or one the file
// holds with more significant digits than a workbook's number keeps
// exactly (the reason names the cell). Nothing when the rows can be taken
// exactly.
std::optional<QString> importRefusal(const sheet::Table& table, int decimals);

// Rows from a sheet's used range, every row of it (a heading row too): its
// first six columns are payee, cheque date, bank, cheque number, reference
// and amount; the bank becomes `bank`. A date cell is the date it holds; a
// date written as text is read as a pasted one is.
QVector<QStringList> importedBatchRows(const sheet::Table& table, const QString& bank, int decimals,
                                       const QDate& today);

// Renumbers rows (given as lists of cells): serials 1..n and cheque numbers
// from the start number on, the first row taking the start number itself.
// A row marked in `kept` (a cheque printed already) keeps its number, and
// the numbers in `taken` are given to no other row.
void renumber(QVector<QStringList>& rows, qint64 start, const QVector<bool>& kept = {},
              const QSet<qint64>& taken = {});

} // namespace pv::batches
