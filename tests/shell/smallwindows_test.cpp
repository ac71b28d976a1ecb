#include <QDesktopServices>
#include <QLabel>
#include <QTest>
#include <QUrl>

#include "core/product.h"
#include "core/session.h"
#include "shell/frmAbout.h"
#include "shell/frmReg.h"
#include "shell/frmsplash.h"
#include "program_fixture.h"
#include "scripted_dialogs.h"

using namespace pv;

namespace {

// Stands in for the desktop's browser.
class Browser : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls this handler by its name, so it has to stay a slot taking a QUrl.
    void open(const QUrl& url) { opened << url; }
};

class SmallWindows : public coretest::ProgramFolder {
protected:
    void SetUp() override
    {
        ProgramFolder::SetUp();
        ASSERT_TRUE(QDir().mkpath(prog + "/Pictures"));
        // The about box test expects a picture beside the details, so the program folder gets one
        // before any form is built.
        ASSERT_TRUE(QFile::copy(pvtest::dataDir() + "/Pictures/icon.png", prog + "/Pictures/icon.png"));
    }
    void closeWith(QWidget* target, Qt::Key key)
    {
        QTest::keyClick(target, key);
        // A window closed with deleteLater is only destroyed once the deferred-delete events run.
        // Flushing them here lets the isLoaded checks that follow see the unload.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(SmallWindows, AboutBoxShowsTheMakerAndOpensItsSite)
{
    frmReg& w = form<frmReg>();
    w.show();
    EXPECT_EQ(w.windowTitle(), "About Plumavex...");
    EXPECT_EQ(w.Label1->text(), "Developed By : " + maker::name());
    EXPECT_EQ(w.Label5->text(), "Contact : " + maker::telephone());
    EXPECT_EQ(w.Label6->text(), maker::email());
    EXPECT_EQ(w.Label8->text(), productWebAddress());
    EXPECT_TRUE(w.Label8->font().underline());
    EXPECT_FALSE(w.Image2->pixmap().isNull()) << "the picture beside the details";

    Browser browser;
    // The slot is named as a string; from here until the handler is removed, an https click
    // reaches browser.open instead of the desktop.
    QDesktopServices::setUrlHandler("https", &browser, "open");
    QTest::mouseClick(w.Label8, Qt::LeftButton);
    QDesktopServices::unsetUrlHandler("https");
    EXPECT_EQ(browser.opened, QList<QUrl>{QUrl(maker::site())});

    // Without a browser nothing shows and the box stays usable.
    QTest::mouseClick(w.Label8, Qt::LeftButton);
    EXPECT_TRUE(pvtest::dialogs().messages.isEmpty());
    EXPECT_TRUE(Forms::isLoaded<frmReg>());

    closeWith(&w, Qt::Key_Escape);
    EXPECT_FALSE(Forms::isLoaded<frmReg>());
}

// The splash's two version lines stand apart, each whole, above the
// progress strip.
TEST_F(SmallWindows, SplashVersionLinesDoNotOverlap)
{
    frmSplash splash;   // built, not shown: showing it starts the probes
    const QLabel* version = splash.Label1;
    const QLabel* build = splash.Label5;
    // What each line's text covers: the built line is centred in its box.
    const auto ink = [](const QLabel* l) {
        // The label's geometry and alignment give the rectangle the text actually covers, which is
        // narrower than the label when the text is centred.
        return QFontMetrics(l->font()).boundingRect(l->geometry(), int(l->alignment()), l->text());
    };
    EXPECT_FALSE(version->geometry().intersects(build->geometry()));
    EXPECT_FALSE(ink(version).intersects(ink(build)));
    for (const QLabel* l : {version, build}) {
        SCOPED_TRACE(l->objectName().toStdString());
        EXPECT_TRUE(l->geometry().contains(ink(l))) << "the text whole in its box";
        // bottom() is the last pixel row, so a label may end on the row just above the strip's
        // top.
        EXPECT_LE(l->geometry().bottom(), splash.Label6->y()) << "above the progress strip";
    }
}

TEST_F(SmallWindows, CaptionsFollowTheInterfaceLanguage)
{
    // This is set before any form is fetched in this test, so every caption checked below is read
    // under it.
    session().uiLanguageIndex = 1;   // Arabic
    EXPECT_EQ(form<frmExtra>().windowTitle(), "تعديل المبلغ");
    EXPECT_EQ(form<frmExtra>().Label1[3]->text(), "رسوم أخرى");
    EXPECT_EQ(form<frmReg>().Command1->text(), "&موافق");
    EXPECT_EQ(form<frmAbout>().Label1->text(), "تطوير وتصميم");
    EXPECT_EQ(form<frmReg>().Label6->text(), maker::email()) << "the address is no caption of the language";
}

TEST_F(SmallWindows, UnopenedDialogsCloseFromTheirStrip)
{
    frmExtra& x = form<frmExtra>();
    // Text2 is an indexed control, and element 0 is the field third from the top. The captions
    // Label1[0..4] pair with these fields by position.
    const QList<QLineEdit*> order = {x.Text3, x.Text1, x.Text2[0], x.Text4, x.Text5};
    const QStringList captions = {"Deposit", "Ejari", "DEWA", "Other Charges", "Commission"};
    for (int i = 0; i < order.size(); ++i) {
        EXPECT_EQ(order[i]->text(), "0.00");
        EXPECT_EQ(x.Label1[i]->text(), captions[i]);
        if (i > 0) {
            EXPECT_GT(order[i]->y(), order[i - 1]->y()) << "from the top in this order";
        }
    }
    // A lookup by name and index reaches the same widget as the array member.
    EXPECT_EQ(x.control("Text2", 0), x.Text2[0]);
    QTest::mouseClick(x.Command1, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(Forms::isLoaded<frmExtra>());

    frmAbout& a = form<frmAbout>();
    EXPECT_EQ(a.windowTitle(), "About this.");
    EXPECT_EQ(a.Label2->text(), maker::email());
    // The email line sits below the credit line.
    EXPECT_GT(a.Label2->y(), a.Label1->y());
    QTest::mouseClick(a.Command1, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(Forms::isLoaded<frmAbout>());
}

} // namespace

#include "smallwindows_test.moc"
