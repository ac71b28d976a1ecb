// The preview and the print run: keys, copies, the record question, batch
// and reprint runs, the printer choice and what a failure leaves behind.
#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <functional>

#include "data/chequestore.h"

#include "print_fixture.h"
#include "platform/fonts.h"
#include "printing/frmPrev.h"
#include "printing/print_record.h"

using pv::dlg::Answer;

namespace {

// Drives the cheque print preview through the shared print fixture: each test fills a preview with
// a cheque, then either presses keys on the shown window or calls startPrint directly. It then
// checks the PDF pages written, the rows in tblChequeDet, the scripted dialog texts and the
// counters on the cheque window double. Key presses go through press, which flushes deferred
// deletes so that previewLoaded tells whether the key unloaded the form. Settings, the session's
// copy count and dialog answers are set before the key or call that reads them. recordQuestion
// keeps its trailing spaces because dialog texts are compared for exact equality.
const QString recordQuestion = "Do you want to Record this Details?      ";

// Delivers every posted DeferredDelete event at once, so objects scheduled with deleteLater are
// destroyed before the next check instead of waiting for an event loop that the tests never run.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// True while the form manager still holds a frmPrevew; tests use it to tell whether a key press or
// a print unloaded the preview.
bool previewLoaded()
{
    return pv::Forms::isLoaded<frmPrevew>();
}

} // namespace

// Adds to the print fixture two helpers for driving the preview the way a user would, through its
// window and keyboard.
class PreviewTest : public pvtest::PrintTest {
protected:
    // Returns the fixture's filled preview after showing it without blocking, so key clicks can
    // reach it.
    frmPrevew& shown()
    {
        frmPrevew& p = preview();
        p.showModeless();
        return p;
    }
    // Clicks one key on the preview, then flushes deferred deletes so that any unload the key
    // caused has already taken effect when the test checks previewLoaded.
    void press(frmPrevew& p, Qt::Key key)
    {
        QTest::keyClick(&p, key);
        flushDeletes();
    }
};

// The Arabic captions, each ending where its field begins as the cheque
// window places them, show whole: no letter of a caption lies under the
// value beside it.
TEST_F(PreviewTest, ArabicCaptionsEndBeforeTheirValues)
{
    pv::printing::ChequeFields c = pvtest::sampleCheque();
    // Same face and size as the captions in sampleCheque, but not bold.
    const pv::print::Font captionFont{"Tahoma", 8.25, false, false};
    // As the cheque window sets a caption: as wide as its text, right up to its field.
    const auto captionBefore = [&](const char* text, const pv::printing::Field& value) {
        QLabel probe(QString::fromUtf8(text));
        probe.setFont(pv::fonts::makeFont(captionFont.name, captionFont.size));
        // The label's preferred pixel width converted to twips, so the caption's rect ends exactly
        // at value.rect.left(); its top is 100 twips below the value's top and its height is fixed
        // at 195.
        const double width = pv::pxToTwips(probe.sizeHint().width());
        return pvtest::field(QString::fromUtf8(text), {value.rect.left() - width, value.rect.top() + 100, width, 195},
                             captionFont);
    };
    c.payeeCaption = captionBefore("ادفعوا لأمر  ", c.payee);
    c.wordsCaption = captionBefore("المبلغ كتابة  ", c.words1);
    c.amountCaption = captionBefore("المبلغ  ", c.amount);
    frmPrevew& p = shown();
    p.fill(c);
    // Lets the labels lay themselves out and apply their fonts before they are rendered to an
    // image.
    QApplication::processEvents();
    // The right end of what a caption draws, in the preview.
    const auto inkRight = [](const QLabel* l) {
        QImage image(l->size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        // render is non-const, hence the cast; passing DrawChildren without DrawWindowBackground
        // keeps the white fill in place, so only the text leaves non-white pixels.
        const_cast<QLabel*>(l)->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // Scans columns from the right; the first column with any non-white pixel is the rightmost
        // ink, shifted by the label's x into the preview's coordinates, and -1 means nothing was
        // drawn.
        for (int x = image.width() - 1; x >= 0; --x)
            for (int y = 0; y < image.height(); ++y)
                if (image.pixel(x, y) != QColor(Qt::white).rgb())
                    return l->x() + x;
        return -1;
    };
    const struct {
        const char* field;
        const QLabel* caption;
        const QLabel* value;
    } cases[] = {{"payee", p.Label2, p.label8}, {"words", p.Label3, p.label9}, {"amount", p.Label4, p.label10}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.field);
        const int right = inkRight(k.caption);
        ASSERT_GE(right, 0) << "the caption shows";
        // Strict comparison: the last column of ink must lie left of the value label's first
        // pixel.
        EXPECT_LT(right, k.value->x());
    }
}

