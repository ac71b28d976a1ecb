// The designer's geometry: the dragged rectangle's conversions, the grab
// handles, moving and resizing a field, nudging, the hit test and the
// starting cheque number.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QWidget>

#include "chequewindow/crect.h"
#include "chequewindow/designgeometry.h"
#include "chequewindow/twipsgeometry.h"

using namespace pv::cheque;

namespace {

// Sets the four edges exactly as given, with no ordering, so tests can build rectangles whose
// edges are crossed.
CRect rectOf(int l, int t, int r, int b)
{
    CRect c;
    c.Left = l;
    c.Top = t;
    c.Right = r;
    c.Bottom = b;
    return c;
}

// A window standing at (100, 50) on the screen with one field in it.
struct Surface {
    QWidget window;
    QLineEdit* field = new QLineEdit(&window);
    // The field's place is given in twips relative to the window. The window stands at (100, 50)
    // on the screen, and screen() adds that offset.
    Surface(double left, double top, double width, double height)
    {
        window.setGeometry(100, 50, 600, 300);
        setTwips(field, left, top, width, height);
    }
    QPoint screen(QPoint inWindow) const { return window.mapToGlobal(inWindow); }
};

} // namespace

TEST(CRect, WholeNumbersGoToTheEvenNeighbourOnAHalf)
{
    // Ties go to the even neighbour (6.5 to 6, 7.5 to 8, -1.5 to -2). Other values go to the
    // nearest whole number, so 2.49 gives 2 and -2.51 gives -3.
    const std::pair<double, int> cases[] = {{0.5, 0},   {1.5, 2},   {2.5, 2},  {-0.5, 0}, {-1.5, -2},
                                            {6.67, 7},  {6.5, 6},   {7.5, 8},  {2.49, 2}, {-2.51, -3}};
    for (const auto& [v, expected] : cases)
        EXPECT_EQ(roundHalfEven(v), expected) << v;
}

TEST(CRect, ReadsAControlAndConvertsBetweenTwipsAndTheScreen)
{
    // A height of 312.5 puts the bottom at 512.5, which rounds to the even 512, so Height() reads
    // 312.
    Surface s(100, 200, 1500, 312.5);
    CRect r;
    r.SetRectToCtrl(s.field);
    EXPECT_EQ((std::array{r.Left, r.Top, r.Right, r.Bottom}), (std::array{100, 200, 1600, 512}));
    EXPECT_EQ(r.Width(), 1500);
    EXPECT_EQ(r.Height(), 312);

    // 100 twips is pixel 7 (6.67 to the nearest), 200 pixel 13, 1600 pixel
    // 107, 512 pixel 34; then the window's place on the screen is added.
    r.TwipsToScreen(s.field);
    EXPECT_EQ((std::array{r.Left, r.Top, r.Right, r.Bottom}), (std::array{107, 63, 207, 84}));
    // Going back, each pixel less the window offset is 15 twips: 107 less 100 is 7, giving 105,
    // and 63 less 50 is 13, giving 195. The fraction dropped on the way out is lost.
    r.ScreenToTwips(s.field);
    EXPECT_EQ((std::array{r.Left, r.Top, r.Right, r.Bottom}), (std::array{105, 195, 1605, 510}));

    // setWidth and setHeight move only Right and Bottom, from Left 105 and Top 195. A negative
    // height leaves Bottom above Top, unordered.
    r.setWidth(30);
    r.setHeight(-45);
    EXPECT_EQ((std::array{r.Right, r.Bottom}), (std::array{135, 150}));
}

TEST(CRect, EdgesDraggedPastEachOtherAreOrderedAgain)
{
    struct Case {
        CRect in;
        std::array<int, 4> out;
    } cases[] = {
        {rectOf(10, 20, 30, 40), {10, 20, 30, 40}},
        {rectOf(30, 20, 10, 40), {10, 20, 30, 40}},
        {rectOf(10, 40, 30, 20), {10, 20, 30, 40}},
        {rectOf(30, 40, 10, 20), {10, 20, 30, 40}},
        {rectOf(10, 20, 10, 20), {10, 20, 10, 20}},
    };
    // NormalizeRect swaps each crossed pair on its own axis, and an empty rectangle stays as it
    // is.
    for (Case& c : cases) {
        c.in.NormalizeRect();
        EXPECT_EQ((std::array{c.in.Left, c.in.Top, c.in.Right, c.in.Bottom}), c.out);
    }
    // toQRect orders the edges as well, so crossed input still yields width and height 20.
    EXPECT_EQ(rectOf(30, 40, 10, 20).toQRect(), QRect(10, 20, 20, 20));
}

