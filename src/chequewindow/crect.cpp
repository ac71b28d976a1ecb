/*
 * Converts the designer's field rectangle between a control's twips geometry and screen pixels,
 * rounding halves to even, and keeps its edges ordered.
 */
#include "chequewindow/crect.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

#include "chequewindow/twipsgeometry.h"
#include "platform/window.h"

namespace pv::cheque {

// 2.5 gives 2, 3.5 gives 4, and -0.5 gives 0 (floor -1, rest 0.5, and -1 is odd).
int roundHalfEven(double v)
{
    const double f = std::floor(v);
    const double rest = v - f;
    double r = f;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(f, 2.0) != 0.0))
        r = f + 1;
    return int(r);
}

void CRect::SetRectToCtrl(const QWidget* ctrl)
{
    const TwipsRect t = twipsOf(ctrl);
    Left = roundHalfEven(t.left);
    Top = roundHalfEven(t.top);
    // Right is rounded from left plus width, not built from rounded parts: left 10.5 and width
    // 10.5 give Left 10 and Right 21, a width of 11.
    Right = roundHalfEven(t.left + t.width);
    Bottom = roundHalfEven(t.top + t.height);
}

void CRect::SetCtrlToRect(QWidget* ctrl)
{
    NormalizeRect();
    setTwips(ctrl, Left, Top, Width(), Height());
}

void CRect::TwipsToScreen(const QWidget* ctrl)
{
    // Divides by twipsPerPixel and rounds, then maps from the parent's client area to the screen;
    // a control without a parent keeps its local pixels.
    const QPoint topLeft(roundHalfEven(double(Left) / twipsPerPixel), roundHalfEven(double(Top) / twipsPerPixel));
    const QPoint bottomRight(roundHalfEven(double(Right) / twipsPerPixel),
                             roundHalfEven(double(Bottom) / twipsPerPixel));
    const QWidget* parent = ctrl->parentWidget();
    const QPoint a = parent ? parent->mapToGlobal(topLeft) : topLeft;
    const QPoint b = parent ? parent->mapToGlobal(bottomRight) : bottomRight;
    Left = a.x();
    Top = a.y();
    Right = b.x();
    Bottom = b.y();
}

void CRect::ScreenToTwips(const QWidget* ctrl)
{
    const QWidget* parent = ctrl->parentWidget();
    const QPoint a = parent ? parent->mapFromGlobal(QPoint(Left, Top)) : QPoint(Left, Top);
    const QPoint b = parent ? parent->mapFromGlobal(QPoint(Right, Bottom)) : QPoint(Right, Bottom);
    // Whole pixels are multiplied by twipsPerPixel, so a round trip loses any twips that fall
    // between pixels.
    Left = a.x() * twipsPerPixel;
    Top = a.y() * twipsPerPixel;
    Right = b.x() * twipsPerPixel;
    Bottom = b.y() * twipsPerPixel;
}

void CRect::NormalizeRect()
{
    if (Right < Left)
        std::swap(Left, Right);
    if (Bottom < Top)
        std::swap(Top, Bottom);
}

bool CRect::PtInRect(double x, double y) const
{
    // An unordered rectangle holds no point.
    return Left <= x && x < Right && Top <= y && y < Bottom;
}

QRect CRect::toQRect() const
{
    CRect r = *this;
    r.NormalizeRect();
    return QRect(r.Left, r.Top, r.Width(), r.Height());
}

} // namespace pv::cheque