TEST_F(PreviewTest, FillPlacesTheFieldsAsThePreviewShowsThem)
{
    pv::printing::ChequeFields c = pvtest::sampleCheque();
    c.payee.text = "   Mariam Haddad";
    frmPrevew& p = preview(c);
    // 8310 x 3525 twips at 15 twips per pixel (96 dpi) give the 554 x 235 pixel window.
    EXPECT_EQ(p.chequeWidth(), 8310);
    EXPECT_EQ(p.size(), QSize(554, 235));
    // Captions sit above their fields; some sizes are the preview's own.
    EXPECT_EQ(p.Label2->twips().top(), 1150 - 52);
    EXPECT_EQ(p.Label3->twips().top(), 1700 - 50);
    EXPECT_EQ(p.Label4->twips().top(), 2150 - 50);
    EXPECT_EQ(p.Label5->twips().top(), 450 - 50);
    // The half twip at 1100.5 is kept, not rounded.
    EXPECT_EQ(p.label8->twips(), QRectF(1100.5, 1150, 5200, 285));
    EXPECT_EQ(p.label10->twips(), QRectF(6100, 2150, 1815, 285));
    EXPECT_EQ(p.Label17->twips(), QRectF(6300, 450, 1575, 285));
    // The tag keeps the payee's leading spaces exactly as given.
    EXPECT_EQ(p.label8->tag, "   Mariam Haddad");
    // The date label shows chequeDate in the session's dd-MM-yyyy format.
    EXPECT_EQ(p.Label17->caption(), "20-12-2026");
    // The stamp's 30 x 30 pixel picture at 15 twips a pixel is 450 x 450 twips, placed at stampAt.
    EXPECT_EQ(p.Image1->twips(), QRectF(5200, 2500, 450, 450));
    EXPECT_EQ(p.Logo->twips(), QRectF(7400, 200, 615, 375));

    c.chequeDate = QDate(2000, 1, 1);   // printed without a date
    // Refills the same form, which the next line still reads through p; the 2000-01-01 date leaves
    // the date label empty.
    preview(c);
    EXPECT_EQ(p.Label17->caption(), "");
}

TEST_F(PreviewTest, HintBlinksAndTheBandFollowsTheBottom)
{
    frmPrevew& p = shown();
    // A 300 ms blink period, with the timer already running as soon as the preview shows.
    EXPECT_EQ(p.Timer1->interval(), 300);
    EXPECT_TRUE(p.Timer1->isActive());
    QVector<QColor> seen{p.hintColour()};
    for (int i = 0; i < 3; ++i) {
        // Calls the timer slot directly instead of waiting; each tick swaps the hint between black
        // and red, starting from black.
        p.Timer1_Timer();
        seen << p.hintColour();
    }
    EXPECT_EQ(seen, (QVector<QColor>{Qt::black, Qt::red, Qt::black, Qt::red}));

    // Lays the bottom band out against the cheque height of 3525 twips: the hint sits 280 twips
    // above the bottom, and Label6 sits 600 above it and spans the window's width.
    p.Form_Activate();
    EXPECT_EQ(p.Label11->y(), pv::twipsToPx(3525 - 280));
    EXPECT_EQ(p.Label6->y(), pv::twipsToPx(3525 - 600));
    EXPECT_EQ(p.Label6->width(), p.width());
    EXPECT_EQ(p.Shape1->height(), p.height());

    // Of a right click and a left click at the same point, only one opens the command menu.
    QTest::mouseClick(&p, Qt::RightButton, {}, QPoint(30, 40));
    QTest::mouseClick(&p, Qt::LeftButton, {}, QPoint(30, 40));
    EXPECT_EQ(window.menus, 1);
}

