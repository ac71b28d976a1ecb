#pragma once
// A user's hand on a window: clicks on grid cells and typing into boxes, the
// keys going to the widget that has the focus; and the windows closed meanwhile
// deleted.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include "platform/grid.h"

namespace pvtest {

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

// Puts the focus on a control of the active window; answers the widget that
// then has it (an editable box's text field), where a user's keys arrive.
inline QWidget* focusOn(QWidget* w)
{
    QApplication::setActiveWindow(w->window());
    w->setFocus();
    return QApplication::focusWidget();
}

// Replaces a box's text as a user does: focus, rub out, type.
inline void typeInto(QComboBox* box, const QString& text)
{
    QWidget* focused = focusOn(box);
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

inline void click(QAbstractButton* b)
{
    QTest::mouseClick(b, Qt::LeftButton);
}

// The texts of a grid column below its heading row.
inline QStringList column(const pv::Grid* g, int c)
{
    QStringList out;
    for (int r = 1; r < g->rows(); ++r)
        out << g->textMatrix(r, c);
    return out;
}

// Windows unloaded with deleteLater are gone.
inline void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace pvtest
