#pragma once
// The arithmetic of the launcher bar's layouts, in twips: the design places
// of its ten tiles (the vertical layout), the strip across the top of the
// screen (the horizontal layout), its placement when it loads, the right
// panel's width and the place of the panel's picture.
#include <QRect>
#include <QRectF>
#include <QSize>
#include <array>
#include <optional>

namespace pv::launcher {

constexpr int tileCount = 10;
constexpr double tileSide = 1080;

// The tiles in design order; the vertical layout fills two columns row by row.
enum Tile { Image1, Image0, Image2, Image9, Image6, Image3, Image8, Image4, Image7, Image5 };

// Design places of a tile and of its caption label (vertical layout).
QRectF designTile(Tile tile);
QRectF designCaption(Tile tile);

// The launcher's design size.
constexpr double designWidth = 11340;
constexpr double designHeight = 9960;

struct Horizontal {
    QRectF launcher;
    double tileSize = 0;                  // a; the design tile Image9 is a + 30
    std::array<QRectF, tileCount> tiles;  // indexed by Tile
};

// The horizontal layout for a screen of the given size.
Horizontal horizontalLayout(double screenWidth, double screenHeight);

// The left of a picture or label that the horizontal layout puts at the
// launcher's right end.
double rightEndLeft(double launcherWidth, double ownWidth);

// Where the launcher goes when it loads: at the screen's right edge, as
// high as the screen less 700 twips, keeping its width.
QRectF loadPlacement(double screenWidth, double screenHeight, double launcherWidth);

// The web panel after loading: from 350 twips left of the launcher's edge,
// 3500 wide, as high as the launcher less 5000 twips, at its design top.
QRectF webPanelPlace(double launcherHeight);
constexpr double webPanelDesignTop = 7560;

// The right panel leaves room on the left for the tiles; nothing when the
// launcher is too narrow for a panel.
std::optional<double> rightPanelWidth(double launcherWidth, double label3Width);

// The panel's picture: centred at its own size when the panel can hold it,
// otherwise stretched over the whole panel (any unit, pixels in practice).
QRect panelPicturePlace(QSize panel, QSize picture);

} // namespace pv::launcher
