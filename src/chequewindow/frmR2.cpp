/*
 * Builds the vertical ruler window: a white strip, the Vruler scale below a grey corner square,
 * and the same host or tool-window rule as frmR1. On load and on each resize it moves to 400 twips
 * left of and above the surface, stretches the scale to its height less 410 twips and realigns the
 * scale's origin with the surface.
 */
#include "chequewindow/frmR2.h"

#include <QFrame>

#include "chequewindow/twipsgeometry.h"
#include "core/lang.h"
#include "core/session.h"
#include "platform/ruler.h"

frmR2::frmR2() : Window(QStringLiteral("frmR2"), pv::cheque::rulerHost())
{
    if (!parentWidget())
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);
    pv::cheque::setTwips(this, 0, 0, 420, 5340);
    Vruler = new pv::Ruler(Qt::Vertical, this);
    Vruler->setObjectName(QStringLiteral("Vruler"));
    Vruler->setForeground(QColor(133, 205, 142));
    // The scale starts 410 twips down, below the 375-twip corner square.
    pv::cheque::setTwips(Vruler, 0, 410, 420, 5340 - 410);
    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setLineWidth(1);
    QPalette sp = Shape1->palette();
    sp.setColor(QPalette::WindowText, QColor(128, 128, 128));
    Shape1->setPalette(sp);
    pv::cheque::setTwips(Shape1, 0, 0, 375, 375);
}

void frmR2::Form_Load()
{
    pv::applyLanguage(pv::session().uiLanguageIndex, *this);
    // The scale gets the window's full width and its height less the 410 twips of the corner.
    pv::cheque::setTwips(Vruler, 0, std::nullopt, pv::cheque::widthTwips(this),
                         pv::cheque::heightTwips(this) - 410);
    if (const QWidget* cheque = pv::cheque::rulerSurface())
        Move(pv::cheque::screenLeftTwips(cheque) - 400, pv::cheque::screenTopTwips(cheque) - 400);
}

int frmR2::Height() const
{
    return int(pv::cheque::heightTwips(this) + 0.5);
}

void frmR2::setHeightTwips(double height)
{
    // Only the height changes; left, top and width keep their values.
    pv::cheque::setTwips(this, std::nullopt, std::nullopt, std::nullopt, height);
}

void frmR2::Form_Resize()
{
    if (const QWidget* cheque = pv::cheque::rulerSurface())
        Move(pv::cheque::screenLeftTwips(cheque) - 400, pv::cheque::screenTopTwips(cheque) - 400);
    pv::cheque::setTwips(Vruler, std::nullopt, std::nullopt, std::nullopt, pv::cheque::heightTwips(this) - 410);
    // Aligned after the move and the resize, so the origin reflects the window's final place.
    pv::cheque::alignToSurface(Vruler);
}

void frmR2::resizeEvent(QResizeEvent* e)
{
    pv::Window::resizeEvent(e);
    Form_Resize();
}

void frmR2::moveEvent(QMoveEvent* e)
{
    pv::Window::moveEvent(e);
    pv::cheque::alignToSurface(Vruler);
}
