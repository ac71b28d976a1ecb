// What reaches the page: each feed mode on A4 and Letter, the reference
// option, the figures' point, and the picture routines.
#include <functional>

#include "print_fixture.h"
#include "printing/frmPrev.h"
#include "printing/frmShowCap.h"

using pvtest::PdfPage;
using pvtest::PdfWord;

namespace {

// Thresholds rather than exact colours, so pixelBox finds the logo by its red pixels and the stamp
// by its blue ones.
bool isRed(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80;
}
bool isBlue(QRgb c)
{
    return qBlue(c) > 200 && qRed(c) < 80 && qGreen(c) < 80;
}

struct Paper {
    const char* name;
    int shortSide, longSide;   // whole twips as the PDF has them
};
// A4 is 595 x 842 points and Letter 612 x 792, each times 20.
const Paper papers[] = {{"A4", 11900, 16840}, {"Letter", 12240, 15840}};

struct Mode {
    const char* name;
    bool landscape;
    // The offset from the page (PW x PH) and the cheque (FW x FH).
    std::function<QPointF(double pw, double ph, double fw, double fh)> offset;
};
// One expected offset per orientation name. The lowercase "landscape" matches no mode exactly, so
// it takes the Landscape Center offset: at the right edge, 100 twips above the vertical middle.
const Mode modes[] = {
    {"Portrait", false, [](double, double, double, double) { return QPointF(0, 0); }},
    {"Vista Landscape", true, [](double, double ph, double, double fh) { return QPointF(0, ph - fh); }},
    {"Landscape", true, [](double, double ph, double, double fh) { return QPointF(0, ph - fh); }},
    {"Ex-Landscape Center", true, [](double, double ph, double, double fh) { return QPointF(0, (ph - fh) / 2); }},
    {"Ex-Landscape", true, [](double pw, double, double fw, double) { return QPointF(pw - fw, 0); }},
    {"Landscape Center", true,
     [](double pw, double ph, double fw, double fh) { return QPointF(pw - fw, (ph - fh) / 2 - 100); }},
    {"landscape", true, [](double pw, double ph, double fw, double fh) { return QPointF(pw - fw, (ph - fh) / 2 - 100); }},
};

// PDF word boxes are in points; dividing twips by 20 compares the word's top-left corner within
// 1.5 points.
void expectAt(const PdfPage& page, const QString& word, QPointF twips)
{
    const PdfWord* w = page.find(word);
    ASSERT_NE(w, nullptr) << "missing on the page: " << word.toStdString();
    EXPECT_NEAR(w->xMin, twips.x() / 20, 1.5) << word.toStdString();
    EXPECT_NEAR(w->yMin, twips.y() / 20, 1.5) << word.toStdString();
}

// The box of a coloured picture on the page, in twips (the page rendered at
// 72 dpi: one pixel is 20 twips).
QRectF pictureBox(const QString& pdf, bool (*colour)(QRgb))
{
    // At 72 dpi a pixel is a point, so multiplying by 20 gives twips.
    QRect px = pvtest::pixelBox(pvtest::pdfPageImage(pvtest::lastPrinted(pdf), 1, 72), colour);
    return QRectF(px.left() * 20.0, px.top() * 20.0, px.width() * 20.0, px.height() * 20.0);
}

void expectBox(const QRectF& got, const QRectF& want)
{
    // Positions may be off by 30 twips and sizes by 40, that is 1.5 and 2 pixels of the rendered
    // page.
    EXPECT_NEAR(got.left(), want.left(), 30);
    EXPECT_NEAR(got.top(), want.top(), 30);
    EXPECT_NEAR(got.width(), want.width(), 40);
    EXPECT_NEAR(got.height(), want.height(), 40);
}

} // namespace

class PageTest : public pvtest::PrintTest {};

