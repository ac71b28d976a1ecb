#pragma once
// Placing the controls of a batch window: name, index in a control array,
// place and size in twips; hidden controls hold message texts or stay
// unused as the windows' layouts have them.
#include <QLineEdit>
#include <QString>
#include <functional>

#include "batches/series.h"
#include "platform/window.h"

namespace pv::batches {

template <class W>
W* place(W* w, const char* name, int left, int top, int width, int height, int index = -1)
{
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(pv::twipsRect(left, top, width, height));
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

// The series inputs under a batch grid: the amount box shows a number at
// the account's decimals ("0.00" for anything else) when it loses the focus,
// a first number that is no number is proposed again at once, and an
// interval that is no number becomes 1.
inline void amountBoxLostFocus(QLineEdit* amount, int decimals)
{
    amount->setText(amountText(amount->text(), decimals).value_or(QStringLiteral("0.00")));
}

inline void keepSeriesInputs(QObject* owner, QLineEdit* amount, QLineEdit* start, QLineEdit* interval,
                             std::function<int()> decimals, std::function<void()> propose)
{
    QObject::connect(amount, &QLineEdit::editingFinished, owner,
                     [amount, decimals] { amountBoxLostFocus(amount, decimals()); });
    QObject::connect(start, &QLineEdit::textChanged, owner, [start, propose] {
        if (!readNumber(start->text()))
            propose();
    });
    QObject::connect(interval, &QLineEdit::textChanged, owner, [interval] {
        if (!readWhole(interval->text()))
            interval->setText(QStringLiteral("1"));
    });
}

} // namespace pv::batches
