#pragma once
// The geometry of the layout designer's hand: the eight grab handles around
// the selected field, moving and resizing a field with the mouse, the arrow
// keys that nudge it, and the hit test of a press on the cheque window.
// Plain code that the cheque window calls, so that it is tested without a
// person at the mouse.
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QVector>
#include <array>

#include "chequewindow/crect.h"

class QWidget;

namespace pv::cheque {

// ---- Grab handles: 0 top left, then clockwise to 7 middle of the left edge.
constexpr int handleCount = 8;
constexpr int handleSizePx = 5;
constexpr int nudgeTwips = 20;

struct HandleEdges {
    bool left, top, right, bottom;
};
HandleEdges handleEdges(int handle);
Qt::CursorShape handleCursor(int handle);

// The top left corners (twips) of the eight handles of a field whose
// rectangle is `r` (twips), for handles of the given size (twips): each
// handle is centred half a pixel inside the field's edge.
std::array<QPointF, handleCount> handlePlaces(const CRect& r, double handleWidthTwips, double handleHeightTwips);

// ---- Dragging a field: the rectangle in screen pixels while the mouse
// moves, and the field's new place in twips when the button is released.
class FieldDrag {
public:
    enum Mode { None = 0, Moving = 1, Resizing = 2 };

    Mode mode() const { return mode_; }
    int handle() const { return handle_; }
    // The field's rectangle: screen pixels during a drag, twips after it.
    const CRect& rect() const { return rect_; }

    // Reads the field's rectangle (twips), as for placing its handles.
    void select(const QWidget* field);
    // Starts moving the field; `cursor` is the pointer on the screen.
    void beginMove(const QWidget* field, QPoint cursor);
    // Starts resizing the field by one of its handles.
    void beginResize(const QWidget* field, int handle);
    // The pointer moved (screen pixels): the outline follows it.
    void follow(QPoint cursor);
    // The left button was released: the field takes the outline's place in
    // twips, edges dragged past each other ordered again. False when no
    // drag was going on.
    bool drop(QWidget* field);
    // Ends a drag without moving the field.
    void cancel() { mode_ = None; }

private:
    Mode mode_ = None;
    int handle_ = 0;
    QPoint grabOffset_;
    CRect rect_;
};

// The pointer as the drag sees it: held inside `area` (screen pixels), as a
// cursor confined to the cheque window would be.
QPoint confine(QPoint p, const QRect& area);

// Moves the box by 20 twips for an arrow key; false for any other key.
bool nudge(QWidget* box, int key);

// The first candidate whose rectangle (twips, in the coordinates they
// share) holds the point (twips); -1 when none does.
int fieldAt(const QVector<QWidget*>& candidates, double xTwips, double yTwips);

// A starting cheque number of exactly six digits.
bool isStartingNumber(const QString& text);

} // namespace pv::cheque