TEST_F(PageTest, EachFeedModeOnA4AndLetterPutsTheFieldsAtTheModesOffset)
{
    const pv::printing::ChequeFields c = pvtest::sampleCheque();
    for (const Paper& paper : papers) {
        for (const Mode& mode : modes) {
            SCOPED_TRACE(std::string(paper.name) + " " + mode.name);
            setSetting("PdfPrinter", "Paper", paper.name);
            setSetting("Settings", "Orintation", mode.name);
            ASSERT_TRUE(preview(c).startPrint(pvtest::requestCopy()).printed());

            const QVector<PdfPage> out = pages();
            ASSERT_EQ(out.size(), 1);
            const PdfPage& page = out[0];
            // Landscape swaps the sides: A4 landscape is 16840 wide and 11900 high.
            const double pw = mode.landscape ? paper.longSide : paper.shortSide;
            const double ph = mode.landscape ? paper.shortSide : paper.longSide;
            // Exact, since both papers are whole twips.
            EXPECT_EQ(page.width * 20, pw);
            EXPECT_EQ(page.height * 20, ph);
            // For A4 Landscape and a cheque of height h this is (0, 11900 - h); every field and
            // picture moves by the same d.
            const QPointF d = mode.offset(pw, ph, c.width, c.height);

            expectAt(page, "Mariam", c.payee.rect.topLeft() + d);
            expectAt(page, "Trading", c.payee2.rect.topLeft() + d);
            expectAt(page, "20-12-2026", c.date.rect.topLeft() + d);
            expectAt(page, "#1,250.00#", c.amount.rect.topLeft() + d);
            expectAt(page, "One", c.words1.rect.topLeft() + d);
            expectAt(page, "****", c.words2.rect.topLeft() + d);
            // The reference option is off; the captions are never printed.
            for (const char* absent : {"REF-77", "PayCaption", "WordsCaption", "AmountCaption", "DateCaption"})
                EXPECT_EQ(page.find(absent), nullptr) << absent;

            expectBox(pictureBox(pdf, isRed), c.logoRect.translated(d));
            expectBox(pictureBox(pdf, isBlue), QRectF(c.stampAt + d, QSizeF(450, 450)));
            // Reset so the next mode's check sees only the value its own print leaves.
            EXPECT_EQ(pv::session().printMode, mode.landscape ? 2 : 0) << "kept from the last landscape page";
            pv::session().printMode = 0;
        }
    }
}

TEST_F(PageTest, ReferencePrintedOnlyWhenTheOptionIsOne)
{
    struct Case {
        const char* setting;   // nullptr: absent
        const char* reference;
        bool printed;
    } cases[] = {
        {nullptr, "REF-77", false}, {"0", "REF-77", false}, {"1", "REF-77", true},
        {"2", "REF-77", false},     {"1", "", false},       {" 1 ", "REF-77", true},
    };
    // Only an option of 1, with blanks around it allowed, prints the reference, and only when the
    // reference has text; absent, 0 and 2 print nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setting ? c.setting : "absent") + " / " + c.reference);
        // Removing the last PDF makes pages() read this copy alone.
        pvtest::removePrinted(pdf);
        if (c.setting)
            setSetting("Settings", "Ref", c.setting);
        else
            pv::settings::deleteSetting("Quelvar", "Settings", "Ref");
        pv::printing::ChequeFields cheque = pvtest::sampleCheque();
        cheque.reference.text = c.reference;
        ASSERT_TRUE(preview(cheque).startPrint(pvtest::requestCopy()).printed());
        const QVector<PdfPage> out = pages();
        ASSERT_EQ(out.size(), 1);
        if (c.printed) {
            // The reference moves with the page's offset, (0, 11900 - 3525 = 8375).
            expectAt(out[0], "REF-77", cheque.reference.rect.topLeft() + QPointF(0, 11900 - 3525));
        } else {
            EXPECT_EQ(out[0].find("REF-77"), nullptr);
        }
    }

    // A value that is not a number fails the copy before anything is printed.
    pvtest::removePrinted(pdf);
    // With an option that is not a number, the copy fails: no PDF appears, rows() stays 0, and one
    // critical message names the setting's path.
    setSetting("Settings", "Ref", "yes");
    EXPECT_FALSE(preview().startPrint(pvtest::requestCopy(true)).printed());
    EXPECT_FALSE(printed());
    EXPECT_EQ(rows(), 0);
    ASSERT_EQ(pvtest::dialogs().messages.size(), 1);
    EXPECT_EQ(pvtest::dialogs().messages[0].icon, pv::dlg::Icon::Critical);
    EXPECT_TRUE(pvtest::dialogs().lastText().contains("Settings\\Ref")) << pvtest::dialogs().lastText().toStdString();
}

