#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QFrame>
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

class PdfPrinterTest : public testing::Test {
protected:
    void SetUp() override
    {
        file = QDir(pvtest::tempDir()).filePath("out.pdf");
        pv::settings::saveSetting("Quelvar", "PdfPrinter", "File", file);
        ASSERT_TRUE(pv::print::setCurrentPrinter(pv::print::pdfPrinterName()));
    }
    void usePaper(const QString& paper) { pv::settings::saveSetting("Quelvar", "PdfPrinter", "Paper", paper); }
    QString file;
};

bool isRed(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
}
bool isDark(QRgb c)
{
    return qGray(c) < 60;
}

// A box of pixels at 144 dpi (10 twips a pixel) where the twips say.
void expectAtTwips(const QRect& pixels, const QRect& twips)
{
    EXPECT_NEAR(pixels.left() * 10, twips.left(), 15);
    EXPECT_NEAR(pixels.top() * 10, twips.top(), 15);
    EXPECT_NEAR(pixels.width() * 10, twips.width(), 20);
    EXPECT_NEAR(pixels.height() * 10, twips.height(), 20);
}

QImage solid(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

} // namespace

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
        auto pages = pvtest::pdfPages(file);
        ASSERT_EQ(pages.size(), 1);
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
        p.font = c.font;
        p.currentX = c.x;
        p.currentY = c.y;
        p.print("Payee");
        EXPECT_EQ(p.currentX, 0);
        EXPECT_NEAR(p.currentY, c.y + c.font.size * 20 * 1.1, c.font.size * 20 * 0.2);   // one line lower
        p.print("Second");
        p.currentX = -600;   // starts left of the page: cut off, not moved
        p.currentY = 500;
        p.print("Clipped");
        ASSERT_TRUE(p.endDoc()) << p.lastError().toStdString();

        auto pages = pvtest::pdfPages(file);
        ASSERT_EQ(pages.size(), 1);
        const pvtest::PdfWord* w = pages[0].find("Payee");
        ASSERT_NE(w, nullptr);
        EXPECT_NEAR(w->xMin, c.x / 20, 0.5);
        EXPECT_NEAR(w->yMin, c.y / 20, 0.5);
        EXPECT_NEAR(w->yMax - w->yMin, p.textHeight() / 20, 0.5);
        const pvtest::PdfWord* second = pages[0].find("Second");
        ASSERT_NE(second, nullptr);
        EXPECT_NEAR(second->xMin, 0, 0.5);
        EXPECT_NEAR(second->yMin, w->yMax, 0.5);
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
    p.paintPicture(red, 3000.5, 500, 1500, 900);
    ASSERT_TRUE(p.endDoc()) << p.lastError().toStdString();

    // At 144 dpi one pixel is 10 twips.
    struct Case {
        int page;
        QRect twips;
    } cases[] = {{1, QRect(1000, 2000, 600, 300)}, {2, QRect(3000, 500, 1500, 900)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        QImage img = pvtest::pdfPageImage(file, c.page, 144);
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.width(), 16840 / 10);
        expectAtTwips(pvtest::pixelBox(img, isRed), c.twips);
    }
    EXPECT_EQ(pv::print::pictureSizeTwips(red), QSizeF(600, 300));
}