TEST_F(PreviewTest, TwoCopiesTwoPagesOneQuestionOneRow)
{
    // Two copies and a single Yes: the record question is asked once and one row is stored for
    // both pages.
    pv::session().printCopies = 2;
    pvtest::dialogs().answers = {Answer::Yes};
    press(shown(), Qt::Key_Return);

    EXPECT_EQ(pages().size(), 2);
    EXPECT_EQ(pvtest::dialogs().texts(), QStringList{recordQuestion});
    EXPECT_EQ(pvtest::dialogs().messages[0].buttons, pv::dlg::Buttons::YesNo);
    EXPECT_EQ(pvtest::dialogs().messages[0].icon, pv::dlg::Icon::None);
    EXPECT_EQ(rows(), 1);
    // After the last copy the preview unloads; the cheque window is cleared, dated and focused
    // once per printed copy.
    EXPECT_FALSE(previewLoaded());
    EXPECT_EQ(window.cleared, 2);
    EXPECT_EQ(window.datesSet, 2);
    EXPECT_EQ(window.focused, 2);
}

TEST_F(PreviewTest, AnswerNoStoresNothingEscPrintsNothing)
{
    pvtest::dialogs().answers = {Answer::No};
    // The keypad Enter key prints just like Return.
    press(shown(), Qt::Key_Enter);
    EXPECT_EQ(pages().size(), 1);
    EXPECT_EQ(rows(), 0);
    EXPECT_FALSE(previewLoaded());

    // Removes the earlier PDF so that printed() reflects only the Esc press.
    pvtest::removePrinted(pdf);
    pvtest::dialogs().clear();
    press(shown(), Qt::Key_Escape);
    EXPECT_FALSE(printed());
    EXPECT_TRUE(pvtest::dialogs().messages.isEmpty());
    EXPECT_FALSE(previewLoaded());
    // Esc clears only the second payee line; cleared stays at 1 from the earlier print.
    EXPECT_EQ(window.secondLineCleared, 1);
    EXPECT_EQ(window.cleared, 1) << "only the printed copy cleared the entry";

    // No copies: nothing happens at all.
    pv::session().printCopies = 0;
    frmPrevew& p = shown();
    press(p, Qt::Key_Return);
    EXPECT_FALSE(printed());
    // With zero copies the key does nothing, so the preview stays loaded.
    EXPECT_TRUE(previewLoaded());
}

