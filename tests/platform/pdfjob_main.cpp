// Another program printing on the same desktop: prints `pages` pages to the
// PDF printer as one group, finishing each page as a slow run does, then one
// document on its own, and writes nothing else. The settings store it reads
// is the test's. With 0 pages it begins a group's file, says "begun" and
// waits to be killed before its first page.
//
//   pv_test_pdfjob <settings folder> <word> <pages>
#include <QApplication>
#include <QThread>
#include <cstdio>
#include <cstdlib>

#include "platform/filesizesignal.h"
#include "platform/fonts.h"
#include "platform/printing.h"
#include "platform/settings.h"

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    pv::ignoreFileSizeSignal();
    QApplication app(argc, argv);
    pv::fonts::installSubstitutions();
    pv::settings::setRoot(QString::fromLocal8Bit(argv[1]));
    const QString word = QString::fromLocal8Bit(argv[2]);
    const int pages = std::atoi(argv[3]);
    if (!pv::print::setCurrentPrinter(pv::print::pdfPrinterName()))
        return 3;
    pv::print::Printer& p = pv::print::printer();
    if (pages == 0) {
        pv::print::DocumentGroup group;
        p.print(word);
        if (!p.endDoc())
            return 1;
        std::printf("begun\n");
        std::fflush(stdout);
        for (;;)
            QThread::sleep(1);
    }
    {
        pv::print::DocumentGroup group;
        for (int i = 1; i <= pages; ++i) {
            p.print(QStringLiteral("%1%2").arg(word).arg(i));
            QString error;
            if (!p.endDoc() || !pv::print::finishDocuments(&error)) {
                std::fprintf(stderr, "%s\n", qPrintable(error + p.lastError()));
                return 1;
            }
        }
    }
    p.print(word + QStringLiteral("alone"));
    if (!p.endDoc()) {
        std::fprintf(stderr, "%s\n", qPrintable(p.lastError()));
        return 1;
    }
    return 0;
}
