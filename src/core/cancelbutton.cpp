/*
 * Makes Escape press a dialog's Cancel button. A filter on the window catches Escape key presses
 * that reach the window and clicks the button. The filter is parented to the window, so it lasts
 * as long as the window.
 */
#include "core/cancelbutton.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPointer>

namespace pv {

namespace {

class EscapePresses : public QObject {
public:
    EscapePresses(QWidget* window, QAbstractButton* button) : QObject(window), button_(button) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        // QPointer turns null once the button is deleted, so Escape then passes on unhandled
        // instead of clicking a dangling pointer.
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape && button_) {
            button_->click();
            return true;
        }
        return false;
    }

private:
    QPointer<QAbstractButton> button_;
};

} // namespace

void setCancelButton(QWidget* window, QAbstractButton* button)
{
    window->installEventFilter(new EscapePresses(window, button));
}

} // namespace pv
