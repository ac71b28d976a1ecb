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

FieldLabel* label(const char* name, QWidget* parent, double width, double height)
{
    auto* l = new FieldLabel(QLatin1String(name), parent);
    l->setTwips({0, 0, width, height});
    return l;
}

FieldLabel* caption(const char* name, QWidget* parent)
{
    auto* l = new FieldLabel(QLatin1String(name), parent);
    l->setFieldFont({QStringLiteral("Tahoma"), 8.25, true, false});
    l->setAutoSize(true);
    l->hide();
    return l;
}

// The hourglass while a page is prepared, the default pointer afterwards
// however the preparation ends.
class WaitCursor {
public:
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
    txtPay2 = label("txtPay2", this, 4095, 255);
    Image1 = new FieldImage(QStringLiteral("Image1"), this, false);
    Label5 = caption("Label5", this);
    Label3 = caption("Label3", this);
    Label2 = caption("Label2", this);
    Label4 = caption("Label4", this);
    Logo = new FieldImage(QStringLiteral("Logo"), this, true);
    Logo->setTwips({0, 0, 615, 375});
    Logo->setToolTip(QStringLiteral("Company Logo"));
    Label1 = label("Label1", this, 1695, 375);
    Label17 = label("Label17", this, 1815, 255);
    Label10 = label("Label10", this, 1815, 495);
    Label12 = label("Label12", this, 4095, 375);
    Label9 = label("Label9", this, 4695, 375);
    Label8 = label("Label8", this, 3735, 375);
    setFormSize(width_, height_);
}

void frmPrev::setFormSize(double width, double height)
{
    width_ = width;
    height_ = height;
    resize(pv::twipsToPx(width), pv::twipsToPx(height));
}

QList<QWidget*> frmPrev::printOrder() const
{
    return {txtPay2, Image1, Label5, Label3, Label2, Label4, Logo, Label1, Label17, Label10, Label12, Label9, Label8};
}

bool frmPrev::prepare(int mode, Routine routine, bool withPicture)
{
    pv::session().printMode = mode;
    const bool ok = capture(routine, withPicture);
    pv::Forms::unload<frmPrev>();   // the next print loads the form afresh
    return ok;
}

bool frmPrev::capture(Routine routine, bool withPicture)
{
    WaitCursor wait;
    frmShowCap& cap = pv::form<frmShowCap>();
    cap.resize(size());
    // The form's picture is rendered from the form itself: the clipboard is
    // never touched.
    if (withPicture)
        cap.Picture1->setPicture(grab().toImage());
    switch ((cap.*routine)()) {
    case PageOutcome::Printed: return true;
    case PageOutcome::FailedShown: return false;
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
            if (l->isHidden() || l->caption().isEmpty())
                continue;
            p.font = l->fieldFont();
            const QRectF r = l->twips();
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
    if (!p.endDoc()) {
        *error = p.lastError();
        return false;
    }
    return true;
}
