#include "printing/field_controls.h"

#include <QEvent>
#include <QPainter>

#include "platform/fonts.h"
#include "platform/window.h"

namespace pv::printing {

namespace {
QRect pixels(const QRectF& t)
{
    return pv::twipsRect(t.left(), t.top(), t.width(), t.height());
}
} // namespace

FieldLabel::FieldLabel(const QString& name, QWidget* parent) : QLabel(parent)
{
    // A label paints no background of its own: it is transparent.
    setObjectName(name);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setIndent(0);
    setTextFormat(Qt::PlainText);
    applyFont();
}

// The print form is never shown, and making a screen font for each of its
// labels for every cheque is most of the cost of filling it: a label takes
// its screen font once it is polished for painting. A font set on the label
// by others (the theme) becomes its field font.
void FieldLabel::applyFont()
{
    if (!testAttribute(Qt::WA_WState_Polished)) {
        fontPending_ = true;
        return;
    }
    fontPending_ = false;
    settingFont_ = true;
    setFont(screenFont());
    settingFont_ = false;
}

QFont FieldLabel::screenFont() const
{
    return pv::fonts::makeFont(font_.name, font_.size, font_.bold, font_.italic);
}

bool FieldLabel::event(QEvent* e)
{
    if (e->type() == QEvent::FontChange && !settingFont_) {
        const QFont f = font();
        font_ = {f.family(), f.pointSizeF() > 0 ? f.pointSizeF() : font_.size, f.bold(), f.italic()};
        fontPending_ = false;
        if (autoSize_)
            fitToText();
    }
    const bool handled = QLabel::event(e);
    // The label counts as polished once the base has handled the event.
    if (e->type() == QEvent::Polish && fontPending_)
        applyFont();
    return handled;
}

void FieldLabel::setTwips(const QRectF& r)
{
    twips_ = r;
    setGeometry(pixels(r));
}

void FieldLabel::setFieldFont(const pv::print::Font& f)
{
    font_ = f;
    applyFont();
    if (autoSize_)
        fitToText();
}

void FieldLabel::setCaption(const QString& t)
{
    setText(t);
    if (autoSize_)
        fitToText();
}

void FieldLabel::setAutoSize(bool on)
{
    autoSize_ = on;
    if (on)
        fitToText();
}

void FieldLabel::fitToText()
{
    QFontMetrics fm(screenFont());
    setWidth(double(pv::pxToTwips(fm.horizontalAdvance(text()))));
}

FieldImage::FieldImage(const QString& name, QWidget* parent, bool stretch) : QWidget(parent), stretch_(stretch)
{
    setObjectName(name);
}

void FieldImage::paintEvent(QPaintEvent*)
{
    if (picture_.isNull())
        return;
    QPainter p(this);
    p.drawImage(rect(), picture_);
}

void FieldImage::setTwips(const QRectF& r)
{
    twips_ = r;
    setGeometry(pixels(r));
}

void FieldImage::setPicture(const QImage& p)
{
    picture_ = p;
    update();
    if (!stretch_) {
        // The picture's own size, whatever limit the control was given before
        // (the theme flattens a control of this name).
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        QSizeF own = p.isNull() ? QSizeF(0, 0) : pv::print::pictureSizeTwips(p);
        setTwips({twips_.topLeft(), own});
    }
}

} // namespace pv::printing
