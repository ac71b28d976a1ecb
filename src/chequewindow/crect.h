#pragma once
// The rectangle of the field being dragged in the layout designer. Its unit
// depends on the use: twips in the client coordinates of the field's parent
// window, or whole pixels on the screen while the field is being dragged.
// Whole numbers are reached by taking the nearest one, a half going to the
// even neighbour.
#include <QRect>

class QWidget;

namespace pv::cheque {

class CRect {
public:
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int Width() const { return Right - Left; }
    void setWidth(int w) { Right = Left + w; }
    int Height() const { return Bottom - Top; }
    void setHeight(int h) { Bottom = Top + h; }

    // Reads the control's rectangle in twips, relative to its parent.
    void SetRectToCtrl(const QWidget* ctrl);
    // Orders the rectangle, then moves and sizes the control to it in one
    // step (twips).
    void SetCtrlToRect(QWidget* ctrl);
    // Twips in the client coordinates of the control's parent to pixels on
    // the screen, and back.
    void TwipsToScreen(const QWidget* ctrl);
    void ScreenToTwips(const QWidget* ctrl);
    // Swaps edges that were dragged past each other.
    void NormalizeRect();
    // Left <= x < Right and Top <= y < Bottom: a point on the right or
    // bottom edge lies outside.
    bool PtInRect(double x, double y) const;

    // The rectangle as the toolkit takes it (pixels), ordered.
    QRect toQRect() const;
};

// Nearest whole number, a half going to the even neighbour.
int roundHalfEven(double v);

} // namespace pv::cheque
