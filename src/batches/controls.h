#pragma once
// Placing the controls of a batch window: name, index in a control array,
// place and size in twips; hidden controls hold message texts or stay
// unused as the windows' layouts have them.
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVector>
#include <functional>

#include "batches/batchrun.h"
#include "batches/series.h"
#include "platform/dialogs.h"
#include "platform/typednumber.h"
#include "platform/window.h"

namespace pv::batches {

using pv::place;

// An element of a control array.
template <class W>
W* place(W* w, const char* name, int left, int top, int width, int height, int index)
{
    pv::place(w, name, left, top, width, height);
    if (index >= 0)
        pv::setControlIndex(w, index);
    return w;
}

template <class W>
W* hidden(W* w, const char* name, int index = -1)
{
    place(w, name, 0, 0, 0, 0, index);
    w->hide();
    return w;
}

// A message box owned by the window, and a Yes/No question.
inline void tell(QWidget* owner, const QString& text)
{
    pv::dlg::msgBox(text, pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::None, owner);
}

inline bool askYes(QWidget* owner, const QString& text)
{
    return pv::dlg::msgBox(text, pv::dlg::Buttons::YesNo, {}, pv::dlg::Icon::None, owner) == pv::dlg::Answer::Yes;
}

// What a window says when the row a question was about left the grid
// before the answer came.
inline QString rowGoneText(int row)
{
    return QStringLiteral("Row %1 left the grid before the answer came: nothing was done to it.").arg(row);
}

// Asks `ask` about the data row `row` and answers the row's place once the
// answer came, found by its identity: 0 when the answer is No, or when the
// row left the grid meanwhile (which `say` tells).
inline int askAboutRow(BatchRun& run, int row, const std::function<bool()>& ask,
                       const std::function<void(const QString&)>& say)
{
    const BatchRun::RowId asked = run.rowId(row);
    if (!ask())
        return 0;
    const int at = run.rowOf(asked);
    if (at == 0)
        say(rowGoneText(row));
    return at;
}

// The cells of a batch grid's data row (1 = the first), every data row, and
// the grid filled with rows; for the read-only and the editable grid alike.
template <class G>
QStringList rowCells(const G& grid, int r)
{
    QStringList cells;
    for (int c = 0; c < columnCount; ++c)
        cells << grid.textMatrix(r, c);
    return cells;
}

template <class G>
QVector<QStringList> dataRows(const G& grid)
{
    QVector<QStringList> rows;
    for (int r = 1; r < grid.rows(); ++r)
        rows.append(rowCells(grid, r));
    return rows;
}

template <class G>
void fillDataRows(G& grid, const QVector<QStringList>& rows)
{
    grid.setRows(int(rows.size()) + 1);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < columnCount; ++c)
            grid.setTextMatrix(r + 1, c, rows[r].value(c));
}

// The print run over the grid's data rows, one per tick of `timer`.
template <class G>
BatchRun* gridRun(QTimer* timer, G* grid, QObject* parent)
{
    return new BatchRun(timer, [grid] { return grid->rows() - 1; }, [grid](int r) { return rowCells(*grid, r); },
                        parent);
}

// The series inputs under a batch grid: the amount box shows a number at
// the account's decimals ("0.00" for letters, any other text kept to be
// refused: amountBoxText) when it loses the focus,
// a first number that is no number is proposed again at once (digits beyond
// the range stay: the series refuses them, saying the range), and an
// interval emptied or given a key no number has becomes 1.
inline void amountBoxLostFocus(QLineEdit* amount, int decimals)
{
    amount->setText(amountBoxText(amount->text(), decimals));
}

inline void keepSeriesInputs(QObject* owner, QLineEdit* amount, QLineEdit* start, QLineEdit* interval,
                             std::function<int()> decimals, std::function<void()> propose)
{
    QObject::connect(amount, &QLineEdit::editingFinished, owner,
                     [amount, decimals] { amountBoxLostFocus(amount, decimals()); });
    QObject::connect(start, &QLineEdit::textChanged, owner, [start, propose] {
        if (!readNumber(start->text()) && !onlyDigits(start->text()))
            propose();
    });
    // A text on its way to a number ("1,", "٢٫") stays: the series refuses
    // one that ends as no whole number, naming the box.
    QObject::connect(interval, &QLineEdit::textChanged, owner, [interval] {
        if (interval->text().trimmed().isEmpty() || !numberCharactersOnly(interval->text()))
            interval->setText(QStringLiteral("1"));
    });
}

} // namespace pv::batches
