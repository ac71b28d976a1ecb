/*
 * Prints a cheque on the cheque printer in one of two ways. The first draws the fields of the
 * frmPrev form, each at its twips position shifted by an offset for the chosen feed routine. The
 * second paints the single image held in Picture1, placed from the page and picture sizes.
 * PictureBox keeps the image it was given and a 32-bit copy that it displays and that imgCr blends
 * in place. Every print method draws onto the shared printer object and ends with endDoc, whose
 * result becomes the PageOutcome.
 */
#include "printing/frmShowCap.h"

#include "core/session.h"
#include "platform/printing.h"
#include "printing/frmPrev.h"

using pv::printing::FeedRoutine;
using pv::printing::PageOutcome;

namespace pv::printing {

PictureBox::PictureBox(const QString& name, QWidget* parent) : QLabel(parent)
{
    setObjectName(name);
}

void PictureBox::setPicture(const QImage& p)
{
    picture_ = p;
    // The displayed surface is a 32-bit RGB copy that imgCr reads and writes pixel by pixel, while
    // picture_ keeps the image as given.
    surface_ = p.convertToFormat(QImage::Format_RGB32);
    resize(p.size());
    refresh();
}

void PictureBox::refresh()
{
    setPixmap(QPixmap::fromImage(surface_));
}

double PictureBox::widthTwips() const
{
    // The twips size comes from the given image, not from the label's current size.
    return double(pv::pxToTwips(picture_.width()));
}

double PictureBox::heightTwips() const
{
    return double(pv::pxToTwips(picture_.height()));
}

} // namespace pv::printing

frmShowCap::frmShowCap() : Window(QStringLiteral("frmShowCap"))
{
    Picture1 = new pv::printing::PictureBox(QStringLiteral("Picture1"), this);
    cmdPrint = new QPushButton(QStringLiteral("Print"), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
}

PageOutcome frmShowCap::PrintLand()
{
    return printFields(FeedRoutine::PrintLand);
}

PageOutcome frmShowCap::PrintELand2()
{
    return printFields(FeedRoutine::PrintELand2);
}

PageOutcome frmShowCap::PrintExLand()
{
    return printFields(FeedRoutine::PrintExLand);
}

PageOutcome frmShowCap::PrintExLandx()
{
    return printFields(FeedRoutine::PrintExLandx);
}

PageOutcome frmShowCap::PrintELand()
{
    return printFields(FeedRoutine::PrintELand);
}

PageOutcome frmShowCap::PrintLandRight()
{
    return printFields(FeedRoutine::PrintLandRight);
}

PageOutcome frmShowCap::cmdPrint_Click()
{
    // Print mode 2 prints the form's fields for the right-hand landscape feed; any other mode
    // prints Picture1 through PrintMethod2.
    return pv::session().printMode == 2 ? PrintLandRight() : PrintMethod2();
}

void frmShowCap::printText(const QString& text, float x, float y)
{
    auto& p = pv::print::printer();
    p.currentX = x;
    p.currentY = y;
    p.print(text);
}

PageOutcome frmShowCap::printFields(FeedRoutine routine)
{
    frmPrev& form = pv::form<frmPrev>();
    auto& p = pv::print::printer();
    // The offset depends on the feed routine, the page size and frmPrev's size, and it is added to
    // every field and image position below.
    const QPointF offset = pv::printing::feedOffset(routine, p.pageWidth(), p.pageHeight(), float(form.formWidth()),
                                                    float(form.formHeight()));
    const float dx = float(offset.x()), dy = float(offset.y());
    for (QWidget* c : form.printOrder()) {
        if (auto* label = qobject_cast<pv::printing::FieldLabel*>(c)) {
            // The font is taken for hidden labels too; only shown ones print.
            p.font = label->fieldFont();
            if (!label->isHidden())
                printText(label->caption(), float(label->twips().left()) + dx, float(label->twips().top()) + dy);
        } else if (auto* image = qobject_cast<pv::printing::FieldImage*>(c)) {
            // An image prints only when its object name matches the form's Logo or Image1 and that
            // control holds an image; it is drawn at the position and size of the control found in
            // the print order.
            for (pv::printing::FieldImage* named : {form.Logo, form.Image1}) {
                if (!named->picture().isNull() && image->objectName() == named->objectName()) {
                    const QRectF r = image->twips();
                    p.paintPicture(named->picture(), float(r.left()) + dx, float(r.top()) + dy, r.width(), r.height());
                }
            }
        }
    }
    // A failed endDoc here is PrinterFailed, whereas printPicture reports Failed.
    if (!p.endDoc())
        return PageOutcome::PrinterFailed;
    return PageOutcome::Printed;
}

PageOutcome frmShowCap::printPicture(double x, double y)
{
    auto& p = pv::print::printer();
    p.print(QString());
    p.paintPicture(Picture1->picture(), x, y, Picture1->widthTwips(), Picture1->heightTwips());
    return p.endDoc() ? PageOutcome::Printed : PageOutcome::Failed;
}

PageOutcome frmShowCap::PrintMethod2()
{
    auto& p = pv::print::printer();
    // Half the horizontal room, from the widths, for the top as well.
    const double room = p.pageWidth() - Picture1->widthTwips();
    // With a 12000-twip page and an 8000-twip picture, room is 4000, so the picture sits flush
    // right at x 4000 and 2000 twips down.
    return printPicture(room, room / 2);
}

PageOutcome frmShowCap::PrintMethod22()
{
    auto& p = pv::print::printer();
    // Bottom-left corner: the picture's lower edge lies on the page's lower edge.
    return printPicture(0, p.pageHeight() - Picture1->heightTwips());
}

PageOutcome frmShowCap::PrintMethod222()
{
    auto& p = pv::print::printer();
    // Bottom-right corner of the page.
    return printPicture(p.pageWidth() - Picture1->widthTwips(), p.pageHeight() - Picture1->heightTwips());
}

frmShowCap::RGB frmShowCap::splitRGB(const QRgb& colour)
{
    return {qRed(colour), qBlue(colour), qGreen(colour)};
}

void frmShowCap::imgCr()
{
    // The mean of two channels, halves to the even number.
    auto mean = [](int a, int b) {
        const int sum = a + b;
        const int half = sum / 2;
        return (sum % 2 == 0 || half % 2 == 0) ? half : half + 1;
    };
    QImage& s = Picture1->surface();
    const int w = s.width(), h = s.height();
    QRgb b = qRgb(0, 0, 0);
    // Columns are walked left to right and each blend is written one column ahead, so the next
    // column's a is the value just blended and the smoothing carries rightward; column 0 is never
    // changed.
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            const QRgb a = s.pixel(x, y);
            if (x < w - 3)
                b = s.pixel(x + 2, y);
            const RGB ca = splitRGB(a), cb = splitRGB(b);
            if (x + 1 < w)
                s.setPixel(x + 1, y, qRgb(mean(ca.red, cb.red), mean(ca.green, cb.green), mean(ca.blue, cb.blue)));
        }
    }
    // Only the blended surface is shown; picture_ and the twips size stay as they were given.
    Picture1->refresh();
}
