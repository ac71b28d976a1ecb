#pragma once
// The controls of the preview and the print form: labels and images that
// keep their place and size in twips (half twips included) and their font
// as a design font, and show themselves at the nearest pixel.
#include <QImage>
#include <QLabel>
#include <QRectF>

#include "platform/printing.h"

namespace pv::printing {

class FieldLabel : public QLabel {
    Q_OBJECT
public:
    FieldLabel(const QString& name, QWidget* parent);

    QRectF twips() const { return twips_; }
    void setTwips(const QRectF& r);
    void setLeft(double v) { setTwips({v, twips_.top(), twips_.width(), twips_.height()}); }
    void setTop(double v) { setTwips({twips_.left(), v, twips_.width(), twips_.height()}); }
    void setWidth(double v) { setTwips({twips_.left(), twips_.top(), v, twips_.height()}); }
    void setHeight(double v) { setTwips({twips_.left(), twips_.top(), twips_.width(), v}); }

    pv::print::Font fieldFont() const { return font_; }
    void setFieldFont(const pv::print::Font& f);

    QString caption() const { return text(); }
    void setCaption(const QString& text);

    // A label that sizes itself to its text keeps its width in step with it.
    void setAutoSize(bool on);

    // The tag the record takes the payee from.
    QString tag;

protected:
    bool event(QEvent* e) override;

private:
    QFont screenFont() const;
    void applyFont();
    void fitToText();
    QRectF twips_;
    pv::print::Font font_;
    bool autoSize_ = false;
    bool fontPending_ = false;
    bool settingFont_ = false;
};

class FieldImage : public QWidget {
    Q_OBJECT
public:
    // stretch: the picture fills the control; otherwise the control takes
    // the picture's own size.
    FieldImage(const QString& name, QWidget* parent, bool stretch);

    QRectF twips() const { return twips_; }
    void setTwips(const QRectF& r);
    void setLeft(double v) { setTwips({v, twips_.top(), twips_.width(), twips_.height()}); }
    void setTop(double v) { setTwips({twips_.left(), v, twips_.width(), twips_.height()}); }

    QImage picture() const { return picture_; }
    void setPicture(const QImage& p);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QRectF twips_;
    QImage picture_;
    bool stretch_;
};

} // namespace pv::printing
