/*
 * Builds two fixed-size dialogs by hand in twip coordinates. One is an About box with two lines of
 * text and an OK button. The other is a "Modify Amount" window with five labelled amount boxes,
 * all starting at 0.00, and an Add button. Both windows end in a coloured strip that holds their
 * one button, and each button only closes its window. Form_Load fits the texts to the user's
 * language, and frmExtra also themes its strip.
 */
#include "shell/frmAbout.h"

#include "core/lang.h"
#include "core/session.h"
#include "core/theme.h"
#include "platform/fonts.h"
#include "shell/frmReg.h"

using pv::twipsRect;

namespace {

// The strip is 615 twips high from `top` and spans `width`, so it closes off a window that ends at
// top + 615. In the About box, 1320 + 615 = 1935, the window's height.
QFrame* bottomStrip(QWidget* window, int top, int width)
{
    auto* strip = new QFrame(window);
    strip->setObjectName(QStringLiteral("Picture1"));
    strip->setAutoFillBackground(true);
    strip->setGeometry(twipsRect(0, top, width, 615));
    return strip;
}

QPushButton* stripButton(QFrame* strip, const char* caption, int left)
{
    auto* b = new QPushButton(QLatin1String(caption), strip);
    b->setObjectName(QStringLiteral("Command1"));
    // The 375-twip button sits 120 twips down in the 615-twip strip, which leaves 120 twips below
    // it as well.
    b->setGeometry(twipsRect(left, 120, 1215, 375));
    return b;
}

// A fixed-size dialog with only a title and a close button.
Qt::WindowFlags fixedDialog()
{
    return Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
}

} // namespace

frmAbout::frmAbout() : pv::Window(QStringLiteral("frmAbout"))
{
    setWindowFlags(fixedDialog());
    setWindowTitle(QStringLiteral("About this."));
    setFixedSize(twipsRect(0, 0, 4095, 1935).size());
    setFont(pv::fonts::makeFont(QStringLiteral("Tahoma"), 8.25));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    Label1 = new QLabel(QStringLiteral("Developed and Designed by"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(twipsRect(240, 240, 3615, 255));
    Label2 = new QLabel(pv::maker::email(), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(twipsRect(240, 600, 3615, 255));

    Picture1 = bottomStrip(this, 1320, 4095);
    Command1 = stripButton(Picture1, "OK", 2760);
    connect(Command1, &QPushButton::clicked, this, &frmAbout::Command1_Click);
}

void frmAbout::Form_Load()
{
    // The About box takes the language only, with no theme for its strip.
    pv::applyLanguage(pv::session().uiLanguageIndex, *this);
}

void frmAbout::Command1_Click()
{
    close();
}

frmExtra::frmExtra() : pv::Window(QStringLiteral("frmExtra"))
{
    setWindowFlags(fixedDialog());
    setWindowTitle(QStringLiteral("Modify Amount"));
    setFixedSize(twipsRect(0, 0, 4215, 2775).size());
    setFont(pv::fonts::makeFont(QStringLiteral("Tahoma"), 8.25));

    const char* captions[5] = {"Deposit", "Ejari", "DEWA", "Other Charges", "Commission"};
    QLineEdit* boxes[5];
    for (int i = 0; i < 5; ++i) {
        // Rows are 390 twips apart, so the fifth box starts at 120 + 4 × 390 = 1680 and ends at
        // 1995, above the strip at 2160.
        const int top = 120 + i * 390;
        Label1[i] = new QLabel(QLatin1String(captions[i]), this);
        Label1[i]->setObjectName(QStringLiteral("Label1"));
        // All five captions share the object name Label1 and are told apart by this index.
        pv::setControlIndex(Label1[i], i);
        Label1[i]->setGeometry(twipsRect(120, top + 30, 1575, 255));
        boxes[i] = new QLineEdit(QStringLiteral("0.00"), this);
        boxes[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        boxes[i]->setGeometry(twipsRect(1800, top, 2175, 315));
    }
    // The boxes keep their own names in caption order: Text3, Text1, Text2[0], Text4, Text5.
    Text3 = boxes[0];
    Text1 = boxes[1];
    Text2[0] = boxes[2];
    Text4 = boxes[3];
    Text5 = boxes[4];
    Text3->setObjectName(QStringLiteral("Text3"));
    Text1->setObjectName(QStringLiteral("Text1"));
    Text2[0]->setObjectName(QStringLiteral("Text2"));
    pv::setControlIndex(Text2[0], 0);
    Text4->setObjectName(QStringLiteral("Text4"));
    Text5->setObjectName(QStringLiteral("Text5"));

    Picture1 = bottomStrip(this, 2160, 4215);
    Command1 = stripButton(Picture1, "Add", 2880);
    connect(Command1, &QPushButton::clicked, this, &frmExtra::Command1_Click);
}

void frmExtra::Form_Load()
{
    pv::applyTheme(*this, Picture1, pv::session().curTheme);
    pv::applyLanguage(pv::session().uiLanguageIndex, *this);
}

void frmExtra::Command1_Click()
{
    // Only closes the window. Nothing here reads the boxes.
    close();
}
