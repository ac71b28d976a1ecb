/*
 * Lays out a payment or receipt voucher as labels placed in twips, shows it on screen and prints
 * it page by page. Every label and rule goes through label(), which stores its twip rectangle in
 * twips_, and paintPage prints from that map rather than from the widgets' pixel geometry. The
 * detail lines arrive through copyFlex into the hidden grid FG; Form_Activate paints that grid
 * into Picture2 for the screen, and printPages spreads its lines over pages, growing the detail
 * box into the paper's spare depth. Command1_Click prints only on the configured voucher printer
 * and closes the window once the print succeeds.
 */
#include "vouchers/frmRP.h"

#include <QPainter>

#include "core/lang.h"
#include "core/session.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "platform/printing.h"
#include "platform/settings.h"

using pv::vouchers::Kind;

namespace {

// Bold defaults to false; the face name is read as Latin-1.
QFont designFont(const char* face, double points, bool bold = false)
{
    return pv::fonts::makeFont(QString::fromLatin1(face), points, bold);
}

// Places on the payment form and on the receipt form.
struct Place {
    QRectF payment;
    QRectF receipt;
};

// The height in twips of each signature caption.
constexpr double captionHeight = 255;
// The height of a detail line on the page (the heading row keeps its own).
constexpr double lineHeight = 300;
// The page's bottom margin below a grown detail box and its signatures.
constexpr double bottomMargin = 720;

} // namespace