TEST_F(PreviewTest, RequestedCopiesInOneRun)
{
    using Record = pv::printing::CopyRequest::Record;
    // rowsAfterTwo counts the register rows after both cheques; focused counts calls to
    // focusPayee.
    struct Case {
        const char* name;
        Record record;
        bool reprint;
        int rowsAfterTwo;
        int focused;
    } cases[] = {
        {"batch added to the register", Record::Yes, false, 2, 2},
        {"batch without the register", Record::No, false, 0, 2},
        {"reprint", Record::No, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with an empty register, fresh counters and no PDF left over.
        pv::db::exec(pv::db::mainCon(), "DELETE FROM tblChequeDet");
        window = {};
        pvtest::removePrinted(pdf);
        {
            // The run's pages go into one file that is finished when run leaves scope, so pages()
            // is only checked after the block.
            pv::printing::PrintRun run;
            for (const char* number : {"000124", "000125"}) {
                pv::printing::ChequeFields cheque = pvtest::sampleCheque();
                cheque.chequeNo = number;
                frmPrevew& p = preview(cheque);
                // lastCopy false means no interactive copy counts, so the preview stays loaded;
                // recordedKey is set only when the request records.
                const pv::PrintResult r = p.startPrint({.record = c.record, .lastCopy = false, .reprint = c.reprint});
                ASSERT_TRUE(r.printed());
                EXPECT_EQ(r.recordedKey.has_value(), c.record == Record::Yes);
                EXPECT_TRUE(previewLoaded()) << "no interactive copy was counted";
            }
        }
        flushDeletes();
        EXPECT_EQ(pages().size(), 2);
        EXPECT_EQ(rows(), c.rowsAfterTwo);
        EXPECT_TRUE(pvtest::dialogs().messages.isEmpty());
        EXPECT_EQ(window.focused, c.focused);
        EXPECT_EQ(window.cleared, 2);
        if (c.rowsAfterTwo) {
            // Cheque numbers 000124 and 000125 are stored as integers, and 124 + 125 = 249.
            EXPECT_EQ(pv::db::scalar(pv::db::mainCon(), "SELECT sum(cno) FROM tblChequeDet").toInt(), 249);
        }
    }

    // A cheque printed outside a run is a run of its own; the preview goes
    // when asked to after the print.
    pvtest::removePrinted(pdf);
    // unloadAfter makes the preview unload itself once the print is done.
    ASSERT_TRUE(preview().startPrint({.record = Record::No, .lastCopy = false, .unloadAfter = true}).printed());
    flushDeletes();
    EXPECT_FALSE(previewLoaded());
    EXPECT_TRUE(printed());
}

TEST_F(PreviewTest, RecordedRowCarriesEveryColumn)
{
    pv::printing::ChequeFields c = pvtest::sampleCheque();
    c.payee.text = "      Mariam Haddad";   // padded to the right by the cheque window
    c.amountValue = *pv::Currency::parse("1250.75");
    pvtest::dialogs().answers = {Answer::Yes};
    press([&]() -> frmPrevew& { frmPrevew& p = preview(c); p.showModeless(); return p; }(), Qt::Key_Return);
    ASSERT_EQ(rows(), 1);

    pv::db::RecordSet rs(pv::db::mainCon());
    ASSERT_TRUE(rs.open("SELECT * FROM tblChequeDet"));
    // The first eight columns by position: account key, the value 1, the payee without its
    // padding, today's entry date, the cheque date, the amount, the account text and the
    // reference.
    EXPECT_EQ(rs.integer(1), accKey);
    EXPECT_EQ(rs.integer(2), 1);
    EXPECT_EQ(rs.text(3), "Mariam Haddad");
    EXPECT_EQ(rs.date(4), QDate::currentDate());
    EXPECT_EQ(rs.date(5), QDate(2026, 12, 20));
    EXPECT_EQ(rs.money(6), *pv::Currency::parse("1250.75"));
    EXPECT_EQ(rs.text(7), "GULF-0012");
    EXPECT_EQ(rs.text(8), "REF-77") << "stored though the reference option is off";
    EXPECT_TRUE(rs.money("amtRec").isZero());
    // cno is the cheque number 000123 stored as 123; userAutokey is the session user 7 that the
    // fixture set.
    EXPECT_EQ(rs.integer("cno"), 123);
    EXPECT_EQ(rs.integer("userAutokey"), 7);
    EXPECT_TRUE(rs.field("reserved").isNull());
    EXPECT_EQ(rs.text("status"), "Printed");
    EXPECT_EQ(rs.text("sec"), "0");
    // towords comes from the session's chqToWords, not from the words fields on the page.
    EXPECT_EQ(rs.text("towords"), "One Thousand Two Hundred Fifty Only ****");
}

TEST_F(PreviewTest, RecordedDateSecurityAndAccount)
{
    const QDate today = QDate::currentDate();
    struct Case {
        const char* name;
        QDate date;
        bool security;
        const char* account;
        QDate cdate;
        const char* sec;
        qint64 accAutokey;   // -1: the fixture's account
    } cases[] = {
        {"dated cheque", QDate(2027, 3, 1), false, "GULF-0012", QDate(2027, 3, 1), "0", -1},
        {"security cheque", QDate(2000, 1, 1), true, "GULF-0012", QDate(2000, 1, 1), "1", -1},
        {"security with a date on the page", QDate(2027, 3, 1), true, "gulf-0012", QDate(2000, 1, 1), "1", -1},
        {"no date without security", QDate(2000, 1, 1), false, "GULF-0012", today, "0", -1},
        {"no account selected", QDate(2027, 3, 1), false, "", QDate(2027, 3, 1), "0", 0},
    };
    // The cases trace these rules: a 2000-01-01 date without security is stored as today; security
    // stores 2000-01-01 and sec 1 even when the page has a date; bank keeps the account text as
    // typed, case included; an empty account stores AccAutokey 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pv::db::exec(pv::db::mainCon(), "DELETE FROM tblChequeDet");
        pv::printing::ChequeFields cheque = pvtest::sampleCheque();
        cheque.chequeDate = c.date;
        cheque.account = c.account;
        pv::session().printSecurity = c.security;
        QString error;
        // ADRC is called directly to store the row, and any failure text comes back through error.
        ASSERT_TRUE(preview(cheque).ADRC(&error)) << error.toStdString();
        pv::db::RecordSet rs(pv::db::mainCon());
        ASSERT_TRUE(rs.open("SELECT AccAutokey, cdate, sec, bank FROM tblChequeDet"));
        ASSERT_EQ(rs.recordCount(), 1);
        EXPECT_EQ(rs.integer(0), c.accAutokey < 0 ? accKey : c.accAutokey);
        EXPECT_EQ(rs.date(1), c.cdate);
        EXPECT_EQ(rs.text(2), c.sec);
        EXPECT_EQ(rs.text(3), c.account);
    }
}

