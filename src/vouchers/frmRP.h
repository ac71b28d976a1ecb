#pragma once
// The printed page of a voucher: "PV Print" (frmRP, payment) and "RV Print."
// (frmRP2, receipt). A voucher window fills the form's controls, copies its
// detail grid into the form (copyFlex) and shows it; "Print" prints the page
// on the voucher printer (Settings\Printer1) and closes the form.
//
// The page is drawn in twips from the controls as they stand (texts, fonts,
// places, the hidden ones left out), so the language file and the cash and
// company-hidden layouts print as they show. Detail lines that do not fit
// the detail box continue on further pages, each with the whole page above
// the box and the box's heading row again. On the paper the box grows down
// into the room below the form, taking the total and signatures with it.
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QRectF>

#include "platform/grid.h"
#include "platform/window.h"
#include "vouchers/voucherstore.h"

namespace pv::print {
class Printer;
}

class VoucherPrintForm : public pv::Window {
    Q_OBJECT
public:
    VoucherPrintForm(const QString& name, pv::vouchers::Kind kind);

    void Form_Load() override;
    void Form_Activate() override;

    // The layout of a voucher paid or received in cash: no cheque details.
    void cashLayout();
    // No company name or address; the logo at its own size, centred.
    void companyHiddenLayout();
    // The logo picture from a file; false when it cannot be read.
    bool loadLogo(const QString& file);
    // The detail grid of a voucher window: counts, widths and texts.
    void copyFlex(const pv::Grid& source);

    // Prints on the voucher printer and closes the form; a voucher printer
    // that is not installed is refused with a message and nothing printed.
    void Command1_Click();
    // The pages on a printer (a document of its own). False with the
    // printer's error when it could not print.
    bool printPages(pv::print::Printer& printer);
    // How many detail lines each page holds, the box grown by `extra` twips.
    int linesPerPage(double extra) const;
    double extraDepth(const pv::print::Printer& printer) const;

    QLabel* lblComp;
    QLabel* lblAdd;
    QLabel* Image1;
    QLabel* Label1 = nullptr;         // the title (Label1(0) on the payment form)
    QLabel* lblVno;
    QLabel* lblAmt;
    QLabel* Label5;
    QLabel* Label2[12] = {};
    QLabel* VDate;
    QLabel* To;
    QLabel* ref;
    QLabel* txtWords;
    QLabel* Label4;
    QLabel* Shape1;
    QLabel* cno;
    QLabel* cdate;
    QLabel* cbank;
    QLabel* Label3;
    QLabel* Picture2;
    QLabel* txtDet;
    QLabel* Label18 = nullptr;        // "Total" (Label1(8), payment only)
    QLabel* lblTotal = nullptr;       // payment only
    QPushButton* Command1;
    pv::Grid* FG;
    QLabel* Line2;
    QLabel* Line1[4] = {};

    pv::vouchers::Kind kind() const { return kind_; }

private:
    QLabel* label(const char* name, int index, const QString& caption, QRectF twips, const QFont& font,
                  Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop);
    QLabel* rule(const char* name, int index, double x1, double x2, double y);
    void paintPage(pv::print::Printer& printer, int firstLine, int lineCount, double extra);
    QRectF detailBox() const;

    pv::vouchers::Kind kind_;
    QMap<const QWidget*, QRectF> twips_;
    QImage logo_;
    bool stretchLogo_ = true;
};

class frmRP : public VoucherPrintForm {
    Q_OBJECT
public:
    frmRP() : VoucherPrintForm(QStringLiteral("frmRP"), pv::vouchers::Kind::Payment) {}
};

class frmRP2 : public VoucherPrintForm {
    Q_OBJECT
public:
    frmRP2() : VoucherPrintForm(QStringLiteral("frmRP2"), pv::vouchers::Kind::Receipt) {}
};
