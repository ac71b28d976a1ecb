#pragma once
// Places and sizes of the cheque window's controls in twips. A design gives
// exact twips; the screen holds whole pixels. Each control remembers the
// twips it was given, so reading a control back returns those exact values
// for as long as it has not moved or been resized by a pixel, and the pixel
// place times the twips per pixel once it has.
#include <optional>

class QWidget;

namespace pv::cheque {

struct TwipsRect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    bool operator==(const TwipsRect&) const = default;
};

TwipsRect twipsOf(const QWidget* w);
double leftTwips(const QWidget* w);
double topTwips(const QWidget* w);
double widthTwips(const QWidget* w);
double heightTwips(const QWidget* w);

// Moves and sizes the control; a value left out keeps what it was.
void setTwips(QWidget* w, std::optional<double> left, std::optional<double> top,
              std::optional<double> width = std::nullopt, std::optional<double> height = std::nullopt);
inline void setTwips(QWidget* w, const TwipsRect& r) { setTwips(w, r.left, r.top, r.width, r.height); }

} // namespace pv::cheque
