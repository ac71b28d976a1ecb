/*
 * Holds the ruler placement helpers and the horizontal ruler window. The measured surface and the
 * host window are kept in function-local QPointers, which become null when those widgets are
 * destroyed. Screen positions are converted between pixels and twips for child and top-level
 * widgets alike. alignToSurface maps the surface's top-left corner into ruler coordinates and sets
 * it as the scale's origin. frmR1 calls it on every move and resize, and loading frmR1 also shows
 * frmR2, while unloading it unloads frmR2.
 */
#include "chequewindow/frmR1.h"

#include <QPointer>

#include "chequewindow/frmR2.h"
#include "chequewindow/twipsgeometry.h"
#include "core/lang.h"
#include "core/session.h"
#include "platform/ruler.h"

namespace pv::cheque {

namespace {

QPointer<QWidget>& surface()
{
    static QPointer<QWidget> s;
    return s;
}

QPointer<QWidget>& host()
{
    static QPointer<QWidget> h;
    return h;
}

} // namespace

void setRulerSurface(QWidget* s, QWidget* h)
{
    surface() = s;
    host() = h;
}

QWidget* rulerSurface()
{
    return surface();
}

QWidget* rulerHost()
{
    return host();
}

int screenLeftTwips(const QWidget* w)
{
    // The widget's top-left corner is mapped to global pixels, then converted to twips.
    return pxToTwips(w->mapToGlobal(QPoint(0, 0)).x());
}

int screenTopTwips(const QWidget* w)
{
    return pxToTwips(w->mapToGlobal(QPoint(0, 0)).y());
}

void moveToScreenTwips(QWidget* w, double leftTwips, double topTwips)
{
    const QPoint onScreen(twipsToPx(leftTwips), twipsToPx(topTwips));
    // A top-level window moves in screen coordinates and a child moves in its parent's, so the
    // screen point is mapped into the parent first.
    const QWidget* parent = w->isWindow() ? nullptr : w->parentWidget();
    w->move(parent ? parent->mapFromGlobal(onScreen) : onScreen);
}

void alignToSurface(pv::Ruler* ruler)
{
    const QWidget* s = rulerSurface();
    if (!ruler || !s)
        return;
    // Only the coordinate along the ruler is used; for example, with the surface at global x 500
    // and the ruler at global x 470, the origin is pixel 30.
    const QPoint zero = ruler->mapFromGlobal(s->mapToGlobal(QPoint(0, 0)));
    ruler->setOrigin(ruler->orientation() == Qt::Horizontal ? zero.x() : zero.y());
}

} // namespace pv::cheque

namespace {

const QColor rulerInk(133, 205, 142);

// A ruler window stands as a child of the rulers' host when there is one,
// else as a borderless tool window of its own.
QWidget* hostOrNull()
{
    return pv::cheque::rulerHost();
}

} // namespace

frmR1::frmR1() : Window(QStringLiteral("frmR1"), hostOrNull())
{
    // With no host, the ruler stands as a frameless tool window of its own.
    if (!parentWidget())
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);
    pv::cheque::setTwips(this, 0, 0, 8280, 390);
    HRuler = new pv::Ruler(Qt::Horizontal, this);
    HRuler->setObjectName(QStringLiteral("HRuler"));
    HRuler->setForeground(rulerInk);
    // The ruler starts 420 twips in, which is frmR2's width, leaving the corner to the vertical
    // ruler.
    pv::cheque::setTwips(HRuler, 420, 0, 8280 - 420, 390);
}

void frmR1::Form_Load()
{
    pv::applyLanguage(pv::session().uiLanguageIndex, *this);
    frmR2& vertical = pv::form<frmR2>();
    vertical.show();
    vertical.raise();
    vertical.Move(Left(), Top());
}

int frmR1::Width() const
{
    return int(pv::cheque::widthTwips(this) + 0.5);
}

void frmR1::setWidthTwips(double width)
{
    pv::cheque::setTwips(this, std::nullopt, std::nullopt, width);
}

void frmR1::Form_Resize()
{
    const double w = pv::cheque::widthTwips(this);
    // The scale keeps the 420-twip offset, follows the window's width and takes its full height;
    // the vertical ruler is then moved to this window's corner if it is loaded.
    pv::cheque::setTwips(HRuler, std::nullopt, 0, w - 420, pv::cheque::heightTwips(this));
    if (pv::Forms::isLoaded<frmR2>())
        pv::form<frmR2>().Move(Left(), Top());
    pv::cheque::alignToSurface(HRuler);
}

void frmR1::Form_Unload(bool& cancel)
{
    (void)cancel;
    pv::Forms::unload<frmR2>();
}

void frmR1::resizeEvent(QResizeEvent* e)
{
    pv::Window::resizeEvent(e);
    Form_Resize();
}

void frmR1::moveEvent(QMoveEvent* e)
{
    pv::Window::moveEvent(e);
    pv::cheque::alignToSurface(HRuler);
}
