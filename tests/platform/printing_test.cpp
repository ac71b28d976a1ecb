/*
 * Tests for the PDF printer. Before each test, SetUp points the PdfPrinter File setting at a fresh
 * temporary folder and makes the PDF printer current. Each test then draws through
 * pv::print::printer() (print, line, box, paintPicture, printWindow, newPage) and ends with
 * endDoc. The job files are read back with the pdfcheck helpers: words and page sizes come in
 * points, and pages are rendered to images at 144 dpi. Inside a DocumentGroup, pages reach the
 * file only when finishDocuments or HeldDocuments::send runs. Failures are provoked with
 * FileSizeLimit, a removed folder or a file changed from outside, and two tests start the pdfjob
 * helper as separate processes.
 */
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QFrame>
#include <QProcess>
#include <csignal>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>

#include "filesizelimit.h"
#include "pdfcheck.h"
#include "platform/pdfpagetree.h"
#include "platform/printing.h"
#include "platform/settings.h"
#include "platform/window.h"
#include "testenv.h"

using pv::print::Orientation;

namespace {

// Each test gets its own out.pdf setting inside the test's temporary folder, with the PDF printer
// chosen. If choosing the printer fails, the fatal assertion in SetUp makes gtest skip the test
// body.
class PdfPrinterTest : public testing::Test {
protected:
    void SetUp() override
    {
        file = QDir(pvtest::tempDir()).filePath("out.pdf");
        // The setting is only a folder and base name. Jobs write files named like
        // out-<date>-<time>-<n>.pdf next to it, so tests find their output through lastPrinted and
        // printedFiles rather than by this exact path.
        pv::settings::saveSetting("Quelvar", "PdfPrinter", "File", file);
        ASSERT_TRUE(pv::print::setCurrentPrinter(pv::print::pdfPrinterName()));
    }
    // The printer reads the paper from this setting. The paper test writes it first and then asks
    // the printer for its page width and height, so a setting saved before a query takes effect
    // for that query.
    void usePaper(const QString& paper) { pv::settings::saveSetting("Quelvar", "PdfPrinter", "Paper", paper); }
    // The file of the job that ended last.
    QString job() const { return pvtest::lastPrinted(file); }
    QString file;   // the setting: the folder and base name of the jobs' files
};

// Only strongly red pixels pass these thresholds, so white paper, black text and grey edges are
// all left out of the picture's box.
bool isRed(QRgb c)
{
    // Each channel runs from 0 to 255. A pixel counts as red when red is above 200 and green and
    // blue are both below 60.
    return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
}
bool isDark(QRgb c)
{
    // qGray runs from 0 to 255, so below 60 picks black lines, box outlines and dark frames while
    // the white page and light grey are ignored.
    return qGray(c) < 60;
}

// A box of pixels at 144 dpi (10 twips a pixel) where the twips say.
void expectAtTwips(const QRect& pixels, const QRect& twips)
{
    // At 144 dpi one pixel is 1440 / 144 = 10 twips, so a picture placed at 1000 twips should
    // begin at pixel 100. Edges may round either way, which gives 15 twips (1.5 px) of slack for
    // position and 20 twips (2 px) for width and height.
    EXPECT_NEAR(pixels.left() * 10, twips.left(), 15);
    EXPECT_NEAR(pixels.top() * 10, twips.top(), 15);
    EXPECT_NEAR(pixels.width() * 10, twips.width(), 20);
    EXPECT_NEAR(pixels.height() * 10, twips.height(), 20);
}

QImage solid(int w, int h, QColor c)
{
    // A 40 x 20 image treated as 96 dpi is 40 * 1440 / 96 = 600 by 300 twips. The picture tests
    // rely on that size.
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

} // namespace

// A4 is 595 x 842 points and Letter is 612 x 792 points; at 20 twips a point that gives the
// numbers below. Landscape swaps width and height. The paper name matches whatever its case, and
// an unknown name falls back to A4.
TEST_F(PdfPrinterTest, PaperInWholeTwipsForEachOrientation)
{
    struct Case {
        const char* paper;
        Orientation o;
        int w, h;
    } cases[] = {
        {"A4", Orientation::Portrait, 11900, 16840},
        {"A4", Orientation::Landscape, 16840, 11900},
        {"letter", Orientation::Portrait, 12240, 15840},
        {"Letter", Orientation::Landscape, 15840, 12240},
        {"no such paper", Orientation::Portrait, 11900, 16840},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.paper) + (c.o == Orientation::Landscape ? " landscape" : " portrait"));
        usePaper(c.paper);
        auto& p = pv::print::printer();
        p.setOrientation(c.o);
        EXPECT_EQ(p.pageWidth(), c.w);
        EXPECT_EQ(p.pageHeight(), c.h);
        p.print("x");
        ASSERT_TRUE(p.endDoc()) << p.lastError().toStdString();
        auto pages = pvtest::pdfPages(job());
        ASSERT_EQ(pages.size(), 1);
        // pdfPages reports the page box in points, so multiplying by 20 must give back the
        // printer's whole-twip size exactly.
        EXPECT_EQ(pages[0].width * 20, c.w);
        EXPECT_EQ(pages[0].height * 20, c.h);
    }
}

