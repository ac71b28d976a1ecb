#include "platform/printing.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <unordered_map>
#include <QPainter>
#include <QPdfWriter>
#include <QPixmap>
#include <QPrinter>
#include <QPrinterInfo>
#include <QFileInfo>
#include <QStandardPaths>
#include <QWidget>
#include <memory>
#include <span>

#include "platform/fonts.h"
#include "platform/pdfpagetree.h"
#include "platform/settings.h"
#include "platform/window.h"

namespace pv::print {

namespace {

const QString settingsApp = QStringLiteral("Quelvar");
const QString pdfSection = QStringLiteral("PdfPrinter");
constexpr double twipsPerInch = 1440.0;
constexpr double twipsPerPoint = 20.0;

QPageLayout::Orientation qtOrientation(Orientation o)
{
    return o == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// A paint device at 1440 dots per inch: font metrics measured on it are twips.
const QImage& twipsDevice()
{
    static const QImage img = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        const int dotsPerMeter = qRound(twipsPerInch / 0.0254);
        i.setDotsPerMeterX(dotsPerMeter);
        i.setDotsPerMeterY(dotsPerMeter);
        return i;
    }();
    return img;
}

// A printer font resolved once: its metrics in twips, and the font to draw
// with on a device of a given resolution. A cheque uses a handful of fonts.
struct ResolvedFont {
    Font requested;
    QFont twips;
    double ascent = 0;
    double height = 0;
    QFont device;
    double deviceDpi = 0;
};

// Entries stay where they are for the process, so pages keep pointers to them.
ResolvedFont& resolve(const Font& f)
{
    static std::unordered_map<QString, ResolvedFont> cache;
    const QString key = f.name + QLatin1Char('|') + QString::number(f.size) + (f.bold ? QLatin1Char('b') : QLatin1Char('-'))
                        + (f.italic ? QLatin1Char('i') : QLatin1Char('-'));
    auto it = cache.find(key);
    if (it == cache.end()) {
        ResolvedFont r;
        r.twips = fonts::makeFont(f.name, f.size, f.bold, f.italic);
        QFontMetricsF fm(r.twips, &twipsDevice());
        r.ascent = fm.ascent();
        r.height = fm.height();
        r.requested = f;
        it = cache.emplace(key, r).first;
    }
    return it->second;
}

// Point sizes resolve against the device's resolution and are then scaled
// with the twips transform: the drawing font is compensated so the text
// keeps its size (and the same pixel size as its twips metrics).
const QFont& deviceFont(ResolvedFont& r, double dpi)
{
    if (r.deviceDpi != dpi) {
        r.device = fonts::makeFont(r.requested.name, r.requested.size * twipsPerInch / dpi, r.requested.bold, r.requested.italic);
        r.deviceDpi = dpi;
    }
    return r.device;
}

} // namespace

struct Printer::Page {
    struct Op {
        enum Kind { Text, Picture, Line, Box } kind = Text;
        QPointF at;
        QString text;
        ResolvedFont* font = nullptr;
        QImage picture;
        QSizeF size;        // a picture's or a box's size; a line's end is at + size
        double width = 0;   // lines and boxes
    };
    Orientation orientation = Orientation::Portrait;
    QPageSize paper;   // invalid: the printer's own
    std::vector<Op> ops;
};

namespace {

// The documents that end on the PDF printer while a group lives: every page
// is kept, and drawn into the group's file as it comes. The file stays open
// for the whole group; finishing the documents so far pushes their last page
// into the file (by beginning the next, empty page) and flushes it, so no
// page is ever drawn twice. A file that failed is begun again with every
// page the group kept.
struct Group {
    int depth = 0;
    int holding = 0;   // DocumentHold objects alive
    struct Held {
        QString device;
        std::vector<Printer::Page> pages;
    };
    std::vector<Held> held;   // documents ended under a hold, not yet out
    std::vector<Printer::Page> pages;
    size_t lastDocument = 0;   // where the pages of the last document begin
    std::unique_ptr<QFile> file;
    std::unique_ptr<QPdfWriter> device;
    std::unique_ptr<QPainter> painter;
    bool emptyPageBegun = false;   // the page after the finished ones, still blank
};

struct State {
    std::unique_ptr<Printer> current;
    Group group;
};

State& state()
{
    static State s;
    return s;
}

// The group's PDF writer on its own open file (the writer keeps the file
// open from the first page to the last).
std::unique_ptr<QPdfWriter> makeGroupDevice(QFile& file, const Printer::Page& first)
{
    auto d = std::make_unique<QPdfWriter>(&file);
    d->setResolution(1200);
    d->setTitle(QStringLiteral("Plumavex"));
    d->setPageSize(first.paper.isValid() ? first.paper : pdfPaper());
    d->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    d->setPageOrientation(qtOrientation(first.orientation));
    return d;
}

std::unique_ptr<QPrinter> makeDevice(const QString& name, const Printer::Page& first)
{
    auto d = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (name == pdfPrinterName()) {
        d->setOutputFormat(QPrinter::PdfFormat);
        const QString file = pdfFile();
        // The documents folder of a new user account may not exist yet. The
        // default place is the program's own choice and is made; a folder
        // named in the setting is left as the user has it.
        if (settings::getSetting(settingsApp, pdfSection, QStringLiteral("File")).isEmpty())
            settings::makePrivatePath(QFileInfo(file).absolutePath());
        d->setOutputFileName(file);
        d->setPageSize(first.paper.isValid() ? first.paper : pdfPaper());
    } else {
        d->setOutputFormat(QPrinter::NativeFormat);
        d->setPrinterName(name);
        if (first.paper.isValid())
            d->setPageSize(first.paper);
    }
    d->setDocName(QStringLiteral("Plumavex"));
    // Positions are measured from the paper's corner: no margins of the toolkit.
    d->setFullPage(true);
    d->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    d->setPageOrientation(qtOrientation(first.orientation));
    return d;
}

void drawText(QPainter& p, ResolvedFont& font, QPointF topLeft, const QString& text)
{
    if (text.isEmpty())
        return;
    p.setFont(deviceFont(font, p.device()->logicalDpiY()));
    p.setPen(Qt::black);
    p.drawText(QPointF(topLeft.x(), topLeft.y() + font.ascent), text);
}

void setLinePen(QPainter& p, double width)
{
    QPen pen(Qt::black);
    pen.setWidthF(width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
}

void drawPage(QPainter& p, const Printer::Page& page)
{
    const double scale = p.device()->logicalDpiX() / twipsPerInch;
    p.resetTransform();
    p.scale(scale, scale);
    p.setPen(Qt::black);
    for (const Printer::Page::Op& op : page.ops) {
        switch (op.kind) {
        case Printer::Page::Op::Text:
            drawText(p, *op.font, op.at, op.text);
            break;
        case Printer::Page::Op::Picture:
            p.drawImage(QRectF(op.at, op.size), op.picture);
            break;
        case Printer::Page::Op::Line:
            paint::line(p, op.at, op.at + QPointF(op.size.width(), op.size.height()), op.width);
            break;
        case Printer::Page::Op::Box:
            paint::box(p, QRectF(op.at, op.size), op.width);
            break;
        }
    }
}

// Draws pages onto an open painter; the first page of a fresh device is
// already begun.
void drawPages(QPainter& p, QPagedPaintDevice& device, std::span<const Printer::Page> pages, bool deviceFresh)
{
    for (size_t i = 0; i < pages.size(); ++i) {
        if (i > 0 || !deviceFresh) {
            const QPageLayout::Orientation o = qtOrientation(pages[i].orientation);
            if (device.pageLayout().orientation() != o)
                device.setPageOrientation(o);
            if (pages[i].paper.isValid() && !device.pageLayout().pageSize().isEquivalentTo(pages[i].paper))
                device.setPageSize(pages[i].paper);
            device.newPage();
        }
        drawPage(p, pages[i]);
    }
}

// Whether the PDF file was written to its end: the writer reports no
// failure of its own when the disk fills up or the device refuses the data,
// so the file itself is looked at.
bool pdfWritten(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.size() < 16)
        return false;
    f.seek(f.size() - 16);
    return f.read(16).contains("%%EOF");
}

QString unfinishedError(const QString& device)
{
    if (device == pdfPrinterName())
        return QStringLiteral("The PDF file \"%1\" could not be written to its end; nothing was printed.")
            .arg(QDir::toNativeSeparators(pdfFile()));
    return QStringLiteral("The document could not be finished on \"%1\".").arg(device);
}

QString startError(const QString& device)
{
    if (device == pdfPrinterName())
        return QStringLiteral("The PDF file \"%1\" cannot be written.").arg(QDir::toNativeSeparators(pdfFile()));
    return QStringLiteral("The printer \"%1\" cannot start the document.").arg(device);
}

bool sendDocument(const QString& deviceName, std::vector<Printer::Page> pages, QString* error);

} // namespace

QString pdfPrinterName()
{
    return QStringLiteral("Plumavex PDF");
}

QString pdfFile()
{
    QString f = settings::getSetting(settingsApp, pdfSection, QStringLiteral("File"));
    if (f.isEmpty())
        f = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Plumavex.pdf");
    return f;
}

QPageSize pdfPaper()
{
    const QString name = settings::getSetting(settingsApp, pdfSection, QStringLiteral("Paper"), QStringLiteral("A4")).trimmed();
    static QString lastName;
    static QPageSize lastPaper;
    if (lastPaper.isValid() && name == lastName)
        return lastPaper;
    lastName = name;
    lastPaper = QPageSize(QPageSize::A4);
    for (int id = 0; id <= int(QPageSize::LastPageSize); ++id) {
        auto sid = QPageSize::PageSizeId(id);
        if (QPageSize::key(sid).compare(name, Qt::CaseInsensitive) == 0
            || QPageSize::name(sid).compare(name, Qt::CaseInsensitive) == 0) {
            lastPaper = QPageSize(sid);
            break;
        }
    }
    return lastPaper;
}

QStringList printerNames()
{
    QStringList names = QPrinterInfo::availablePrinterNames();
    names << pdfPrinterName();
    return names;
}

bool isInstalled(const QString& name)
{
    return name == pdfPrinterName() || QPrinterInfo::availablePrinterNames().contains(name, Qt::CaseSensitive);
}

QSizeF pictureSizeTwips(const QImage& picture)
{
    // Resolutions are stored per metre; whole dots per inch as the files mean them.
    auto dpi = [](int dotsPerMeter) { return dotsPerMeter > 0 ? double(qRound(dotsPerMeter * 0.0254)) : 96.0; };
    return QSizeF(picture.width() * twipsPerInch / dpi(picture.dotsPerMeterX()),
                  picture.height() * twipsPerInch / dpi(picture.dotsPerMeterY()));
}

double textWidth(const Font& font, const QString& text)
{
    return QFontMetricsF(resolve(font).twips, &twipsDevice()).horizontalAdvance(text);
}

double textHeight(const Font& font)
{
    return resolve(font).height;
}

namespace paint {

void text(QPainter& p, const Font& font, QPointF topLeft, const QString& text)
{
    drawText(p, resolve(font), topLeft, text);
}

void line(QPainter& p, QPointF from, QPointF to, double width)
{
    setLinePen(p, width);
    p.drawLine(from, to);
}

void box(QPainter& p, const QRectF& rect, double width)
{
    setLinePen(p, width);
    // The outline lies inside the rectangle, as a printed frame is measured.
    const double in = width / 2;
    p.drawRect(rect.adjusted(in, in, -in, -in));
}

} // namespace paint

Printer::Printer(QString deviceName) : device_(std::move(deviceName)) {}

Printer::~Printer() = default;

bool Printer::documentOpen() const
{
    return !pages_.empty();
}

bool Printer::isPdf() const
{
    return device_ == pdfPrinterName();
}

QPageSize Printer::paper() const
{
    if (chosenPaper_.isValid())
        return chosenPaper_;
    if (isPdf())
        return pdfPaper();
    // Asking the print system is slow: an installed printer's paper is read once.
    if (!paper_.isValid()) {
        const QPageSize s = QPrinterInfo::printerInfo(device_).defaultPageSize();
        paper_ = s.isValid() ? s : QPageSize(QPageSize::A4);
    }
    return paper_;
}

// The devices lay pages out in whole points; so is the paper reported here.
int Printer::pageWidth() const
{
    QSize pt = paper().sizePoints();
    return int((orientation_ == Orientation::Landscape ? pt.height() : pt.width()) * twipsPerPoint);
}

int Printer::pageHeight() const
{
    QSize pt = paper().sizePoints();
    return int((orientation_ == Orientation::Landscape ? pt.width() : pt.height()) * twipsPerPoint);
}

Printer::Page& Printer::page()
{
    if (pages_.empty())
        pages_.push_back({orientation_, chosenPaper_, {}});
    return pages_.back();
}

void Printer::print(const QString& text)
{
    ResolvedFont& f = resolve(font);
    Page::Op op;
    op.kind = Page::Op::Text;
    op.at = QPointF(currentX, currentY);
    op.text = text;
    op.font = &f;
    page().ops.push_back(std::move(op));
    currentX = 0;
    currentY += f.height;
}

double Printer::textWidth(const QString& text) const
{
    return print::textWidth(font, text);
}

double Printer::textHeight(const QString&) const
{
    return print::textHeight(font);
}

void Printer::paintPicture(const QImage& picture, double x, double y, double width, double height)
{
    if (picture.isNull())
        return;
    QSizeF own = pictureSizeTwips(picture);
    Page::Op op;
    op.kind = Page::Op::Picture;
    op.at = QPointF(x, y);
    op.picture = picture;
    op.size = QSizeF(width >= 0 ? width : own.width(), height >= 0 ? height : own.height());
    page().ops.push_back(std::move(op));
}

void Printer::line(double x1, double y1, double x2, double y2)
{
    Page::Op op;
    op.kind = Page::Op::Line;
    op.at = QPointF(x1, y1);
    op.size = QSizeF(x2 - x1, y2 - y1);
    op.width = lineWidth;
    page().ops.push_back(std::move(op));
}

void Printer::box(double x, double y, double width, double height)
{
    Page::Op op;
    op.kind = Page::Op::Box;
    op.at = QPointF(x, y);
    op.size = QSizeF(width, height);
    op.width = lineWidth;
    page().ops.push_back(std::move(op));
}

void Printer::newPage()
{
    page();   // an empty first page still counts
    pages_.push_back({orientation_, chosenPaper_, {}});
    currentX = currentY = 0;
}

void Printer::killDoc()
{
    pages_.clear();
    currentX = currentY = 0;
}

bool Printer::endDoc()
{
    error_.clear();
    std::vector<Page> pages = std::move(pages_);
    pages_.clear();
    currentX = currentY = 0;
    if (pages.empty())
        return true;
    Group& g = state().group;
    if (g.depth > 0 && g.holding > 0) {
        g.held.push_back({device_, std::move(pages)});
        return true;
    }
    return sendDocument(device_, std::move(pages), &error_);
}

namespace {

// Sends one document to its device: on the PDF printer inside a group, into
// the group's file; elsewhere a file or a job of its own.
bool sendDocument(const QString& deviceName, std::vector<Printer::Page> pages, QString* error)
{
    Group& g = state().group;
    const bool pdf = deviceName == pdfPrinterName();
    if (pdf && g.depth > 0) {
        g.lastDocument = g.pages.size();
        for (Printer::Page& page : pages)
            g.pages.push_back(std::move(page));
        if (g.painter) {
            // The first page goes on the empty page begun when the pages
            // before it were finished.
            drawPages(*g.painter, *g.device, std::span(g.pages).subspan(g.lastDocument), g.emptyPageBegun);
            g.emptyPageBegun = false;
            return true;
        }
        // A new file for the group: every page it has had so far.
        g.file = std::make_unique<QFile>(pdfFile());
        if (settings::getSetting(settingsApp, pdfSection, QStringLiteral("File")).isEmpty())
            QDir().mkpath(QFileInfo(pdfFile()).absolutePath());
        if (g.file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            g.device = makeGroupDevice(*g.file, g.pages.front());
            g.painter = std::make_unique<QPainter>();
            if (g.painter->begin(g.device.get())) {
                drawPages(*g.painter, *g.device, g.pages, true);
                g.emptyPageBegun = false;
                return true;
            }
        }
        g.painter.reset();
        g.device.reset();
        g.file.reset();
        g.pages.resize(g.lastDocument);
        *error = startError(deviceName);
        return false;
    }

    auto device = makeDevice(deviceName, pages.front());
    QPainter p;
    if (!p.begin(device.get())) {
        *error = startError(deviceName);
        return false;
    }
    drawPages(p, *device, pages, true);
    if (!p.end() || (pdf && !pdfWritten(device->outputFileName()))) {
        *error = unfinishedError(deviceName);
        return false;
    }
    return true;
}

// Ends the group's file: the writer writes its fonts, page tree and
// cross-reference table; an empty page begun last is taken out again.
bool closeGroupFile(Group& g)
{
    if (!g.painter)
        return true;
    const QString name = g.file->fileName();
    bool ok = g.painter->end();
    g.painter.reset();
    g.device.reset();
    ok = ok && g.file->error() == QFileDevice::NoError && g.file->flush();
    g.file.reset();
    ok = ok && pdfWritten(name) && (!g.emptyPageBegun || dropLastPdfPage(name));
    g.emptyPageBegun = false;
    return ok;
}

} // namespace

bool finishDocuments(QString* error)
{
    Group& g = state().group;
    if (!g.painter || g.emptyPageBegun)
        return true;
    // The last page is written into the file when the next one begins.
    if (g.device->newPage() && g.file->error() == QFileDevice::NoError && g.file->flush()) {
        g.emptyPageBegun = true;
        return true;
    }
    // The last document was not printed: a later file of the group leaves it out.
    g.painter->end();
    g.painter.reset();
    g.device.reset();
    g.file.reset();
    g.emptyPageBegun = false;
    g.pages.resize(g.lastDocument);
    if (error)
        *error = unfinishedError(pdfPrinterName());
    return false;
}

DocumentHold::DocumentHold()
{
    ++state().group.holding;
}

DocumentHold::~DocumentHold()
{
    --state().group.holding;
}

int heldDocuments()
{
    return int(state().group.held.size());
}

void dropHeldDocuments(int from)
{
    std::vector<Group::Held>& held = state().group.held;
    if (from >= 0 && size_t(from) < held.size())
        held.erase(held.begin() + from, held.end());
}

int sendHeldDocuments(QString* error)
{
    Group& g = state().group;
    std::vector<Group::Held> held = std::move(g.held);
    g.held.clear();
    QString why;
    // The PDF documents since the last one known out go out together when
    // the group's file is flushed: a failure then takes all of them back.
    int pdfFrom = -1;   // none
    size_t pdfPagesFrom = 0;
    const auto flushPdf = [&]() {
        if (pdfFrom < 0)
            return true;
        // A failed flush takes back every page drawn since pdfFrom.
        g.lastDocument = pdfPagesFrom;
        if (!finishDocuments(&why))
            return false;
        pdfFrom = -1;
        return true;
    };
    const auto failedAt = [&](int i) {
        if (error)
            *error = why;
        return i;
    };
    for (size_t i = 0; i < held.size(); ++i) {
        const bool pdf = held[i].device == pdfPrinterName();
        if (pdf && pdfFrom < 0) {
            pdfFrom = int(i);
            pdfPagesFrom = g.pages.size();
        }
        if (!pdf && !flushPdf())
            return failedAt(pdfFrom);
        if (!sendDocument(held[i].device, std::move(held[i].pages), &why)) {
            if (pdf)
                g.pages.resize(pdfPagesFrom);
            return failedAt(pdf ? pdfFrom : int(i));
        }
    }
    if (!flushPdf())
        return failedAt(pdfFrom);
    return int(held.size());
}

bool Printer::printWindow(QWidget& window)
{
    std::vector<Page> open = std::move(pages_);
    pages_.clear();
    QImage image = window.grab().toImage();
    paintPicture(image, 0, 0, double(pxToTwips(window.width())), double(pxToTwips(window.height())));
    bool ok = endDoc();
    pages_ = std::move(open);
    return ok;
}

Printer& printer()
{
    State& s = state();
    if (!s.current) {
        QString name = QPrinterInfo::defaultPrinterName();
        s.current = std::make_unique<Printer>(name.isEmpty() ? pdfPrinterName() : name);
    }
    return *s.current;
}

bool setCurrentPrinter(const QString& name)
{
    State& s = state();
    if (s.current && s.current->deviceName() == name)
        return true;   // already current: its open document stays
    if (!isInstalled(name))
        return false;
    Orientation o = printer().orientation();
    s.current = std::make_unique<Printer>(name);
    s.current->setOrientation(o);
    return true;
}

DocumentGroup::DocumentGroup()
{
    ++state().group.depth;
}

DocumentGroup::~DocumentGroup()
{
    Group& g = state().group;
    if (g.depth == 0 || --g.depth > 0)
        return;
    // What is still held never went out.
    closeGroupFile(g);
    const int holding = g.holding;
    g = Group{};
    g.holding = holding;
}

void reset()
{
    State& s = state();
    s.current.reset();
    closeGroupFile(s.group);
    const int holding = s.group.holding;
    s.group = Group{};
    s.group.holding = holding;
}

} // namespace pv::print
