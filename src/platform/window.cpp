#include "platform/window.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>

namespace pv {

namespace {
const char* indexProperty = "pvControlIndex";

Window::ModalDriver& modalDriver()
{
    static Window::ModalDriver d;
    return d;
}

// Escape while a list, a calendar or a menu is popped up over a window is
// the popup's: it closes the popup and nothing else. The toolkit tries a
// window's own shortcuts before the popup sees the key, so a window whose
// Escape shortcut closes it would go, with everything typed into it, at the
// Escape meant for one of its lists. Claiming the key here hands it to the
// popup, for every window at once.
class EscapeStaysInPopups : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::ShortcutOverride || !QApplication::activePopupWidget())
            return false;
        const auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() != Qt::Key_Escape || (k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        e->accept();
        return true;
    }
};

void keepEscapeInPopups()
{
    static QPointer<QObject> filter;
    if (filter || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    filter = new EscapeStaysInPopups(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}
} // namespace

void setControlIndex(QObject* control, int index)
{
    control->setProperty(indexProperty, index);
}

int controlIndex(const QObject* control)
{
    QVariant v = control->property(indexProperty);
    return v.isValid() ? v.toInt() : -1;
}

void keepTextSide(QWidget* control)
{
    if (auto* l = qobject_cast<QLabel*>(control))
        l->setAlignment(l->alignment() | Qt::AlignAbsolute);
}

void centreOnScreen(QWidget* window)
{
    if (const QScreen* screen = window->screen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

bool setCaption(QObject* control, const QString& text)
{
    if (auto* w = qobject_cast<Window*>(control)) { w->setWindowTitle(text); return true; }
    if (auto* l = qobject_cast<QLabel*>(control)) {
        // A caption in another script stays where it was placed, off the
        // field beside it.
        keepTextSide(l);
        l->setText(text);
        return true;
    }
    if (auto* b = qobject_cast<QAbstractButton*>(control)) { b->setText(text); return true; }
    if (auto* g = qobject_cast<QGroupBox*>(control)) { g->setTitle(text); return true; }
    if (auto* m = qobject_cast<QMenu*>(control)) { m->setTitle(text); return true; }
    if (auto* a = qobject_cast<QAction*>(control)) { a->setText(text); return true; }
    return false;
}

void setBackgroundColor(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    p.setColor(QPalette::Button, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

QString captionOf(const QObject* control)
{
    if (auto* w = qobject_cast<const Window*>(control)) return w->windowTitle();
    if (auto* l = qobject_cast<const QLabel*>(control)) return l->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(control)) return b->text();
    if (auto* g = qobject_cast<const QGroupBox*>(control)) return g->title();
    if (auto* m = qobject_cast<const QMenu*>(control)) return m->title();
    if (auto* a = qobject_cast<const QAction*>(control)) return a->text();
    return {};
}

Window::Window(const QString& name, QWidget* parent) : QWidget(parent)
{
    setObjectName(name);
    setWindowTitle(name);
    keepEscapeInPopups();
}

Window::~Window() = default;

QList<QObject*> Window::controls() const
{
    QList<QObject*> out;
    for (QObject* o : findChildren<QObject*>())
        if (!o->objectName().isEmpty() && (o->isWidgetType() || qobject_cast<QAction*>(o)))
            out << o;
    return out;
}

QObject* Window::control(const QString& name, int index, Qt::CaseSensitivity cs) const
{
    for (QObject* o : controls()) {
        if (o->objectName().compare(name, cs) != 0)
            continue;
        if (controlIndex(o) == index)
            return o;
    }
    return nullptr;
}

void Window::setModalDriver(ModalDriver d)
{
    modalDriver() = std::move(d);
}

void Window::showModeless(QWidget* owner)
{
    if (owner && parentWidget() != owner && !parentWidget()) {
        Qt::WindowFlags f = windowFlags();
        setParent(owner, f | Qt::Window);
    }
    show();
    raise();
    activateWindow();
}

void Window::showModal(QWidget* owner)
{
    if (owner && !parentWidget()) {
        Qt::WindowFlags f = windowFlags();
        setParent(owner, f | Qt::Window);
    }
    modalShowing_ = true;
    if (modalDriver()) {
        QPointer<Window> self(this);
        modalDriver()(*this);
        if (self)
            modalShowing_ = false;
        return;
    }
    setWindowModality(Qt::ApplicationModal);
    show();
    QEventLoop loop;
    QPointer<Window> self(this);
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    while (self && isVisible())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    if (self) {
        modalShowing_ = false;
        setWindowModality(Qt::NonModal);
    }
}

bool Window::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate)
        Form_Activate();
    return QWidget::event(e);
}

void Window::closeEvent(QCloseEvent* e)
{
    if (unloading_) {
        e->accept();
        return;
    }
    // Closing a window unloads it, like the close box of the original.
    bool cancel = false;
    Form_Unload(cancel);
    if (cancel) {
        e->ignore();
        return;
    }
    e->accept();
    hide();
    unloading_ = true;
    Forms::forget(this);
    deleteLater();
}

std::unordered_map<std::type_index, QPointer<Window>>& Forms::instances()
{
    static std::unordered_map<std::type_index, QPointer<Window>> m;
    return m;
}

bool Forms::unloadWindow(Window* w)
{
    if (!w)
        return true;
    if (!w->unloading_) {
        bool cancel = false;
        w->Form_Unload(cancel);
        if (cancel)
            return false;
        w->unloading_ = true;
    }
    w->hide();
    delete w;   // the registry's QPointer clears itself
    return true;
}

void Forms::forget(Window* w)
{
    for (auto& [type, p] : instances())
        if (p == w)
            p = nullptr;
}

void Forms::unloadAll()
{
    auto& m = instances();
    for (auto& [type, w] : m) {
        if (w) {
            w->unloading_ = true;
            // Hidden first, so that the focus leaves its controls while the
            // window is still whole: a control losing the focus may call
            // back into the window, which its destructor has already taken
            // apart by the time the toolkit hides it.
            w->hide();
            delete w.data();
        }
    }
    m.clear();
}

} // namespace pv