TEST(CRect, APointOnTheRightOrBottomEdgeLiesOutside)
{
    // Left and top edges count as inside, right and bottom edges do not, and fractional points are
    // accepted.
    const CRect r = rectOf(100, 200, 300, 400);
    const struct {
        double x, y;
        bool inside;
    } cases[] = {
        {100, 200, true},  {299.9, 399.9, true}, {300, 250, false}, {250, 400, false},
        {99.9, 250, false}, {250, 199.9, false}, {200, 300, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(r.PtInRect(c.x, c.y), c.inside) << c.x << "," << c.y;
}

TEST(GrabHandles, EachHandleSitsOnItsPlaceAndMovesItsEdges)
{
    // A handle of 5 pixels is 75 twips: 37 twips on each side of its centre,
    // which lies half a pixel (8 twips) inside the field's edge.
    const auto places = handlePlaces(rectOf(1500, 300, 3000, 601), 75, 75);
    // Handles run clockwise from the top-left corner. The middle ones sit halfway between the
    // corner ones, e.g. (1471 + 2955) / 2 = 2213 and (271 + 556) / 2 = 413.5.
    const QPointF expected[handleCount] = {
        {1471, 271},   {2213, 271},     {2955, 271},   {2955, 413.5},
        {2955, 556},   {2213, 556},     {1471, 556},   {1471, 413.5},
    };
    for (int i = 0; i < handleCount; ++i)
        EXPECT_EQ(places[i], expected[i]) << i;

    const struct {
        bool left, top, right, bottom;
        Qt::CursorShape cursor;
    } table[handleCount] = {
        {true, true, false, false, Qt::SizeFDiagCursor},  {false, true, false, false, Qt::SizeVerCursor},
        {false, true, true, false, Qt::SizeBDiagCursor},  {false, false, true, false, Qt::SizeHorCursor},
        {false, false, true, true, Qt::SizeFDiagCursor},  {false, false, false, true, Qt::SizeVerCursor},
        {true, false, false, true, Qt::SizeBDiagCursor},  {true, false, false, false, Qt::SizeHorCursor},
    };
    // Corner handles move two edges and middle handles one. Each handle's cursor points along the
    // direction it moves.
    for (int i = 0; i < handleCount; ++i) {
        const HandleEdges e = handleEdges(i);
        EXPECT_EQ((std::array{e.left, e.top, e.right, e.bottom}),
                  (std::array{table[i].left, table[i].top, table[i].right, table[i].bottom}))
            << i;
        EXPECT_EQ(handleCursor(i), table[i].cursor) << i;
    }
}

TEST(FieldDrag, AMovedFieldLandsOnWholePixels)
{
    // Left 100 twips is pixel 7; dragged 3 pixels right it lands on pixel
    // 10, 150 twips. Top 200 is pixel 13; 2 pixels down, 225 twips.
    Surface s(100, 200, 1500, 300);
    FieldDrag drag;
    // At the grab, the field is at pixel (7, 13), 100 by 20. The rectangle follows the pointer's
    // total offset from the grab, so only the last follow decides where it lands.
    const QPoint grab = s.screen(QPoint(12, 16));
    drag.beginMove(s.field, grab);
    EXPECT_EQ(drag.mode(), FieldDrag::Moving);
    drag.follow(grab + QPoint(1, 1));
    drag.follow(grab + QPoint(3, 2));
    EXPECT_EQ(drag.rect().toQRect(), QRect(s.screen(QPoint(10, 15)), QSize(100, 20)));
    ASSERT_TRUE(drag.drop(s.field));
    EXPECT_EQ(twipsOf(s.field), (TwipsRect{150, 225, 1500, 300}));
    EXPECT_EQ(drag.mode(), FieldDrag::None);
    // After a drop the mode is None, so a second drop does nothing and returns false.
    EXPECT_FALSE(drag.drop(s.field));
}

TEST(FieldDrag, HandlesResizeAndAnEdgePastTheOtherIsOrderedOnRelease)
{
    // The field: pixels 10..110 across, 20..40 down.
    const struct {
        int handle;
        QPoint pointer;    // window pixels at the release
        TwipsRect result;
    } cases[] = {
        {4, {150, 60}, {150, 300, 2100, 600}},      // bottom right corner outwards
        {3, {4, 0}, {60, 300, 90, 300}},            // right edge past the left one
        {1, {0, 55}, {150, 600, 1500, 225}},        // top edge past the bottom one
        {0, {110, 40}, {1650, 600, 0, 0}},          // onto the opposite corner: no size
        {7, {10, 999}, {150, 300, 1500, 300}},      // left edge: only x counts
    };
    // Handle 3 at x 4 drags the right edge past left pixel 10. On release, left becomes 4 (60
    // twips) and width 6 pixels (90 twips). Handle 1 at y 55 passes bottom 40, giving top 600
    // twips and height 15 pixels (225 twips).
    for (const auto& c : cases) {
        Surface s(150, 300, 1500, 300);
        FieldDrag drag;
        drag.beginResize(s.field, c.handle);
        EXPECT_EQ(drag.mode(), FieldDrag::Resizing);
        drag.follow(s.screen(c.pointer));
        ASSERT_TRUE(drag.drop(s.field));
        EXPECT_EQ(twipsOf(s.field), c.result) << "handle " << c.handle;
    }
}

TEST(FieldDrag, ThePointerIsHeldInsideTheWindow)
{
    // The right and bottom limits are the last pixels inside, 699 and 349, not 700 and 350.
    const QRect area(100, 50, 600, 300);
    EXPECT_EQ(confine(QPoint(50, 20), area), QPoint(100, 50));
    EXPECT_EQ(confine(QPoint(800, 400), area), QPoint(699, 349));
    EXPECT_EQ(confine(QPoint(300, 200), area), QPoint(300, 200));
}

TEST(Nudge, ArrowKeysMoveTheBoxByTwentyTwips)
{
    const struct {
        int key;
        bool handled;
        double left, top;
    } cases[] = {
        {Qt::Key_Left, true, 980, 500},  {Qt::Key_Right, true, 1020, 500}, {Qt::Key_Up, true, 1000, 480},
        {Qt::Key_Down, true, 1000, 520}, {Qt::Key_A, false, 1000, 500},    {Qt::Key_Tab, false, 1000, 500},
    };
    // Only the four arrow keys are handled. Any other key returns false and leaves the field where
    // it was.
    for (const auto& c : cases) {
        Surface s(1000, 500, 900, 300);
        EXPECT_EQ(nudge(s.field, c.key), c.handled) << c.key;
        EXPECT_EQ(twipsOf(s.field), (TwipsRect{c.left, c.top, 900, 300})) << c.key;
    }
    // Three nudges add up exactly, though 20 twips is no whole pixel.
    Surface s(1000, 500, 900, 300);
    // The place in twips is kept apart from the pixels. 1060 twips is pixel 70.67, shown as 71,
    // yet each nudge starts from the stored twips, so the three steps of 20 add up exactly.
    for (int i = 0; i < 3; ++i)
        nudge(s.field, Qt::Key_Right);
    EXPECT_EQ(leftTwips(s.field), 1060);
    EXPECT_EQ(s.field->x(), 71);
}

TEST(HitTest, TheFirstFieldHoldingThePointIsTaken)
{
    QWidget window;
    auto* a = new QWidget(&window);
    auto* b = new QWidget(&window);
    setTwips(a, 0, 0, 1500, 300);
    setTwips(b, 750, 150, 1500, 300);
    // Vector order decides overlaps: (900, 200) lies in both fields and gives index 0. A point on
    // a right or bottom edge, such as x 2250, or y 300 for the first field, is outside. A miss
    // returns -1.
    const QVector<QWidget*> fields{a, b};
    const struct {
        double x, y;
        int found;
    } cases[] = {{10, 10, 0}, {900, 200, 0}, {1500, 200, 1}, {2249, 449, 1}, {2250, 200, -1}, {100, 300, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(fieldAt(fields, c.x, c.y), c.found) << c.x << "," << c.y;
}

TEST(StartingNumber, ExactlySixDigits)
{
    // Only exactly six digits pass, leading zeros included. A sign, a point, a space, a letter, an
    // exponent, empty text or a wrong length each fail.
    const std::pair<const char*, bool> cases[] = {
        {"000000", true},  {"123456", true},  {"12345", false},  {"1234567", false}, {"+12345", false},
        {"-12345", false}, {"1234.5", false}, {"12 345", false}, {"12345a", false},  {"", false},
        {"1e5000", false}, {"\xd9\xa1\xd9\xa2\xd9\xa3\xd9\xa4\xd9\xa5\xd9\xa6", false},
    };
    for (const auto& [text, ok] : cases)
        EXPECT_EQ(isStartingNumber(QString::fromUtf8(text)), ok) << text;
}
