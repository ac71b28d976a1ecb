/*
 * Paints a white ruler widget with millimetre ticks, centimetre labels and a mark at the pointer.
 * setOrigin and setPointer store a position and repaint only when it changes. paintEvent maps
 * surface twips to the ruler's pixels afresh on each paint, measuring from origin_.
 */
#include "platform/ruler.h"

#include <QPaintEvent>
#include <QPainter>
#include <cmath>

#include "platform/window.h"

namespace pv {

namespace {

// 1440 twips to the inch and 2.54 cm to the inch give about 566.9 twips per centimetre.
constexpr double twipsPerCentimetre = 1440.0 / 2.54;

} // namespace

Ruler::Ruler(Qt::Orientation orientation, QWidget* parent) : QWidget(parent), orientation_(orientation)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);
}

void Ruler::setOrigin(int px)
{
    if (origin_ == px)
        return;
    origin_ = px;
    update();
}

void Ruler::setPointer(double twips)
{
    // An equal value skips the repaint; the first call always stores, since pointer_ starts empty.
    if (pointer_ && *pointer_ == twips)
        return;
    pointer_ = twips;
    update();
}

std::optional<int> Ruler::pointerPixel() const
{
    if (!pointer_)
        return std::nullopt;
    return origin_ + twipsToPx(*pointer_);
}

void Ruler::setForeground(const QColor& c)
{
    foreground_ = c;
    update();
}

void Ruler::paintEvent(QPaintEvent* e)
{
    QPainter painter(this);
    painter.fillRect(e->rect(), palette().color(QPalette::Window));
    const bool horizontal = orientation_ == Qt::Horizontal;
    const int length = horizontal ? width() : height();
    const int depth = horizontal ? height() : width();
    // Ticks grow from the ruler's far edge (the bottom when horizontal, the right when vertical)
    // towards its label side. `from` and `to` are distances from that edge.
    auto line = [&](int along, int from, int to) {
        if (horizontal)
            painter.drawLine(along, depth - from, along, depth - to);
        else
            painter.drawLine(depth - from, along, depth - to, along);
    };

    painter.setPen(foreground_);
    QFont f = font();
    f.setPixelSize(std::max(6, depth / 3));
    painter.setFont(f);
    const double pxPerMm = twipsPerCentimetre / 10.0 / twipsPerPixel;
    // floor and ceil include a partly visible millimetre at each end. The first millimetre is
    // negative when the origin lies inside the ruler.
    const int firstMm = int(std::floor(-origin_ / pxPerMm));
    const int lastMm = int(std::ceil((length - origin_) / pxPerMm));
    for (int mm = firstMm; mm <= lastMm; ++mm) {
        const int at = origin_ + int(std::lround(mm * pxPerMm));
        const bool cm = mm % 10 == 0;
        // Centimetres get half the depth, every fifth millimetre a third, the rest a fifth. The %
        // tests hold for negatives too: -10 % 10 == 0 and -5 % 5 == 0. Only centimetres at or
        // after zero get a label.
        const int tick = cm ? depth / 2 : (mm % 5 == 0 ? depth / 3 : depth / 5);
        line(at, 0, tick);
        if (cm && mm >= 0) {
            const QString label = QString::number(mm / 10);
            if (horizontal)
                painter.drawText(at + 2, f.pixelSize() + 1, label);
            else
                painter.drawText(1, at + f.pixelSize() + 1, label);
        }
    }
    if (const auto at = pointerPixel()) {
        painter.setPen(QPen(foreground_.darker(160), 1));
        line(*at, 0, depth);
    }
}

} // namespace pv
