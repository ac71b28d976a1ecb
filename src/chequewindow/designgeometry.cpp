/*
 * Places the designer's grab handles and moves or resizes a field with the mouse through
 * FieldDrag. beginMove or beginResize reads the field in twips and converts it to screen pixels.
 * follow changes that pixel rectangle as the pointer moves. drop converts it back to twips and
 * applies it, ordering crossed edges. Handle indices are clamped before they index the fixed
 * tables.
 */
#include "chequewindow/designgeometry.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

#include "chequewindow/twipsgeometry.h"
#include "platform/window.h"

namespace pv::cheque {

namespace {

// Entries go clockwise from the top left in the order left, top, right, bottom, so handle 6
// (bottom left) moves the left and bottom edges.
constexpr HandleEdges edgesOf[handleCount] = {
    {true, true, false, false},  {false, true, false, false}, {false, true, true, false},
    {false, false, true, false}, {false, false, true, true},  {false, false, false, true},
    {true, false, false, true},  {true, false, false, false},
};

constexpr Qt::CursorShape cursorOf[handleCount] = {
    Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor,
    Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor,
};

} // namespace

HandleEdges handleEdges(int handle)
{
    // Out-of-range indices are clamped: -1 reads as 0 and 9 as 7.
    return edgesOf[std::clamp(handle, 0, handleCount - 1)];
}

Qt::CursorShape handleCursor(int handle)
{
    return cursorOf[std::clamp(handle, 0, handleCount - 1)];
}

std::array<QPointF, handleCount> handlePlaces(const CRect& r, double handleWidthTwips, double handleHeightTwips)
{
    // Half sizes use integer division after rounding: a 75-twip handle gives 37.
    const int hw = roundHalfEven(handleWidthTwips) / 2;
    const int hh = roundHalfEven(handleHeightTwips) / 2;
    const int px = roundHalfEven(twipsPerPixel / 2.0);
    const int py = px;
    const double l = r.Left, t = r.Top, w = r.Width(), h = r.Height();
    const QPointF centres[handleCount] = {
        {l + px, t + py},         {l + w / 2, t + py},     {l + w - px, t + py}, {l + w - px, t + h / 2},
        {l + w - px, t + h - py}, {l + w / 2, t + h - py}, {l + px, t + h - py}, {l + px, t + h / 2},
    };
    std::array<QPointF, handleCount> out;
    for (int i = 0; i < handleCount; ++i)
        out[i] = centres[i] - QPointF(hw, hh);
    return out;
}

void FieldDrag::select(const QWidget* field)
{
    rect_.SetRectToCtrl(field);
}

void FieldDrag::beginMove(const QWidget* field, QPoint cursor)
{
    rect_.SetRectToCtrl(field);
    rect_.TwipsToScreen(field);
    // The grab offset keeps the pointer at the same spot within the field while it moves.
    grabOffset_ = cursor - QPoint(rect_.Left, rect_.Top);
    mode_ = Moving;
}

void FieldDrag::beginResize(const QWidget* field, int handle)
{
    rect_.SetRectToCtrl(field);
    rect_.TwipsToScreen(field);
    handle_ = std::clamp(handle, 0, handleCount - 1);
    mode_ = Resizing;
}

void FieldDrag::follow(QPoint cursor)
{
    switch (mode_) {
    case Moving: {
        const int w = rect_.Width();
        const int h = rect_.Height();
        rect_.Left = cursor.x() - grabOffset_.x();
        rect_.Top = cursor.y() - grabOffset_.y();
        rect_.Right = rect_.Left + w;
        rect_.Bottom = rect_.Top + h;
        break;
    }
    case Resizing: {
        // Only the handle's own edges follow the pointer; they may cross, and drop orders them
        // again.
        const HandleEdges e = handleEdges(handle_);
        if (e.left)
            rect_.Left = cursor.x();
        if (e.right)
            rect_.Right = cursor.x();
        if (e.top)
            rect_.Top = cursor.y();
        if (e.bottom)
            rect_.Bottom = cursor.y();
        break;
    }
    case None:
        break;
    }
}

bool FieldDrag::drop(QWidget* field)
{
    if (mode_ == None)
        return false;
    // Pass the field the drag began with, because its parent mapped the pixels both ways.
    rect_.ScreenToTwips(field);
    rect_.SetCtrlToRect(field);
    mode_ = None;
    return true;
}

QPoint confine(QPoint p, const QRect& area)
{
    if (area.isEmpty())
        return p;
    // QRect's right() and bottom() are the last pixels inside, so the point stays within the area;
    // an empty area leaves it unchanged.
    return QPoint(std::clamp(p.x(), area.left(), area.right()), std::clamp(p.y(), area.top(), area.bottom()));
}

bool nudge(QWidget* box, int key)
{
    switch (key) {
    case Qt::Key_Left: setTwips(box, leftTwips(box) - nudgeTwips, std::nullopt); return true;
    case Qt::Key_Right: setTwips(box, leftTwips(box) + nudgeTwips, std::nullopt); return true;
    case Qt::Key_Up: setTwips(box, std::nullopt, topTwips(box) - nudgeTwips); return true;
    case Qt::Key_Down: setTwips(box, std::nullopt, topTwips(box) + nudgeTwips); return true;
    default: return false;
    }
}

int fieldAt(const QVector<QWidget*>& candidates, double xTwips, double yTwips)
{
    CRect r;
    // Where fields overlap, the earlier candidate wins.
    for (int i = 0; i < candidates.size(); ++i) {
        r.SetRectToCtrl(candidates[i]);
        if (r.PtInRect(xTwips, yTwips))
            return i;
    }
    return -1;
}

bool isStartingNumber(const QString& text)
{
    // Only ASCII digits count: "012345" passes and "12345" fails.
    return text.size() == 6 && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace pv::cheque