TEST_F(PdfPrinterTest, DocumentsReplaceTheFileUnlessGrouped)
{
    auto& p = pv::print::printer();
    // Nothing drawn, or a killed document: no file at all.
    EXPECT_TRUE(p.endDoc());
    p.print("killed");
    p.killDoc();
    EXPECT_TRUE(p.endDoc());
    EXPECT_FALSE(QFile::exists(file));

    p.print("first");
    ASSERT_TRUE(p.endDoc());
    p.print("second");
    ASSERT_TRUE(p.endDoc());
    auto pages = pvtest::pdfPages(file);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_NE(pages[0].find("second"), nullptr);

    {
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
    pages = pvtest::pdfPages(file);
    ASSERT_EQ(pages.size(), 4);
    const char* words[] = {"one", "two", "three", "four"};
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(pages[i].find(words[i]), nullptr) << words[i];
    EXPECT_LT(pages[0].width, pages[0].height);
    EXPECT_GT(pages[1].width, pages[1].height);
}

TEST_F(PdfPrinterTest, UnwritableFileFailsAndPrintsNothing)
{
    const QString bad = QDir(pvtest::tempDir()).filePath("missing/folder/out.pdf");
    pv::settings::saveSetting("Quelvar", "PdfPrinter", "File", bad);
    auto& p = pv::print::printer();
    p.print("lost");
    EXPECT_FALSE(p.endDoc());
    EXPECT_TRUE(p.lastError().contains(QDir::toNativeSeparators(bad))) << p.lastError().toStdString();
    EXPECT_FALSE(p.documentOpen());
    {
        pv::print::DocumentGroup g;
        p.print("lost");
        EXPECT_FALSE(p.endDoc());
    }
    EXPECT_FALSE(QFile::exists(bad));
}

TEST_F(PdfPrinterTest, AFileNotWrittenToItsEndFailsTheDocument)
{
    // A device that takes the file but not its contents, as a full disk does.
    const QString full = "/dev/full";
    if (!QFileInfo(full).isWritable())
        GTEST_SKIP() << "no " << full.toStdString();
    pv::settings::saveSetting("Quelvar", "PdfPrinter", "File", full);
    auto& p = pv::print::printer();
    p.print("lost");
    EXPECT_FALSE(p.endDoc());
    EXPECT_TRUE(p.lastError().contains(full)) << p.lastError().toStdString();

    // In a group the pages so far go into the file when they are finished;
    // pages that failed there are left out, and the group's next pages
    // begin the file again where the setting says now.
    const QString file = QDir(pvtest::tempDir()).filePath("group.pdf");
    {
        pv::print::DocumentGroup g;
        p.print("lost too");
        EXPECT_TRUE(p.endDoc());
        QString error;
        EXPECT_FALSE(pv::print::finishDocuments(&error));
        EXPECT_TRUE(error.contains(full)) << error.toStdString();

        pv::settings::saveSetting("Quelvar", "PdfPrinter", "File", file);
        p.print("kept");
        EXPECT_TRUE(p.endDoc());
        EXPECT_TRUE(pv::print::finishDocuments(&error));
        const qint64 first = QFileInfo(file).size();
        EXPECT_GT(first, 0) << "the page is in the file";
        p.print("kept too");
        EXPECT_TRUE(p.endDoc());
        EXPECT_TRUE(pv::print::finishDocuments());
        EXPECT_GT(QFileInfo(file).size(), first) << "the next page is added, the first not written again";
    }
    const auto pages = pvtest::pdfPages(file);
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
                p.setOrientation(word == "third" ? Orientation::Landscape : Orientation::Portrait);
                p.print(word);
                ASSERT_TRUE(p.endDoc());
            }
            ASSERT_TRUE(pv::print::finishDocuments());
            pages += int(words.size());
            const auto read = pvtest::pdfPages(file);
            ASSERT_EQ(read.size(), pages) << "readable after every finish";
            for (int i = 0; i < words.size(); ++i)
                EXPECT_NE(read[pages - int(words.size()) + i].find(words[i]), nullptr) << words[i].toStdString();
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray now = f.readAll();
            EXPECT_TRUE(now.startsWith(before)) << "what was written stays as it was";
            before = now;
        }
        EXPECT_GT(pvtest::pdfPages(file)[2].width, pvtest::pdfPages(file)[2].height);
    }
    EXPECT_EQ(pvtest::pdfPages(file).size(), 4) << "no page added when the group ends";

    // Pieces it was not made for are refused, and the file is left exactly
    // as it was.
    pv::settings::saveSetting("Quelvar", "PdfPrinter", "File", file);
    QFile grown(file);
    ASSERT_TRUE(grown.open(QIODevice::ReadOnly));
    const QByteArray updated = grown.readAll();
    grown.close();
    p.print("alone");
    ASSERT_TRUE(p.endDoc());
    QFile single(file);
    ASSERT_TRUE(single.open(QIODevice::ReadOnly));
    const QByteArray good = single.readAll();
    single.close();
    const QString target = QDir(pvtest::tempDir()).filePath("grown.pdf");
    pv::print::GrowingPdf pdf(target);
    ASSERT_TRUE(pdf.append(good));
    ASSERT_TRUE(pdf.append(good));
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
        EXPECT_FALSE(pdf.append(c.bytes, &error));
        EXPECT_FALSE(error.isEmpty());
        QFile r(target);
        ASSERT_TRUE(r.open(QIODevice::ReadOnly));
        EXPECT_EQ(r.readAll(), kept);
    }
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
    pv::settings::deleteSetting("Quelvar", "PdfPrinter", "File");

    auto& p = pv::print::printer();
    p.print("first cheque");
    const bool ended = p.endDoc();
    const QString expected = pv::print::pdfFile();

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
    EXPECT_EQ(names.back(), pv::print::pdfPrinterName());
    EXPECT_TRUE(pv::print::isInstalled(pv::print::pdfPrinterName()));
    EXPECT_FALSE(pv::print::isInstalled(pv::print::pdfPrinterName().toLower()));

    pv::print::printer().setOrientation(Orientation::Landscape);
    pv::print::printer().print("kept");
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
    hidden->hide();

    ASSERT_TRUE(pv::print::printer().printWindow(w)) << pv::print::printer().lastError().toStdString();
    QImage img = pvtest::pdfPageImage(file, 1, 144);
    expectAtTwips(pvtest::pixelBox(img, isDark), QRect(300, 150, 600, 300));
}

