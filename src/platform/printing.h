#pragma once
// Printing: the installed printers (CUPS through Qt) plus a PDF printer that
// writes to a file named in the settings, one current printer for the
// process, and a page to draw on in twips from the paper's corner.
//
// Drawing is collected per document and sent to the device when the document
// ends, so a document that fails half-way (or is killed) prints nothing.
//
// The PDF printer's settings (application "Quelvar", section "PdfPrinter"):
//   File   the folder and base name of the PDF files; default
//          "Plumavex.pdf" in the user's documents folder. Each job writes a
//          new file of its own beside it ("Plumavex-20261215-101502-1.pdf":
//          the time and a number; pdfpagetree.h), never one that is there
//          already: a document outside a group, or a whole DocumentGroup,
//          whose documents become the pages of one file that grows at each
//          finish (finishDocuments). A document counts as printed only once
//          its pages have been written to the file.
//   Paper  the paper name ("A4", "Letter", "Legal", "A5", …; default "A4").
#include <QImage>
#include <QPageSize>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>
#include <vector>

class QPainter;
class QWidget;

namespace pv::print {

enum class Orientation { Portrait = 1, Landscape = 2 };

// The device name of the PDF printer.
QString pdfPrinterName();
// The setting's file: the folder and base name of the jobs' files.
QString pdfFile();
// How the jobs' files are named, for the user: the folder and the name with
// the place of the time and number in it.
QString pdfFilesShown();
QPageSize pdfPaper();

// Device names: the installed printers in the platform's order, then the
// PDF printer.
QStringList printerNames();
bool isInstalled(const QString& name);

struct Font {
    QString name = QStringLiteral("Arial");
    double size = 10;   // points
    bool bold = false;
    bool italic = false;
};

// A picture's own size in twips, from its resolution (96 dpi when it has none).
QSizeF pictureSizeTwips(const QImage& picture);

// The width and line height of a text in a printer font, twips.
double textWidth(const Font& font, const QString& text);
double textHeight(const Font& font);

// Drawing on any painter whose coordinates are twips: the printed pages and
// a preview on screen go through these, so both show the same.
namespace paint {
// One line of text, the top of the line at topLeft.y().
void text(QPainter& p, const Font& font, QPointF topLeft, const QString& text);
// A line of `width` twips between two points, or the outline of a rectangle.
void line(QPainter& p, QPointF from, QPointF to, double width);
void box(QPainter& p, const QRectF& rect, double width);
} // namespace paint

class Printer {
public:
    explicit Printer(QString deviceName);
    ~Printer();
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    QString deviceName() const { return device_; }
    bool isPdf() const;

    // Applies to the pages begun after the change.
    void setOrientation(Orientation o) { orientation_ = o; }
    Orientation orientation() const { return orientation_; }
    // The paper of the pages begun after the change; an invalid size
    // returns to the printer's own paper.
    void setPaper(const QPageSize& paper) { chosenPaper_ = paper; }
    QPageSize paper() const;
    // The paper in whole twips for the current orientation.
    int pageWidth() const;
    int pageHeight() const;

    // The printer font, used by the text printed after it is set.
    Font font;
    // The drawing position in twips from the paper's corner.
    double currentX = 0;
    double currentY = 0;

    // One line of text: its left end at currentX, the top of the line at
    // currentY. Afterwards currentX is 0 and currentY one line lower.
    void print(const QString& text);
    // The width and height of a text in the printer font, twips.
    double textWidth(const QString& text) const;
    double textHeight(const QString& text = QStringLiteral("X")) const;
    // A picture with its top-left corner at (x, y), at its own size or
    // scaled to width × height (twips).
    void paintPicture(const QImage& picture, double x, double y, double width = -1, double height = -1);
    // The width of the lines and outlines drawn after it is set, twips.
    double lineWidth = 15;
    // A line between two points, and the outline of a rectangle (twips).
    void line(double x1, double y1, double x2, double y2);
    void box(double x, double y, double width, double height);

    void newPage();
    // Sends the document to the device. False (with lastError) when it could
    // not be printed; nothing of it is printed then.
    bool endDoc();
    // Drops the open document: nothing of it is printed.
    void killDoc();
    bool documentOpen() const;

    // The window's image as one page, its top-left corner at the paper's
    // corner, one pixel to 15 twips; a document of its own.
    bool printWindow(QWidget& window);

    QString lastError() const { return error_; }

    // What a document holds until it ends.
    struct Page;

private:
    Page& page();

    QString device_;
    mutable QPageSize paper_;
    QPageSize chosenPaper_;
    Orientation orientation_ = Orientation::Portrait;
    std::vector<Page> pages_;
    QString error_;
};

// The current printer: the system's default printer, or the PDF printer
// when there is none, until another is made current.
Printer& printer();
// Makes the installed printer of that exact name current (an open document
// of the previous printer is dropped; the current printer itself stays as it
// is). False, and nothing changes, when no installed printer has that name.
bool setCurrentPrinter(const QString& name);

// While a group is alive, the documents that end on the PDF printer are
// pages of one file. Installed printers still get one job per document.
class DocumentGroup {
public:
    DocumentGroup();
    ~DocumentGroup();
    DocumentGroup(const DocumentGroup&) = delete;
    DocumentGroup& operator=(const DocumentGroup&) = delete;
};

// Puts the PDF pages ended in the open group since the last finish into
// its file, so that they are printed (true) or known not to be (false, with
// what reached the file and what did not): what a caller records as printed
// must be. The file grows by one appended piece per finish and is a whole,
// readable PDF after each; a piece that fails is cut off again, the pages
// before it stay readable, and the next finish appends to them. Nothing to
// do (true) outside a group or when no page waits.
bool finishDocuments(QString* error = nullptr);

// Documents held back by one holder: while a DocumentHold on it lives inside
// a group, the documents that end on any printer are kept here, neither put
// into the group's PDF file nor sent as a job, until send() sends them or
// drop() drops them. A caller that must do something before a page reaches
// the output (take its register row) holds the pages of several documents
// and does it once for all of them. Each holder has its own documents: what
// one holder drops or sends is never another's. Documents still held when
// the holder goes never go out.
class HeldDocuments {
public:
    HeldDocuments();
    ~HeldDocuments();
    HeldDocuments(const HeldDocuments&) = delete;
    HeldDocuments& operator=(const HeldDocuments&) = delete;

    // How many documents are held; a held document's place is its index.
    int count() const;
    // Drops the held documents from that place on: nothing of them goes out.
    void drop(int from);
    // Sends the held documents out in their order (the PDF printer's pages
    // into the group's file, which is then finished as finishDocuments does)
    // and holds none afterwards. Answers how many went out: all of them, or
    // the place of the first one that did not (with the reason in *error),
    // when that one and every one after it did not go out. The PDF documents
    // of one send reach the file together, so a failed file takes all of
    // them back. Outside a group nothing goes out.
    int send(QString* error = nullptr);

    struct Documents;

private:
    friend class Printer;
    std::unique_ptr<Documents> d_;
};

// While it lives inside a group, the documents that end go to `into`.
class DocumentHold {
public:
    explicit DocumentHold(HeldDocuments& into);
    ~DocumentHold();
    DocumentHold(const DocumentHold&) = delete;
    DocumentHold& operator=(const DocumentHold&) = delete;

private:
    HeldDocuments* previous_;
};

// Back to the start state: the default printer current, no document, no
// group (tests).
void reset();

} // namespace pv::print
