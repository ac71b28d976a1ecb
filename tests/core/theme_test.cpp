/*
 * Tests how pv::applyTheme styles a window by theme name, by widget kind and by exact object name,
 * and what themeByName returns for known and unknown names. Each test builds a Themed window, adds
 * named children through add, calls applyTheme with the window, an optional strip and a theme
 * name, and then reads palette colours, fonts and sizes back. Some rules depend on state outside
 * the call: the font follows session().uiLanguage, the print-preview form name keeps the window
 * white, and the "System" theme keeps following later changes to the application palette. The last
 * test paints check boxes and samples their pixels.
 */
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

#include "core/session.h"
#include "core/theme.h"
#include "platform/fonts.h"
#include "platform/window.h"

namespace {

// Expected Olive colours, and the pair that themeByName returns for any name it does not know.
const QColor oliveAccent(18, 149, 56), oliveBackground(228, 251, 198);
const QColor fallbackAccent(182, 69, 20), fallbackBackground(244, 185, 159);

// A pv::Window with a form name; add creates a named child, because applyTheme chooses its rules
// by object name.
class Themed : public pv::Window {
public:
    explicit Themed(const QString& name = "frmThemed") : Window(name) {}
    template <class T>
    T* add(const QString& name, QWidget* parent = nullptr)
    {
        // With no parent given, the child goes straight onto the window.
        T* c = new T(parent ? parent : this);
        c->setObjectName(name);
        return c;
    }
};

// The Window role is the one that filled backgrounds use, so every background check reads it.
QColor bg(const QWidget* w)
{
    return w->palette().color(QPalette::Window);
}

} // namespace

TEST(Theme, NamesCompareExactlyAndUnknownNamesFallBack)
{
    struct Case {
        QString name;
        QColor accent, background;
    };
    // Only exact spellings match: lower case, upper case, a trailing blank or an empty name all
    // give the fallback pair.
    const Case cases[] = {
        {"Olive", oliveAccent, oliveBackground},
        {"Sky", QColor(36, 146, 255), QColor(191, 235, 255)},
        {"Classic", Qt::black, Qt::white},
        {"olive", fallbackAccent, fallbackBackground},
        {"OLIVE", fallbackAccent, fallbackBackground},
        {"Olive ", fallbackAccent, fallbackBackground},
        {"", fallbackAccent, fallbackBackground},
        {"Purple", fallbackAccent, fallbackBackground},
    };
    for (const Case& c : cases) {
        pv::Theme t = pv::themeByName(c.name);
        EXPECT_EQ(t.accent.resolve(), c.accent) << '"' << c.name.toStdString() << '"';
        EXPECT_EQ(t.background.resolve(), c.background) << '"' << c.name.toStdString() << '"';
    }
}

TEST(Theme, RulesByKindAndNameInTheirOrder)
{
    Themed w;
    // Passed as applyTheme's strip, so it takes the accent (checked at the end of the test).
    auto* strip = w.add<QFrame>("Picture1");
    auto* command = w.add<QPushButton>("Command1", strip);
    // The name holds both "Frame" and "Command"; the frame rule wins, so the face gets the
    // background rather than the accent.
    auto* frameCommand = w.add<QPushButton>("FrameCommand4");
    auto* upper17 = w.add<QLabel>("Label17");
    // Only the lower-case "label17" takes the accent and is set to fill its background; "Label17"
    // is left alone.
    auto* lower17 = w.add<QLabel>("label17");
    auto* frame = w.add<QGroupBox>("Frame1");
    // A button inside a group box does not take the box's background.
    auto* inFrame = w.add<QPushButton>("cmdInside", frame);
    auto* check = w.add<QCheckBox>("Check1", frame);
    // A check box named chSec takes the accent, not the background other check boxes get.
    auto* sec = w.add<QCheckBox>("chSec");
    auto* option = w.add<QRadioButton>("Option2");
    auto* shape = w.add<QFrame>("Shape1");
    // A 7-pixel-high "Image1" in the strip is collapsed to height 0; the lower-case "image1" keeps
    // its 50.
    auto* line = w.add<QLabel>("Image1", strip);
    line->setGeometry(0, 0, 300, 7);
    auto* picture = w.add<QLabel>("image1");
    picture->setGeometry(0, 0, 50, 50);
    auto* text = w.add<QLineEdit>("Text1");
    // Saved before theming, to show that line edits keep their own Base colour.
    const QColor textBase = text->palette().color(QPalette::Base);

    pv::applyTheme(w, strip, "Olive");

    EXPECT_EQ(command->palette().color(QPalette::Button), oliveAccent);
    EXPECT_EQ(frameCommand->palette().color(QPalette::Button), oliveBackground) << "Frame overrides Command";
    EXPECT_NE(bg(upper17), oliveAccent);
    EXPECT_EQ(bg(lower17), oliveAccent);
    EXPECT_TRUE(lower17->autoFillBackground());
    EXPECT_EQ(bg(frame), oliveBackground);
    EXPECT_NE(inFrame->palette().color(QPalette::Button), oliveBackground) << "a frame's colour stays its own";
    EXPECT_EQ(bg(check), oliveBackground);
    EXPECT_EQ(bg(sec), oliveAccent) << "chSec overrides Check";
    EXPECT_EQ(bg(option), oliveBackground);
    EXPECT_EQ(shape->palette().color(QPalette::WindowText), oliveAccent);
    EXPECT_EQ(line->height(), 0);
    EXPECT_EQ(picture->height(), 50) << "only the exact name Image1";
    EXPECT_EQ(text->palette().color(QPalette::Base), textBase);
    EXPECT_EQ(bg(&w), oliveBackground);
    EXPECT_EQ(bg(strip), oliveAccent);
}

