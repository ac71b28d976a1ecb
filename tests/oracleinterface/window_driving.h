#pragma once
// Driving the interface windows as a user does: clicks and double clicks on
// grid cells, typing into the box that has the focus, and what a grid column
// shows.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include "platform/grid.h"

namespace fitest {

inline QPoint centreOf(pv::Grid* g, int r, int c)
{
    QTableView* v = g->view();
    return v->visualRect(v->model()->index(r, c)).center();
}

inline void clickCell(pv::Grid* g, int r, int c)
{
    QTest::mouseClick(g->view()->viewport(), Qt::LeftButton, {}, centreOf(g, r, c));
}

inline void doubleClickCell(pv::Grid* g, int r, int c)
{
    clickCell(g, r, c);
    QTest::mouseDClick(g->view()->viewport(), Qt::LeftButton, {}, centreOf(g, r, c));
    QTest::mouseRelease(g->view()->viewport(), Qt::LeftButton, {}, centreOf(g, r, c));
}

inline void click(QAbstractButton* b)
{
    QTest::mouseClick(b, Qt::LeftButton);
}

// Replaces a box's text as a user does: focus, rub out, type.
// Keys to the widget that has the focus once the combo box is chosen, as a
// user's keys arrive.
inline void typeInto(QComboBox* box, const QString& text)
{
    QApplication::setActiveWindow(box->window());
    box->setFocus();
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused, Qt::Key_End);
    for (qsizetype n = box->currentText().size(); n > 0; --n)
        QTest::keyClick(focused, Qt::Key_Backspace);
    QTest::keyClicks(focused, text);
}

inline void typeInto(QLineEdit* box, const QString& text)
{
    QApplication::setActiveWindow(box->window());
    box->setFocus();
    QTest::keyClick(box, Qt::Key_End);
    for (qsizetype n = box->text().size(); n > 0; --n)
        QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
}

inline void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline QStringList column(const pv::Grid* g, int c)
{
    QStringList out;
    for (int r = 1; r < g->rows(); ++r)
        out << g->textMatrix(r, c);
    return out;
}

} // namespace fitest
