/*
 * Text rules for batch grid cells and the rows that fill the grid: cheque numbers as six-digit
 * text, dates in one fixed day-month-year form, amounts rounded at the account's decimals, and
 * refusal messages for boxes and cells whose text cannot be taken. makeSeries builds rows from a
 * SeriesInput, stepping cheque dates by the interval, numbering consecutively and splitting or
 * repeating the amount through rowAmounts. pastedBatchRows and importedBatchRows turn pasted lines
 * or a sheet's table into rows through lineRow, and importRefusal checks a sheet's amounts before
 * it is used. renumber numbers rows again around kept rows and taken numbers.
 */
#include "batches/series.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

#include "data/chequestore.h"
#include "platform/typeddate.h"
#include "platform/typednumber.h"

namespace pv::batches {

namespace {

const QString& stdFormat()
{
    // Built once and shared by dateText and readDate, so both use the same form.
    static const QString f = QStringLiteral("dd-MM-yyyy");
    return f;
}

} // namespace

QString numberText(qint64 number)
{
    // Padded to at least six digits: 42 gives "000042"; a longer number is not cut.
    return QStringLiteral("%1").arg(number, 6, 10, QLatin1Char('0'));
}

std::optional<qint64> readNumber(const QString& text)
{
    return store::readChequeNumber(text);
}

bool onlyDigits(const QString& text)
{
    const QString t = plainNumber(text).value_or(QString()).trimmed();
    // An empty or unreadable text is not all digits.
    return !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

std::optional<QString> seriesNumbersRefusal(const QString& startText, qsizetype rows)
{
    const std::optional<qint64> start = readNumber(startText);
    if (!start)
        return store::chequeNumberRefusal(startText.trimmed());
    // Written as a subtraction so start plus rows cannot overflow; for example a start of
    // lastChequeNumber minus 5 with 10 rows gives 5, less than 9, and is refused. A single row is
    // not checked here.
    if (rows > 1 && store::lastChequeNumber - *start < rows - 1)
        return QStringLiteral("%1 cheques numbered from %2 would go beyond %3, the last cheque number.")
            .arg(rows)
            .arg(numberText(*start))
            .arg(store::lastChequeNumber);
    return std::nullopt;
}

QString dateText(const QDate& date)
{
    return date.toString(stdFormat());
}

std::optional<QDate> readDate(const QString& text)
{
    const QDate d = QDate::fromString(text.trimmed(), stdFormat());
    // A text that does not match the fixed form, or names no real date, gives nothing.
    if (!d.isValid())
        return std::nullopt;
    return d;
}

int decimalsOf(const QString& chqDec)
{
    // "1000" means three decimals; any other setting means two.
    return chqDec.trimmed() == QLatin1String("1000") ? 3 : 2;
}

std::optional<QString> amountText(const QString& typed, int decimals)
{
    const auto c = typedAmount(typed);
    if (!c)
        return std::nullopt;
    return c->rounded(decimals).toString(decimals);
}

QString amountBoxText(const QString& typed, int decimals)
{
    if (const std::optional<QString> text = amountText(typed, decimals))
        return *text;
    // Text read as letters becomes "0.00"; any other unreadable text stays as typed.
    return typedAmountLetters(typed) ? QStringLiteral("0.00") : typed;
}

std::optional<QString> amountRefusal(const QString& box, const QString& typed)
{
    return typedAmountRefusal(box, typed);
}

namespace {

// The largest count or interval a box reads.
constexpr qint64 largestWhole = 2'000'000'000;

} // namespace

std::optional<int> readWhole(const QString& text)
{
    const std::optional<qint64> n = typedGroupedWholeNumber(text).value;
    // The bound keeps the value within an int, whose limit is a little over 2,147,000,000.
    if (!n || *n > largestWhole || *n < -largestWhole)
        return std::nullopt;
    return int(*n);
}

std::optional<QString> wholeRefusal(const QString& box, const QString& text)
{
    const TypedWhole n = typedGroupedWholeNumber(text);
    if (!n.value)
        return wholeNumberRefusal(box, text.trimmed(), n.fault);
    if (*n.value > largestWhole || *n.value < -largestWhole)
        return QStringLiteral("%1 \"%2\" is larger than a count or interval can be.").arg(box, text.trimmed());
    return std::nullopt;
}

std::optional<QString> countRefusal(const QString& box, const QString& text)
{
    if (std::optional<QString> why = wholeRefusal(box, text))
        return why;
    // readWhole reads the text wholeRefusal has just accepted, with the same bound.
    if (*readWhole(text) > maxRows)
        return QStringLiteral("%1 \"%2\": a batch holds at most %L3 cheques.").arg(box, text.trimmed()).arg(maxRows);
    return std::nullopt;
}

std::optional<Currency> cellNumber(const QString& typed)
{
    return typedAmount(typed);
}

std::optional<QString> cellRefusal(const QString& cell, const QString& typed, qint64 maximum, int decimals)
{
    const QString shown = typed.trimmed();
    // An empty cell is never refused.
    if (shown.isEmpty())
        return std::nullopt;
    const std::optional<Currency> n = cellNumber(typed);
    if (!n) {
        // A ',' that separates no groups is a decimal comma or a slip:
        // never dropped, as an amount box would drop it.
        if (typedAmountUnreadable(typed))
            return unreadableAmountText(cell, shown);
        if (typedAmountTooLarge(typed))
            return QStringLiteral("%1 \"%2\" is larger than the column takes (%L3).").arg(cell, shown).arg(maximum);
        return QStringLiteral("%1 \"%2\" is not a number.").arg(cell, shown);
    }
    // A negative number is refused before its size is checked.
    if (n->isNegative())
        return QStringLiteral("%1 \"%2\" is below 0.").arg(cell, shown);
    if (n->wholePart() > maximum)
        return QStringLiteral("%1 \"%2\" is larger than the column takes (%L3).").arg(cell, shown).arg(maximum);
    // The decimals as typed: the amount type keeps four and would round a
    // fifth away unseen.
    const QString plain = plainNumber(typed).value_or(QString()).trimmed();
    if (const qsizetype point = plain.indexOf(QLatin1Char('.')); point >= 0) {
        QString fraction = plain.mid(point + 1).trimmed();
        // Trailing zeros do not count: "12.500" leaves "5", one decimal, while "12.3450" leaves
        // "345", three, refused at two decimals.
        while (fraction.endsWith(QLatin1Char('0')))
            fraction.chop(1);
        if (fraction.size() > decimals)
            return decimals == 0 ? QStringLiteral("%1 \"%2\" is not a whole number.").arg(cell, shown)
                                 : QStringLiteral("%1 \"%2\" has more decimals than the account keeps (%3).")
                                       .arg(cell, shown)
                                       .arg(decimals);
    }
    return std::nullopt;
}

QDate seriesDate(const QDate& first, int index, int interval, Period period)
{
    // The product is taken in 64 bits; for example index 3, interval 30, Days gives the first date
    // plus 90 days.
    const qint64 steps = qint64(index) * interval;
    return period == Period::Days ? first.addDays(steps) : first.addMonths(int(steps));
}

QVector<Currency> rowAmounts(Currency total, int count, bool divide, int decimals)
{
    QVector<Currency> out;
    if (count < 1)
        return out;
    out.reserve(count);
    if (!divide) {
        // fill with a count resizes the empty vector to that many equal amounts.
        out.fill(total.rounded(decimals), count);
        return out;
    }
    // The share is rounded at the account's decimals; the last row takes what
    // is left, so the rows always add up to the total. (Units are whole
    // ten-thousandths, so cutting the quotient there rounds as the exact one.)
    const Currency whole = total.rounded(decimals);
    // For example 100.00 over 3 rows at two decimals: 1,000,000 units divided by 3 is 333,333,
    // rounded to 33.33; the last row takes 1,000,000 minus 666,600, which is 33.34.
    const Currency each = Currency::fromUnits(whole.units() / count).rounded(decimals);
    out.fill(each, count - 1);
    out.append(Currency::fromUnits(whole.units() - each.units() * (count - 1)));
    return out;
}

int seriesRows(const SeriesInput& in)
{
    // A payee list sets the count when it has any name; either way no more than maxRows rows.
    return std::min(in.payees.isEmpty() ? in.count : int(in.payees.size()), maxRows);
}

QVector<QStringList> makeSeries(const SeriesInput& in)
{
    QVector<QStringList> rows;
    const int n = seriesRows(in);
    if (n < 1)
        return rows;
    const QVector<Currency> amounts = rowAmounts(in.amount, n, in.divide, in.decimals);
    const QString entered = dateText(in.entered);
    rows.reserve(n);
    for (int k = 0; k < n; ++k) {
        QStringList cells(columnCount);
        cells[colSerial] = QString::number(k + 1);
        cells[colEntered] = entered;
        // Without a list, every row pays the one payee.
        cells[colPayee] = in.payees.isEmpty() ? in.payee : in.payees[k];
        cells[colChequeDate] = dateText(seriesDate(in.first, k, in.interval, in.period));
        cells[colBank] = in.bank;
        // Numbers follow on from the first, one per row.
        cells[colNumber] = numberText(in.firstNumber + k);
        cells[colRef] = in.ref;
        cells[colAmount] = amounts[k].toString(in.decimals);
        rows.append(cells);
    }
    return rows;
}

namespace {

// One grid row from the five cells of a batch line (payee, cheque date,
// number, reference, amount); `k` counts from 1. The date is read as the
// desktop means it (`dates`, the desktop's forms).
QStringList lineRow(int k, const QStringList& fields, const QString& bank, int decimals, const QDate& today,
                    const DateForms& dates)
{
    QStringList cells(columnCount);
    cells[colSerial] = QString::number(k);
    cells[colEntered] = dateText(today);
    cells[colPayee] = fields.value(0);
    const QString date = fields.value(1);
    const auto d = dates.read(date);
    // A date the desktop forms cannot read stays in the cell as typed.
    cells[colChequeDate] = d ? dateText(d->date) : date;
    cells[colBank] = bank;
    cells[colNumber] = fields.value(2);
    cells[colRef] = fields.value(3);
    // An unreadable amount stays as typed, for the grid's checks to find.
    cells[colAmount] = amountText(fields.value(4), decimals).value_or(fields.value(4));
    return cells;
}

} // namespace

QVector<QStringList> pastedBatchRows(const QString& text, const QString& bank, int decimals, const QDate& today)
{
    QVector<QStringList> rows;
    const QVector<QStringList> lines = sheet::pastedRows(text);
    const DateForms dates;
    for (int k = 0; k < lines.size(); ++k)
        rows.append(lineRow(k + 1, lines[k], bank, decimals, today, dates));
    return rows;
}

QVector<QStringList> importedBatchRows(const sheet::Table& table, const QString& bank, int decimals,
                                       const QDate& today)
{
    QVector<QStringList> rows;
    const DateForms dates;
    for (int r = 0; r < table.rows; ++r) {
        // The sheet's third column names a bank, which the batch's account replaces.
        const QStringList fields{sheet::valueText(table.at(r, 0)), sheet::valueText(table.at(r, 1)),
                                 sheet::valueText(table.at(r, 3)), sheet::valueText(table.at(r, 4)),
                                 sheet::valueText(table.at(r, 5))};
        rows.append(lineRow(r + 1, fields, bank, decimals, today, dates));
    }
    return rows;
}

namespace {

// A workbook's number is a binary double, exact to 15 significant digits,
// and `shown` as the sheet shows it. The number as the file holds it, when
// the amount it stands for needs more: at the account's decimals, or past
// the last bit or two a writer's own arithmetic leaves (0.1 + 0.2 is the
// 0.3 shown; 12345678901234.56 is no 12345678901234.6).
std::optional<QString> inexactAmount(double held, double shown, int decimals)
{
    // Zero and non-finite values are never refused here.
    if (!std::isfinite(held) || held == 0)
        return std::nullopt;
    const auto digits = [](QString t) {
        t.remove(QLatin1Char('-')).remove(QLatin1Char('.'));
        while (t.startsWith(QLatin1Char('0')))
            t.remove(0, 1);
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        return t.size();
    };
    // The gap to the next larger double, one step in the last binary place of the number.
    const double step = std::nextafter(std::fabs(held), HUGE_VAL) - std::fabs(held);
    // Accepted when the number at the account's decimals needs at most 15 significant digits and
    // the shown value lies within two steps of the held one.
    if (digits(QString::number(held, 'f', decimals)) <= 15 && std::fabs(held - shown) <= 2 * step)
        return std::nullopt;
    // The shortest text that reads back as the held double.
    return QString::number(held, 'f', QLocale::FloatingPointShortest);
}

// The column of a workbook's lines that holds the amount.
constexpr int amountColumn = 5;

// Why the amount of a row cannot be imported; nothing when it can.
std::optional<QString> amountRefusal(const sheet::Table& table, int row, const QVariant& value, int decimals)
{
    // The cell is named where it lies in the workbook, offset by the table's first row and column.
    const QString cell = sheet::cellName(table.firstRow + row, table.firstCol + amountColumn);
    // The sheet's number as it shows it, plain unless very large or small.
    const QString text = sheet::valueText(value);
    const auto amount = Currency::parse(text);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    // A text in exponent form with a size below 1 is taken as having too many decimals.
    const bool tiny = text.contains(QLatin1Char('e')) && std::fabs(value.toDouble()) < 1;
    // For example "12.345" at two decimals: the point is at 2, leaving 3 digits after it, more
    // than 2, so it is refused.
    if (tiny || (point >= 0 && text.size() - point - 1 > decimals))
        return QStringLiteral("the cell %1 holds the amount %2, which has more decimals than the account keeps (%3)")
            .arg(cell, text)
            .arg(decimals);
    if (const auto held = inexactAmount(table.fileNumber(row, amountColumn), value.toDouble(), decimals))
        return QStringLiteral("the cell %1 holds the number %2, which has more significant digits than a "
                              "workbook's number keeps exactly (15)")
            .arg(cell, *held);
    // An unparsable amount is refused only after the decimal and digit checks.
    if (!amount)
        return QStringLiteral("the cell %1 holds the number %2, which is beyond what an amount holds").arg(cell, text);
    return std::nullopt;
}

} // namespace

std::optional<QString> importRefusal(const sheet::Table& table, int decimals)
{
    // Too many rows is refused before any cell is looked at.
    if (table.rows > maxRows)
        return QStringLiteral("its used range %1:%2 has %L3 rows, and a batch holds at most %L4")
            .arg(sheet::cellName(table.firstRow, table.firstCol),
                 sheet::cellName(table.firstRow + table.rows - 1, table.firstCol + table.cols - 1))
            .arg(table.rows)
            .arg(maxRows);
    // A table without a sixth column has no amount column to check.
    if (table.cols <= amountColumn)
        return std::nullopt;
    std::optional<QString> refusal;
    table.forEachCell([&](int row, int col, const QVariant& value) {
        // Only number cells of the amount column are checked, and the first refusal found is the
        // one returned.
        if (!refusal && col == amountColumn && value.typeId() == QMetaType::Double)
            refusal = amountRefusal(table, row, value, decimals);
    });
    return refusal;
}

void renumber(QVector<QStringList>& rows, qint64 start, const QVector<bool>& kept, const QSet<qint64>& taken)
{
    // For example start 100 with the second row kept and 101 taken: the first row gets 100, the
    // second keeps its own, and the third skips 101 and gets 102. Every row, kept ones too, gets a
    // serial from 1.
    qint64 number = start;
    for (int k = 0; k < rows.size(); ++k) {
        rows[k][colSerial] = QString::number(k + 1);
        if (kept.value(k))
            continue;
        while (taken.contains(number))
            ++number;
        rows[k][colNumber] = numberText(number++);
    }
}

} // namespace pv::batches
