#include "platform/printing.h"

#include <QBuffer>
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
#include <algorithm>
#include <memory>
#include <span>
#include <utility>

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

struct HeldDocuments::Documents {
    struct Document {
        QString device;
        std::vector<Printer::Page> pages;
    };
    std::vector<Document> list;
};

namespace {

// The documents that end on the PDF printer while a group lives wait here
// until they are finished; each finish draws them once, as one piece
// appended to the group's file (pdfpagetree.h), so the file is a readable
// PDF after every finish and no page is drawn twice.
struct Group {
    int depth = 0;
    HeldDocuments* keeping = nullptr;   // where documents go while held
    std::vector<Printer::Page> pending;
    std::unique_ptr<GrowingPdf> file;   // from the group's first piece on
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

// The PDF writer of one piece of the group's file.
std::unique_ptr<QPdfWriter> makeGroupDevice(QIODevice& out, const Printer::Page& first)
{
    auto d = std::make_unique<QPdfWriter>(&out);
    d->setResolution(1200);
    d->setTitle(QStringLiteral("Plumavex"));
    d->setPageSize(first.paper.isValid() ? first.paper : pdfPaper());
    d->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    d->setPageOrientation(qtOrientation(first.orientation));
    return d;
}

// The device of an installed printer: one job per document.
std::unique_ptr<QPrinter> makeDevice(const QString& name, const Printer::Page& first)
{
    auto d = std::make_unique<QPrinter>(QPrinter::HighResolution);
    d->setOutputFormat(QPrinter::NativeFormat);
    d->setPrinterName(name);
    if (first.paper.isValid())
        d->setPageSize(first.paper);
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

QString startError(const QString& device, const QString& why)
{
    if (device == pdfPrinterName())
        return QStringLiteral("No PDF file can be made in the folder \"%1\" (%2); nothing was printed.")
            .arg(QDir::toNativeSeparators(QFileInfo(pdfFile()).absolutePath()), why);
    return QStringLiteral("The printer \"%1\" cannot start the document.").arg(device);
}

// A job's file beside the one the setting names. The documents folder of a
// new user account may not exist yet: the default place is the program's
// own choice and is made; a folder named in the setting is left as the
// user has it.
std::unique_ptr<GrowingPdf> beginPdfJob(QString* why)
{
    if (settings::getSetting(settingsApp, pdfSection, QStringLiteral("File")).isEmpty())
        settings::makePrivatePath(QFileInfo(pdfFile()).absolutePath());
    auto file = std::make_unique<GrowingPdf>(pdfFile());
    if (!file->begin(why))
        return nullptr;
    return file;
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

QString pdfFilesShown()
{
    const QString base = pdfFile();
    return QDir::toNativeSeparators(
        QStringLiteral("%1/%2-YYYYMMDD-HHMMSS-N.pdf").arg(QFileInfo(base).absolutePath(), pdfJobStem(base)));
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
    if (g.depth > 0 && g.keeping) {
        g.keeping->d_->list.push_back({device_, std::move(pages)});
        return true;
    }
    return sendDocument(device_, std::move(pages), &error_);
}

namespace {

QString pagesText(size_t n)
{
    return n == 1 ? QStringLiteral("1 page") : QStringLiteral("%1 pages").arg(n);
}

// What a failed piece left: the pages of the piece did not reach the file,
// those of the pieces before it are there and can be read, unless the file
// went or was changed by another program.
QString pieceError(const GrowingPdf& file, size_t lost, const QString& why)
{
    const QString name = QDir::toNativeSeparators(file.fileName());
    if (file.pages() == 0)
        return QStringLiteral("The PDF file \"%1\" could not be written (%2). Its %3 did not reach it; the file holds no page.")
            .arg(name, why, pagesText(lost));
    // The file (or its folder) was removed while the job ran: what was
    // written before went with it.
    if (!QFileInfo::exists(file.fileName()))
        return QStringLiteral("The PDF file \"%1\" could not be written to its end (%2). The %3 added last did not reach "
                              "it, and the file, with the %4 written before, is no longer there.")
            .arg(name, why, pagesText(lost), pagesText(size_t(file.pages())));
    // Another program replaced or changed it: what it holds is not known.
    if (!file.asWritten())
        return QStringLiteral("The PDF file \"%1\" could not be written to its end (%2). The %3 added last did not reach "
                              "it, and the file is no longer as this job left it: it cannot be trusted to hold the %4 "
                              "written before.")
            .arg(name, why, pagesText(lost), pagesText(size_t(file.pages())));
    return QStringLiteral("The PDF file \"%1\" could not be written to its end (%2). The %3 added last did not reach it; "
                          "what was written before (%4) is in it and can be read.")
        .arg(name, why, pagesText(lost), pagesText(size_t(file.pages())));
}

// Every glyph a text of this font may hold, in a set order: drawn first in
// each piece of a group's file, they make each piece's subset of the font
// the same, so the file holds it once. Arabic letters come in each of their
// joined forms (the tatweel joins them), and only for a font that draws
// Arabic.
QString glyphSeed(bool arabic)
{
    QString seed;
    for (char16_t c = 0x21; c < 0x7f; ++c)
        seed += QChar(c);
    if (!arabic)
        return seed;
    const QChar join(0x0640);
    seed += QStringLiteral(" \u060c\u061b\u061f\u0660\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668\u0669 "
                           "\u0644\u0627 \u0644\u0623 \u0644\u0625 \u0644\u0622 ");
    for (char16_t c = 0x0621; c <= 0x064a; ++c) {
        if (c > 0x063a && c < 0x0641)
            continue;
        const QChar l(c);
        seed += QString(l) + QLatin1Char(' ') + join + l + QLatin1Char(' ') + l + join + QLatin1Char(' ') + join + l + join
                + QLatin1Char(' ');
    }
    return seed;
}

// A page that is left out of the file: the glyph seed of every font the
// pages draw text with.
Printer::Page seedPage(std::span<const Printer::Page> pages)
{
    std::vector<std::pair<ResolvedFont*, bool>> fonts;   // font, draws Arabic
    for (const Printer::Page& page : pages)
        for (const Printer::Page::Op& op : page.ops) {
            if (op.kind != Printer::Page::Op::Text)
                continue;
            auto it = std::find_if(fonts.begin(), fonts.end(), [&](const auto& f) { return f.first == op.font; });
            if (it == fonts.end())
                it = fonts.insert(fonts.end(), {op.font, false});
            it->second = it->second || std::any_of(op.text.begin(), op.text.end(), [](QChar c) {
                return c.script() == QChar::Script_Arabic;
            });
        }
    Printer::Page seed{pages.front().orientation, pages.front().paper, {}};
    double y = 0;
    for (const auto& [font, arabic] : fonts) {
        Printer::Page::Op op;
        op.kind = Printer::Page::Op::Text;
        op.at = QPointF(0, y);
        op.text = glyphSeed(arabic);
        op.font = font;
        seed.ops.push_back(std::move(op));
        y += font->height;
    }
    return seed;
}

// The pages as one whole PDF of their own, after a seed page when asked.
bool renderPiece(std::span<const Printer::Page> pages, bool seeded, QByteArray* out)
{
    QBuffer buffer(out);
    buffer.open(QIODevice::WriteOnly);
    const Printer::Page seed = seeded ? seedPage(pages) : Printer::Page{};
    auto device = makeGroupDevice(buffer, seeded ? seed : pages.front());
    QPainter p;
    if (!p.begin(device.get()))
        return false;
    if (seeded)
        drawPage(p, seed);
    drawPages(p, *device, pages, !seeded);
    return p.end();
}

// Sends one document to its device: on the PDF printer inside a group, into
// the group's file; elsewhere a file or a job of its own.
bool sendDocument(const QString& deviceName, std::vector<Printer::Page> pages, QString* error)
{
    Group& g = state().group;
    const bool pdf = deviceName == pdfPrinterName();
    QString why;
    if (pdf && g.depth > 0) {
        // The group's first document begins its file, so a folder that takes
        // no file is known at the first cheque; the pages wait for the next
        // finish.
        if (!g.file && !(g.file = beginPdfJob(&why))) {
            *error = startError(deviceName, why);
            return false;
        }
        for (Printer::Page& page : pages)
            g.pending.push_back(std::move(page));
        return true;
    }
    if (pdf) {
        std::unique_ptr<GrowingPdf> file = beginPdfJob(&why);
        if (!file) {
            *error = startError(deviceName, why);
            return false;
        }
        QByteArray piece;
        if (!renderPiece(pages, false, &piece))
            why = QStringLiteral("its pages could not be drawn");
        else if (file->append(piece, &why))
            return true;
        *error = QStringLiteral("The PDF file \"%1\" could not be written (%2); nothing was printed.")
                     .arg(QDir::toNativeSeparators(file->fileName()), why);
        file->dropIfEmpty();
        return false;
    }

    auto device = makeDevice(deviceName, pages.front());
    QPainter p;
    if (!p.begin(device.get())) {
        *error = startError(deviceName, why);
        return false;
    }
    drawPages(p, *device, pages, true);
    if (!p.end()) {
        *error = QStringLiteral("The document could not be finished on \"%1\".").arg(deviceName);
        return false;
    }
    return true;
}

} // namespace

bool finishDocuments(QString* error)
{
    Group& g = state().group;
    if (g.depth == 0 || g.pending.empty())
        return true;
    const std::vector<Printer::Page> pages = std::exchange(g.pending, {});
    QString why;
    if (!g.file && !(g.file = beginPdfJob(&why))) {
        if (error)
            *error = startError(pdfPrinterName(), why);
        return false;
    }
    QByteArray piece;
    if (!renderPiece(pages, true, &piece))
        why = QStringLiteral("its pages could not be drawn");
    else if (g.file->append(piece, &why, 1))
        return true;
    if (error)
        *error = pieceError(*g.file, pages.size(), why);
    // A file that holds no page is removed again: the group's next pages
    // begin a new one where the setting says then.
    if (g.file->pages() == 0) {
        g.file->dropIfEmpty();
        g.file.reset();
    }
    return false;
}

HeldDocuments::HeldDocuments() : d_(std::make_unique<Documents>()) {}

HeldDocuments::~HeldDocuments()
{
    Group& g = state().group;
    if (g.keeping == this)
        g.keeping = nullptr;
}

int HeldDocuments::count() const
{
    return int(d_->list.size());
}

void HeldDocuments::drop(int from)
{
    if (from >= 0 && size_t(from) < d_->list.size())
        d_->list.erase(d_->list.begin() + from, d_->list.end());
}

int HeldDocuments::send(QString* error)
{
    Group& g = state().group;
    std::vector<Documents::Document> held = std::exchange(d_->list, {});
    QString why;
    const auto failedAt = [&](int i) {
        if (error)
            *error = why;
        return i;
    };
    if (held.empty())
        return 0;
    if (g.depth == 0) {
        why = QStringLiteral("The print run ended before the pages went out.");
        return failedAt(0);
    }
    // Pages other documents left waiting go first, in their order.
    if (!finishDocuments(&why))
        return failedAt(0);
    // The PDF documents since the last one known out go out together as one
    // piece of the file: a failure takes all of them back.
    int pdfFrom = -1;   // none
    const auto flushPdf = [&]() {
        if (pdfFrom < 0)
            return true;
        if (!finishDocuments(&why))
            return false;
        pdfFrom = -1;
        return true;
    };
    for (size_t i = 0; i < held.size(); ++i) {
        const bool pdf = held[i].device == pdfPrinterName();
        if (pdf && pdfFrom < 0)
            pdfFrom = int(i);
        if (!pdf && !flushPdf())
            return failedAt(pdfFrom);
        if (!sendDocument(held[i].device, std::move(held[i].pages), &why))
            return failedAt(pdf ? pdfFrom : int(i));
    }
    if (!flushPdf())
        return failedAt(pdfFrom);
    return int(held.size());
}

DocumentHold::DocumentHold(HeldDocuments& into) : previous_(state().group.keeping)
{
    state().group.keeping = &into;
}

DocumentHold::~DocumentHold()
{
    state().group.keeping = previous_;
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
    if (g.depth == 0)
        return;
    if (g.depth > 1) {
        --g.depth;
        return;
    }
    // What is still held never goes out; what waits goes into the file. A
    // job that put out no page leaves no file.
    finishDocuments();
    if (g.file)
        g.file->dropIfEmpty();
    HeldDocuments* keeping = g.keeping;
    g = Group{};
    g.keeping = keeping;
}

void reset()
{
    State& s = state();
    s.current.reset();
    HeldDocuments* keeping = s.group.keeping;
    s.group = Group{};
    s.group.keeping = keeping;
}

} // namespace pv::print
