#pragma once
// Printing a grid as it looks on screen: the grid's picture is cut into
// horizontal bands that fit the page, one band per page, and every page goes
// to the current printer as a document of its own.
#include <optional>
#include <vector>

namespace pv {

class Grid;

// One page's band of rows, in twips from the top of the grid's picture.
struct GridBand {
    int firstRow = 0;
    int rows = 0;
    int offset = 0;   // where the band begins in the picture
    int height = 0;   // how much of the picture the page shows
};

// Cuts rows of the given heights (twips) into bands. Before a row joins a
// page, the page is full when the row limit is not -1 and the page already
// holds more rows than the limit, or when twice the top margin, the band and
// the row would exceed the page height. Pages after the first keep
// `headingHeight` for the repeated heading rows. A row taller than the room
// on a page gets a page of its own, cut at the bottom margin. Nothing when
// the margins leave no room at all. No rows make one empty page.
std::optional<std::vector<GridBand>> planGridPages(const std::vector<int>& rowHeights, int pageHeight, int rowLimit,
                                                   int topMargin, int headingHeight = 0);

// Prints the grid on the current printer in the orientation given (1
// portrait, 2 landscape) at the left and top margins (twips), with a row
// limit per page (-1: none); rows 0 to headingRows - 1 are repeated at the
// head of every page after the first. True when every page was printed;
// false on any failure (no message), the pages sent before stay sent. On the
// PDF printer the pages make one file.
bool printGrid(Grid& grid, int orientation, int rowLimit, int topMargin, int leftMargin, int headingRows);

} // namespace pv
