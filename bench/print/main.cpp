// Prints 1,000 cheques to one PDF through the program's print path (the
// preview's print run, the print form and the feed-position page on the PDF
// printer) and the same texts and pictures at the same places with a bare
// QPainter on a QPdfWriter, and reports milliseconds per cheque for both.
// Each run of the program's path must write one file of its own beside the
// PDF setting's name, with a page per cheque; the bare file must have as
// many.
//
//   bench_print [cheques]
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "../support/measure.h"
#include "../support/pdfjobs.h"
#include "../support/programfolder.h"
#include "core/config.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "platform/fonts.h"
#include "platform/printing.h"
#include "platform/settings.h"
#include "printing/feed.h"
#include "printing/frmPrevew.h"
#include "printing/print_run.h"

namespace {

pv::printing::Field field(const QString& text, QRectF rect, pv::print::Font font)
{
    pv::printing::Field f;
    f.text = text;
    f.rect = rect;
    f.font = font;
    return f;
}

QImage solid(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

pv::printing::ChequeFields cheque(int i)
{
    pv::printing::ChequeFields c;
    c.reference = field(QStringLiteral("REF-%1").arg(i), {300, 250, 1695, 375}, {"Arial", 9, false, false});
    c.payee = field(QStringLiteral("Payee number %1").arg(i), {1100, 1150, 5200, 285}, {"Tahoma", 11, true, false});
    c.payee2 = field(QStringLiteral("Trading LLC"), {1100, 1430, 3000, 255}, {"Tahoma", 10, false, false});
    c.words1 = field(QStringLiteral("One Thousand Two Hundred and %1 Only").arg(i), {1300, 1700, 6000, 375},
                     {"Arial", 10, false, true});
    c.words2 = field(QStringLiteral("****"), {400, 2000, 4095, 375}, {"Arial", 10, false, false});
    c.amount = field(QStringLiteral("#1,2%1.00#").arg(i % 100, 2, 10, QLatin1Char('0')), {6100, 2150, 1815, 285},
                     {"Arial", 12, true, false});
    c.date = field({}, {6300, 450, 1575, 285}, {"Times New Roman", 10, false, false});
    c.logo = solid(40, 24, Qt::red);
    c.logoRect = QRectF(7400, 200, 615, 375);
    c.stamp = solid(30, 30, Qt::blue);
    c.stampAt = QPointF(5200, 2500);
    c.chequeDate = QDate(2026, 12, 20).addDays(i % 30);
    c.account = QStringLiteral("Bench Bank");
    c.chequeNo = QString::number(100000 + i);
    return c;
}

struct Text {
    QString text;
    QPointF at;
    pv::print::Font font;
};

// The page of one cheque as drawn by the landscape-centre feed: the shown
// fields from their left edges, the logo stretched and the stamp.
void barePage(QPainter& p, const pv::printing::ChequeFields& c, QPointF d, double dpi)
{
    const Text texts[] = {
        {c.payee2.text, c.payee2.rect.topLeft(), c.payee2.font},
        {c.chequeDate.toString(QStringLiteral("dd-MM-yyyy")), c.date.rect.topLeft(), c.date.font},
        {c.amount.text, c.amount.rect.topLeft(), c.amount.font},
        {c.words2.text, c.words2.rect.topLeft(), c.words2.font},
        {c.words1.text, c.words1.rect.topLeft(), c.words1.font},
        {c.payee.text, c.payee.rect.topLeft(), c.payee.font},
    };
    p.drawImage(QRectF(c.stampAt + d, QSizeF(450, 450)), c.stamp);
    p.drawImage(c.logoRect.translated(d), c.logo);
    for (const Text& t : texts) {
        QFont f = pv::fonts::makeFont(t.font.name, t.font.size * 1440 / dpi, t.font.bold, t.font.italic);
        p.setFont(f);
        QFontMetricsF fm(f, p.device());
        p.drawText(t.at + d + QPointF(0, fm.ascent()), t.text);
    }
}

// Prints the cheques through the program: a batch run that records nothing,
// one PDF for the run. Milliseconds for the whole run; the file the run made
// beside `base` (its setting's name) in `file`.
double programRun(const std::vector<pv::printing::ChequeFields>& cheques, const QString& base, QString* file)
{
    const QStringList before = bench::pdfJobs(base);
    QElapsedTimer t;
    t.start();
    {
        pv::printing::PrintRun run;
        frmPrevew& preview = pv::form<frmPrevew>();
        for (const auto& c : cheques) {
            preview.fill(c);
            if (!preview.startPrint({.record = pv::printing::CopyRequest::Record::No, .lastCopy = false}).printed()) {
                std::fprintf(stderr, "print failed\n");
                std::exit(1);
            }
        }
    }
    const double ms = double(t.nsecsElapsed()) / 1e6;
    const QStringList made = bench::newPdfJobs(base, before);
    bench::check(made.size() == 1, "the run writes one file of its own");
    *file = made.value(0);
    bench::check(QFileInfo(*file).size() > 0, "the run's file holds something");
    bench::check(bench::pdfPages(*file) == int(cheques.size()), "the run's file has a page per cheque");
    return ms;
}

// The same texts and pictures at the same places with a bare painter.
double bareRun(const std::vector<pv::printing::ChequeFields>& cheques, const QString& file)
{
    QElapsedTimer t;
    t.start();
    {
        QPdfWriter w(file);
        w.setPageSize(QPageSize(QPageSize::A4));
        w.setPageOrientation(QPageLayout::Landscape);
        w.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&w);
        const double dpi = w.resolution();
        const QSize pt = QPageSize(QPageSize::A4).sizePoints();
        const QPointF d = pv::printing::feedOffset(pv::printing::FeedRoutine::PrintLandRight, pt.height() * 20,
                                                   pt.width() * 20, 8310, 3525);
        for (size_t i = 0; i < cheques.size(); ++i) {
            if (i > 0)
                w.newPage();
            p.resetTransform();
            p.scale(dpi / 1440, dpi / 1440);
            barePage(p, cheques[i], d, dpi);
        }
    }
    return double(t.nsecsElapsed()) / 1e6;
}

std::vector<pv::printing::ChequeFields> cheques(int n)
{
    std::vector<pv::printing::ChequeFields> out;
    for (int i = 0; i < n; ++i)
        out.push_back(cheque(i));
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    pv::fonts::installSubstitutions();
    const int n = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    const int rounds = 5;

    QTemporaryDir dir;
    // The preview opens the shared connection when it loads: a path.txt of
    // its own names an embedded database in the temporary folder.
    if (!bench::embeddedProgramFolder(dir.path()))
        return 1;
    const QString programPdf = dir.filePath(QStringLiteral("program.pdf"));
    const QString barePdf = dir.filePath(QStringLiteral("bare.pdf"));
    pv::settings::saveSetting("Quelvar", "PdfPrinter", "File", programPdf);
    pv::settings::saveSetting("Quelvar", "PdfPrinter", "Paper", "A4");
    pv::settings::saveSetting("Quelvar", "Settings", "Printer", pv::print::pdfPrinterName());
    pv::settings::saveSetting("Quelvar", "Settings", "Orintation", "Landscape Center");
    pv::session().printCopies = 1;

    // Warm both paths up (fonts, glyph caches), then keep the best of the
    // rounds for each, run alternately.
    QString file;
    const auto warm = cheques(100);
    programRun(warm, programPdf, &file);
    bareRun(warm, barePdf);
    const auto all = cheques(n);
    double program = 1e300, bare = 1e300;
    QString programFile;
    for (int r = 0; r < rounds; ++r) {
        const double ms = programRun(all, programPdf, &file);
        if (ms < program) {
            program = ms;
            programFile = file;
        }
        bare = std::min(bare, bareRun(all, barePdf));
        bench::check(bench::pdfPages(barePdf) == n, "the bare file has a page per cheque");
    }

    std::printf("cheques per PDF: %d (best of %d rounds)\n", n, rounds);
    std::printf("program print path: %.3f ms per cheque (%lld bytes, %d pages: %s)\n", program / n,
                static_cast<long long>(QFileInfo(programFile).size()), bench::pdfPages(programFile),
                qPrintable(QFileInfo(programFile).fileName()));
    std::printf("bare QPainter:      %.3f ms per cheque (%lld bytes, %d pages)\n", bare / n,
                static_cast<long long>(QFileInfo(barePdf).size()), bench::pdfPages(barePdf));
    std::printf("ratio: %.2f\n", program / bare);
    return bench::failed() ? 1 : 0;
}
