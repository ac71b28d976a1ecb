/*
 * The hidden print form: the constructor builds one control per printable part of the cheque, and
 * reset returns them all to their first state before each copy is filled in. Each redy or Aredy
 * call sets the session's printMode, then has frmShowCap run one page routine against this form.
 * The Aredy calls first render the form into frmShowCap's picture. printImage draws the shown
 * controls itself and ends the document.
 */
#include "printing/frmPrev.h"

#include <QApplication>

#include "core/session.h"
#include "platform/dialogs.h"
#include "platform/printing.h"
#include "printing/frmShowCap.h"

using pv::printing::FieldImage;
using pv::printing::FieldLabel;
using pv::printing::PageOutcome;

namespace {

// The hourglass while a page is prepared, the default pointer afterwards
// however the preparation ends.
class WaitCursor {
public:
    // Acquired and released in scope, so an early return from capture still restores the pointer.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

frmPrev::frmPrev() : Window(QStringLiteral("frmPrev"))
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    // Created in the order the page routines visit them.
    txtPay2 = new FieldLabel(QStringLiteral("txtPay2"), this);
    Image1 = new FieldImage(QStringLiteral("Image1"), this, false);
    Label5 = new FieldLabel(QStringLiteral("Label5"), this);
    Label3 = new FieldLabel(QStringLiteral("Label3"), this);
    Label2 = new FieldLabel(QStringLiteral("Label2"), this);
    Label4 = new FieldLabel(QStringLiteral("Label4"), this);
    Logo = new FieldImage(QStringLiteral("Logo"), this, true);
    Logo->setToolTip(QStringLiteral("Company Logo"));
    Label1 = new FieldLabel(QStringLiteral("Label1"), this);
    Label17 = new FieldLabel(QStringLiteral("Label17"), this);
    Label10 = new FieldLabel(QStringLiteral("Label10"), this);
    Label12 = new FieldLabel(QStringLiteral("Label12"), this);
    Label9 = new FieldLabel(QStringLiteral("Label9"), this);
    Label8 = new FieldLabel(QStringLiteral("Label8"), this);
    // The first copy starts from the same state that later copies are reset to.
    reset();
}

void frmPrev::reset()
{
    hide();
    const std::pair<FieldLabel*, QSizeF> fields[] = {
        {txtPay2, {4095, 255}}, {Label1, {1695, 375}},  {Label17, {1815, 255}}, {Label10, {1815, 495}},
        {Label12, {4095, 375}}, {Label9, {4695, 375}}, {Label8, {3735, 375}},
    };
    for (const auto& [l, size] : fields) {
        // Turned off before the caption is emptied, so the empty text does not shrink the field to
        // nothing.
        l->setAutoSize(false);
        l->setFieldFont({});
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        l->setCaption(QString());
        l->setTwips({QPointF(0, 0), size});
        l->tag.clear();
        l->show();
    }
    // The captions of the cheque window's fields size themselves and stay hidden.
    for (FieldLabel* l : {Label5, Label3, Label2, Label4}) {
        l->setFieldFont({QStringLiteral("Tahoma"), 8.25, true, false});
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        l->setCaption(QString());
        l->setTwips({0, 0, 0, 0});
        // Switched on after the caption is emptied, so each caption starts at zero width and
        // follows its text once filled.
        l->setAutoSize(true);
        l->tag.clear();
        l->hide();
    }
    Image1->setPicture({});
    Image1->setTwips({0, 0, 0, 0});
    Logo->setPicture({});
    Logo->setTwips({0, 0, 615, 375});
    // 9135 × 3240 twips shows as 609 × 216 pixels.
    setFormSize(9135, 3240);
}

void frmPrev::setFormSize(double width, double height)
{
    width_ = width;
    height_ = height;
    // The pixel size is rounded, while width_ and height_ keep the exact twips that the page
    // routines use.
    resize(pv::twipsToPx(width), pv::twipsToPx(height));
}

QList<QWidget*> frmPrev::printOrder() const
{
    return {txtPay2, Image1, Label5, Label3, Label2, Label4, Logo, Label1, Label17, Label10, Label12, Label9, Label8};
}

bool frmPrev::prepare(int mode, Routine routine, bool withPicture)
{
    // Set before the routine runs: 2 for the landscape feed pages and 1 for the picture pages.
    pv::session().printMode = mode;
    // The form stays loaded for the next copy, which resets it first.
    return capture(routine, withPicture);
}

bool frmPrev::capture(Routine routine, bool withPicture)
{
    WaitCursor wait;
    frmShowCap& cap = pv::form<frmShowCap>();
    // frmShowCap takes the pixel size of this form before it is given the rendered picture.
    cap.resize(size());
    // The form's picture is rendered from the form itself: the clipboard is
    // never touched.
    if (withPicture)
        cap.Picture1->setPicture(grab().toImage());
    // A failed printer is returned quietly for the caller to report from lastError; any other
    // failure is reported here.
    switch ((cap.*routine)()) {
    case PageOutcome::Printed: return true;
    case PageOutcome::PrinterFailed: return false;
    case PageOutcome::Failed: break;
    }
    pv::dlg::msgBox(QStringLiteral("ShowCap. Cannot continue"));
    return false;
}

bool frmPrev::redy()
{
    return prepare(2, &frmShowCap::cmdPrint_Click, false);
}

bool frmPrev::redyE()
{
    return prepare(2, &frmShowCap::PrintExLand, false);
}

bool frmPrev::redy2()
{
    return prepare(2, &frmShowCap::PrintLand, false);
}

bool frmPrev::redy3()
{
    return prepare(2, &frmShowCap::PrintELand2, false);
}

bool frmPrev::redyExl()
{
    return prepare(2, &frmShowCap::PrintExLandx, false);
}

bool frmPrev::Aredy()
{
    // Only the picture preparations pass true, so only they render the form.
    return prepare(1, &frmShowCap::PrintMethod2, true);
}

bool frmPrev::Aredy2()
{
    return prepare(1, &frmShowCap::PrintMethod22, true);
}

bool frmPrev::Aredy3()
{
    return prepare(1, &frmShowCap::PrintMethod222, true);
}

bool frmPrev::printImage(QString* error)
{
    auto& p = pv::print::printer();
    for (QWidget* c : printOrder()) {
        if (auto* l = qobject_cast<FieldLabel*>(c)) {
            // Hidden labels are never drawn; reset hides the four captions, which keeps them off
            // the paper.
            if (l->isHidden() || l->caption().isEmpty())
                continue;
            p.font = l->fieldFont();
            const QRectF r = l->twips();
            // Example: a 1815-twip field with 600 twips of text leaves 1215. Right alignment then
            // starts the text 1215 twips in, and centring starts it 607.5 twips in; text wider
            // than its field starts left of the field.
            const double room = r.width() - p.textWidth(l->caption());
            const Qt::Alignment a = l->alignment();
            p.currentX = r.left() + (a.testFlag(Qt::AlignRight) ? room : a.testFlag(Qt::AlignHCenter) ? room / 2 : 0);
            p.currentY = r.top();
            p.print(l->caption());
        } else if (auto* img = qobject_cast<FieldImage*>(c)) {
            if (!img->isHidden() && !img->picture().isNull()) {
                const QRectF r = img->twips();
                p.paintPicture(img->picture(), r.left(), r.top(), r.width(), r.height());
            }
        }
    }
    // The page is only sent once the document ends, so a failure here means the copy did not go
    // out.
    if (!p.endDoc()) {
        *error = p.lastError();
        return false;
    }
    return true;
}
