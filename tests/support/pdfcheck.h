#pragma once
// Reading back printed PDF files in tests: the words with their boxes
// (poppler's pdftotext -bbox, in points from the page's top-left corner) and
// a page rendered to an image (pdftoppm).
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVector>

namespace pvtest {

struct PdfWord {
    QString text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;   // points
};

struct PdfPage {
    double width = 0, height = 0;   // points
    QVector<PdfWord> words;
    // The first word with this text; nullptr when missing.
    const PdfWord* find(const QString& text) const;
};

// Every page of the file; empty when the file is missing or unreadable.
QVector<PdfPage> pdfPages(const QString& file);
// The files the PDF printer's jobs made beside `base` (the file its setting
// names), in the order they were made.
QStringList printedFiles(const QString& base);
// What the name of each of those files begins with: "/dir/Name-" for
// "/dir/Name.pdf".
QString jobStem(const QString& base);
// The file made last; empty when there is none.
QString lastPrinted(const QString& base);
// The pages of every one of those files, in that order.
QVector<PdfPage> printedPages(const QString& base);
// Removes those files (a test printing again from nothing).
void removePrinted(const QString& base);
// The pages of a file as pdfinfo counts them; -1 when it cannot be read.
int pageCount(const QString& file);
// One page (1-based) rendered at the resolution given.
QImage pdfPageImage(const QString& file, int page, int dpi);
// The smallest rectangle holding every pixel that satisfies the test, in pixels.
QRect pixelBox(const QImage& image, bool (*test)(QRgb));

} // namespace pvtest
