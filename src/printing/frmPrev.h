#pragma once
// The print form: a hidden window holding one control for each printable
// part of the cheque, reset and filled from the preview before every copy,
// and its page preparations, each of which prints one page. It stays loaded
// from copy to copy: making it anew for each took a sixth of a print.
#include <QList>

#include "platform/window.h"
#include "printing/field_controls.h"

class frmShowCap;

namespace pv::printing {
enum class PageOutcome;
}

class frmPrev : public pv::Window {
    Q_OBJECT
public:
    frmPrev();

    pv::printing::FieldLabel* Label1;     // the reference
    pv::printing::FieldLabel* Label17;    // the date
    pv::printing::FieldLabel* Label8;     // the payee
    pv::printing::FieldLabel* txtPay2;    // the second payee line
    pv::printing::FieldLabel* Label9;     // words line 1
    pv::printing::FieldLabel* Label12;    // words line 2
    pv::printing::FieldLabel* Label10;    // the figures
    pv::printing::FieldImage* Image1;     // the stamp
    pv::printing::FieldImage* Logo;
    // The captions of the cheque window's fields; never printed.
    pv::printing::FieldLabel* Label2;
    pv::printing::FieldLabel* Label3;
    pv::printing::FieldLabel* Label4;
    pv::printing::FieldLabel* Label5;

    // Back to the state it was made in: empty fields at their first sizes
    // and fonts, no pictures, hidden; nothing of the copy before is left.
    void reset();

    // The cheque's size in twips.
    double formWidth() const { return width_; }
    double formHeight() const { return height_; }
    void setFormSize(double width, double height);

    // The controls in the order the page routines draw them: a picture
    // covers the fields drawn before it.
    QList<QWidget*> printOrder() const;

    // Landscape page preparations: each sets printMode and prints one page
    // on the current printer. False when the page failed and nothing was
    // printed: the printer's lastError says why, for the caller to say
    // (with what became of the copies before it, in one message).
    bool redy();      // the right edge, above the middle
    bool redyE();     // the left edge, middle
    bool redy2();     // the left edge, bottom
    bool redy3();     // the same as redy2
    bool redyExl();   // the right edge, top
    // Picture preparations: the form's picture at an edge of the page.
    bool Aredy();
    bool Aredy2();
    bool Aredy3();

    // The form's shown controls as one page from the paper's corner, each
    // text aligned in its field. False (with the reason) when it failed.
    bool printImage(QString* error);

private:
    using Routine = pv::printing::PageOutcome (frmShowCap::*)();
    bool prepare(int mode, Routine routine, bool withPicture);
    bool capture(Routine routine, bool withPicture);

    double width_ = 0;
    double height_ = 0;
};
