#pragma once
// The vertical ruler of the layout designer: a white strip along the left
// edge of the cheque window, whose scale starts at the cheque's top edge
// and marks the mouse pointer; a grey square marks the corner where the two
// rulers meet. It stands 400 twips left of and above the cheque and goes
// back there whenever it is resized.
#include "chequewindow/frmR1.h"

class QFrame;

class frmR2 : public pv::Window {
    Q_OBJECT
public:
    frmR2();

    pv::Ruler* Vruler = nullptr;
    QFrame* Shape1 = nullptr;   // the corner square

    void Form_Load() override;
    void Form_Resize();

    int Left() const { return pv::cheque::screenLeftTwips(this); }
    int Top() const { return pv::cheque::screenTopTwips(this); }
    void Move(double left, double top) { pv::cheque::moveToScreenTwips(this, left, top); }
    int Height() const;
    void setHeightTwips(double height);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
};
