// The settings dialog's controls as the window lays them out: names, kinds,
// captions, tooltips, lists and places (twips).
#include <QShortcut>

#include "designs/frmSettings.h"
#include "platform/fonts.h"

namespace {

using pv::place;

// Places a label 255 twips high, tags it with its index and stores it in the caller's array at
// that slot, so later code can reach a caption by number; the array must have room for the index.
QLabel* caption(QWidget* parent, QLabel** array, const char* name, int index, const QString& text, int left, int top,
                int width)
{
    auto* l = place(new QLabel(text, parent), name, left, top, width, 255);
    pv::setControlIndex(l, index);
    array[index] = l;
    return l;
}

// Makes a combo 315 twips high with the given items; editable combos accept text outside the list.
QComboBox* list(QWidget* parent, const char* name, bool editable, int left, int top, int width,
                const QStringList& items = {})
{
    auto* c = place(new QComboBox(parent), name, left, top, width, 315);
    c->setEditable(editable);
    c->addItems(items);
    // Adding items to an empty combo selects the first one, so the index is reset to -1 and
    // nothing starts out chosen; for example, cmbAlign shows neither Left nor Right until code or
    // the user picks one.
    c->setCurrentIndex(-1);
    return c;
}

QCheckBox* check(QWidget* parent, const char* name, const QString& text, int left, int top, int width)
{
    return place(new QCheckBox(text, parent), name, left, top, width, 255);
}

// Line edits are 285 twips high; the tooltip is set only when one is given, so the default empty
// text leaves none.
QLineEdit* box(QWidget* parent, const char* name, int left, int top, int width, const QString& tooltip = {})
{
    auto* t = place(new QLineEdit(parent), name, left, top, width, 285);
    if (!tooltip.isEmpty())
        t->setToolTip(tooltip);
    return t;
}

// All notes share one rectangle (4200, 930, 2205 by 690 twips), so they lie exactly on top of each
// other; each starts hidden and read-only.
QPlainTextEdit* note(QWidget* parent, const char* name, const QStringList& lines)
{
    auto* t = place(new QPlainTextEdit(parent), name, 4200, 930, 2205, 690);
    t->setReadOnly(true);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The lines are joined with newlines plus a trailing one, so {"A", "B"} becomes "A\nB\n".
    t->setPlainText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    t->hide();
    return t;
}

} // namespace

