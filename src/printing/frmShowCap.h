#pragma once
// The feed-position printer: draws the print form's fields on the current
// printer's page at the offset of a feed mode, one cheque per document; and
// prints a captured picture of the print form at an edge of the page. A
// window that is never shown.
#include <QImage>
#include <QLabel>
#include <QPushButton>

#include "platform/window.h"
#include "printing/feed.h"

namespace pv::printing {

enum class PageOutcome {
    Printed,
    Failed,          // nothing printed; the caller reports it
    PrinterFailed,   // nothing printed; the printer's lastError says why, and the print of the copy says it
};

// A picture box that keeps the picture it was given and a drawn surface
// that starts as a copy of it.
class PictureBox : public QLabel {
    Q_OBJECT
public:
    PictureBox(const QString& name, QWidget* parent);
    QImage picture() const { return picture_; }
    QImage& surface() { return surface_; }
    // Takes the picture and its size.
    void setPicture(const QImage& p);
    void refresh();
    double widthTwips() const;
    double heightTwips() const;

private:
    QImage picture_;
    QImage surface_;
};

} // namespace pv::printing

class frmShowCap : public pv::Window {
    Q_OBJECT
public:
    frmShowCap();

    pv::printing::PictureBox* Picture1;
    QPushButton* cmdPrint;

    // The cheque field by field at the offset of a feed mode.
    pv::printing::PageOutcome PrintLand();
    pv::printing::PageOutcome PrintELand2();
    pv::printing::PageOutcome PrintExLand();
    pv::printing::PageOutcome PrintExLandx();
    pv::printing::PageOutcome PrintELand();
    // PrintLandRight after a landscape page preparation, else PrintMethod2.
    pv::printing::PageOutcome cmdPrint_Click();

    // The captured picture against the right edge, in the bottom-left and
    // in the bottom-right corner of the page.
    pv::printing::PageOutcome PrintMethod2();
    pv::printing::PageOutcome PrintMethod22();
    pv::printing::PageOutcome PrintMethod222();
    // Smooths the drawn surface of Picture1 pixel by pixel.
    void imgCr();

private:
    pv::printing::PageOutcome PrintLandRight();
    pv::printing::PageOutcome printFields(pv::printing::FeedRoutine routine);
    void printText(const QString& text, float x, float y);
    pv::printing::PageOutcome printPicture(double x, double y);

    struct RGB {
        int red, blue, green;
    };
    static RGB splitRGB(const QRgb& colour);
};
