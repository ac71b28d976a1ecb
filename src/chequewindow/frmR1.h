#pragma once
// The horizontal ruler of the layout designer: a white strip along the top
// edge of the cheque window, whose scale starts at the cheque's left edge
// and marks the mouse pointer. Loading it shows the vertical ruler frmR2;
// unloading it unloads that one too. Both stand as children in the window
// they are given (the cheque window's frame), so they follow the cheque on
// every window system.
#include "platform/window.h"

namespace pv {
class Ruler;
}

namespace pv::cheque {

// The surface the rulers measure (the cheque window): its client twips are
// what the pointer feed gives, and the rulers stand 400 twips left of and
// above its top left corner. The designer names it, and the window the
// rulers stand in, before it shows them.
void setRulerSurface(QWidget* surface, QWidget* host);
QWidget* rulerSurface();
QWidget* rulerHost();

// A widget's place on the screen in twips, for children and top-level
// windows alike.
int screenLeftTwips(const QWidget* w);
int screenTopTwips(const QWidget* w);
void moveToScreenTwips(QWidget* w, double leftTwips, double topTwips);

// Gives the ruler the pixel (along it) at which the surface's zero lies.
void alignToSurface(pv::Ruler* ruler);

} // namespace pv::cheque

class frmR1 : public pv::Window {
    Q_OBJECT
public:
    frmR1();

    pv::Ruler* HRuler = nullptr;

    void Form_Load() override;
    void Form_Resize();
    void Form_Unload(bool& cancel) override;

    // Place on the screen and size, twips.
    int Left() const { return pv::cheque::screenLeftTwips(this); }
    int Top() const { return pv::cheque::screenTopTwips(this); }
    void Move(double left, double top) { pv::cheque::moveToScreenTwips(this, left, top); }
    int Width() const;
    void setWidthTwips(double width);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
};