TEST_F(PdfPrinterTest, LinesBoxesAndAChosenPaper)
{
    auto& p = pv::print::printer();
    // A5 for this document only; the pages after the change take it.
    p.setPaper(QPageSize(QPageSize::A5));
    EXPECT_EQ(p.pageWidth(), 8400);
    p.lineWidth = 40;
    p.line(1000, 2000, 5000, 2000);
    p.newPage();
    p.lineWidth = 20;
    p.box(1000, 1000, 3000, 2000);
    ASSERT_TRUE(p.endDoc()) << p.lastError().toStdString();
    p.setPaper(QPageSize());
    EXPECT_EQ(p.pageWidth(), 11900) << "back to the printer's own paper";

    ASSERT_EQ(pvtest::pdfPages(file).size(), 2);
    EXPECT_EQ(pvtest::pdfPages(file)[0].width * 20, 8400);
    // At 144 dpi one pixel is 10 twips.
    struct Case {
        int page;
        QRect twips;
    } cases[] = {{1, QRect(1000, 1980, 4000, 40)}, {2, QRect(1000, 1000, 3000, 2000)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        expectAtTwips(pvtest::pixelBox(pvtest::pdfPageImage(file, c.page, 144), isDark), c.twips);
    }
    // A box is an outline: its middle stays white.
    const QImage second = pvtest::pdfPageImage(file, 2, 144);
    EXPECT_FALSE(isDark(second.pixel(250, 200)));
}

TEST_F(PdfPrinterTest, HeldDocumentsGoOutOnlyWhenSentAndInTheirOrder)
{
    auto& p = pv::print::printer();
    pv::print::HeldDocuments held;
    // A hold outside a group holds nothing.
    {
        pv::print::DocumentHold hold(held);
        p.print("alone");
        ASSERT_TRUE(p.endDoc());
    }
    EXPECT_EQ(held.count(), 0);
    ASSERT_EQ(pvtest::pdfPages(file).size(), 1);

    {
        pv::print::DocumentGroup g;
        p.print("before");
        ASSERT_TRUE(p.endDoc());
        ASSERT_TRUE(pv::print::finishDocuments());
        const qint64 size = QFileInfo(file).size();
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
        EXPECT_EQ(held.count(), 4);
        EXPECT_EQ(another.count(), 1);
        // Another document's finish leaves the held ones where they are.
        ASSERT_TRUE(pv::print::finishDocuments());
        EXPECT_EQ(QFileInfo(file).size(), size) << "nothing held was written";
        held.drop(2);
        another.drop(0);
        EXPECT_EQ(another.count(), 0);
        QString error;
        EXPECT_EQ(held.send(&error), 2) << error.toStdString();
        EXPECT_EQ(held.count(), 0);
        EXPECT_GT(QFileInfo(file).size(), size) << "sent: in the file";
        // Held when the group ends: never out.
        pv::print::DocumentHold hold(held);
        p.print("never");
        ASSERT_TRUE(p.endDoc());
    }
    EXPECT_EQ(held.send(), 0) << "nothing goes out once the group has ended";
    EXPECT_EQ(held.count(), 0);
    const auto pages = pvtest::pdfPages(file);
    ASSERT_EQ(pages.size(), 3);
    const char* words[] = {"before", "one", "two"};
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(pages[i].find(words[i]), nullptr) << words[i];

    // A file that fails takes back every document of the send.
    const QString full = "/dev/full";
    if (!QFileInfo(full).isWritable())
        GTEST_SKIP() << "no " << full.toStdString();
    pv::settings::saveSetting("Quelvar", "PdfPrinter", "File", full);
    pv::print::DocumentGroup g;
    {
        pv::print::DocumentHold hold(held);
        for (const char* word : {"lost", "lost too"}) {
            p.print(word);
            ASSERT_TRUE(p.endDoc());
        }
    }
    QString error;
    EXPECT_EQ(held.send(&error), 0);
    EXPECT_TRUE(error.contains(full)) << error.toStdString();
}

TEST_F(PdfPrinterTest, AFileThatCannotGrowKeepsEveryPageFinishedBeforeReadable)
{
    // As on a disk that fills up: the file cannot grow beyond a size.
    auto& p = pv::print::printer();
    pv::print::DocumentGroup g;
    p.print("page one");
    ASSERT_TRUE(p.endDoc());
    ASSERT_TRUE(pv::print::finishDocuments());
    const qint64 size = QFileInfo(file).size();
    QString error;
    {
        pvtest::FileSizeLimit limit(rlim_t(size + size / 4));
        for (const char* word : {"page two", "page three"}) {
            p.print(word);
            ASSERT_TRUE(p.endDoc());
        }
        EXPECT_FALSE(pv::print::finishDocuments(&error));
    }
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
