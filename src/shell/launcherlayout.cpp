/*
 * Computes launcher bar places in twips, with no widgets involved. In the vertical layout a tile's
 * design place follows from its enum index: column index % 2, row index / 2, with captions centred
 * beneath. The horizontal layout is a strip one seventh of the screen high whose tiles are placed
 * left to right in rowOrder. The remaining functions place the launcher, its web panel, the right
 * panel and that panel's picture.
 */
#include "shell/launcherlayout.h"

#include <cmath>

namespace pv::launcher {

namespace {

constexpr double columnLeft[2] = {240, 1440};
constexpr double rowTop[5] = {840, 2160, 3480, 4800, 6120};
constexpr double captionWidth = 1095;
constexpr double captionHeight = 255;
constexpr double captionBelow = 1080;   // a caption's top lies this far below its tile's top

// The horizontal layout's order, left to right.
constexpr Tile rowOrder[tileCount] = {Image1, Image9, Image2, Image3, Image6, Image0, Image8, Image4, Image7, Image5};

// Rounds to the nearest whole number, a half to the even one.
double roundHalfEven(double x)
{
    const double r = std::round(x);
    // An exact half goes to the even neighbour: 2.5 gives 2*round(1.25) = 2 and 3.5 gives
    // 2*round(1.75) = 4, where std::round alone would give 3 and 4.
    if (std::fabs(x - std::trunc(x)) == 0.5)
        return 2 * std::round(x / 2);
    return r;
}

} // namespace

QRectF designTile(Tile tile)
{
    const int i = static_cast<int>(tile);
    // For example Image9 has index 3, so it sits in column 1 (left 1440) and row 1 (top 2160).
    return {columnLeft[i % 2], rowTop[i / 2], tileSide, tileSide};
}

QRectF designCaption(Tile tile)
{
    const QRectF t = designTile(tile);
    // Centred under its tile.
    return {t.left() - (captionWidth - tileSide) / 2, t.top() + captionBelow, captionWidth, captionHeight};
}

Horizontal horizontalLayout(double screenWidth, double screenHeight)
{
    Horizontal h;
    h.launcher = QRectF(0, 0, screenWidth, screenHeight / 7);
    // For a screen 11200 twips high the strip is 1600 high and each tile is 900 twips square.
    const double a = roundHalfEven(screenHeight / 7 - 700);
    h.tileSize = a;
    double left = 200;
    for (Tile t : rowOrder) {
        const double side = t == Image9 ? a + 30 : a;
        h.tiles[t] = QRectF(left, 100, side, side);
        // Steps always advance by a + 100, so Image9, which is 30 larger, leaves only a 70-twip
        // gap after it.
        left += a + 100;
    }
    return h;
}

double rightEndLeft(double launcherWidth, double ownWidth)
{
    return launcherWidth - ownWidth - 500;
}

QRectF loadPlacement(double screenWidth, double screenHeight, double launcherWidth)
{
    return {screenWidth - launcherWidth, 0, launcherWidth, screenHeight - 700};
}

QRectF webPanelPlace(double launcherHeight)
{
    return {-350, webPanelDesignTop, 3500, launcherHeight - 5000};
}

std::optional<double> rightPanelWidth(double launcherWidth, double label3Width)
{
    const double w = launcherWidth - (label3Width + 580);
    // A launcher narrower than label3Width + 580 gets no panel; an exact fit gives a width of
    // zero.
    if (w < 0)
        return std::nullopt;
    return w;
}

QRect panelPicturePlace(QSize panel, QSize picture)
{
    // A 400x300 panel with a 200x100 picture gives (100, 100, 200, 100); if either side is too
    // large, the picture is stretched over the whole panel.
    if (panel.width() >= picture.width() && panel.height() >= picture.height())
        return {(panel.width() - picture.width()) / 2, (panel.height() - picture.height()) / 2, picture.width(),
                picture.height()};
    return {0, 0, panel.width(), panel.height()};
}

} // namespace pv::launcher