TEST_F(PageTest, RightAlignedFiguresLoseTheirPointAndKeepTheirPlaces)
{
    // The cheque window writes the point of right-aligned figures as " .      ".
    pv::printing::ChequeFields c = pvtest::sampleCheque();
    c.amount.text = "1,250 .      00";
    c.amount.alignment = Qt::AlignRight;
    c.amount.font = {"Liberation Mono", 12, false, false};
    struct Case {
        const char* mode;
        bool alignedRight;   // only the portrait page applies the alignment
    } cases[] = {{"Portrait", true}, {"Landscape", false}};
    for (const Case& m : cases) {
        SCOPED_TRACE(m.mode);
        setSetting("Settings", "Orintation", m.mode);
        frmPrevew& p = preview(c);
        ASSERT_TRUE(p.startPrint(pvtest::requestCopy()).printed());
        const QVector<PdfPage> out = pages();
        ASSERT_EQ(out.size(), 1);
        const PdfWord* whole = out[0].find("1,250");
        const PdfWord* cents = out[0].find("00");
        ASSERT_TRUE(whole && cents);
        // No word on the page keeps a point, in either mode.
        for (const PdfWord& w : out[0].words)
            EXPECT_FALSE(w.text.contains('.')) << w.text.toStdString();
        // Eight blanks of a monospaced font between the two parts.
        const double advance = (whole->xMax - whole->xMin) / 5;
        EXPECT_NEAR(cents->xMin - whole->xMax, 8 * advance, 1.0);
        // Portrait has no offset; Landscape moves down 8375 twips.
        const double dy = m.alignedRight ? 0 : 11900 - 3525;
        const double right = (c.amount.rect.left() + 1815) / 20;   // the print form's figures are 1815 wide
        if (m.alignedRight) {
            // Right-aligned, the cents end at the figures' right edge.
            EXPECT_NEAR(cents->xMax, right, 1.5);
        } else {
            // Landscape ignores the alignment, so the whole part starts at the field's left edge.
            EXPECT_NEAR(whole->xMin, c.amount.rect.left() / 20, 1.5);
        }
        EXPECT_NEAR(whole->yMin, (c.amount.rect.top() + dy) / 20, 1.5);
    }
}

TEST_F(PageTest, PicturePreparationsPutTheFormsPictureAtAnEdge)
{
    // A4 landscape: 16840 x 11900. The form's picture is as large as the
    // cheque: 8310 x 3525; the logo lies at (7400, 200) within it.
    struct Case {
        // Each case calls one of frmPrev's preparations through a member-function pointer, with
        // the same form setup.
        bool (frmPrev::*prepare)();
        QPointF corner;
    } cases[] = {
        {&frmPrev::Aredy, QPointF(16840 - 8310, (16840 - 8310) / 2.0)},
        {&frmPrev::Aredy2, QPointF(0, 11900 - 3525)},
        {&frmPrev::Aredy3, QPointF(16840 - 8310, 11900 - 3525)},
    };
    pv::print::printer().setOrientation(pv::print::Orientation::Landscape);
    // Aredy puts the picture's corner at (8530, 4265), 8530 being 16840 - 8310 and 4265 its half.
    // Aredy2 puts it at (0, 8375) and Aredy3 at (8530, 8375). The logo then lies 7400 across and
    // 200 down from that corner.
    for (const Case& c : cases) {
        frmPrev& form = pv::form<frmPrev>();
        // The logo's place and size in twips within the form, then a red picture so pictureBox can
        // find it.
        form.Logo->setTwips({7400, 200, 615, 375});
        form.Logo->setPicture(pvtest::solidPicture(40, 24, Qt::red));
        // The form is as large as the cheque.
        form.setFormSize(8310, 3525);
        ASSERT_TRUE((form.*c.prepare)());
        // Each preparation sets printMode to 1.
        EXPECT_EQ(pv::session().printMode, 1);
        expectBox(pictureBox(pdf, isRed), QRectF(c.corner + QPointF(7400, 200), QSizeF(615, 375)));
    }
    EXPECT_TRUE(pv::Forms::isLoaded<frmShowCap>()) << "stays loaded with the last picture";
    EXPECT_FALSE(pv::form<frmShowCap>().Picture1->picture().isNull());
}