TEST(Theme, FontNameFollowsTheInterfaceLanguage)
{
    struct Case {
        QString language;
        QString font;
    };
    const Case cases[] = {
        {"Arabic", "MS Sans Serif"}, {"Russian", "MS Sans Serif"}, {"French", "MS Sans Serif"},
        {"German", "MS Sans Serif"}, {"English", "Arial"},         {"Spanish", "Arial"},
        {"arabic", "Arial"},         {"", "Arial"},
    };
    // Only the four exact names Arabic, Russian, French and German give MS Sans Serif; "arabic"
    // and an empty language give Arial.
    for (const Case& c : cases)
        EXPECT_EQ(pv::themeFontName(c.language), c.font) << c.language.toStdString();

    // Labels, frames and date pickers take the name and keep size and style.
    pv::session().uiLanguage = "Arabic";
    Themed w;
    auto* label = w.add<QLabel>("Label3");
    // Bold and underlined at 6.75 points; theming must change only the family and keep these.
    QFont small = pv::fonts::makeFont("Tahoma", 6.75, true);
    small.setUnderline(true);
    label->setFont(small);
    auto* frame = w.add<QGroupBox>("Frame2");
    auto* date = w.add<QDateEdit>("dt");
    // A button is not among the kinds that take the language's font, so it keeps Tahoma.
    auto* button = w.add<QPushButton>("Command1");
    button->setFont(pv::fonts::makeFont("Tahoma", 8.25));
    pv::applyTheme(w, nullptr, "Olive");

    // Families are compared after the platform's mapping, so the expected name passes through
    // mapFamily too.
    const QString family = pv::fonts::mapFamily("MS Sans Serif");
    for (QWidget* c : QList<QWidget*>{label, frame, date})
        EXPECT_EQ(c->font().family(), family) << c->objectName().toStdString();
    EXPECT_DOUBLE_EQ(label->font().pointSizeF(), 6.75);
    EXPECT_TRUE(label->font().bold());
    EXPECT_TRUE(label->font().underline());
    EXPECT_EQ(button->font().family(), pv::fonts::mapFamily("Tahoma"));
}

TEST(Theme, GridsByExactName)
{
    Themed w;
    auto* fg = w.add<QTableView>("FG");
    // Grid rules match the exact name "FG" only; FG2 keeps its own highlight.
    auto* other = w.add<QTableView>("FG2");
    pv::applyTheme(w, nullptr, "Olive");

    EXPECT_EQ(fg->horizontalHeader()->palette().color(QPalette::Button), oliveAccent);
    EXPECT_EQ(fg->horizontalHeader()->palette().color(QPalette::ButtonText), oliveBackground);
    EXPECT_EQ(fg->palette().color(QPalette::Button), oliveAccent);
    EXPECT_EQ(fg->palette().color(QPalette::Highlight), oliveAccent);
    EXPECT_EQ(fg->palette().color(QPalette::HighlightedText), QColor(Qt::white));
    EXPECT_TRUE(fg->font().bold());
    EXPECT_EQ(fg->font().family(), pv::fonts::mapFamily("MS Sans Serif"));
    // Rows are at least 320 twips high, converted to pixels.
    EXPECT_EQ(fg->verticalHeader()->minimumSectionSize(), pv::twipsToPx(320));
    EXPECT_GE(fg->verticalHeader()->defaultSectionSize(), pv::twipsToPx(320));
    EXPECT_NE(other->palette().color(QPalette::Highlight), oliveAccent);
}

