/*
 * Reads printed PDF files back by running poppler's tools as child processes and parsing what they
 * print: pdftotext -bbox gives words with their boxes, pdfinfo the page count, and pdftoppm a page
 * as a PNG image. printedFiles finds the files the PDF printer's jobs left beside a base file and
 * orders them; lastPrinted, printedPages and removePrinted each start from that list. A tool that
 * fails or outlasts the test's patience gives an empty result or -1 rather than failing the test,
 * so callers check the result themselves.
 */
#include "pdfcheck.h"

#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <tuple>
#include <vector>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace pvtest {

// A linear scan; the pointer goes into `words` and stays valid only while the page is unchanged.
const PdfWord* PdfPage::find(const QString& text) const
{
    for (const PdfWord& w : words)
        if (w.text == text)
            return &w;
    return nullptr;
}

QVector<PdfPage> pdfPages(const QString& file)
{
    QVector<PdfPage> pages;
    QProcess p;
    // The "-" output argument sends the bounding-box text to standard output rather than to a
    // file.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    if (!p.waitForFinished(pvtest::patienceMs) || p.exitCode() != 0)
        return pages;
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // Static, so each pattern is compiled once; the matching below only finds tags that sit whole
    // on one line.
    static const QRegularExpression pageRe(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">"));
    static const QRegularExpression wordRe(QStringLiteral(
        "<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">([^<]*)</word>"));
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        if (auto m = pageRe.match(line); m.hasMatch()) {
            pages.push_back({m.captured(1).toDouble(), m.captured(2).toDouble(), {}});
        } else if (auto w = wordRe.match(line); w.hasMatch() && !pages.isEmpty()) {
            QString text = w.captured(5);
            // pdftotext writes the text escaped as XML; these replacements turn the entities back
            // into characters.
            text.replace(QStringLiteral("&amp;"), QStringLiteral("&"))
                .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
                .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
                .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
                .replace(QStringLiteral("&apos;"), QStringLiteral("'"));
            // The captures come in the order text, xMin, yMin, xMax, yMax, which is the order of
            // PdfWord's fields.
            pages.back().words.push_back({text, w.captured(1).toDouble(), w.captured(2).toDouble(),
                                          w.captured(3).toDouble(), w.captured(4).toDouble()});
        }
    }
    return pages;
}

QStringList printedFiles(const QString& base)
{
    const QFileInfo info(base);
    // The suffix check ignores case: "/dir/Name.pdf" and "/dir/Name.PDF" both give "Name",
    // "/dir/a.b.pdf" gives "a.b", and "/dir/Name" stays "Name".
    const QString stem = info.suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0 ? info.completeBaseName()
                                                                                            : info.fileName();
    // The stem is escaped so a dot in it only matches a dot; a match is the stem, a dash, eight
    // digits, a dash, six digits, a dash, a job number and ".pdf".
    const QRegularExpression name(QStringLiteral("^%1-(\\d{8}-\\d{6})-(\\d+)\\.pdf$")
                                      .arg(QRegularExpression::escape(stem)));
    struct Made {
        QString stamp;
        int number;
        QString file;
    };
    std::vector<Made> made;
    for (const QString& f : QDir(info.absolutePath()).entryList(QDir::Files))
        if (const auto m = name.match(f); m.hasMatch())
            made.push_back({m.captured(1), m.captured(2).toInt(), QDir(info.absolutePath()).filePath(f)});
    // The stamp's digits have a fixed width, so text order is numeric order; the number is
    // compared as an int, so job 10 comes after job 9.
    std::sort(made.begin(), made.end(),
              [](const Made& a, const Made& b) { return std::tie(a.stamp, a.number) < std::tie(b.stamp, b.number); });
    QStringList files;
    for (const Made& m : made)
        files << m.file;
    return files;
}

QString jobStem(const QString& base)
{
    const QFileInfo info(base);
    const QString stem = info.suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0 ? info.completeBaseName()
                                                                                            : info.fileName();
    return QDir(info.absolutePath()).filePath(stem + QLatin1Char('-'));
}

QString lastPrinted(const QString& base)
{
    const QStringList files = printedFiles(base);
    return files.isEmpty() ? QString() : files.last();
}

QVector<PdfPage> printedPages(const QString& base)
{
    QVector<PdfPage> pages;
    for (const QString& file : printedFiles(base))
        pages += pdfPages(file);
    return pages;
}

void removePrinted(const QString& base)
{
    for (const QString& file : printedFiles(base))
        QFile::remove(file);
}

// Returns -1 when the tool fails or prints no "Pages:" line; mid(6) skips that label.
int pageCount(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file});
    if (!p.waitForFinished(pvtest::patienceMs) || p.exitCode() != 0)
        return -1;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return -1;
}

QImage pdfPageImage(const QString& file, int page, int dpi)
{
    // The folder and the PNG are removed when `dir` goes out of scope; the QImage has already read
    // the file by then.
    QTemporaryDir dir;
    const QString base = QDir(dir.path()).filePath(QStringLiteral("page"));
    QProcess p;
    // Giving the same page to -f and -l, together with -singlefile, makes the output exactly base
    // + ".png" with no page suffix.
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                                         QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                         QString::number(page), QStringLiteral("-singlefile"), file, base});
    if (!p.waitForFinished(pvtest::patienceMs) || p.exitCode() != 0)
        return {};
    return QImage(base + QStringLiteral(".png"));
}

// Tests every pixel; uniting with 1×1 rects grows the box, which stays a null QRect when no pixel
// passes.
QRect pixelBox(const QImage& image, bool (*test)(QRgb))
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (test(image.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace pvtest