// The print form is kept from copy to copy; a copy shows nothing of the one
// before: no second payee line, reference, logo or stamp it does not have
// itself, and its own texts where its own design puts them.
TEST_F(PageTest, ACopyCarriesNothingOfTheCopyBefore)
{
    setSetting("Settings", "Ref", "1");
    for (const char* mode : {"Portrait", "Landscape"}) {
        SCOPED_TRACE(mode);
        setSetting("Settings", "Orintation", mode);
        ASSERT_TRUE(preview().startPrint(pvtest::requestCopy()).printed());
        ASSERT_TRUE(pv::Forms::isLoaded<frmPrev>()) << "kept for the next copy";
        ASSERT_NE(pages().value(0).find("Trading"), nullptr);
        pvtest::removePrinted(pdf);

        pv::printing::ChequeFields bare = pvtest::sampleCheque();
        bare.payee.text = "Omar";
        // Moved so that a payee left at the old place would not pass as this copy's.
        bare.payee.rect.moveTopLeft({2000, 900});
        bare.payee2.text.clear();
        bare.reference.text.clear();
        bare.logo = QImage();
        bare.stamp = QImage();
        ASSERT_TRUE(preview(bare).startPrint(pvtest::requestCopy()).printed());
        const QVector<PdfPage> out = pages();
        ASSERT_EQ(out.size(), 1);
        for (const char* absent : {"Trading", "REF-77", "Mariam"})
            EXPECT_EQ(out[0].find(absent), nullptr) << absent;
        // 0 in Portrait and 8375 in Landscape, as before.
        const double dy = QByteArray(mode) == "Portrait" ? 0 : 11900 - 3525;
        expectAt(out[0], "Omar", bare.payee.rect.topLeft() + QPointF(0, dy));
        // No red or blue pixel remains: neither the logo nor the stamp of the first copy is
        // printed.
        EXPECT_TRUE(pictureBox(pdf, isRed).isEmpty());
        EXPECT_TRUE(pictureBox(pdf, isBlue).isEmpty());
        pvtest::removePrinted(pdf);
    }
}

TEST_F(PageTest, ImgCrSmoothsTheSurfaceAndLeavesThePrintedPicture)
{
    // Red channel values along one row; narrow pictures never read their
    // right neighbour and mix with black; halves go to the even number.
    struct Case {
        // In {3, 0, 0} the second value is half of 3, 1.5, rounded to the even 2, and the third is
        // half of that, 1. In {5, 1}, 2.5 likewise goes to 2.
        QVector<int> in, out;
    } cases[] = {
        {{100, 7, 9}, {100, 50, 25}},
        {{3, 0, 0}, {3, 2, 1}},
        {{5, 1}, {5, 2}},
        {{0, 0, 100, 0, 200}, {0, 50, 25, 12, 6}},
        {{10, 20, 30, 40, 50, 60}, {10, 20, 30, 40, 45, 48}},
    };
    frmShowCap& cap = pv::form<frmShowCap>();
    for (const Case& c : cases) {
        // One row with one pixel per value; only the red channel is checked.
        QImage img(int(c.in.size()), 1, QImage::Format_RGB32);
        for (int x = 0; x < c.in.size(); ++x)
            img.setPixel(x, 0, qRgb(c.in[x], 0, c.in[x] / 2));
        cap.Picture1->setPicture(img);
        cap.imgCr();
        QVector<int> red;
        for (int x = 0; x < c.in.size(); ++x)
            red << qRed(cap.Picture1->surface().pixel(x, 0));
        EXPECT_EQ(red, c.out);
        // imgCr changes only the surface; the printed picture stays equal to the input image.
        EXPECT_EQ(cap.Picture1->picture(), img);
    }
}