TEST_F(PreviewTest, UnknownPrinterStopsWithItsNameAndPrintsNothing)
{
    // A printer name that the printing layer does not know, so printing stops before any page.
    setSetting("Settings", "Printer", "Cheque Printer 9");
    pv::session().printCopies = 2;
    frmPrevew& p = shown();
    press(p, Qt::Key_Return);
    EXPECT_FALSE(printed());
    EXPECT_EQ(rows(), 0);
    ASSERT_EQ(pvtest::dialogs().messages.size(), 1) << "one message, no question, no second copy";
    EXPECT_TRUE(pvtest::dialogs().lastText().contains("\"Cheque Printer 9\"")) << pvtest::dialogs().lastText().toStdString();
    EXPECT_TRUE(previewLoaded());
    EXPECT_EQ(window.cleared, 0);
    // The current printer stays on the PDF printer that the fixture chose.
    EXPECT_EQ(pv::print::printer().deviceName(), pv::print::pdfPrinterName());

    // The same for a batch row: not recorded, flags cleared with the run.
    pvtest::dialogs().clear();
    // A recording request can show no message, so the refusal comes back as an outcome carrying
    // the printer's name in its reason.
    const pv::PrintResult refused = p.startPrint(pvtest::requestCopy(true));
    EXPECT_EQ(refused.outcome, pv::PrintResult::Outcome::Refused);
    EXPECT_TRUE(refused.reason.contains("\"Cheque Printer 9\""));
    EXPECT_EQ(rows(), 0);
    EXPECT_FALSE(printed());
}