void frmSettings::buildControls()
{
    setWindowTitle(QStringLiteral("Settings"));
    // A fixed dialog frame without minimise and maximise buttons; owned by the
    // cheque window, so it has no task bar entry of its own.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    // Converts the twip size to pixels; the bottom strip's 7425 + 615 = 8040 twips reaches exactly
    // to the dialog's lower edge.
    setFixedSize(pv::twipsToPx(6765), pv::twipsToPx(8040));
    setFont(pv::fonts::makeFont(QStringLiteral("MS Sans Serif"), 8.25));
    // A white window colour with auto-fill paints the dialog white instead of the style's default;
    // child frames inherit the palette.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    // ---- Font Settings
    Frame1 = place(new QGroupBox(QStringLiteral("Font Settings"), this), "Frame1", 120, 60, 6525, 3600);
    // Label1 slots 0 to 10 are filled in order in Font Settings, so the array must hold at least
    // 11.
    caption(Frame1, Label1, "Label1", 0, QStringLiteral("Font Name"), 120, 300, 1200);
    cmbFont = list(Frame1, "cmbFont", true, 1320, 270, 2160);
    // The boxed, centred label is 675 twips tall and spans both the Font Name row (270) and the
    // Size row (630).
    lblTest = place(new QLabel(Frame1), "lblTest", 3600, 270, 2805, 675);
    lblTest->setFrameShape(QFrame::Box);
    lblTest->setAlignment(Qt::AlignCenter);
    caption(Frame1, Label1, "Label1", 1, QStringLiteral("Size"), 120, 660, 1200);
    cmbSize = list(Frame1, "cmbSize", false, 1320, 630, 2160);
    caption(Frame1, Label1, "Label1", 2, QStringLiteral("Theme"), 120, 1020, 1200);
    cmbTheme = list(Frame1, "cmbTheme", false, 1320, 990, 1200,
                    {QStringLiteral("Olive"), QStringLiteral("Blue"), QStringLiteral("Dark"), QStringLiteral("System"),
                     QStringLiteral("Classic"), QStringLiteral("Brown"), QStringLiteral("Sky")});
    caption(Frame1, Label1, "Label1", 3, QStringLiteral("Tool Bar"), 2640, 1020, 840);
    cmbBar = list(Frame1, "cmbBar", false, 3600, 990, 1320, {QStringLiteral("Vertical"), QStringLiteral("Horizontal")});
    caption(Frame1, Label1, "Label1", 4, QStringLiteral("Amount Align"), 120, 1380, 1200);
    cmbAlign = list(Frame1, "cmbAlign", false, 1320, 1350, 1200, {QStringLiteral("Left"), QStringLiteral("Right")});
    // Shape1 is a boxed frame; Label13 and Line1 are its children, so their coordinates are
    // relative to Shape1, not Frame1.
    Shape1 = place(new QFrame(Frame1), "Shape1", 2640, 1350, 1560, 315);
    Shape1->setFrameShape(QFrame::Box);
    Label13 = place(new QLabel(Shape1), "Label13", 60, 30, 1440, 255);
    // A 15-twip vertical line at x 1020 inside Shape1, created hidden.
    Line1 = place(new QFrame(Shape1), "Line1", 1020, 0, 15, 315);
    Line1->setFrameShape(QFrame::VLine);
    Line1->hide();
    Check1 = check(Frame1, "Check1", QStringLiteral("Block Both Sides"), 4320, 1380, 2085);

    caption(Frame1, Label1, "Label1", 5, QStringLiteral("Logo"), 120, 1740, 1200);
    // One tooltip serves both read-only path boxes; read-only edits still receive key presses, so
    // Del still reaches their handlers.
    const QString delClears = QStringLiteral("Press Del to clear");
    txtLogo = box(Frame1, "txtLogo", 1320, 1710, 4440, delClears);
    txtLogo->setReadOnly(true);
    FrameCommand3 = place(new QPushButton(QStringLiteral(">>"), Frame1), "FrameCommand3", 5880, 1710, 525, 285);
    // Zero size and hidden: it only holds the chosen logo pixmap, which is scaled to its size if
    // it is ever shown.
    imglogo = place(new QLabel(Frame1), "imglogo", 0, 0, 0, 0);
    imglogo->setScaledContents(true);
    imglogo->hide();
    caption(Frame1, Label1, "Label1", 6, QStringLiteral("Cheque Image"), 120, 2100, 1200);
    txtImg = box(Frame1, "txtImg", 1320, 2070, 4440, delClears);
    txtImg->setReadOnly(true);
    FrameCommand4 = place(new QPushButton(QStringLiteral(">>"), Frame1), "FrameCommand4", 5880, 2070, 525, 285);

    // Four options on one row, 1680 twips apart (120, 1800, 3480, 5160).
    Check2 = check(Frame1, "Check2", QStringLiteral("Enable Ref"), 120, 2460, 1560);
    Check3 = check(Frame1, "Check3", QStringLiteral("Show Google"), 1800, 2460, 1560);
    Check4 = check(Frame1, "Check4", QStringLiteral("Show Reminder"), 3480, 2460, 1560);
    Check6 = check(Frame1, "Check6", QStringLiteral("Show Image"), 5160, 2460, 1245);
    caption(Frame1, Label1, "Label1", 7, QStringLiteral("ShowBefore"), 120, 2820, 1080);
    // Starts with no items.
    cmbDays = list(Frame1, "cmbDays", false, 1200, 2790, 600);
    caption(Frame1, Label1, "Label1", 8, QStringLiteral("Days"), 1920, 2820, 600);
    caption(Frame1, Label1, "Label1", 9, QStringLiteral("Amount Block/$"), 2640, 2820, 1320);
    txtSymb = box(Frame1, "txtSymb", 3960, 2790, 600, QStringLiteral("Amount Block Symbol"));
    chkBalance = check(Frame1, "chkBalance", QStringLiteral("Show Balance"), 4800, 2820, 1605);
    chk2Line = check(Frame1, "chk2Line", QStringLiteral("Payee 2 Line"), 120, 3180, 1560);
    caption(Frame1, Label1, "Label1", 10, QStringLiteral("Line Height "), 1800, 3180, 1080);
    txtHeight = box(Frame1, "txtHeight", 2880, 3150, 600);
    chkCap = check(Frame1, "chkCap", QStringLiteral("Words Capital"), 3600, 3180, 1800);

    // ---- Currency Word Format
    Frame2 = place(new QGroupBox(QStringLiteral("Currency Word Format"), this), "Frame2", 120, 3720, 6525, 1380);
    // Label2 slots here are 0, 1, 2 and 4; slot 3 is placed in Printer Settings, and 5 to 7 follow
    // there.
    caption(Frame2, Label2, "Label2", 0, QStringLiteral("Decimal"), 120, 300, 1080);
    cmbD = list(Frame2, "cmbD", false, 1200, 270, 1200, {QStringLiteral("100"), QStringLiteral("1000")});
    caption(Frame2, Label2, "Label2", 1, QStringLiteral("Curr Decimal "), 2640, 300, 1200);
    cmbDec = list(Frame2, "cmbDec", true, 3840, 270, 2565,
                  {QStringLiteral("Fils"), QStringLiteral("Cents"), QStringLiteral("Paisa"), QStringLiteral("هللة")});
    caption(Frame2, Label2, "Label2", 2, QStringLiteral("Arabic Name"), 120, 660, 1080);
    // A combo despite its prefix; Save reads its currentText, so the spaces inside the item
    // strings are stored as they stand.
    txtACurr = list(Frame2, "txtACurr", true, 1200, 630, 1200,
                    {QStringLiteral(" ريال"), QStringLiteral("درهم "), QStringLiteral(" دينار ")});
    caption(Frame2, Label2, "Label2", 4, QStringLiteral("Arabic Name"), 2640, 660, 1200);
    txtADec = list(Frame2, "txtADec", true, 3840, 630, 2565,
                   {QStringLiteral(" هللة"), QStringLiteral(" فلس"), QStringLiteral("درهم ")});
    // The numbering options are drawn over the frame, not inside it.
    Option1 = place(new QRadioButton(QStringLiteral("Internationa(Million)"), this), "Option1", 240, 4740, 2400, 255);
    // Save writes "E" when this is checked and "A" otherwise.
    Option1->setChecked(true);
    Option2 = place(new QRadioButton(QStringLiteral("Indian std.(Million)"), this), "Option2", 2760, 4740, 2400, 255);
    // Option2 starts hidden, so the user cannot pick it; only code can.
    Option2->hide();

    // ---- Printer Settings
    Frame3 = place(new QGroupBox(QStringLiteral("Printer Settings"), this), "Frame3", 120, 5160, 6525, 2205);
    caption(Frame3, Label2, "Label2", 5, QStringLiteral("Printer Name"), 120, 300, 1320);
    cmbPrinter = list(Frame3, "cmbPrinter", true, 1440, 270, 2160);
    chkCustom = check(Frame3, "chkCustom", QStringLiteral("Custom Voucher"), 3720, 300, 1680);
    // Hidden, yet Save still writes its state under its own key.
    Check5 = check(Frame3, "Check5", QStringLiteral("Ask Always"), 5400, 300, 1005);
    Check5->hide();
    caption(Frame3, Label2, "Label2", 6, QStringLiteral("Voucher Printer"), 120, 660, 1320);
    cmbPrinter1 = list(Frame3, "cmbPrinter1", true, 1440, 630, 2160);
    caption(Frame3, Label2, "Label2", 7, QStringLiteral("Orientation"), 120, 1020, 1320);
    cmbOrient = list(Frame3, "cmbOrient", true, 1440, 990, 1800,
                     {QStringLiteral("Portrait"), QStringLiteral("Landscape Center"),
                      QStringLiteral("Ex-Landscape Center"), QStringLiteral("Landscape"), QStringLiteral("Ex-Landscape")});
    // Sets the shown text only; the current index stays -1 from list(), even though the text
    // matches the first item.
    cmbOrient->setEditText(QStringLiteral("Portrait"));
    Command3 = place(new QPushButton(QStringLiteral("Help"), Frame3), "Command3", 3300, 990, 720, 315);
    Label7 = place(new QLabel(QStringLiteral("Type of Cheque Feeding for printing."), Frame3), "Label7", 120, 1380, 3900,
                   255);
    Label7->setWordWrap(true);
    // Slot 3 heads the notes: the same left edge (4200) and width (2205) as the note rectangle
    // below it.
    caption(Frame3, Label2, "Label2", 3, QStringLiteral(" Supporting Printers"), 4200, 660, 2205);
    // The notes name kinds of printer, not makers or models.
    Text1 = note(Frame3, "Text1", {QStringLiteral("Inkjet printers")});
    txtLand = note(Frame3, "txtLand",
                   {QStringLiteral("Desktop inkjet printers")});
    txtCenter = note(Frame3, "txtCenter",
                     {QStringLiteral("All laser printers")});
    // Two lines across the frame: the words, then the path on a line of its own.
    lblPdfFile = place(new QLabel(Frame3), "lblPdfFile", 120, 1650, 6285, 480);
    lblPdfFile->setTextFormat(Qt::PlainText);
    lblPdfFile->hide();

    // ---- Hidden
    txtCurr = box(this, "txtCurr", 0, 0, 0);
    txtCurr->hide();
    // Hiding the frame also hides txtAr2 and txtAr1; Save reads txtAr2's text all the same.
    Frame4 = place(new QGroupBox(QStringLiteral("Arabic Settings"), this), "Frame4", 0, 0, 0, 0);
    txtAr2 = box(Frame4, "txtAr2", 0, 0, 0, QStringLiteral("Currency Decimal"));
    txtAr1 = box(Frame4, "txtAr1", 0, 0, 0, QStringLiteral("Currency Name"));
    Frame4->hide();
    lblRef = place(new QLabel(this), "lblRef", 0, 0, 0, 0);
    // These labels are never shown; the save code builds its questions and messages from their
    // text.
    lbl1 = place(new QLabel(QStringLiteral("Do you want to remove the cheque picture of this account?"), this), "lbl1",
                 0, 0, 0, 0);
    lbl2 = place(new QLabel(QStringLiteral("These settings could not be saved:"), this), "lbl2", 0, 0, 0, 0);
    lbl3 = place(new QLabel(QStringLiteral("The file is not a picture that can be shown:"), this), "lbl3", 0, 0, 0, 0);
    lbl4 = place(new QLabel(QStringLiteral("The cheque picture could not be stored:"), this), "lbl4", 0, 0, 0, 0);
    lbl5 = place(new QLabel(QStringLiteral("The cheque picture could not be removed:"), this), "lbl5", 0, 0, 0, 0);
    lbl6 = place(new QLabel(QStringLiteral("The settings of this account could not be read:"), this), "lbl6", 0, 0, 0,
                 0);
    lbl7 = place(new QLabel(QStringLiteral("The picture file that the design names could not be copied; the settings "
                                           "were saved:"),
                            this),
                 "lbl7", 0, 0, 0, 0);
    lbl8 = place(new QLabel(QStringLiteral("The PDF printer writes to:"), this), "lbl8", 0, 0, 0, 0);
    // Each pointer is cast to QWidget* because the braced list must have a single element type to
    // form an initializer_list.
    for (QWidget* hidden : {static_cast<QWidget*>(lblRef), static_cast<QWidget*>(lbl1), static_cast<QWidget*>(lbl2),
                            static_cast<QWidget*>(lbl3), static_cast<QWidget*>(lbl4), static_cast<QWidget*>(lbl5),
                            static_cast<QWidget*>(lbl6), static_cast<QWidget*>(lbl7),
                            static_cast<QWidget*>(lbl8)})
        hidden->hide();

    // ---- Bottom strip
    Picture1 = place(new QFrame(this), "Picture1", 0, 7425, 6765, 615);
    Picture1->setAutoFillBackground(true);
    // The Save and Close buttons are 1335 twips wide with a 135-twip gap (3720 + 1335 = 5055, then
    // 5190); Close ends at 6525.
    Command1 = place(new QPushButton(QStringLiteral("Save"), Picture1), "Command1", 3720, 120, 1335, 375);
    Command2 = place(new QPushButton(QStringLiteral("Close"), Picture1), "Command2", 5190, 120, 1335, 375);

    // Escape presses "Close".
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // click() emits the button's clicked signal, so Escape runs whatever Close is wired to while
    // this dialog holds focus.
    connect(escape, &QShortcut::activated, Command2, &QPushButton::click);
}
