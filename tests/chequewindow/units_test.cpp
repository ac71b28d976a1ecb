// Twips kept by the controls, and numeric settings as the cheque window reads them.
#include <gtest/gtest.h>

#include <QWidget>

#include "chequewindow/settingkeys.h"
#include "chequewindow/twipsgeometry.h"

using namespace pv::cheque;

TEST(TwipsGeometry, ExactTwipsSurviveUntilTheControlMovesByAPixel)
{
    QWidget parent;
    QWidget* w = new QWidget(&parent);
    setTwips(w, 1000, 107, 2003, 316);
    EXPECT_EQ(w->geometry(), QRect(67, 7, 134, 21));
    EXPECT_EQ(twipsOf(w), (TwipsRect{1000, 107, 2003, 316}));

    // A partial change keeps the other values, exact.
    setTwips(w, std::nullopt, 200);
    EXPECT_EQ(twipsOf(w), (TwipsRect{1000, 200, 2003, 316}));

    // Moved on screen: the pixel place is all there is.
    w->move(70, 14);
    EXPECT_EQ(twipsOf(w), (TwipsRect{1050, 210, 2003, 316}));
    w->resize(10, 21);
    EXPECT_EQ(twipsOf(w), (TwipsRect{1050, 210, 150, 316}));

    // Without kept twips a control reads as pixels times fifteen; a negative
    // size is no size.
    QWidget* plain = new QWidget(&parent);
    plain->setGeometry(3, 4, 5, 6);
    EXPECT_EQ(twipsOf(plain), (TwipsRect{45, 60, 75, 90}));
    setTwips(plain, -30, 0, -15, 0);
    EXPECT_EQ(twipsOf(plain), (TwipsRect{-30, 0, 0, 0}));
}

TEST(SettingNumber, NumbersRoundAndAnythingElseIsZero)
{
    const std::pair<const char*, int> cases[] = {
        {"1", 1}, {" 1 ", 1}, {"0", 0}, {"2", 2}, {"1.0", 1}, {"0.6", 1}, {"-3", -3},
        {"", 0},  {"yes", 0}, {"1a", 0}, {"nan", 0}, {"inf", 0},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(settingNumber(QString::fromLatin1(text)), value) << text;
}