TEST_F(PreviewTest, FailedPageIsNeverRecordedAndStopsTheRun)
{
    // A path under folders that do not exist, so writing the PDF fails.
    const QString bad = QDir(pvtest::tempDir()).filePath("no/such/folder/cheque.pdf");
    setSetting("PdfPrinter", "File", bad);
    struct Case {
        const char* mode;
    } cases[] = {{"Landscape"}, {"Portrait"}, {"Landscape Center"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        pvtest::dialogs().clear();
        // All three orientation values reach the same failing write.
        setSetting("Settings", "Orintation", c.mode);
        pv::session().printCopies = 2;
        frmPrevew& p = shown();
        press(p, Qt::Key_Return);
        EXPECT_EQ(rows(), 0);
        ASSERT_EQ(pvtest::dialogs().messages.size(), 1) << "the failure only: no question, no second copy";
        // The failure message names the folder that could not be written.
        EXPECT_TRUE(pvtest::dialogs().lastText().contains(QFileInfo(bad).absolutePath())) << pvtest::dialogs().lastText().toStdString();
        EXPECT_TRUE(previewLoaded());
        EXPECT_EQ(window.cleared, 0);
    }
    // None of the three attempts leaves a file at the bad path.
    EXPECT_FALSE(QFile::exists(bad));

    // A cheque whose record cannot be stored is not printed: its register
    // row is taken before paper. Figures that could not be read are a
    // failure too, never an amount of 0.
    setSetting("PdfPrinter", "File", pdf);
    setSetting("Settings", "Orintation", "Landscape");
    // shown is a piece of text that the critical message must contain.
    struct Unstorable {
        const char* what;
        std::function<void(pv::printing::ChequeFields&)> spoil;
        const char* shown;
    } unstorable[] = {
        {"no cheque number", [](pv::printing::ChequeFields& c) { c.chequeNo = ""; }, "not a whole number"},
        {"unreadable figures",
         [](pv::printing::ChequeFields& c) {
             c.amount.text = "#12,5x0.00";
             c.amountValue.reset();
         },
         "could not be read"},
    };
    for (const Unstorable& u : unstorable) {
        SCOPED_TRACE(u.what);
        pvtest::dialogs().clear();
        pv::printing::ChequeFields c = pvtest::sampleCheque();
        u.spoil(c);
        pv::session().printCopies = 1;
        pvtest::dialogs().answers = {Answer::Yes};
        press([&]() -> frmPrevew& { frmPrevew& p = preview(c); p.showModeless(); return p; }(), Qt::Key_Return);
        EXPECT_FALSE(printed());
        EXPECT_EQ(rows(), 0);
        ASSERT_EQ(pvtest::dialogs().messages.size(), 1) << "the failure only: no record question";
        EXPECT_EQ(pvtest::dialogs().messages[0].icon, pv::dlg::Icon::Critical);
        EXPECT_TRUE(pvtest::dialogs().lastText().contains(u.shown)) << pvtest::dialogs().lastText().toStdString();
        EXPECT_TRUE(previewLoaded());
        EXPECT_EQ(window.cleared, 0);
        // Unloads the preview that the failure left loaded before the next case fills it.
        pv::Forms::unload<frmPrevew>();
        flushDeletes();
    }
}

TEST_F(PreviewTest, ANumberStoredMeanwhileIsAskedAboutAgain)
{
    // Another desktop records cheque 123 of the account while this one
    // shows it in the preview.
    pv::printing::ChequeFields c = pvtest::sampleCheque();
    // A row with the same account and number 123 as the sample cheque, already in the register
    // before the preview prints.
    pv::store::ChequeRow other;
    other.accAutokey = accKey;
    other.cno = 123;
    other.status = "Printed";
    ASSERT_TRUE(pv::store::storeCheque(pv::db::mainCon(), other, pv::store::Numbering::Unused).stored());

    // The question comes once, before paper, and says the number was taken
    // meanwhile: No prints nothing; Yes prints and records the number again.
    struct Case {
        Answer reuse;
        int rows;
        bool printed;
    } cases[] = {{Answer::No, 1, false}, {Answer::Yes, 2, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.rows);
        pvtest::dialogs().clear();
        // The first answer goes to the reuse question, the second to the record question that only
        // follows a Yes.
        pvtest::dialogs().answers = {k.reuse, Answer::Yes};
        press([&]() -> frmPrevew& { frmPrevew& p = preview(c); p.showModeless(); return p; }(), Qt::Key_Return);
        const QStringList asked = pvtest::dialogs().texts();
        ASSERT_FALSE(asked.isEmpty());
        EXPECT_EQ(asked[0], pv::printing::numberTakenMeanwhileQuestion(c.chequeNo));
        EXPECT_TRUE(asked[0].contains("taken by another desktop")) << asked[0].toStdString();
        EXPECT_EQ(asked.count(asked[0]), 1) << "asked once";
        // After a Yes the record question follows the reuse one; after a No the reuse question is
        // the only one.
        EXPECT_EQ(asked.size(), k.printed ? 2 : 1);
        EXPECT_EQ(printed(), k.printed);
        EXPECT_EQ(rows(), k.rows);
        pv::Forms::unload<frmPrevew>();
        flushDeletes();
    }

    // A recorded print request (a batch row) is refused before paper: there
    // is no one to ask, and the run stops at that row saying why.
    pvtest::dialogs().clear();
    pvtest::removePrinted(pdf);
    // The refusal adds no row, so the count stays at the 2 left by the cases above.
    const pv::PrintResult refused = preview(c).startPrint(pvtest::requestCopy(true));
    EXPECT_EQ(refused.outcome, pv::PrintResult::Outcome::Refused);
    EXPECT_EQ(refused.reason, pv::printing::numberTakenMeanwhileText(c.chequeNo));
    EXPECT_TRUE(refused.reason.contains("Nothing was printed")) << refused.reason.toStdString();
    EXPECT_FALSE(printed());
    EXPECT_EQ(rows(), 2);
    pv::Forms::unload<frmPrevew>();
    flushDeletes();

    // A number the user agreed to at the cheque window is not asked again.
    pvtest::dialogs().clear();
    pvtest::dialogs().answers = {Answer::Yes};
    // With numberReuseAgreed set the reuse check is skipped; only the record question remains, and
    // a third row is added.
    c.numberReuseAgreed = true;
    press([&]() -> frmPrevew& { frmPrevew& p = preview(c); p.showModeless(); return p; }(), Qt::Key_Return);
    EXPECT_EQ(pvtest::dialogs().texts(), QStringList{recordQuestion});
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(pvtest::countRows("tblChequeDet", "status = 'Printed'"), 3) << "every recorded row marked printed";
}

TEST_F(PreviewTest, APdfFileNotWrittenToItsEndIsAFailedPrint)
{
    // An output that takes no page (here a folder that takes no file; a file
    // the disk cannot hold fails the same way, see the platform's tests: the
    // record is taken first, so a size limit would meet the database file).
    const QString full = QDir(pvtest::tempDir()).filePath("no such folder/full.pdf");
    // Points the PDF output at the missing folder before both orientations are tried.
    setSetting("PdfPrinter", "File", full);
    for (const char* mode : {"Landscape", "Portrait"}) {
        SCOPED_TRACE(mode);
        pvtest::dialogs().clear();
        setSetting("Settings", "Orintation", mode);
        pvtest::dialogs().answers = {Answer::Yes};
        press(shown(), Qt::Key_Return);
        ASSERT_EQ(pvtest::dialogs().messages.size(), 1) << "the failure only: no record question";
        EXPECT_TRUE(pvtest::dialogs().lastText().contains(QFileInfo(full).absolutePath()))
            << pvtest::dialogs().lastText().toStdString();
        // The message ends by stating that nothing was printed.
        EXPECT_TRUE(pvtest::dialogs().lastText().endsWith("nothing was printed.")) << pvtest::dialogs().lastText().toStdString();
        EXPECT_EQ(rows(), 0);
        EXPECT_TRUE(previewLoaded());
        EXPECT_EQ(window.cleared, 0);
        // Drops the unused Yes, since the record question never came, so it cannot answer a later
        // question.
        pvtest::dialogs().answers.clear();
    }

    // A batch that records each cheque records none that was not written.
    {
        // Both requests share one run, and so share one output file.
        pv::printing::PrintRun run;
        pvtest::dialogs().clear();
        EXPECT_FALSE(preview().startPrint(pvtest::requestCopy(true)).printed());
        EXPECT_EQ(rows(), 0);
        EXPECT_EQ(window.cleared, 0);

        // The file written again, the next cheque prints alone: the one that
        // failed is not in it.
        setSetting("PdfPrinter", "File", pdf);
        pv::printing::ChequeFields next = pvtest::sampleCheque();
        next.payee.text = "Next Payee";
        EXPECT_TRUE(preview(next).startPrint(pvtest::requestCopy(true)).printed());
        EXPECT_EQ(rows(), 1);
    }
    // The run's file, ended with the run.
    ASSERT_EQ(pages().size(), 1);
    // Next comes from the second cheque's payee text.
    EXPECT_NE(pages()[0].find("Next"), nullptr);
}

TEST_F(PreviewTest, MissingSettingsAndThePrinterDialog)
{
    struct Case {
        const char* name;
        const char* printer;   // Settings\Printer
        const char* orient;    // Settings\Orintation
        const char* ask;       // sec\ask
        std::optional<QString> picked;   // the printer dialog's answer; nothing: not shown
        QStringList messages;
        bool printed;
        bool portrait;
    } cases[] = {
        {"no printer set", "", "Landscape", "0", std::nullopt,
         {"Select settings and set printer and try again."}, true, false},
        {"no orientation set", "Plumavex PDF", "", "0", std::nullopt,
         {"Select settings and set printer orientation and try again."}, true, true},
        {"both missing", "", "", "0", std::nullopt,
         {"Select settings and set printer and try again.", "Select settings and set printer orientation and try again."},
         true, true},
        {"asked, PDF chosen", "Cheque Printer 9", "Landscape", "1", QString("Plumavex PDF"), {}, true, false},
        {"asked, cancelled", "Cheque Printer 9", "Landscape", "1", QString(), {}, true, false},
        {"ask not a number", "Plumavex PDF", "Landscape", "often", std::nullopt,
         {"The setting sec\\ask holds \"often\", which is not a number."}, false, false},
    };
    // Each case saves the printer and orientation settings, saves sec\ask directly under quelvar,
    // and queues a printer dialog answer only when the dialog should show.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pvtest::removePrinted(pdf);
        pvtest::dialogs().clear();
        setSetting("Settings", "Printer", c.printer);
        setSetting("Settings", "Orintation", c.orient);
        pv::settings::saveSetting("quelvar", "sec", "ask", c.ask);
        if (c.picked)
            pvtest::dialogs().printers = {*c.picked};
        EXPECT_EQ(preview().startPrint(pvtest::requestCopy()).printed(), c.printed);
        EXPECT_EQ(pvtest::dialogs().texts(), c.messages);
        // The queued list empties only when the dialog is shown, so an answer left over means it
        // was never asked for.
        EXPECT_TRUE(pvtest::dialogs().printers.empty()) << "the dialog was shown when asked for";
        EXPECT_EQ(printed(), c.printed);
        if (c.printed) {
            const QVector<pvtest::PdfPage> out = pages();
            ASSERT_EQ(out.size(), 1);
            // A page is portrait when it is narrower than it is tall; a missing orientation prints
            // portrait, while a missing printer alone keeps landscape.
            EXPECT_EQ(out[0].width < out[0].height, c.portrait);
        }
    }
}