TEST_F(PdfPrinterTest, TextLandsAtItsTwipsFromThePaperCorner)
{
    // The left end of the line at x and the top of the line at y, whatever
    // the font, its size and style, the paper and the orientation; half
    // twips and positions off the page are taken as given.
    struct Case {
        const char* paper;
        Orientation o;
        double x, y;
        pv::print::Font font;
    } cases[] = {
        {"A4", Orientation::Portrait, 0, 0, {"Arial", 10, false, false}},
        {"A4", Orientation::Landscape, 1440.5, 2880, {"Tahoma", 8.25, true, false}},
        {"Letter", Orientation::Landscape, 12000, 10000, {"Times New Roman", 14, false, true}},
        {"Letter", Orientation::Portrait, 300, 14000, {"Arial", 24, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font.name.toStdString() + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
        usePaper(c.paper);
        auto& p = pv::print::printer();
        p.setOrientation(c.o);
        // The font is copied in whole, so its name, size and both flags apply to every word this
        // case prints.
        p.font = c.font;
        p.currentX = c.x;
        p.currentY = c.y;
        p.print("Payee");
        // After a line the cursor goes back to x = 0 and moves down about one line. For a 10 pt
        // font that is 10 * 20 * 1.1 = 220 twips, with 40 twips of slack.
        EXPECT_EQ(p.currentX, 0);
        EXPECT_NEAR(p.currentY, c.y + c.font.size * 20 * 1.1, c.font.size * 20 * 0.2);   // one line lower
        p.print("Second");
        p.currentX = -600;   // starts left of the page: cut off, not moved
        p.currentY = 500;
        p.print("Clipped");
        ASSERT_TRUE(p.endDoc()) << p.lastError().toStdString();

        auto pages = pvtest::pdfPages(job());
        ASSERT_EQ(pages.size(), 1);
        const pvtest::PdfWord* w = pages[0].find("Payee");
        ASSERT_NE(w, nullptr);
        // PDF coordinates are in points, so the twips are divided by 20. A half twip such as
        // 1440.5 becomes 72.025 points, well inside the 0.5 point tolerance.
        EXPECT_NEAR(w->xMin, c.x / 20, 0.5);
        EXPECT_NEAR(w->yMin, c.y / 20, 0.5);
        // The word's height on the page matches textHeight converted from twips to points.
        EXPECT_NEAR(w->yMax - w->yMin, p.textHeight() / 20, 0.5);
        const pvtest::PdfWord* second = pages[0].find("Second");
        ASSERT_NE(second, nullptr);
        EXPECT_NEAR(second->xMin, 0, 0.5);
        // The second line starts where the first line ends, which shows the printer's line step
        // equals the text height.
        EXPECT_NEAR(second->yMin, w->yMax, 0.5);
        // A word cut off at the page edge may not be extracted at all. When it is, its left edge
        // sits at -600 / 20 = -30 points, showing it was clipped rather than pulled onto the page.
        if (const pvtest::PdfWord* cut = pages[0].find("Clipped")) {
            EXPECT_NEAR(cut->xMin, -30, 0.5);
        }
    }
}

TEST_F(PdfPrinterTest, PicturesAtOwnSizeOrScaled)
{
    auto& p = pv::print::printer();
    p.setOrientation(Orientation::Landscape);
    QImage red = solid(40, 20, Qt::red);   // 96 dpi: 600 x 300 twips
    p.paintPicture(red, 1000, 2000);
    p.newPage();
    // The picture is placed at a half twip and stretched to 1500 x 900 twips. The expected box
    // rounds 3000.5 down to 3000, which is within the tolerance of expectAtTwips.
    p.paintPicture(red, 3000.5, 500, 1500, 900);
    ASSERT_TRUE(p.endDoc()) << p.lastError().toStdString();

    // At 144 dpi one pixel is 10 twips.
    struct Case {
        int page;
        QRect twips;
    } cases[] = {{1, QRect(1000, 2000, 600, 300)}, {2, QRect(3000, 500, 1500, 900)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        QImage img = pvtest::pdfPageImage(job(), c.page, 144);
        ASSERT_FALSE(img.isNull());
        // Landscape A4 is 16840 twips wide, which is 1684 pixels at 10 twips a pixel. This
        // confirms the render really is 144 dpi before any box is compared.
        EXPECT_EQ(img.width(), 16840 / 10);
        expectAtTwips(pvtest::pixelBox(img, isRed), c.twips);
    }
    // The same 40 x 20 image at 96 dpi measures 600 x 300 twips, the size paintPicture used when
    // no size was given.
    EXPECT_EQ(pv::print::pictureSizeTwips(red), QSizeF(600, 300));
}

TEST_F(PdfPrinterTest, EachDocumentAndEachGroupWriteAFileOfTheirOwn)
{
    auto& p = pv::print::printer();
    // Nothing drawn, or a killed document: no file at all.
    EXPECT_TRUE(p.endDoc());
    p.print("killed");
    p.killDoc();
    // After killDoc, endDoc still succeeds but writes nothing. The empty folder check below relies
    // on that.
    EXPECT_TRUE(p.endDoc());
    EXPECT_TRUE(QDir(pvtest::tempDir()).entryList({"*.pdf"}).isEmpty());

    // A later job never writes over an earlier one.
    p.print("first");
    ASSERT_TRUE(p.endDoc());
    p.print("second");
    ASSERT_TRUE(p.endDoc());
    {
        // Groups nest. Ending the inner group does not close the job, so "four", printed under the
        // outer group alone, still joins the same file as one, two and three.
        pv::print::DocumentGroup outer;
        {
            pv::print::DocumentGroup inner;
            p.print("one");
            ASSERT_TRUE(p.endDoc());
            p.setOrientation(Orientation::Landscape);
            p.print("two");
            p.newPage();
            p.print("three");
            ASSERT_TRUE(p.endDoc());
        }
        p.print("four");
        ASSERT_TRUE(p.endDoc());
    }
    // The cases below assume the files are listed in the order their jobs ran: first, second, then
    // the group.
    const QStringList files = pvtest::printedFiles(file);
    ASSERT_EQ(files.size(), 3);
    EXPECT_FALSE(QFile::exists(file)) << "the setting names the folder and base name only";
    const QString stem = QDir(pvtest::tempDir()).filePath("out-");
    for (const QString& f : files)
        EXPECT_TRUE(f.startsWith(stem) && f.endsWith(".pdf")) << f.toStdString();
    struct Case {
        QStringList words;
    } cases[] = {{{"first"}}, {{"second"}}, {{"one", "two", "three", "four"}}};
    for (int f = 0; f < 3; ++f) {
        SCOPED_TRACE(files[f].toStdString());
        const auto pages = pvtest::pdfPages(files[f]);
        ASSERT_EQ(pages.size(), cases[f].words.size());
        for (int i = 0; i < pages.size(); ++i)
            EXPECT_NE(pages[i].find(cases[f].words[i]), nullptr) << cases[f].words[i].toStdString();
    }
    // The orientation change between the two documents shows up per page. Page one stays portrait
    // and page two is landscape.
    const auto group = pvtest::pdfPages(files[2]);
    EXPECT_LT(group[0].width, group[0].height);
    EXPECT_GT(group[1].width, group[1].height);
}

TEST_F(PdfPrinterTest, AJobNeverOpensAFileThatIsThereAlready)
{
    // Files of other jobs (of another program or desktop) under the names
    // this second and the next would give: each is passed over and left
    // exactly as it is.
    const QDateTime now = QDateTime::currentDateTime();
    QStringList others;
    for (int second = 0; second < 2; ++second)
        for (int n = 1; n <= 3; ++n) {
            // These names are built like the job's own for this second and the next, numbered 1 to
            // 3. Jobs started within those two seconds therefore meet names that are already taken
            // and must move past them.
            const QString name = QDir(pvtest::tempDir())
                                     .filePath(QString("out-%1-%2.pdf")
                                                   .arg(now.addSecs(second).toString("yyyyMMdd-HHmmss"))
                                                   .arg(n));
            QFile f(name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("another job's pages");
            others << name;
        }
    auto& p = pv::print::printer();
    p.print("mine");
    ASSERT_TRUE(p.endDoc()) << p.lastError().toStdString();
    {
        pv::print::DocumentGroup g;
        p.print("mine too");
        ASSERT_TRUE(p.endDoc());
    }
    for (const QString& other : others) {
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "another job's pages") << other.toStdString();
    }
    int mine = 0;
    for (const QString& f : pvtest::printedFiles(file))
        if (!others.contains(f)) {
            ++mine;
            EXPECT_EQ(pvtest::pdfPages(f).size(), 1) << f.toStdString();
        }
    // Exactly two new files: one for the single document and one for the group, each with one
    // page.
    EXPECT_EQ(mine, 2);

    // A name given for a file with another ending, or none, still makes PDF files.
    struct Case {
        const char* setting;
        const char* made;
    } cases[] = {{"Cheques.PDF", "Cheques-"}, {"cheques", "cheques-"}, {"run.txt", "run.txt-"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        // newPdfFile creates the file empty and returns its name. A .pdf ending in any case is
        // dropped from the stem, while another ending such as .txt stays in it, and .pdf is always
        // added.
        const QString made = pv::print::newPdfFile(QDir(pvtest::tempDir()).filePath(c.setting));
        EXPECT_TRUE(QFileInfo(made).fileName().startsWith(c.made)) << made.toStdString();
        EXPECT_TRUE(made.endsWith(".pdf")) << made.toStdString();
        EXPECT_EQ(QFileInfo(made).size(), 0);
    }
}

TEST_F(PdfPrinterTest, UnwritableFileFailsAndPrintsNothing)
{
    const QString bad = QDir(pvtest::tempDir()).filePath("missing/folder/out.pdf");
    pv::settings::saveSetting("Quelvar", "PdfPrinter", "File", bad);
    auto& p = pv::print::printer();
    p.print("lost");
    // The folder of the setting does not exist, so the job fails at endDoc and no document is left
    // open.
    EXPECT_FALSE(p.endDoc());
    const QString folder = QDir::toNativeSeparators(QFileInfo(bad).absolutePath());
    // The error names the missing folder in the platform's own separators, so the user can see
    // where printing was meant to go.
    EXPECT_TRUE(p.lastError().contains(folder)) << p.lastError().toStdString();
    EXPECT_FALSE(p.documentOpen());
    {
        pv::print::DocumentGroup g;
        p.print("lost");
        EXPECT_FALSE(p.endDoc());
    }
    // Failing neither creates the missing folders nor leaves anything behind in them.
    EXPECT_FALSE(QFile::exists(QFileInfo(bad).absolutePath()));
}

TEST_F(PdfPrinterTest, AFileNotWrittenToItsEndFailsTheDocument)
{
    // A file that is made but takes none of its contents, as on a full disk.
    const QString full = QDir(pvtest::tempDir()).filePath("full.pdf");
    pv::settings::saveSetting("Quelvar", "PdfPrinter", "File", full);
    auto& p = pv::print::printer();
    {
        // With the file size limit at 1 byte, the file can be created but no write fits. The text
        // "File too large" is the system message for EFBIG.
        pvtest::FileSizeLimit limit(1);
        p.print("lost");
        EXPECT_FALSE(p.endDoc());
    }
    EXPECT_TRUE(p.lastError().contains(QDir(pvtest::tempDir()).filePath("full-"))) << p.lastError().toStdString();
    EXPECT_TRUE(p.lastError().contains("(File too large); nothing was printed.")) << p.lastError().toStdString();
    // The empty file made for the failed job is removed again.
    EXPECT_TRUE(pvtest::printedFiles(full).isEmpty()) << "no empty file is left";

    // In a group the pages so far go into the file when they are finished;
    // pages that failed there are left out, and the group's next pages
    // begin a file again where the setting says now.
    const QString file = QDir(pvtest::tempDir()).filePath("group.pdf");
    {
        pv::print::DocumentGroup g;
        QString error;
        {
            pvtest::FileSizeLimit limit(1);
            p.print("lost too");
            // Inside a group, endDoc only queues the page, so it succeeds. The write and its
            // failure come at finishDocuments.
            EXPECT_TRUE(p.endDoc());
            EXPECT_FALSE(pv::print::finishDocuments(&error));
        }
        EXPECT_TRUE(error.contains(QDir(pvtest::tempDir()).filePath("full-"))) << error.toStdString();
        EXPECT_TRUE(pvtest::printedFiles(full).isEmpty());

        // After the failed piece, the group's next page starts a new file under the setting as it
        // reads now.
        pv::settings::saveSetting("Quelvar", "PdfPrinter", "File", file);
        p.print("kept");
        EXPECT_TRUE(p.endDoc());
        EXPECT_TRUE(pv::print::finishDocuments(&error));
        const qint64 first = QFileInfo(pvtest::lastPrinted(file)).size();
        EXPECT_GT(first, 0) << "the page is in the file";
        p.print("kept too");
        EXPECT_TRUE(p.endDoc());
        EXPECT_TRUE(pv::print::finishDocuments());
        // The second finish appends to the same file, so the file grows instead of being written
        // again from the start.
        EXPECT_GT(QFileInfo(pvtest::lastPrinted(file)).size(), first) << "the next page is added, the first not written again";
    }
    ASSERT_EQ(pvtest::printedFiles(file).size(), 1);
    const auto pages = pvtest::pdfPages(pvtest::lastPrinted(file));
    ASSERT_EQ(pages.size(), 2);
    EXPECT_NE(pages[0].find("kept"), nullptr);
    EXPECT_NE(pages[1].find("too"), nullptr);
}

TEST_F(PdfPrinterTest, EveryFinishLeavesAReadableFileThatOnlyGrows)
{
    const QString file = QDir(pvtest::tempDir()).filePath("pages.pdf");
    pv::settings::saveSetting("Quelvar", "PdfPrinter", "File", file);
    auto& p = pv::print::printer();
    {
        pv::print::DocumentGroup g;
        QByteArray before;
        int pages = 0;
        // One page, then two at once (the second in landscape), then one.
        for (const QStringList& words : {QStringList{"first"}, QStringList{"second", "third"}, QStringList{"fourth"}}) {
            for (const QString& word : words) {
                // Only "third" is landscape, so the second finish adds one portrait and one
                // landscape page in a single piece.
                p.setOrientation(word == "third" ? Orientation::Landscape : Orientation::Portrait);
                p.print(word);
                ASSERT_TRUE(p.endDoc());
            }
            ASSERT_TRUE(pv::print::finishDocuments());
            pages += int(words.size());
            const QString job = pvtest::lastPrinted(file);
            const auto read = pvtest::pdfPages(job);
            ASSERT_EQ(read.size(), pages) << "readable after every finish";
            for (int i = 0; i < words.size(); ++i)
                EXPECT_NE(read[pages - int(words.size()) + i].find(words[i]), nullptr) << words[i].toStdString();
            QFile f(job);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray now = f.readAll();
            // Each finish only appends. The bytes already in the file stay unchanged, so a reader
            // holding an earlier copy still sees a valid prefix.
            EXPECT_TRUE(now.startsWith(before)) << "what was written stays as it was";
            before = now;
        }
        // Page three, at index 2, is "third", printed in landscape.
        EXPECT_GT(pvtest::pdfPages(pvtest::lastPrinted(file))[2].width, pvtest::pdfPages(pvtest::lastPrinted(file))[2].height);
    }
    ASSERT_EQ(pvtest::printedFiles(file).size(), 1);
    const QString groupFile = pvtest::lastPrinted(file);
    EXPECT_EQ(pvtest::pdfPages(groupFile).size(), 4) << "no page added when the group ends";

    // Pieces it was not made for are refused, and the file is left exactly
    // as it was.
    QFile grown(groupFile);
    ASSERT_TRUE(grown.open(QIODevice::ReadOnly));
    const QByteArray updated = grown.readAll();
    grown.close();
    p.print("alone");
    ASSERT_TRUE(p.endDoc());
    QFile single(pvtest::lastPrinted(file));
    ASSERT_TRUE(single.open(QIODevice::ReadOnly));
    const QByteArray good = single.readAll();
    single.close();
    // A GrowingPdf on a file of its own: appending the same one-page PDF twice yields two pages.
    // Its fileName is read back rather than assumed to be the name it was given.
    pv::print::GrowingPdf pdf(QDir(pvtest::tempDir()).filePath("grown.pdf"));
    ASSERT_TRUE(pdf.append(good));
    ASSERT_TRUE(pdf.append(good));
    const QString target = pdf.fileName();
    QFile t(target);
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    const QByteArray kept = t.readAll();
    t.close();
    struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", {}},
        {"no end", good.left(good.size() / 2)},
        {"a wrong table offset", QByteArray(good).replace(good.lastIndexOf("startxref") + 10, 1, "9")},
        {"not a PDF", "just some text\nstartxref\n4\n%%EOF\n"},
        {"a file with updates of its own", updated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        // Each refusal must come with an error text and must leave the target's bytes exactly as
        // they were before.
        EXPECT_FALSE(pdf.append(c.bytes, &error));
        EXPECT_FALSE(error.isEmpty());
        QFile r(target);
        ASSERT_TRUE(r.open(QIODevice::ReadOnly));
        EXPECT_EQ(r.readAll(), kept);
    }
    // After every refusal the file still counts the two good pieces only.
    EXPECT_EQ(pdf.pages(), 2);
    EXPECT_EQ(pvtest::pdfPages(target).size(), 2);
}

TEST_F(PdfPrinterTest, TheDefaultFileGoesToTheDocumentsFolderEvenBeforeItExists)
{
    // A new user account has no documents folder yet: the first cheque must
    // still land in the default file rather than fail.
    const QByteArray home = qgetenv("HOME");
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    const QString newHome = QDir(pvtest::tempDir()).filePath("newuser");
    qputenv("HOME", newHome.toUtf8());
    qputenv("XDG_CONFIG_HOME", QDir(newHome).filePath(".config").toUtf8());
    // With the File setting deleted, pdfFile falls back to a default under the HOME that was just
    // set, in a documents folder that does not exist yet.
    pv::settings::deleteSetting("Quelvar", "PdfPrinter", "File");

    auto& p = pv::print::printer();
    p.print("first cheque");
    const bool ended = p.endDoc();
    // pdfFile depends on HOME, so the expected name is taken before the environment is put back.
    const QString expected = pvtest::lastPrinted(pv::print::pdfFile());

    // The environment is restored before any ASSERT, because a fatal assertion returns at once and
    // would otherwise leave later tests with the new HOME.
    qputenv("HOME", home);
    if (config.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", config);

    ASSERT_TRUE(ended) << p.lastError().toStdString();
    EXPECT_TRUE(expected.startsWith(newHome)) << expected.toStdString();
    EXPECT_EQ(pvtest::pdfPages(expected).size(), 1);
}

TEST_F(PdfPrinterTest, PrinterChoiceByExactName)
{
    QStringList names = pv::print::printerNames();
    ASSERT_FALSE(names.isEmpty());
    // The PDF printer comes last in the list, and lookup is exact, so a lowercase form of its name
    // is not installed.
    EXPECT_EQ(names.back(), pv::print::pdfPrinterName());
    EXPECT_TRUE(pv::print::isInstalled(pv::print::pdfPrinterName()));
    EXPECT_FALSE(pv::print::isInstalled(pv::print::pdfPrinterName().toLower()));

    pv::print::printer().setOrientation(Orientation::Landscape);
    pv::print::printer().print("kept");
    // A failed choice, even one that differs only in case, keeps the current printer together with
    // its open document and its orientation.
    EXPECT_FALSE(pv::print::setCurrentPrinter("No Such Printer"));
    EXPECT_FALSE(pv::print::setCurrentPrinter(pv::print::pdfPrinterName().toUpper()));
    EXPECT_EQ(pv::print::printer().deviceName(), pv::print::pdfPrinterName());
    EXPECT_TRUE(pv::print::printer().documentOpen());
    // Choosing the printer that is current already changes nothing.
    EXPECT_TRUE(pv::print::setCurrentPrinter(pv::print::pdfPrinterName()));
    EXPECT_TRUE(pv::print::printer().documentOpen());
    EXPECT_EQ(pv::print::printer().orientation(), Orientation::Landscape);
}

TEST_F(PdfPrinterTest, WindowImageAtThePaperCorner)
{
    pv::Window w("frmProbe");
    w.resize(200, 100);
    w.setStyleSheet("background: white");
    auto* box = new QFrame(&w);
    box->setGeometry(20, 10, 40, 20);
    box->setStyleSheet("background: black");
    auto* hidden = new QFrame(&w);
    hidden->setGeometry(100, 50, 40, 20);
    hidden->setStyleSheet("background: black");
    // The hidden frame must not be printed: the only dark box on the page is the visible one.
    hidden->hide();

    ASSERT_TRUE(pv::print::printer().printWindow(w)) << pv::print::printer().lastError().toStdString();
    QImage img = pvtest::pdfPageImage(job(), 1, 144);
    // Window pixels count at 96 dpi, which is 15 twips each. The frame at (20, 10) sized 40 x 20
    // therefore lands at 300, 150, 600, 300 twips.
    expectAtTwips(pvtest::pixelBox(img, isDark), QRect(300, 150, 600, 300));
}

TEST_F(PdfPrinterTest, LinesBoxesAndAChosenPaper)
{
    auto& p = pv::print::printer();
    // A5 for this document only; the pages after the change take it.
    p.setPaper(QPageSize(QPageSize::A5));
    // A5 is 148 mm wide, which is 420 points or 8400 twips.
    EXPECT_EQ(p.pageWidth(), 8400);
    p.lineWidth = 40;
    p.line(1000, 2000, 5000, 2000);
    p.newPage();
    p.lineWidth = 20;
    p.box(1000, 1000, 3000, 2000);
    ASSERT_TRUE(p.endDoc()) << p.lastError().toStdString();
    // An empty QPageSize goes back to the printer's own paper, A4, whose width is 11900 twips.
    p.setPaper(QPageSize());
    EXPECT_EQ(p.pageWidth(), 11900) << "back to the printer's own paper";

    ASSERT_EQ(pvtest::pdfPages(job()).size(), 2);
    EXPECT_EQ(pvtest::pdfPages(job())[0].width * 20, 8400);
    // At 144 dpi one pixel is 10 twips.
    struct Case {
        int page;
        QRect twips;
    } cases[] = {{1, QRect(1000, 1980, 4000, 40)}, {2, QRect(1000, 1000, 3000, 2000)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        expectAtTwips(pvtest::pixelBox(pvtest::pdfPageImage(job(), c.page, 144), isDark), c.twips);
    }
    // A box is an outline: its middle stays white.
    const QImage second = pvtest::pdfPageImage(job(), 2, 144);
    // Pixel (250, 200) is twips (2500, 2000), well inside the box from 1000 to 4000 across and
    // 1000 to 3000 down, so it shows whether the box was filled.
    EXPECT_FALSE(isDark(second.pixel(250, 200)));
}

TEST_F(PdfPrinterTest, HeldDocumentsGoOutOnlyWhenSentAndInTheirOrder)
{
    auto& p = pv::print::printer();
    pv::print::HeldDocuments held;
    // A hold outside a group holds nothing.
    {
        // With no group open, a hold does not catch the document; it is printed as its own file
        // straight away.
        pv::print::DocumentHold hold(held);
        p.print("alone");
        ASSERT_TRUE(p.endDoc());
    }
    EXPECT_EQ(held.count(), 0);
    ASSERT_EQ(pvtest::pdfPages(job()).size(), 1);
    QString groupFile;

    {
        pv::print::DocumentGroup g;
        p.print("before");
        ASSERT_TRUE(p.endDoc());
        ASSERT_TRUE(pv::print::finishDocuments());
        groupFile = job();
        const qint64 size = QFileInfo(groupFile).size();
        pv::print::HeldDocuments another;
        {
            pv::print::DocumentHold hold(held);
            for (const char* word : {"one", "two", "dropped", "dropped too"}) {
                p.print(word);
                ASSERT_TRUE(p.endDoc());
            }
            // A hold on another holder while this one is on: its documents are its own.
            pv::print::DocumentHold inner(another);
            p.print("another's");
            ASSERT_TRUE(p.endDoc());
        }
        // All four documents, including the two that are later dropped, wait in the holder that
        // was on when they ended.
        EXPECT_EQ(held.count(), 4);
        EXPECT_EQ(another.count(), 1);
        // Another document's finish leaves the held ones where they are.
        ASSERT_TRUE(pv::print::finishDocuments());
        EXPECT_EQ(QFileInfo(groupFile).size(), size) << "nothing held was written";
        // drop(n) discards every held document from position n onwards. Here that removes
        // "dropped" and "dropped too" and keeps two, while drop(0) empties the other holder.
        held.drop(2);
        another.drop(0);
        EXPECT_EQ(another.count(), 0);
        QString error;
        // send writes the documents still held into the group's file in the order they were
        // printed, and returns how many it wrote.
        EXPECT_EQ(held.send(&error), 2) << error.toStdString();
        EXPECT_EQ(held.count(), 0);
        EXPECT_GT(QFileInfo(groupFile).size(), size) << "sent: in the file";
        // Held when the group ends: never out.
        pv::print::DocumentHold hold(held);
        p.print("never");
        ASSERT_TRUE(p.endDoc());
    }
    EXPECT_EQ(held.send(), 0) << "nothing goes out once the group has ended";
    EXPECT_EQ(held.count(), 0);
    // Two files only: "alone" and the group, which holds "before", "one" and "two".
    EXPECT_EQ(pvtest::printedFiles(file).size(), 2);
    const auto pages = pvtest::pdfPages(groupFile);
    ASSERT_EQ(pages.size(), 3);
    const char* words[] = {"before", "one", "two"};
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(pages[i].find(words[i]), nullptr) << words[i];

    // A file that fails takes back every document of the send.
    const QString full = QDir(pvtest::tempDir()).filePath("full.pdf");
    pv::settings::saveSetting("Quelvar", "PdfPrinter", "File", full);
    // This group has no braces of its own and lasts until the end of the test.
    pv::print::DocumentGroup g;
    {
        pv::print::DocumentHold hold(held);
        for (const char* word : {"lost", "lost too"}) {
            p.print(word);
            ASSERT_TRUE(p.endDoc());
        }
    }
    QString error;
    {
        pvtest::FileSizeLimit limit(1);
        // The send fails at the 1-byte limit. It returns 0 and reports both documents as lost.
        EXPECT_EQ(held.send(&error), 0);
    }
    EXPECT_TRUE(error.contains(QDir(pvtest::tempDir()).filePath("full-"))) << error.toStdString();
    EXPECT_TRUE(error.contains("Its 2 pages did not reach it")) << error.toStdString();
}

TEST_F(PdfPrinterTest, AFileThatCannotGrowKeepsEveryPageFinishedBeforeReadable)
{
    // As on a disk that fills up: the file cannot grow beyond a size.
    auto& p = pv::print::printer();
    pv::print::DocumentGroup g;
    p.print("page one");
    ASSERT_TRUE(p.endDoc());
    ASSERT_TRUE(pv::print::finishDocuments());
    const QString file = job();
    const qint64 size = QFileInfo(file).size();
    QString error;
    {
        // Room for less than the two pages need.
        pvtest::FileSizeLimit limit(rlim_t(size + 200));
        for (const char* word : {"page two", "page three"}) {
            p.print(word);
            ASSERT_TRUE(p.endDoc());
        }
        EXPECT_FALSE(pv::print::finishDocuments(&error));
    }
    // The partial write is cut back to the size before the finish, so the file still reads as the
    // one good page.
    EXPECT_EQ(QFileInfo(file).size(), size) << "what did not fit is cut off again";
    EXPECT_TRUE(error.startsWith(QString("The PDF file \"%1\" could not be written to its end (").arg(file)))
        << error.toStdString();
    EXPECT_TRUE(error.endsWith("The 2 pages added last did not reach it; what was written before (1 page) is in it and "
                               "can be read."))
        << error.toStdString();
    ASSERT_EQ(pvtest::pdfPages(file).size(), 1);
    EXPECT_NE(pvtest::pdfPages(file)[0].find("one"), nullptr);

    // Room again: the next pages follow those in the file.
    p.print("page four");
    ASSERT_TRUE(p.endDoc());
    ASSERT_TRUE(pv::print::finishDocuments(&error)) << error.toStdString();
    const auto pages = pvtest::pdfPages(file);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_NE(pages[1].find("four"), nullptr);
}

TEST_F(PdfPrinterTest, TwoProgramsPrintingAtOnceKeepEachOthersPages)
{
    // Two programs of one user (two windows of one login, or two desktops
    // sharing a home folder) print to the same setting at the same time:
    // each job has its own file, and every page of each is there.
    const int pages = 40;
    const QStringList words{"alpha", "beta"};
    QList<QProcess*> programs;
    for (const QString& word : words) {
        auto* program = new QProcess;
        program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Each child is given the test's settings root, so both print to this test's out.pdf
        // setting with their own word.
        program->start(PV_PDFJOB_PROGRAM, {pv::settings::root(), word, QString::number(pages)});
        programs << program;
    }
    for (QProcess* program : programs) {
        EXPECT_TRUE(program->waitForFinished(-1));
        EXPECT_EQ(program->exitCode(), 0);
        delete program;
    }
    const QStringList files = pvtest::printedFiles(file);
    // Four files: each program writes one group file of 40 pages and one file for its lone
    // document.
    ASSERT_EQ(files.size(), 4) << files.join(' ').toStdString();
    for (const QString& word : words) {
        SCOPED_TRACE(word.toStdString());
        int groups = 0, alone = 0;
        for (const QString& f : files) {
            const auto read = pvtest::pdfPages(f);
            ASSERT_FALSE(read.isEmpty()) << f.toStdString();
            if (read[0].find(word + "alone")) {
                ++alone;
                EXPECT_EQ(read.size(), 1);
            } else if (read[0].find(word + "1")) {
                ++groups;
                ASSERT_EQ(read.size(), pages);
                for (int i = 0; i < pages; ++i)
                    EXPECT_NE(read[i].find(word + QString::number(i + 1)), nullptr) << i;
            }
        }
        EXPECT_EQ(groups, 1);
        EXPECT_EQ(alone, 1);
    }
}

TEST_F(PdfPrinterTest, TheSettingShowsTheNamesTheJobsMake)
{
    struct Case {
        const char* setting;   // in the test's folder
        const char* shown;     // the name after the folder
    } cases[] = {{"out.pdf", "out-YYYYMMDD-HHMMSS-N.pdf"},
                 {"Cheques.PDF", "Cheques-YYYYMMDD-HHMMSS-N.pdf"},
                 {"run.txt", "run.txt-YYYYMMDD-HHMMSS-N.pdf"},
                 {"folder/", "Plumavex-YYYYMMDD-HHMMSS-N.pdf"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        const QString setting = QDir(pvtest::tempDir()).filePath(c.setting);
        // The folder has to exist for the job to write into it.
        QDir().mkpath(QFileInfo(setting).absolutePath());
        pv::settings::saveSetting("Quelvar", "PdfPrinter", "File", setting);
        const QString shown = pv::print::pdfFilesShown();
        EXPECT_EQ(shown.toStdString(),
                  QDir::toNativeSeparators(QDir(QFileInfo(setting).absolutePath()).filePath(c.shown)).toStdString());
        auto& p = pv::print::printer();
        p.print("named");
        ASSERT_TRUE(p.endDoc()) << p.lastError().toStdString();
        // QDir::Time lists the newest file first. It is removed afterwards so the next case sees
        // its own file first.
        const QStringList made = QDir(QFileInfo(setting).absolutePath()).entryList({"*.pdf"}, QDir::Files, QDir::Time);
        ASSERT_FALSE(made.isEmpty());
        // The expected stem is the shown name cut before the date placeholder, such as "out-".
        const QString stem = QString::fromLatin1(c.shown).section("YYYYMMDD", 0, 0);
        EXPECT_TRUE(made.first().startsWith(stem)) << made.first().toStdString();
        QFile::remove(QDir(QFileInfo(setting).absolutePath()).filePath(made.first()));
    }
}

TEST_F(PdfPrinterTest, AJobKilledBeforeItsFirstPageLeavesNoFile)
{
    // The job's file is begun with its first document and takes its name
    // only with its first page: a program killed between the two leaves
    // nothing in the folder.
    QProcess program;
    program.start(PV_PDFJOB_PROGRAM, {pv::settings::root(), "killed", "0"});
    QByteArray said;
    // Output is read until "begun" appears, the deadline passes or the helper exits, whichever
    // comes first.
    for (QDeadlineTimer patience(pvtest::patienceMs);
         !patience.hasExpired() && !said.contains("begun") && program.state() != QProcess::NotRunning;)
        if (program.waitForReadyRead(100))
            said += program.readAllStandardOutput();
    ASSERT_TRUE(said.contains("begun")) << said.toStdString();
    ::kill(pid_t(program.processId()), SIGKILL);
    EXPECT_TRUE(program.waitForFinished(pvtest::patienceMs));
    EXPECT_EQ(QDir(pvtest::tempDir()).entryList({"*.pdf"}, QDir::Files).join(' ').toStdString(), "");
}

TEST_F(PdfPrinterTest, AFolderRemovedMidRunIsToldAsGoneWithItsPages)
{
    const QString folder = QDir(pvtest::tempDir()).filePath("run");
    ASSERT_TRUE(QDir().mkpath(folder));
    pv::settings::saveSetting("Quelvar", "PdfPrinter", "File", QDir(folder).filePath("out.pdf"));
    auto& p = pv::print::printer();
    pv::print::DocumentGroup g;
    p.print("first");
    ASSERT_TRUE(p.endDoc());
    QString error;
    ASSERT_TRUE(pv::print::finishDocuments(&error)) << error.toStdString();
    // The folder is removed between two finishes, so the second finish has no file left to append
    // to.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    p.print("second");
    ASSERT_TRUE(p.endDoc());
    EXPECT_FALSE(pv::print::finishDocuments(&error));
    EXPECT_TRUE(error.contains("The 1 page added last did not reach it, and the file, with the 1 page written before, "
                               "is no longer there."))
        << error.toStdString();
    EXPECT_FALSE(error.contains("can be read")) << error.toStdString();
    // The failed finish must not create the folder again.
    EXPECT_FALSE(QFileInfo::exists(folder)) << "nothing is made again where the folder was";
}

TEST_F(PdfPrinterTest, AFileAnotherProgramChangedMidRunIsNeitherWrittenNorSaidReadable)
{
    // Another program replaces the job's file, rewrites its end in place or
    // adds to it between two pieces: what the file holds is no longer what
    // the job wrote, so the job writes nothing into it and never says its
    // pages can be read there.
    const struct {
        const char* name;
        std::function<void(const QString&)> change;
    } cases[] = {
        {"replaced by another file",
         [](const QString& file) {
             const QString other = file + ".other";
             QFile f(other);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(QByteArray(1000, 'x'));
             f.close();
             // The rename puts a different file under the job's name. Its contents are not what
             // the job wrote last.
             ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(file).constData()), 0);
         }},
        {"its end rewritten in place",
         [](const QString& file) {
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             ASSERT_TRUE(f.seek(f.size() - 10));
             f.write(QByteArray(10, ' '));
         }},
        {"grown",
         [](const QString& file) {
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::Append));
             f.write("% another program's line\n");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& p = pv::print::printer();
        pv::print::DocumentGroup g;
        p.print("first");
        ASSERT_TRUE(p.endDoc());
        QString error;
        ASSERT_TRUE(pv::print::finishDocuments(&error)) << error.toStdString();
        const QString file = job();
        ASSERT_FALSE(file.isEmpty());
        ASSERT_NO_FATAL_FAILURE(c.change(file));
        // The file's contents after the outside change are kept, so the check below can show that
        // the job added nothing to them.
        const QByteArray left = [&] {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        p.print("second");
        ASSERT_TRUE(p.endDoc());
        // In all three cases the finish fails, and the message says the earlier page cannot be
        // relied on instead of saying it can be read.
        EXPECT_FALSE(pv::print::finishDocuments(&error));
        EXPECT_TRUE(error.contains("(the file was changed by another program). The 1 page added last did not reach it, "
                                   "and the file is no longer as this job left it: it cannot be trusted to hold the 1 "
                                   "page written before."))
            << error.toStdString();
        EXPECT_FALSE(error.contains("can be read")) << error.toStdString();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), left) << "nothing is written into another program's file";
    }
}

TEST_F(PdfPrinterTest, AGroupsFileGrowsByWhatEachPieceAddsNotByWhatItHolds)
{
    // A slow run finishes every page on its own. Each finish adds about the
    // same number of bytes however many pages the file holds already: the
    // page list is not written again whole, and the fonts are written once.
    auto& p = pv::print::printer();
    pv::print::DocumentGroup g;
    std::vector<qint64> sizes;   // after each page
    QString job;
    for (int i = 1; i <= 400; ++i) {
        p.print(QString("Payee %1 paid %2.%3 for invoice #%4").arg(i).arg(i * 37).arg(i % 100).arg(1000 + i));
        ASSERT_TRUE(p.endDoc());
        ASSERT_TRUE(pv::print::finishDocuments());
        if (job.isEmpty())
            job = this->job();
        sizes.push_back(QFileInfo(job).size());
    }
    // perPage is the average growth in bytes per page between two page counts. For example, pages
    // 20 to 70 give (size after 70 - size after 20) / 50.
    const auto perPage = [&](int from, int to) { return double(sizes[size_t(to - 1)] - sizes[size_t(from - 1)]) / (to - from); };
    const double early = perPage(20, 70);
    const double late = perPage(350, 400);
    // Late pages may cost at most a quarter more than early ones, so the cost of each finish must
    // not grow with the file.
    EXPECT_LT(late, early * 1.25) << "bytes per page, pages 20-70: " << early << ", pages 350-400: " << late;
    // One page must add less than half of what the first one-page file took, since the font is
    // written only in that first piece.
    EXPECT_LT(late, double(sizes[0]) / 2) << "a page costs far less than a file of one page, its font included";
    // pageCount and the word extraction must both agree on 400 pages.
    EXPECT_EQ(pvtest::pageCount(job), 400);
    const auto pages = pvtest::pdfPages(job);
    ASSERT_EQ(pages.size(), 400);
    for (int i : {1, 17, 256, 257, 400})
        EXPECT_NE(pages[i - 1].find(QString("#%1").arg(1000 + i)), nullptr) << i;
}

// The printing tests rely on a write past the file size limit failing with EFBIG. SIGXFSZ's
// default action would end the process, so the test main must leave it ignored, as the helper's
// main does with ignoreFileSizeSignal.
TEST(FileSizeSignal, AWritePastTheLimitFailsWithoutEndingTheProcess)
{
    // The test main starts as the program's main does.
    struct sigaction now {};
    ASSERT_EQ(sigaction(SIGXFSZ, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
}
