/*
 * Tests how a feed-mode name becomes a FeedMode, which FeedRoutine prints each non-portrait mode,
 * and the offset in twips at which feedOffset places the cheque on the page for that routine.
 */
#include <gtest/gtest.h>

#include "printing/feed.h"

using pv::printing::FeedMode;
using pv::printing::FeedRoutine;

// Only exact, case-sensitive names match; any other case, a trailing blank or an empty name falls
// to LandscapeCenter.
TEST(Feed, ModeByExactNameAnyOtherIsLandscapeCenter)
{
    struct Case {
        const char* name;
        FeedMode mode;
        FeedRoutine routine;
    } cases[] = {
        {"Portrait", FeedMode::Portrait, FeedRoutine::PrintLandRight},
        {"Vista Landscape", FeedMode::VistaLandscape, FeedRoutine::PrintELand2},
        {"Landscape", FeedMode::Landscape, FeedRoutine::PrintLand},
        {"Ex-Landscape Center", FeedMode::ExLandscapeCenter, FeedRoutine::PrintExLand},
        {"Ex-Landscape", FeedMode::ExLandscape, FeedRoutine::PrintExLandx},
        {"Landscape Center", FeedMode::LandscapeCenter, FeedRoutine::PrintLandRight},
        {"landscape", FeedMode::LandscapeCenter, FeedRoutine::PrintLandRight},
        {"portrait", FeedMode::LandscapeCenter, FeedRoutine::PrintLandRight},
        {"Landscape ", FeedMode::LandscapeCenter, FeedRoutine::PrintLandRight},
        {"", FeedMode::LandscapeCenter, FeedRoutine::PrintLandRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pv::printing::feedModeFor(c.name), c.mode);
        // No routine is checked for Portrait.
        if (c.mode != FeedMode::Portrait) {
            EXPECT_EQ(pv::printing::feedRoutineFor(c.mode), c.routine);
        }
    }
}

TEST(Feed, OffsetsPlaceTheChequeAtTheFeedEdge)
{
    // A4 landscape (16840 x 11900 twips) and a cheque of 8310 x 3525, then
    // an odd room that leaves half a twip, then a cheque larger than the page.
    struct Case {
        FeedRoutine routine;
        int pw, ph;
        // Float sizes let a half-twip cheque reach the routine: on Letter, 15840 - 8310.5 =
        // 7529.5.
        float fw, fh;
        double x, y;
    } cases[] = {
        {FeedRoutine::PrintLand, 16840, 11900, 8310, 3525, 0, 8375},
        {FeedRoutine::PrintELand2, 16840, 11900, 8310, 3525, 0, 8375},
        {FeedRoutine::PrintExLand, 16840, 11900, 8310, 3525, 0, 4187.5},
        {FeedRoutine::PrintExLandx, 16840, 11900, 8310, 3525, 8530, 0},
        {FeedRoutine::PrintLandRight, 16840, 11900, 8310, 3525, 8530, 4087.5},
        {FeedRoutine::PrintELand, 16840, 11900, 8310, 3525, 8530, 4187.5},
        {FeedRoutine::PrintLandRight, 15840, 12240, 8310.5, 3524, 7529.5, 4258},
        {FeedRoutine::PrintExLand, 15840, 12240, 8000, 3525, 0, 4357.5},
        {FeedRoutine::PrintLand, 11900, 3000, 12000, 3525, 0, -525},
        {FeedRoutine::PrintExLandx, 11900, 3000, 12000, 3525, -100, 0},
        {FeedRoutine::PrintLandRight, 11900, 3000, 12000, 3526, -100, -363},
    };
    // On A4, PrintLand gives y = 11900 - 3525 = 8375, PrintExLand halves that to 4187.5, and
    // PrintExLandx gives x = 16840 - 8310 = 8530. PrintLandRight takes 100 off the half, giving
    // 4087.5. A cheque larger than the page gives negative offsets, such as 3000 - 3525 = -525.
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.routine));
        QPointF o = pv::printing::feedOffset(c.routine, c.pw, c.ph, c.fw, c.fh);
        // Near-exact comparisons: a half twip such as 4187.5 must not be rounded away.
        EXPECT_DOUBLE_EQ(o.x(), c.x);
        EXPECT_DOUBLE_EQ(o.y(), c.y);
    }
}