TEST_F(PreviewTest, LoadTakesTheLanguageAndKeepsThePreviewWhite)
{
    const struct {
        QString file, caption, hint;
    } languages[] = {
        {"English_lng.ini", "Print Preview", "Press 'Enter' key to Print 'Esc' to Cancel"},
        {"Arabic_lng.ini", QString::fromUtf8("معاينة الطباعة"), QString::fromUtf8("اضغط مفتاح 'Enter' للطباعة و 'Esc' للإلغاء")},
    };
    // Maps language names to their files; uiLanguageIndex picks one of them by position.
    pv::session().languageFiles = {{"English", "English_lng.ini"}, {"Arabic", "Arabic_lng.ini"}};
    // A dark theme is set to show that the preview's page stays white anyway while the Label6 band
    // does not.
    pv::session().curTheme = "Dark";
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(languages[i].file.toStdString());
        pv::session().uiLanguageIndex = i;
        frmPrevew& p = pv::form<frmPrevew>();
        EXPECT_EQ(p.windowTitle(), languages[i].caption);
        EXPECT_EQ(p.Label11->text(), languages[i].hint);
        EXPECT_EQ(p.palette().color(QPalette::Window), QColor(Qt::white));
        EXPECT_NE(p.Label6->palette().color(QPalette::Window), QColor(Qt::white));
        EXPECT_TRUE(pv::db::mainCon().isOpen()) << "the load reopens the shared connection";
        // Unloading must succeed, so the next language gets a freshly loaded form.
        ASSERT_TRUE(pv::Forms::unload<frmPrevew>());
    }
}
