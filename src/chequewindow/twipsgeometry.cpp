/*
 * Keeps the twips each control was given as dynamic properties beside its pixel geometry. setTwips
 * writes both; the readers trust the stored twips only while they still convert to the control's
 * current pixels, and otherwise convert the pixels.
 */
#include "chequewindow/twipsgeometry.h"

#include <QVariant>
#include <QWidget>

#include "platform/window.h"

namespace pv::cheque {

namespace {

// Indexed by part: 0 left, 1 top, 2 width, 3 height, the order pixels() and setTwips also use.
const char* const names[4] = {"pvTwipsLeft", "pvTwipsTop", "pvTwipsWidth", "pvTwipsHeight"};

int pixels(const QWidget* w, int part)
{
    switch (part) {
    case 0: return w->x();
    case 1: return w->y();
    case 2: return w->width();
    default: return w->height();
    }
}

double twipsPart(const QWidget* w, int part)
{
    const int px = pixels(w, part);
    const QVariant kept = w->property(names[part]);
    // A stored left of 1000 is returned as 1000 while twipsToPx(1000) equals x(); after a
    // one-pixel move the two no longer match, and x() is converted instead.
    if (kept.isValid() && twipsToPx(kept.toDouble()) == px)
        return kept.toDouble();
    return pxToTwips(px);
}

} // namespace

TwipsRect twipsOf(const QWidget* w)
{
    return {twipsPart(w, 0), twipsPart(w, 1), twipsPart(w, 2), twipsPart(w, 3)};
}

double leftTwips(const QWidget* w) { return twipsPart(w, 0); }
double topTwips(const QWidget* w) { return twipsPart(w, 1); }
double widthTwips(const QWidget* w) { return twipsPart(w, 2); }
double heightTwips(const QWidget* w) { return twipsPart(w, 3); }

void setTwips(QWidget* w, std::optional<double> left, std::optional<double> top, std::optional<double> width,
              std::optional<double> height)
{
    const std::optional<double> parts[4] = {left, top, width, height};
    int px[4];
    for (int i = 0; i < 4; ++i) {
        if (parts[i]) {
            // A negative size is no size, as the toolkit would take it.
            const double v = i >= 2 && *parts[i] < 0 ? 0 : *parts[i];
            w->setProperty(names[i], v);
            px[i] = twipsToPx(v);
        } else {
            px[i] = pixels(w, i);
        }
    }
    w->setGeometry(px[0], px[1], px[2], px[3]);
}

} // namespace pv::cheque
