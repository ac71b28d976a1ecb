// The designer's small windows: the two rulers that stand along the cheque
// and follow it, and the font-size question.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "chequewindow/frmR1.h"
#include "chequewindow/frmR2.h"
#include "chequewindow/frmSize.h"
#include "chequewindow/twipsgeometry.h"
#include "core/lang.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "platform/ruler.h"
#include "testenv.h"

using namespace pv;

namespace {

// The cheque the rulers measure stands at (300, 200) pixels inside a host
// window at (40, 30) on the screen, as the cheque window stands in its frame.
struct Bench {
    QWidget host;
    QWidget* cheque = new QWidget(&host);
    Bench()
    {
        host.setGeometry(40, 30, 1200, 800);
        cheque->setGeometry(300, 200, 687, 302);
        cheque::setRulerSurface(cheque, &host);
        host.show();
    }
    ~Bench() { cheque::setRulerSurface(nullptr, nullptr); }
    int chequeLeft() const { return cheque::screenLeftTwips(cheque); }
    int chequeTop() const { return cheque::screenTopTwips(cheque); }
};

} // namespace

TEST(Rulers, LoadingTheHorizontalRulerShowsTheVerticalOneAndUnloadingItUnloadsBoth)
{
    Bench b;
    frmR1& r1 = form<frmR1>();
    ASSERT_TRUE(Forms::isLoaded<frmR2>());
    frmR2& r2 = form<frmR2>();
    EXPECT_EQ(r1.parentWidget(), &b.host);
    EXPECT_EQ(r2.parentWidget(), &b.host);
    EXPECT_TRUE(r2.isVisibleTo(&b.host));
    EXPECT_EQ(cheque::twipsOf(r1.HRuler), (cheque::TwipsRect{420, 0, 8280 - 420, 390}));
    EXPECT_EQ(cheque::leftTwips(r2.Vruler), 0);
    EXPECT_EQ(cheque::topTwips(r2.Vruler), 410);
    EXPECT_EQ(cheque::twipsOf(r2.Shape1), (cheque::TwipsRect{0, 0, 375, 375}));
    EXPECT_EQ(r1.HRuler->foreground(), QColor(133, 205, 142));
    EXPECT_EQ(r2.Vruler->palette().color(QPalette::Window), QColor(Qt::white));
    // It stands on the corner of the horizontal one.
    EXPECT_EQ(r2.pos(), r1.pos());

    Forms::unload<frmR1>();
    EXPECT_FALSE(Forms::isLoaded<frmR1>());
    EXPECT_FALSE(Forms::isLoaded<frmR2>());
}

TEST(Rulers, TheyFollowTheirSizesAndTheScaleStartsAtTheCheque)
{
    Bench b;
    frmR1& r1 = form<frmR1>();
    frmR2& r2 = form<frmR2>();
    r1.show();
    r1.Move(b.chequeLeft() - 400, b.chequeTop() - 400);
    r2.Move(b.chequeLeft() - 400, b.chequeTop() - 400);

    // Widening the horizontal ruler widens its scale and brings the
    // vertical ruler to its corner.
    r2.Move(0, 0);
    r1.setWidthTwips(10305 + 400);
    EXPECT_EQ(cheque::widthTwips(r1.HRuler), 10305 + 400 - 420);
    EXPECT_EQ(r2.pos(), r1.pos());

    // Lengthening the vertical ruler brings it back 400 twips (27 pixels)
    // left of and above the cheque.
    r2.Move(0, 0);
    r2.setHeightTwips(4530 + 400);
    EXPECT_EQ(r2.Height(), 4530 + 400);
    EXPECT_EQ(cheque::heightTwips(r2.Vruler), 4530 + 400 - 410);
    EXPECT_EQ(r2.pos(), b.cheque->pos() - QPoint(27, 27));
    EXPECT_EQ(r2.Left(), b.chequeLeft() - 405);

    // The scales' zero lies on the cheque's edges, and the pointer mark
    // stands where the cheque's twips put it.
    EXPECT_EQ(r1.HRuler->mapToGlobal(QPoint(r1.HRuler->origin(), 0)).x(), b.cheque->mapToGlobal(QPoint()).x());
    EXPECT_EQ(r2.Vruler->mapToGlobal(QPoint(0, r2.Vruler->origin())).y(), b.cheque->mapToGlobal(QPoint()).y());
    r1.HRuler->setPointer(1500);
    EXPECT_EQ(r1.HRuler->mapToGlobal(QPoint(*r1.HRuler->pointerPixel(), 0)).x(),
              b.cheque->mapToGlobal(QPoint(100, 0)).x());
}

TEST(FontSizePicker, OffersSixToTwentyFourAndHandsTheChoiceBack)
{
    session().pickedFontSize = 17;
    frmSize& f = form<frmSize>();
    EXPECT_EQ(f.windowTitle(), "Select Font Size");
    EXPECT_EQ(session().pickedFontSize, 0);
    ASSERT_EQ(f.cmbSize->count(), 19);
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ(f.cmbSize->itemText(i), QString::number(6 + i));
    EXPECT_EQ(f.cmbSize->currentIndex(), -1);
    EXPECT_FALSE(f.cmbSize->isEditable());

    f.cmbSize->setCurrentIndex(f.cmbSize->findText("10"));
    QTest::mouseClick(f.Command1, Qt::LeftButton);
    EXPECT_EQ(session().pickedFontSize, 10);
    EXPECT_FALSE(Forms::isLoaded<frmSize>());
}

TEST(FontSizePicker, NoChoiceAndTheCloseBoxHandNothingBack)
{
    frmSize& ok = form<frmSize>();
    QTest::mouseClick(ok.Command1, Qt::LeftButton);
    EXPECT_EQ(session().pickedFontSize, 0);
    EXPECT_FALSE(Forms::isLoaded<frmSize>());

    frmSize& closed = form<frmSize>();
    closed.cmbSize->setCurrentIndex(3);
    closed.close();
    EXPECT_EQ(session().pickedFontSize, 0);
    EXPECT_FALSE(Forms::isLoaded<frmSize>());
}

TEST(DesignerWindows, BothShippedLanguagesCoverThem)
{
    const QString prog = QDir(pvtest::tempDir()).filePath("prog");
    ASSERT_TRUE(QDir().mkpath(prog));
    ASSERT_TRUE(QFile::link(QDir(pvtest::dataDir()).filePath("LNG"), prog + "/LNG"));
    setProgramFolder(prog);
    session().languageFiles = {{"English", "English_lng.ini"}, {"Arabic", "Arabic_lng.ini"}};
    const struct {
        int index;
        QStringList captions;   // frmR1, frmR2, frmSize, its Label1 and Command1
    } languages[] = {
        {0, {"Horizontal Ruler", "Vertical Ruler", "Select Font Size", "Select Size", "Ok"}},
        {1,
         {QString::fromUtf8("المسطرة الأفقية"), QString::fromUtf8("المسطرة العمودية"),
          QString::fromUtf8("اختر حجم الخط"), QString::fromUtf8("اختر الحجم"), QString::fromUtf8("موافق")}},
    };
    for (const auto& l : languages) {
        session().uiLanguageIndex = l.index;
        frmR1& r1 = form<frmR1>();
        frmSize& size = form<frmSize>();
        EXPECT_EQ((QStringList{r1.windowTitle(), form<frmR2>().windowTitle(), size.windowTitle(),
                               size.Label1->text(), size.Command1->text()}),
                  l.captions);
        Forms::unloadAll();
    }
    setProgramFolder({});
}