VoucherPrintForm::VoucherPrintForm(const QString& name, Kind kind) : Window(name), kind_(kind)
{
    const bool pay = kind == Kind::Payment;
    setWindowTitle(pay ? QStringLiteral("PV Print") : QStringLiteral("RV Print."));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(pv::twipsToPx(pay ? 11610 : 11310), pv::twipsToPx(pay ? 10080 : 9585));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    const QFont windowFont = pay ? designFont("Arial", 8.25) : font();
    setFont(windowFont);
    const QFont caption = designFont("Arial", 9.75, true);
    const QFont value = designFont("Arial", 9.75);
    // Returns the payment rectangle for Kind::Payment and the receipt rectangle otherwise, so
    // lblComp sits at x 840 on a payment and at x 600 on a receipt.
    auto at = [pay](Place pl) { return pay ? pl.payment : pl.receipt; };

    lblComp = label("lblComp", -1, {}, at({{840, 360, 6015, 375}, {600, 480, 6015, 375}}), designFont("Arial", 11.25, true));
    lblAdd = label("lblAdd", -1, {}, at({{840, 720, 3735, 735}, {600, 960, 3735, 735}}), windowFont);
    Image1 = label("Image1", -1, {}, at({{8640, 120, 2295, 1215}, {8040, 360, 2295, 1215}}), windowFont);
    Image1->setScaledContents(true);
    // Only the payment title gets control index 0; label() sets no index when the index is
    // negative.
    Label1 = label("Label1", pay ? 0 : -1, pay ? QStringLiteral("Payment Voucher") : QStringLiteral("Receipt Voucher"),
                   at({{3480, 1920, 3975, 375}, {3240, 1920, 3975, 375}}), designFont("Arial", 12.75, true),
                   Qt::AlignHCenter | Qt::AlignTop);
    // A 15-twip-high black label; on a payment it underlines the title from x 4320 to 6600 at y
    // 2280.
    Line2 = pay ? rule("Line2", -1, 4320, 6600, 2280) : rule("Line2", -1, 4200, 6240, 2280);
    lblVno = label("lblVno", -1, QStringLiteral("Voucher No."), at({{7560, 1920, 3375, 375}, {6960, 2040, 3375, 375}}),
                   designFont("Arial", 12, true), Qt::AlignRight | Qt::AlignTop);
    // The grey shadow sits 120 twips right of and 60 twips below lblAmt on both forms; paintPage
    // prints neither its box nor its text.
    Label5 = label("Label5", -1, {}, at({{8760, 2580, 2175, 315}, {8160, 2700, 2175, 315}}), windowFont);
    Label5->setStyleSheet(QStringLiteral("background: #808080"));
    lblAmt = label("lblAmt", -1, QStringLiteral("0.00"), at({{8640, 2520, 2175, 315}, {8040, 2640, 2175, 315}}),
                   designFont("Arial", 12, true), Qt::AlignRight | Qt::AlignVCenter);
    lblAmt->setStyleSheet(QStringLiteral("background: white; border: 1px solid black"));

    Label2[0] = label("Label2", 0, pay ? QStringLiteral("Voucher Date:") : QStringLiteral("Voucher Date    :"),
                      at({{720, 2400, 1455, 255}, {480, 2520, 1695, 255}}), caption);
    VDate = label("VDate", -1, {}, at({{2160, 2400, 1815, 255}, {2160, 2520, 1815, 255}}), value);
    Label2[1] = label("Label2", 1, pay ? QStringLiteral("Paid To         :") : QStringLiteral("Received From :       :"),
                      at({{720, 2760, 1455, 255}, {480, 2880, 1575, 255}}), caption);
    To = label("To", -1, {}, at({{2160, 2760, 8655, 240}, {2160, 2880, 8655, 240}}), value);
    Label2[2] = label("Label2", 2, pay ? QStringLiteral("Being for       :") : QStringLiteral("Being for          :"),
                      at({{720, 3120, 1455, 255}, {480, 3240, 1575, 255}}), caption);
    ref = label("ref", -1, {}, at({{2160, 3120, 8655, 255}, {2160, 3240, 8655, 255}}), value);
    Label2[3] = label("Label2", 3, pay ? QStringLiteral("Sum of          :") : QStringLiteral("Sum of             :"),
                      at({{720, 3480, 1455, 255}, {480, 3720, 1695, 255}}), caption);
    // Because word wrap is on, paintPage also breaks this text into lines by printed width.
    txtWords = label("txtWords", -1, {}, at({{2160, 3480, 8655, 375}, {2160, 3720, 8655, 495}}), windowFont);
    txtWords->setWordWrap(true);
    Shape1 = label("Shape1", -1, {}, at({{720, 4200, 10095, 1455}, {480, 4200, 9855, 1455}}), windowFont);
    Shape1->setStyleSheet(QStringLiteral("border: 1px solid #C0C0C0; border-radius: 6px"));
    Label4 = label("Label4", -1, QStringLiteral(" Cheque Details"), at({{960, 4080, 1215, 255}, {720, 4080, 1215, 255}}),
                   windowFont);
    Label4->setStyleSheet(QStringLiteral("background: white"));
    Label2[4] = label("Label2", 4, QStringLiteral("Cheque No."), at({{1200, 4440, 1215, 255}, {960, 4440, 5775, 255}}),
                      caption);
    cno = label("cno", -1, {}, at({{2640, 4440, 1815, 255}, {2400, 4440, 1815, 255}}), value);
    Label2[5] = label("Label2", 5, QStringLiteral("Cheque Date."), at({{1200, 4800, 1455, 255}, {960, 4800, 1455, 255}}),
                      caption);
    cdate = label("cdate", -1, {}, at({{2640, 4800, 1815, 255}, {2400, 4800, 1815, 255}}), value);
    Label2[6] = label("Label2", 6, QStringLiteral("Bank Name."), at({{1200, 5160, 1455, 255}, {960, 5160, 1455, 255}}),
                      caption);
    cbank = label("cbank", -1, {}, at({{2640, 5160, 4095, 255}, {2400, 5160, 4095, 255}}), value);
    // Hidden labels are skipped by paintPage, so a receipt prints no bank name.
    if (!pay) {
        Label2[6]->hide();
        cbank->hide();
    }
    Label3 = label("Label3", -1, pay ? QStringLiteral(" Details") : QStringLiteral("Details"),
                   at({{960, 5760, 615, 255}, {480, 5640, 975, 255}}), windowFont);
    Picture2 = label("Picture2", -1, {}, at({{720, 6120, 10095, 1815}, {480, 5880, 9875, 1815}}), windowFont);
    Picture2->setStyleSheet(QStringLiteral("border: 1px solid black"));
    Picture2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Hidden, so it never prints.
    txtDet = label("txtDet", -1, {}, at({{720, 6120, 15, 210}, {480, 6960, 735, 225}}), windowFont);
    txtDet->hide();
    if (pay) {
        Label18 = label("Label1", 8, QStringLiteral("Total"), {7560, 8040, 1215, 255}, designFont("Tahoma", 8.25, true));
        lblTotal = label("lblTotal", -1, QStringLiteral("0.00"), {8640, 8040, 1935, 255},
                         designFont("Tahoma", 8.25, true), Qt::AlignRight | Qt::AlignTop);
    }
    // Signatures: the line above its caption.
    const double lineY = pay ? 9120 : 8640;
    // Captions stand 120 twips below their line; a receipt moves every signature 240 twips left,
    // so "Prepared By" there has its line from 480 to 2640 and its caption at x 840.
    const double capY = lineY + 120;
    const double shift = pay ? 0 : -240;
    struct Signature {
        int label;
        int line;
        const char* caption;
        double from, to, left, width;
    };
    // Each entry pairs a Label2 index for the caption with a Line1 index for its rule; Line1[0]
    // belongs to "Received By" (Label2[11]), the order Form_Activate's captionOf repeats.
    const Signature signatures[] = {{7, 1, "Prepared By", 720, 2880, 1080, 2535},
                                    {9, 2, "Finance Manager", 3480, 5640, 3720, 2535},
                                    {10, 3, "G.M.", 6240, 8400, 7080, 1215},
                                    {11, 0, "Received By", 9000, 11160, 9600, 1455}};
    for (const Signature& s : signatures) {
        Line1[s.line] = rule("Line1", s.line, s.from + shift, s.to + shift, lineY);
        Label2[s.label] = label("Label2", s.label, QString::fromLatin1(s.caption),
                                {s.left + shift, capY, s.width, captionHeight}, caption);
    }
    // Not made through label(), so it is absent from twips_ and never prints.
    Command1 = new QPushButton(QStringLiteral("Print"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(pay ? pv::twipsRect(9480, 9600, 1695, 375) : pv::twipsRect(8760, 9120, 2055, 375));
    connect(Command1, &QPushButton::clicked, this, &VoucherPrintForm::Command1_Click);
    // Holds the detail lines copied in by copyFlex; it is only ever seen through the picture in
    // Picture2 and on the printed page.
    FG = new pv::Grid(this);
    FG->setObjectName(QStringLiteral("FG"));
    FG->setRowHeightMin(300);
    FG->hide();
    // Behind the amount box its shadow, and the detail caption over its frame.
    Label5->lower();
    Shape1->lower();
}

// Builds the label at the twips rectangle converted to pixels and records that rectangle in
// twips_; anything that later moves a label must update twips_ too, as companyHiddenLayout does,
// or the print keeps the old place.
QLabel* VoucherPrintForm::label(const char* name, int index, const QString& caption, QRectF twips, const QFont& f,
                                Qt::Alignment align)
{
    auto* l = new QLabel(caption, this);
    l->setObjectName(QString::fromLatin1(name));
    if (index >= 0)
        pv::setControlIndex(l, index);
    l->setGeometry(pv::twipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
    l->setFont(f);
    l->setAlignment(align);
    twips_[l] = twips;
    return l;
}

// paintPage recognises these rules by pointer and draws only the rectangle's top edge as a line.
QLabel* VoucherPrintForm::rule(const char* name, int index, double x1, double x2, double y)
{
    QLabel* l = label(name, index, {}, {x1, y, x2 - x1, 15}, font());
    l->setStyleSheet(QStringLiteral("background: black"));
    return l;
}

// After the language is applied, each label's face is swapped while its size and boldness are
// kept.
void VoucherPrintForm::Form_Load()
{
    pv::applyLanguage(pv::session().uiLanguageIndex, *this);
    const QString ui = pv::session().uiLanguage;
    auto allLabelsIn = [this](const char* face) {
        for (QLabel* l : findChildren<QLabel*>()) {
            const QFont f = l->font();
            l->setFont(pv::fonts::makeFont(QString::fromLatin1(face), f.pointSizeF(), f.bold()));
        }
    };
    if (ui == QLatin1String("French") || ui == QLatin1String("Russian"))
        allLabelsIn("MS Sans Serif");
    // A payment with a French or Russian interface but Arabic amounts gets both swaps, and the
    // Arabic face, applied last, wins.
    const bool arabic = ui == QLatin1String("Arabic")
                        || (kind_ == Kind::Payment && pv::session().amtLanguage == QLatin1String("Arabic"));
    if (arabic)
        allLabelsIn("Arabic Transparent");
}

void VoucherPrintForm::Form_Activate()
{
    // A language file removes a signature by giving its caption no text.
    const int captionOf[4] = {11, 7, 9, 10};
    for (int i = 0; i < 4; ++i)
        Line1[i]->setVisible(!Label2[captionOf[i]]->text().isEmpty());
    // Keeps the shadow exactly as wide as the amount box.
    Label5->resize(lblAmt->width(), Label5->height());
    // The grid's picture in the detail box, as it prints.
    const QRectF box = detailBox();
    // The picture has the box's base size; the extra depth a page may add is used only when
    // printing.
    QImage picture(pv::twipsToPx(box.width()), pv::twipsToPx(box.height()), QImage::Format_ARGB32);
    picture.fill(Qt::white);
    {
        QPainter p(&picture);
        // Scaling by 1/twipsPerPixel lets the grid paint in twips onto a pixel image.
        p.scale(1.0 / pv::twipsPerPixel, 1.0 / pv::twipsPerPixel);
        if (FG->rows() > 0)
            FG->paintRows(p, 0, FG->rows() - 1);
    }
    Picture2->setPixmap(QPixmap::fromImage(picture));
}

// Labels hidden here also drop out of the print, since paintPage skips hidden labels.
void VoucherPrintForm::cashLayout()
{
    Label2[4]->setText(QStringLiteral("Payment Type : Cash"));
    for (QLabel* l : {Label2[5], Label2[6], Label4, Shape1, cno, cdate, cbank})
        l->hide();
}

// The logo is centred on the window at its own size; with a 2000-twip logo on an 11610-twip-wide
// form its left edge lands at 5805 - 1000 = 4805.
void VoucherPrintForm::companyHiddenLayout()
{
    lblComp->hide();
    lblAdd->hide();
    stretchLogo_ = false;
    QRectF r = twips_[Image1];
    // With no logo loaded yet the rectangle keeps its design size, so loadLogo must come first for
    // the logo's real size to be used.
    if (!logo_.isNull())
        r.setSize(pv::print::pictureSizeTwips(logo_));
    r.moveLeft(pv::pxToTwips(width()) / 2.0 - r.width() / 2);
    twips_[Image1] = r;
    Image1->setScaledContents(false);
    Image1->setGeometry(pv::twipsRect(r.x(), r.y(), r.width(), r.height()));
}

// An unreadable file returns false and leaves any earlier logo in place.
bool VoucherPrintForm::loadLogo(const QString& file)
{
    QImage image(file);
    if (image.isNull())
        return false;
    logo_ = image;
    Image1->setPixmap(QPixmap::fromImage(image));
    return true;
}

// Redraw is off while copying; only row 0's height is copied, the other rows keep FG's own
// heights.
void VoucherPrintForm::copyFlex(const pv::Grid& source)
{
    FG->setRedraw(false);
    FG->setCols(source.cols());
    FG->setRows(source.rows());
    FG->setFixedRows(source.fixedRows());
    FG->setFixedCols(source.fixedCols());
    for (int c = 0; c < source.cols(); ++c)
        FG->setColWidth(c, source.colWidth(c));
    FG->setRowHeight(0, source.rowHeight(0));
    for (int r = 0; r < source.rows(); ++r)
        for (int c = 0; c < source.cols(); ++c)
            FG->setTextMatrix(r, c, source.textMatrix(r, c));
    FG->setRedraw(true);
}

QRectF VoucherPrintForm::detailBox() const
{
    return twips_.value(Picture2);
}

// With a payment box of 1815 twips, a 300-twip heading and no extra depth: (1815 + 0 - 300) / 300
// gives 5 lines; with 3000 extra, 15; never fewer than 1.
int VoucherPrintForm::linesPerPage(double extra) const
{
    const double heading = FG->rows() > 0 ? std::max<double>(FG->rowHeight(0), lineHeight) : 0;
    return std::max(1, int((detailBox().height() + extra - heading) / lineHeight));
}

// For example a 15840-twip page and a form 10080 twips high leave 15840 - 720 - 10080 = 5040 twips
// to grow into; a page shorter than that gives 0.
double VoucherPrintForm::extraDepth(const pv::print::Printer& printer) const
{
    // The paper below the form, less a margin: the detail box grows into it
    // and what stands below the box (total, signatures) moves down with it.
    return std::max(0.0, printer.pageHeight() - bottomMargin - pv::pxToTwips(height()));
}

// Every visible label in twips_ prints at its recorded rectangle; Picture2 grows by extra and any
// label whose top is at or below the box's bottom moves down by extra (on a payment the box ends
// at 7935, so the total at 8040 and the signatures move).
void VoucherPrintForm::paintPage(pv::print::Printer& printer, int firstLine, int lineCount, double extra)
{
    const double boxBottom = detailBox().bottom();
    auto show = [&](const QLabel* l) { return !l->isHidden(); };
    auto fontOf = [](const QLabel* l) {
        pv::print::Font f;
        f.name = l->font().family();
        f.size = l->font().pointSizeF();
        f.bold = l->font().bold();
        return f;
    };
    auto text = [&](const pv::print::Font& f, double x, double y, const QString& t) {
        printer.font = f;
        printer.currentX = x;
        printer.currentY = y;
        printer.print(t);
    };
    printer.lineWidth = 15;
    for (QLabel* l : findChildren<QLabel*>()) {
        if (!show(l) || !twips_.contains(l))
            continue;
        QRectF r = twips_[l];
        if (l == Picture2)
            r.setHeight(r.height() + extra);
        else if (r.top() >= boxBottom)
            r.translate(0, extra);
        // Stretched into its rectangle, or drawn at its own size once companyHiddenLayout has
        // cleared stretchLogo_.
        if (l == Image1) {
            if (!logo_.isNull()) {
                if (stretchLogo_)
                    printer.paintPicture(logo_, r.x(), r.y(), r.width(), r.height());
                else
                    printer.paintPicture(logo_, r.x(), r.y());
            }
            continue;
        }
        if (l == Line2 || l == Line1[0] || l == Line1[1] || l == Line1[2] || l == Line1[3]) {
            printer.line(r.left(), r.top(), r.right(), r.top());
            continue;
        }
        // lblAmt gets a box and then its text; Shape1 and Picture2 get only the box.
        if (l == Shape1 || l == Picture2 || l == lblAmt)
            printer.box(r.x(), r.y(), r.width(), r.height());
        if (l == Label5 || l == Picture2 || l == Shape1 || l->text().isEmpty())
            continue;
        const pv::print::Font f = fontOf(l);
        const double h = pv::print::textHeight(f);
        // Texts of several lines (the address), and words wrapped at the width.
        QStringList lines;
        // Greedy wrapping: a word wider than the label still goes on a line of its own, and labels
        // without word wrap keep each paragraph as one line however wide.
        for (const QString& para : l->text().split(QLatin1Char('\n'))) {
            if (!l->wordWrap()) {
                lines << para;
                continue;
            }
            QString current;
            for (const QString& word : para.split(QLatin1Char(' '))) {
                const QString tryLine = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
                if (!current.isEmpty() && pv::print::textWidth(f, tryLine) > r.width()) {
                    lines << current;
                    current = word;
                } else {
                    current = tryLine;
                }
            }
            lines << current;
        }
        // Only vertically centred labels (lblAmt) start lower; the rest print from their top edge
        // down, one text height per line.
        double y = l->alignment() & Qt::AlignVCenter ? r.y() + (r.height() - h) / 2 : r.y();
        for (const QString& t : lines) {
            const double w = pv::print::textWidth(f, t);
            double x = r.x();
            if (l->alignment() & Qt::AlignRight)
                x = r.right() - w;
            else if (l->alignment() & Qt::AlignHCenter)
                x = r.center().x() - w / 2;
            text(f, x, y, t);
            y += h;
        }
    }
    // The detail box: the heading row, then this page's lines, each column
    // cut at the box's right edge.
    QRectF box = detailBox();
    box.setHeight(box.height() + extra);
    pv::print::Font cellFont;
    cellFont.name = FG->font().family();
    cellFont.size = FG->font().pointSizeF();
    // Each cell's first text line goes 45 twips in from its column and centred in the row height;
    // separators are drawn only while still inside the box, and no column starting at or past its
    // right edge is printed.
    auto row = [&](int r, double y, double height) {
        double x = box.x();
        for (int c = 0; c < FG->cols() && x < box.right(); ++c) {
            const QString t = FG->textMatrix(r, c);
            if (!t.isEmpty())
                text(cellFont, x + 45, y + (height - pv::print::textHeight(cellFont)) / 2, t.section(QLatin1Char('\n'), 0, 0));
            x += FG->colWidth(c);
            if (x < box.right())
                printer.line(x, y, x, y + height);
        }
        printer.line(box.x(), y + height, box.right(), y + height);
    };
    // Without grid rows the page carries only the labels.
    if (FG->rows() == 0)
        return;
    // The heading row is at least 300 twips tall, as in linesPerPage, so the two agree on how many
    // lines fit.
    const double heading = std::max<double>(FG->rowHeight(0), lineHeight);
    row(0, box.y(), heading);
    double y = box.y() + heading;
    for (int i = 0; i < lineCount; ++i, y += lineHeight)
        row(firstLine + i, y, lineHeight);
}

bool VoucherPrintForm::printPages(pv::print::Printer& printer)
{
    const int lines = std::max(0, FG->rows() - 1);
    const double extra = extraDepth(printer);
    const int perPage = linesPerPage(extra);
    int first = 1;
    do {
        if (first > 1)
            printer.newPage();
        const int count = std::min(perPage, lines - (first - 1));
        paintPage(printer, first, std::max(0, count), extra);
        first += perPage;
    } while (first <= lines);
    return printer.endDoc();
}

// The printer comes from the "Printer1" setting; when it is missing or cannot be made current
// nothing prints.
void VoucherPrintForm::Command1_Click()
{
    const QString name = pv::settings::getSetting(QStringLiteral("Quelvar"), QStringLiteral("Settings"),
                                                  QStringLiteral("Printer1"));
    // A voucher is never sent to whatever printer is current (a cheque
    // printer holding cheque stock).
    if (!pv::print::isInstalled(name) || !pv::print::setCurrentPrinter(name)) {
        pv::dlg::msgBox(QStringLiteral("The voucher printer \"%1\" is not installed. Choose the voucher printer "
                                       "in the print settings and print again.")
                            .arg(name),
                        pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::None, this);
        return;
    }
    // The button is hidden during printing and shown again with the printer's error on failure;
    // after a successful print the window is unloaded.
    Command1->hide();
    pv::print::Printer& printer = pv::print::printer();
    if (!printPages(printer)) {
        Command1->show();
        pv::dlg::msgBox(printer.lastError(), pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::None, this);
        return;
    }
    pv::Forms::unloadWindow(this);
}
