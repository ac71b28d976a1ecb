/*
 * Tests the launcher's layout arithmetic in design units: the fixed vertical grid of tiles and
 * captions, the horizontal strip worked out from a screen's size, where the launcher sits while
 * loading, and how wide the right panel is. It also tests where a panel's picture goes.
 */
#include <gtest/gtest.h>

#include "shell/launcherlayout.h"

using namespace pv::launcher;

namespace {

// Left to right in the horizontal layout.
constexpr Tile row[tileCount] = {Image1, Image9, Image2, Image3, Image6, Image0, Image8, Image4, Image7, Image5};

} // namespace

// The grid has two columns, 1200 apart at 240 and 1440, and five rows whose tops step by 1320, a
// 1080 tile plus 240 of gap.
TEST(LauncherLayout, VerticalIsTheDesignGrid)
{
    const struct {
        Tile tile;
        double left, top;
    } cases[] = {
        {Image1, 240, 840},  {Image0, 1440, 840},  {Image2, 240, 2160}, {Image9, 1440, 2160},
        {Image6, 240, 3480}, {Image3, 1440, 3480}, {Image8, 240, 4800}, {Image4, 1440, 4800},
        {Image7, 240, 6120}, {Image5, 1440, 6120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.tile));
        EXPECT_EQ(designTile(c.tile), QRectF(c.left, c.top, 1080, 1080));
        const QRectF caption = designCaption(c.tile);
        // Each caption starts where its tile ends, at top + 1080.
        EXPECT_EQ(caption.top(), c.top + 1080);
        EXPECT_EQ(caption.size(), QSizeF(1095, 255));
        // The caption is 1095 wide, 15 wider than the tile, and is centred on the tile rather than
        // aligned to its left edge.
        EXPECT_DOUBLE_EQ(caption.center().x(), designTile(c.tile).center().x());
    }
}

TEST(LauncherLayout, HorizontalStripForAScreen)
{
    const struct {
        double width, height;
        double launcherHeight;
        double a;   // tile size
    } cases[] = {
        {28800, 16200, 16200.0 / 7, 1614},   // 2314.29 - 700 rounds down
        {15360, 11520, 11520.0 / 7, 946},    // 945.71 rounds up
        {19200, 10800, 10800.0 / 7, 843},    // 842.86
        {9600, 4900, 700, 0},                // no room for a tile at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        const Horizontal h = horizontalLayout(c.width, c.height);
        EXPECT_EQ(h.launcher.topLeft(), QPointF(0, 0));
        EXPECT_DOUBLE_EQ(h.launcher.width(), c.width);
        EXPECT_DOUBLE_EQ(h.launcher.height(), c.launcherHeight);
        EXPECT_EQ(h.tileSize, c.a);
        // Tiles start 200 in and 100 down.
        double left = 200;
        for (Tile t : row) {
            SCOPED_TRACE(int(t));
            // Image9 is drawn 30 larger on each side, and its extra width does not push the tiles
            // after it.
            const double side = t == Image9 ? c.a + 30 : c.a;
            EXPECT_EQ(h.tiles[t], QRectF(left, 100, side, side));
            left += c.a + 100;   // the same step after the wider tile
        }
    }
    const Horizontal h = horizontalLayout(28800, 16200);
    EXPECT_EQ(h.tiles[Image1].left(), 200);
    // 200 + 1614 + 100 = 1914, and each later tile adds 1714.
    EXPECT_EQ(h.tiles[Image9].left(), 1914);
    EXPECT_EQ(h.tiles[Image2].left(), 3628);
    EXPECT_EQ(h.tiles[Image3].left(), 5342);
    EXPECT_EQ(h.tiles[Image5].left(), 200 + 9 * 1714);
    EXPECT_EQ(h.tiles[Image9].size(), QSizeF(1644, 1644));
    // The right end leaves a 500 margin beyond the given width.
    EXPECT_EQ(rightEndLeft(28800, 1875), 28800 - 1875 - 500);
}

TEST(LauncherLayout, LoadingPlacesTheLauncherAtTheRightEdge)
{
    EXPECT_EQ(loadPlacement(28800, 16200, 11340), QRectF(28800 - 11340, 0, 11340, 15500));
    EXPECT_EQ(webPanelPlace(9960), QRectF(-350, 7560, 3500, 4960));
}

TEST(LauncherLayout, RightPanelWidthLeavesTheTileColumns)
{
    EXPECT_EQ(rightPanelWidth(11340, 2295), 11340 - 2875);
    EXPECT_EQ(rightPanelWidth(2875, 2295), 0);
    // 2875 is the smallest width allowed, giving 0. Anything narrower has no panel at all, which
    // differs from a panel of width 0.
    EXPECT_EQ(rightPanelWidth(2874, 2295), std::nullopt);
}

TEST(LauncherLayout, PanelPictureCentredWhenItFitsElseStretched)
{
    const struct {
        QSize panel, picture;
        QRect place;
    } cases[] = {
        {{600, 400}, {200, 100}, {200, 150, 200, 100}},
        {{200, 100}, {200, 100}, {0, 0, 200, 100}},
        {{199, 400}, {200, 100}, {0, 0, 199, 400}},   // too narrow
        {{600, 99}, {200, 100}, {0, 0, 600, 99}},     // too low
        {{601, 401}, {200, 100}, {200, 150, 200, 100}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(panelPicturePlace(c.panel, c.picture), c.place) << c.panel.width() << "x" << c.panel.height();
}
