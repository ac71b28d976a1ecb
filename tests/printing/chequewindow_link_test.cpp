// The print run and the preview acting on the real cheque window.
#include <QComboBox>
#include <QDateEdit>
#include <QMenu>
#include <QTest>

#include "chequewindow/frmFoil.h"
#include "chequewindow/frmMain.h"
#include "print_fixture.h"

// The popup driver records each menu instead of showing it. TearDown removes the driver and
// unloads both cheque windows, so the next test gets fresh instances.
class ChequeWindowLinkTest : public pvtest::PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        frmMain::setPopupDriver([this](QMenu* m) { popups << m; });
    }
    void TearDown() override
    {
        frmMain::setPopupDriver({});
        pv::Forms::unload<frmMain>();
        pv::Forms::unload<frmFoil>();
        PrintTest::TearDown();
    }
    QVector<QMenu*> popups;
};

TEST_F(ChequeWindowLinkTest, PrintRunAndPreviewActOnTheChequeWindow)
{
    frmMain& w = pv::form<frmMain>();
    w.Show();
    w.dt->setDate(QDate(2027, 5, 5));
    w.txtPay2->setText("Trading LLC");

    frmPrevew& p = preview();
    p.showModeless();
    // A right click in the preview pops up the cheque window's bank menu.
    QTest::mouseClick(&p, Qt::RightButton);
    ASSERT_EQ(popups.size(), 1);
    EXPECT_EQ(popups[0], w.bank);

    // Esc in the preview clears the second payee line only.
    QTest::keyClick(&p, Qt::Key_Escape);
    EXPECT_EQ(w.txtPay2->text(), "");
    EXPECT_EQ(w.dt->date(), QDate(2027, 5, 5)) << "Esc leaves the rest of the entry";

    // A printed copy resets the date to today; once queued events have run, the focus is on
    // Combo1.
    ASSERT_TRUE(preview().startPrint(pvtest::requestCopy()).printed());
    EXPECT_EQ(w.dt->date(), QDate::currentDate());
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), w.Combo1);
}
