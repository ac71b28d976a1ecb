#pragma once
// A ruler along the top or left edge of a design surface: a scale in
// centimetres (millimetre ticks) and a mark where the mouse pointer is.
// Positions given to it are twips of the surface; the ruler is told where
// the surface's zero lies in its own pixels, so the scale and the mark line
// up with the surface wherever the ruler stands.
#include <QColor>
#include <QWidget>
#include <optional>

namespace pv {

class Ruler : public QWidget {
    Q_OBJECT
public:
    explicit Ruler(Qt::Orientation orientation, QWidget* parent = nullptr);

    Qt::Orientation orientation() const { return orientation_; }

    // The ruler's pixel (along it) at which the surface's zero lies.
    void setOrigin(int px);
    int origin() const { return origin_; }

    // Marks the pointer's position (twips of the surface along the ruler).
    void setPointer(double twips);
    std::optional<double> pointer() const { return pointer_; }
    // The pixel of the ruler at which the pointer mark stands.
    std::optional<int> pointerPixel() const;

    void setForeground(const QColor& c);
    QColor foreground() const { return foreground_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    Qt::Orientation orientation_;
    int origin_ = 0;
    std::optional<double> pointer_;
    QColor foreground_ = Qt::black;
};

} // namespace pv
