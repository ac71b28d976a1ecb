#pragma once
// A user's hand on a window: clicks on grid cells and typing into boxes, the
// keys going to the widget that has the focus; and the windows closed meanwhile
// deleted.
#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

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

// The characters of a text as a keyboard types them, one key each: a
// character beyond the first plane (a mathematical digit) is one key whose
// text holds both halves of it.
inline QStringList keyTexts(const QString& text)
{
    QStringList out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype width = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        out << text.mid(i, width);
        i += width - 1;
    }
    return out;
}

// One key's character to a widget; one beyond Latin-1 (an Arabic-Indic
// digit, say) arrives as another keyboard layout sends it: its own key with
// its own text.
inline void typeKey(QWidget* w, const QString& character)
{
    const char32_t code = QStringView(character).toUcs4().value(0);
    if (code < 0x100)
        QTest::keyClick(w, char(code));
    else
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key(code), character, Qt::NoModifier);
}

// Types the text key by key into one widget.
inline void typeKeys(QWidget* w, const QString& text)
{
    for (const QString& character : keyTexts(text))
        typeKey(w, character);
}

// Types the text key by key, each key to the widget that has the focus
// then (a grid's first key opens its cell editor, which takes the rest).
inline void typeToFocus(const QString& text)
{
    for (const QString& character : keyTexts(text))
        typeKey(QApplication::focusWidget(), character);
}

// Replaces a box's text as a user does: focus, rub out, type.
inline void typeInto(QComboBox* box, const QString& text)
{
    QWidget* focused = focusOn(box);
    QTest::keyClick(focused, Qt::Key_End);
    for (qsizetype n = box->currentText().size(); n > 0; --n)
        QTest::keyClick(focused, Qt::Key_Backspace);
    typeKeys(focused, text);
}

inline void typeInto(QLineEdit* box, const QString& text)
{
    QApplication::setActiveWindow(box->window());
    box->setFocus();
    QTest::keyClick(box, Qt::Key_End);
    for (qsizetype n = box->text().size(); n > 0; --n)
        QTest::keyClick(box, Qt::Key_Backspace);
    typeKeys(box, text);
}

inline void click(QAbstractButton* b)
{
    QTest::mouseClick(b, Qt::LeftButton);
}

// Opens a drop-down list or a date box's calendar as a user does: a click
// on its arrow, at the box's right end.
inline void clickArrow(QWidget* box)
{
    QApplication::setActiveWindow(box->window());
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 4, box->height() / 2));
}

// A key of the keyboard while the window is in front: it goes through the
// window, where the window's shortcuts and an open list may take it first.
inline void pressKey(QWidget* window, Qt::Key key)
{
    ASSERT_NE(window->windowHandle(), nullptr) << "the window is shown";
    QTest::keyClick(window->windowHandle(), key);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Escape in an open list of the window closes the list and nothing else:
// the window stays with what it holds (`held`, read before and after), and
// its own Escape (which presses `escapeButton`) waits for the next Escape,
// which it then takes.
inline void escapeClosesOnlyTheOpenList(QWidget* window, const std::function<void()>& openList,
                                        QAbstractButton* escapeButton, const std::function<QString()>& held)
{
    openList();
    ASSERT_NE(QApplication::activePopupWidget(), nullptr) << "the list is open";
    const QString before = held();
    // Pressed, not clicked: a button that unloads its window is deleted
    // while "clicked" is still on its way, before it reaches the spy.
    QSignalSpy pressed(escapeButton, &QAbstractButton::pressed);
    QPointer<QWidget> stays(window);
    pressKey(window, Qt::Key_Escape);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the list is closed";
    EXPECT_EQ(pressed.count(), 0) << "the window's own Escape waits";
    ASSERT_TRUE(stays && window->isVisible()) << "the window stays open";
    EXPECT_EQ(held(), before) << "what was typed is kept";
    // The offscreen desktop does not always hand the activation back to
    // the window when its popup closes; a desktop does.
    QApplication::setActiveWindow(window);
    pressKey(window, Qt::Key_Escape);
    EXPECT_EQ(pressed.count(), 1) << "the next Escape is the window's";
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