TEST(Theme, PrintPreviewKeepsWhiteAndShowsTheAccentInItsBar)
{
    // This form name keeps a white window, gives Label6 the accent and leaves the strip unfilled.
    Themed w("frmPrevew");
    auto* strip = w.add<QFrame>("Picture1");
    auto* bar = w.add<QLabel>("Label6");
    pv::applyTheme(w, strip, "Olive");
    EXPECT_EQ(bg(&w), QColor(Qt::white));
    EXPECT_EQ(bg(bar), oliveAccent);
    EXPECT_FALSE(strip->autoFillBackground()) << "the strip is not themed here";
    EXPECT_NE(bg(strip), oliveAccent);
}

TEST(Theme, SystemFollowsTheDesktopColours)
{
    // Kept so that the application palette can be put back; "System" takes its colours from this
    // palette.
    const QPalette saved = QApplication::palette();
    Themed w;
    auto* strip = w.add<QFrame>("Picture1");
    pv::applyTheme(w, strip, "System");
    EXPECT_EQ(bg(strip), saved.color(QPalette::Highlight));

    QPalette changed = saved;
    changed.setColor(QPalette::Highlight, QColor(1, 2, 3));
    changed.setColor(QPalette::Window, QColor(4, 5, 6));
    QApplication::setPalette(changed);
    // The strip and window follow the new palette without a second applyTheme call.
    EXPECT_EQ(bg(strip), QColor(1, 2, 3));
    EXPECT_EQ(bg(&w), QColor(4, 5, 6));

    // Another theme stops following.
    pv::applyTheme(w, strip, "Olive");
    QApplication::setPalette(saved);
    // Once Olive is applied, putting the old palette back no longer changes the strip.
    EXPECT_EQ(bg(strip), oliveAccent);
}

// Every theme: a command button's caption can be read on its face, and a
// check box or option button shows the theme's colour around its box and
// caption, with no band of another colour.
TEST(Theme, ButtonTextIsReadableAndCheckBoxesHaveNoBand)
{
    const auto luminance = [](const QColor& c) {
        // The standard relative-luminance formula: each sRGB channel is linearised, then weighted.
        // White gives 1 and black 0, so their contrast is (1 + 0.05) / (0 + 0.05) = 21; the test
        // asks for at least 3.
        const auto ch = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
    };
    const auto contrast = [&](const QColor& a, const QColor& b) {
        const double la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    // "Fallback" is checked against whatever themeByName returns for it, like the other names.
    for (const char* name : {"Olive", "Blue", "Dark", "System", "Classic", "Brown", "Sky", "Fallback"}) {
        SCOPED_TRACE(name);
        Themed w;
        // Sizes and positions are set so that each grab has room to the right of the caption and
        // above and below it.
        w.resize(400, 200);
        auto* strip = w.add<QFrame>("Picture1");
        strip->setGeometry(0, 150, 400, 50);
        auto* command = w.add<QPushButton>("Command1", strip);
        command->setText("&Close");
        command->setGeometry(10, 10, 100, 25);
        auto* check = w.add<QCheckBox>("Check1");
        check->setText("Active");
        check->setGeometry(10, 10, 200, 30);
        auto* option = w.add<QRadioButton>("Option1");
        option->setText("Days");
        option->setGeometry(10, 50, 200, 30);
        pv::applyTheme(w, strip, name);
        const pv::Theme theme = pv::themeByName(name);
        const QColor face = command->palette().color(QPalette::Button);
        EXPECT_EQ(face, theme.accent.resolve());
        EXPECT_GE(contrast(face, command->palette().color(QPalette::ButtonText)), 3.0);
        // The window is shown before grabbing, so the boxes are painted with the theme's palette.
        w.show();
        const QColor background = theme.background.resolve();
        for (QWidget* box : {static_cast<QWidget*>(check), static_cast<QWidget*>(option)}) {
            const QImage shot = box->grab().toImage();
            // The right part, past the caption, and the rows above and below it.
            for (const QPoint& p : {QPoint(shot.width() - 3, shot.height() / 2), QPoint(shot.width() / 2, 1),
                                    QPoint(shot.width() / 2, shot.height() - 2)})
                EXPECT_EQ(QColor(shot.pixel(p)), background) << box->objectName().toStdString() << " at " << p.x() << ","
                                                              << p.y();
        }
    }
}
