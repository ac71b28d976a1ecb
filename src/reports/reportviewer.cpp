/*
 * Shows a laid-out report's pages in a scroll area, one below the other on grey, at the zoom
 * picked in a combo box, and prints them on a printer the user chooses. Viewer owns the Document,
 * and PageView keeps only a pointer to it. setDocument and every zoom change hand that pointer and
 * the zoom to the view again, which resizes the view so the scroll range follows. Painting scales
 * the painter so paintPage draws in twips.
 */
#include "reports/reportviewer.h"

#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "platform/dialogs.h"
#include "platform/printing.h"
#include "platform/window.h"

namespace pv::report {

namespace {

constexpr int gapPx = 16;
// The zoom choices in percent. Each combo item carries its number as data, and zoom() reads that
// number back.
const int zooms[] = {50, 75, 100, 125, 150, 200};

} // namespace

// The pages, drawn at the viewer's zoom.
class PageView : public QWidget {
public:
    explicit PageView(QWidget* parent) : QWidget(parent) { setAutoFillBackground(false); }

    // The fixed size holds every page plus a gap around and between them. A 12240 by 15840 twip
    // page at 96 dpi and zoom 100 is 816 by 1056 pixels, so three pages make 848 by 3232. With no
    // document only one gap remains.
    void setPages(const Document* doc, int zoom)
    {
        doc_ = doc;
        zoom_ = zoom;
        const QSize page = pageSize();
        const int count = doc_ ? int(doc_->pages.size()) : 0;
        setFixedSize(page.width() + 2 * gapPx, count * (page.height() + gapPx) + gapPx);
        update();
    }

    int zoom() const { return zoom_; }

    // Pixels per twip at this zoom.
    double scale() const { return zoom_ / 100.0 * logicalDpiX() / 1440.0; }

    QSize pageSize() const
    {
        if (!doc_)
            return {};
        // Rounds to the nearest pixel: 12240 twips × 96 / 1440 at 100% gives 816.
        return QSize(int(doc_->width * scale() + 0.5), int(doc_->height * scale() + 0.5));
    }

    QRect pageRect(int i) const
    {
        const QSize s = pageSize();
        return QRect(QPoint(gapPx, gapPx + i * (s.height() + gapPx)), s);
    }

protected:
    // Only pages that cross the exposed rectangle are drawn. Each page is clipped to its own
    // rectangle, and the painter is moved to its corner and scaled, so paintPage works in twips
    // from the page's top left.
    void paintEvent(QPaintEvent* e) override
    {
        QPainter p(this);
        p.fillRect(e->rect(), QColor(0x80, 0x80, 0x80));
        if (!doc_)
            return;
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        for (int i = 0; i < int(doc_->pages.size()); ++i) {
            const QRect r = pageRect(i);
            if (!r.intersects(e->rect()))
                continue;
            p.fillRect(r, Qt::white);
            p.save();
            p.setClipRect(r);
            p.translate(r.topLeft());
            p.scale(scale(), scale());
            paintPage(p, *doc_, i);
            p.restore();
        }
    }

private:
    const Document* doc_ = nullptr;
    int zoom_ = 100;
};

Viewer::Viewer(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ARV"));
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 4, 8, 4);
    Label1 = new QLabel(QStringLiteral("Zoom"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    cmbZoom = new QComboBox(this);
    cmbZoom->setObjectName(QStringLiteral("cmbZoom"));
    for (int z : zooms)
        cmbZoom->addItem(QStringLiteral("%1%").arg(z), z);
    cmbZoom->setCurrentIndex(cmbZoom->findData(100));
    Label1->setBuddy(cmbZoom);
    cmdPrint = new QPushButton(QStringLiteral("&Print"), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    bar->addWidget(Label1);
    bar->addWidget(cmbZoom);
    bar->addSpacing(16);
    bar->addWidget(cmdPrint);
    bar->addStretch(1);

    scroll_ = new QScrollArea(this);
    scroll_->setBackgroundRole(QPalette::Dark);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    view_ = new PageView(scroll_);
    scroll_->setWidget(view_);

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addLayout(bar);
    box->addWidget(scroll_, 1);

    connect(cmbZoom, &QComboBox::currentIndexChanged, this, &Viewer::cmbZoom_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &Viewer::cmdPrint_Click);
}

void Viewer::setDocument(Document doc)
{
    // doc_ must be assigned before setPages, because the view keeps the address of this member and
    // not of the argument.
    doc_ = std::move(doc);
    view_->setPages(&doc_, zoom());
    // Each new document starts at the first page.
    scroll_->ensureVisible(0, 0);
}

int Viewer::zoom() const
{
    return cmbZoom->currentData().toInt();
}

QRect Viewer::pageRect(int page) const
{
    return view_->pageRect(page);
}

QWidget* Viewer::pagesWidget() const
{
    return view_;
}

void Viewer::cmbZoom_Click()
{
    view_->setPages(&doc_, zoom());
}

void Viewer::cmdPrint_Click()
{
    if (doc_.pages.empty())
        return;
    // Offers the program's printers with the current printer preselected. An empty name means the
    // choice was cancelled.
    const QString name = dlg::provider().printer(window(), print::printerNames(), print::printer().deviceName());
    if (name.isEmpty())
        return;
    // A printer of its own: the report's paper and orientation stay with it.
    print::Printer printer(name);
    QString error;
    if (!printDocument(doc_, printer, &error))
        dlg::msgBox(error, dlg::Buttons::Ok, {}, dlg::Icon::Exclamation, window());
}

} // namespace pv::report
