// The cheque window's controls and popup menu as the window is laid out:
// names, kinds, captions, tooltips and places (twips). The account's design
// later moves and sizes the cheque fields.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QValidator>

#include "chequewindow/frmMain.h"
#include "chequewindow/pictures.h"
#include "chequewindow/twipsgeometry.h"
#include "platform/fonts.h"

using pv::cheque::setTwips;

namespace {

// Colours are given as the window system stores them: 0x00BBGGRR.
QColor bgr(unsigned value)
{
    // Each byte is masked out of the packed value and the low byte becomes red. For example,
    // 0x00332211 gives red 0x11, green 0x22 and blue 0x33.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

QFont standardFont(bool bold = false)
{
    return pv::fonts::makeFont(QStringLiteral("MS Sans Serif"), 8.25, bold);
}

// Creates a widget owned by its parent and gives it the object name and the standard font. An
// empty tooltip is skipped, so buttons with an empty tooltip in the table below get none.
template <class T>
T* make(QWidget* parent, const char* name, const QString& tooltip = {})
{
    T* w = new T(parent);
    w->setObjectName(QLatin1String(name));
    w->setFont(standardFont());
    if (!tooltip.isEmpty())
        w->setToolTip(tooltip);
    return w;
}

// Captions are top-left aligned, so a caption taller or wider than its text stays anchored at its
// twips place.
QLabel* label(QWidget* parent, const char* name, const QString& caption)
{
    auto* l = make<QLabel>(parent, name);
    l->setText(caption);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

// At most `length` characters typed; a text set by code is taken whole.
class TypedLengthValidator : public QValidator {
public:
    // Keeps the maximum length. The validator belongs to its parent and is deleted with it.
    TypedLengthValidator(int length, QObject* parent) : QValidator(parent), length_(length) {}
    // The cursor position is ignored and Intermediate is never returned. An empty text is
    // Acceptable, and any longer text, typed or pasted, is refused whole. With length 6, the
    // seventh key press is dropped.
    State validate(QString& input, int&) const override { return input.size() <= length_ ? Acceptable : Invalid; }

private:
    int length_;
};

// Hidden from the start; they only hold places and captions for the design.
QLineEdit* placeholder(QWidget* parent, const char* name, const QString& tooltip)
{
    auto* t = make<QLineEdit>(parent, name, tooltip);
    t->hide();
    return t;
}

} // namespace

// Sets the pointers that connectHandlers connects to. That function also needs the pointers set in
// buildMenu, so both builders must run before it.
void frmMain::buildControls()
{
    // Label6 starts empty. showFoil later reads its text to look up the title of the account
    // shown.
    const QString blank;

    // The cheque fields and their captions.
    Label1 = label(this, "Label1", QStringLiteral("Ref "));
    Text3 = make<QPlainTextEdit>(this, "Text3", QStringLiteral("Reference Number"));
    Text3->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text3->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // All cheque-field places here are the defaults; applyDesign and setpos may move them for an
    // account.
    setTwips(Text3, 1200, 2640, 3000, 495);

    Label2 = label(this, "Label2", QStringLiteral("Pay Against  "));
    Combo1 = make<QComboBox>(this, "Combo1", QStringLiteral("Enter Account Payee Here"));
    Combo1->setEditable(true);
    // Editable, but a payee typed and confirmed with Enter is not added to the list.
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    setTwips(Combo1, 1680, 1080, 6600, 315);

    txtPay2 = make<QLabel>(this, "txtPay2");
    setTwips(txtPay2, 1280, 1440, 6600, 315);

    Label5 = label(this, "Label5", QStringLiteral("Date "));
    dt = make<QDateEdit>(this, "dt");
    dt->setCalendarPopup(true);
    // The calendar popup lets a date be picked instead of typed.
    setTwips(dt, 7920, 360, 1935, 315);

    Label3 = label(this, "Label3", QStringLiteral("Words  "));
    Text2 = make<QLineEdit>(this, "Text2", QStringLiteral("Amount In Figures Line 1"));
    setTwips(Text2, 1680, 1560, 8100, 315);
    Text6 = make<QPlainTextEdit>(this, "Text6", QStringLiteral("Amount In Figures Line 2"));
    Text6->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Neither bar, so the second amount line looks like a single-line field.
    Text6->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTwips(Text6, 480, 1980, 6480, 315);

    Label4 = label(this, "Label4", QStringLiteral("Amount  "));
    Text1 = make<QLineEdit>(this, "Text1", QStringLiteral("Amount Area"));
    // The bold font replaces the standard one that make gave.
    Text1->setFont(standardFont(true));
    setTwips(Text1, 7920, 1980, 1935, 375);

    // The stamp place and its two pictures.
    Image1 = make<QLabel>(this, "Image1");
    Image1->setPixmap(pv::cheque::accountPayeeStamp());
    Image2 = make<QLabel>(this, "Image2");
    Image2->setPixmap(pv::cheque::nonNegotiableStamp());
    Image3 = make<QLabel>(this, "Image3");
    // All three stamps take the account-payee picture's size, including the non-negotiable one and
    // the empty Image3. Their translucent background lets the cheque picture show around the
    // stamp.
    for (QLabel* image : {Image1, Image2, Image3}) {
        image->setFixedSize(pv::cheque::accountPayeeStamp().size());
        image->setAttribute(Qt::WA_TranslucentBackground);
    }
    // Only the empty Image3 is visible at first. The stamp pictures sit hidden at the same place,
    // 720 by 480 twips.
    Image1->hide();
    Image2->hide();
    setTwips(Image3, 720, 480);
    setTwips(Image1, 720, 480);
    setTwips(Image2, 720, 480);

    Logo = make<QLabel>(this, "Logo", QStringLiteral("Company Logo"));
    // The logo is stretched to 1560 by 600 twips, whatever its own shape.
    Logo->setScaledContents(true);
    setTwips(Logo, 4080, 120, 1560, 600);

    lineSep = make<QFrame>(this, "lineSep");
    pv::setBackgroundColor(lineSep, Qt::black);
    // A black rule 15 twips wide and as tall as the amount field, placed inside it at 9000 twips.
    setTwips(lineSep, 9000, 1980, 15, 375);
    lineSep->hide();

    // paintChequeImage loads the account's cheque picture into this hidden label. It then scales
    // the pixmap into the window background.
    Image7 = make<QLabel>(this, "Image7");
    Image7->hide();

    // Designer placeholders and the grab-handle template.
    Text4 = placeholder(this, "Text4", QStringLiteral("Date Feild"));
    // Each placeholder takes the default place of the field it stands for. Text4 matches dt, Text5
    // matches Combo1, txtLogo matches Logo and aptxt matches the stamps.
    setTwips(Text4, 7920, 360, 1935, 315);
    Text5 = placeholder(this, "Text5", QStringLiteral("Payee Name"));
    setTwips(Text5, 1680, 1080, 6600, 315);
    aptxt = placeholder(this, "aptxt", QStringLiteral("AP Image"));
    aptxt->setText(QStringLiteral("AP Image"));
    setTwips(aptxt, 720, 480, 1935, 375);
    txtLogo = placeholder(this, "txtLogo", QStringLiteral("Adjust your Logo Location"));
    txtLogo->setText(QStringLiteral("Logo"));
    setTwips(txtLogo, 4080, 120, 1560, 600);
    // A 75-twip black square with control index 0, kept hidden. picHandle starts holding only this
    // one.
    QFrame* handle = make<QFrame>(this, "picHandle");
    pv::setControlIndex(handle, 0);
    pv::setBackgroundColor(handle, Qt::black);
    setTwips(handle, 0, 0, 75, 75);
    handle->hide();
    picHandle = {handle};

    // The bottom bar.
    Label17 = make<QFrame>(this, "Label17");
    // A dark grey bar. Its children below are placed in twips relative to it, not to the window.
    pv::setBackgroundColor(Label17, QColor(0x40, 0x40, 0x40));
    {
        // The bar's captions are written in white.
        QPalette p = Label17->palette();
        p.setColor(QPalette::WindowText, Qt::white);
        Label17->setPalette(p);
    }
    // Top at 4530 - 900 = 3630 twips and 855 high, so the bar ends at 4485.
    setTwips(Label17, 0, 4530 - 900, 10305, 855);
    Line1 = make<QFrame>(Label17, "Line1");
    pv::setBackgroundColor(Line1, bgr(0x000040C0));
    // Set in pixels at the bar's top edge: 4 pixels high across the bar's full width.
    Line1->setGeometry(0, 0, pv::twipsToPx(10305), 4);
    Label9 = label(Label17, "Label9", QStringLiteral("Bank :"));
    setTwips(Label9, 120, 120, 600, 255);
    Label6 = label(Label17, "Label6", blank);
    Label6->setFont(standardFont(true));
    setTwips(Label6, 720, 120, 3480, 255);
    // The tooltip is set through make and the caption separately. Ticking it from code also runs
    // chSec_Click, through the toggled connection.
    chSec = make<QCheckBox>(Label17, "chSec", QStringLiteral("Prints with out Date"));
    chSec->setText(QStringLiteral("Security Cheque"));
    setTwips(chSec, 120, 420, 2280, 285);
    lblCap = label(Label17, "lblCap", QStringLiteral("No:"));
    setTwips(lblCap, 2880, 370, 420, 255);
    // A ChangeLabel rather than a QLabel, so its changed signal can drive Label8_Change.
    Label8 = new pv::cheque::ChangeLabel(Label17);
    Label8->setObjectName(QStringLiteral("Label8"));
    Label8->setFont(standardFont(true));
    setTwips(Label8, 4320, 60, 5760, 255);
    Label8->hide();

    // The buttons over the bar, and the cheque number left of them.
    const QFont buttonFont = pv::fonts::makeFont(QStringLiteral("Tahoma"), 6.75, true);
    // One row per button. The pointer-to-pointer lets the loop set the member.
    struct ButtonSpec {
        QPushButton** button;
        const char* name;
        const char* caption;
        const char* tooltip;
        int left;
    };
    const ButtonSpec buttons[] = {
        {&Command3, "Command3", "&Add Party", "", 4320},
        {&Command2, "Command2", "&Print", "Print Cheque", 5400},
        {&Command1, "Command1", "&Words", "Convert to Words", 6480},
        {&Command5, "Command5", "&Save", "Save Cheque Entry", 7560},
    };
    // Each button is 1000 twips wide, and the left edges step by 1080, leaving 80-twip gaps. They
    // sit at 3980 to 4330 twips, inside the bar from 3630 to 4485. Being created after Label17 as
    // its siblings, they are drawn above it.
    for (const ButtonSpec& b : buttons) {
        *b.button = make<QPushButton>(this, b.name, QLatin1String(b.tooltip));
        (*b.button)->setText(QLatin1String(b.caption));
        (*b.button)->setFont(buttonFont);
        pv::setBackgroundColor(*b.button, bgr(0x008ECD85));
        setTwips(*b.button, b.left, 4530 - 550, 1000, 350);
    }
    txtCno = make<QLineEdit>(this, "txtCno", QStringLiteral("Enter the Last Cheque No:"));
    // Typing stops at six characters. txtCno owns the validator.
    txtCno->setValidator(new TypedLengthValidator(6, txtCno));
    txtCno->setAlignment(Qt::AlignCenter);
    // It spans 3360 to 4260 twips, 60 twips left of the first button at 4320.
    setTwips(txtCno, 3360, 4530 - 550, 900, 350);

    Cmmand5 = make<QPushButton>(this, "Cmmand5");
    Cmmand5->setText(QStringLiteral("Menu"));
    setTwips(Cmmand5, 60, 60, 615, 350);
    Command4 = make<QPushButton>(this, "Command4");
    setTwips(Command4, 60, 30000, 195, 195);   // below any cheque

    // Hidden labels holding the messages in the chosen language; the
    // built-in texts stand when no language file gives one.
    lbl1 = label(this, "lbl1", QStringLiteral("Enter the payee's name first."));
    lbl2 = label(this, "lbl2", QStringLiteral("Select the bank account of this cheque first."));
    lbl3 = label(this, "lbl3", QStringLiteral("Check the cheque in the preview, then press Enter to print it or Esc to cancel."));
    lblExit = label(this, "lblExit", QStringLiteral("Do you want to exit the program?"));
    cap = label(this, "cap", QStringLiteral("Label7"));
    cap1 = label(this, "cap1", QStringLiteral("Label7"));
    // All six stay hidden. Only their texts are used.
    for (QLabel* l : {lbl1, lbl2, lbl3, lblExit, cap, cap1})
        l->hide();
    Picture1 = make<QWidget>(this, "Picture1");
    Picture1->setGeometry(0, 0, 8, 8);
    Picture1->hide();

    // Created with the window as parent. A tray icon is not shown until made visible.
    Tray = new QSystemTrayIcon(pv::cheque::trayIcon(), this);
    Tray->setObjectName(QStringLiteral("Tray"));
    Tray->setToolTip(QStringLiteral("Plumavex..."));
}

// The action is owned by the menu and appended in call order. Its object name is kept even for a
// separator.
QAction* frmMain::menuEntry(QMenu* menu, const char* name, const QString& caption)
{
    QAction* a = new QAction(menu);
    a->setObjectName(QLatin1String(name));
    // A separator keeps no text: some styles draw a separator's text as a
    // section title, which would show a stray "-".
    if (caption == QLatin1String("-"))
        a->setSeparator(true);
    else
        a->setText(caption);
    menu->addAction(a);
    return a;
}

// Entries and submenus appear in the order of these calls, since each submenu is added to bank
// when created. The bank menu is owned by the window.
void frmMain::buildMenu()
{
    bank = new QMenu(QStringLiteral("Bank"), this);
    bank->setObjectName(QStringLiteral("bank"));
    auto submenu = [this](const char* name, const QString& caption) {
        QMenu* m = new QMenu(caption, bank);
        m->setObjectName(QLatin1String(name));
        bank->addMenu(m);
        return m;
    };

    newbank = menuEntry(bank, "newbank", QStringLiteral("New Cheque Design"));
    ren = menuEntry(bank, "ren", QStringLiteral("Clear"));
    addParty = menuEntry(bank, "addParty", QStringLiteral("Add Party"));
    chpv = menuEntry(bank, "chpv", QStringLiteral("Print Cheque+ PV"));
    findV = menuEntry(bank, "findV", QStringLiteral("Find Voucher"));
    ln1 = menuEntry(bank, "ln1", QStringLiteral("-"));
    sssss = submenu("sssss", QStringLiteral("Select Bank"));
    QAction* bankNames = menuEntry(sssss, "bankname", QStringLiteral("Bank Names"));
    pv::setControlIndex(bankNames, 0);
    // Key 0 holds the placeholder. admenu keeps keys below 2 and rebuilds accounts from key 2 up,
    // and bankname_Click(0) looks up no account and remembers none.
    bankname.insert(0, bankNames);
    ln2 = menuEntry(bank, "ln2", QStringLiteral("-"));
    createacc = menuEntry(bank, "createacc", QStringLiteral("Create Bank Accounts"));
    chkAutoformat = menuEntry(bank, "chkAutoformat", QStringLiteral("Select Cheque Design"));
    chkAutoformat->setVisible(false);
    upData = menuEntry(bank, "upData", QStringLiteral("Upgrade Data"));
    mnuSettings = menuEntry(bank, "mnuSettings", QStringLiteral("Settings"));
    chDate = menuEntry(bank, "chDate", QStringLiteral("Change Date Format"));
    // A doubled ampersand shows one literal ampersand; a single one would mark a mnemonic.
    backup = menuEntry(bank, "backup", QStringLiteral("Backup && Restore"));
    CompDet = menuEntry(bank, "CompDet", QStringLiteral("Company Details"));
    ins = submenu("ins", QStringLiteral("Insert"));
    apay = menuEntry(ins, "apay", QStringLiteral("Account Payee"));
    noneg = menuEntry(ins, "noneg", QStringLiteral("Non Negotiable"));
    for (auto [entry, key] : {std::pair{apay, "Ctrl+A"}, std::pair{noneg, "Ctrl+N"}}) {
        // Shown in the menu only: the window's own key handling runs the
        // command, once per key press.
        entry->setCheckable(true);
        entry->setShortcut(QKeySequence(QLatin1String(key)));
        entry->setShortcutContext(Qt::WidgetShortcut);
        entry->setShortcutVisibleInContextMenu(true);
    }
    rpt = menuEntry(bank, "rpt", QStringLiteral("Reports"));
    ln5 = menuEntry(bank, "ln5", QStringLiteral("-"));
    mnuUser = submenu("mnuUser", QStringLiteral("Manage User"));
    chgpass = menuEntry(mnuUser, "chgpass", QStringLiteral("Change Password"));
    lnuser = menuEntry(mnuUser, "lnuser", QStringLiteral("-"));
    addUser = menuEntry(mnuUser, "addUser", QStringLiteral("Add User"));
    bpr = submenu("bpr", QStringLiteral("Batch Printing"));
    cbatch = menuEntry(bpr, "cbatch", QStringLiteral("Create Batch                 "));
    bprint = menuEntry(bpr, "bprint", QStringLiteral("Batch Print"));
    impExcel = menuEntry(bpr, "impExcel", QStringLiteral("Import From Excel"));
    mbatch = menuEntry(bpr, "mbatch", QStringLiteral("Manual Batch "));
    mbatch->setVisible(false);
    ln12 = menuEntry(bank, "ln12", QStringLiteral("-"));
    hideTool = menuEntry(bank, "hideTool", QStringLiteral("Hide Toolbar"));
    max = menuEntry(bank, "max", QStringLiteral("Maximize         "));
    min = menuEntry(bank, "min", QStringLiteral("Minimize"));
    abt = menuEntry(bank, "abt", QStringLiteral("Contact Us"));
    ln11 = menuEntry(bank, "ln11", QStringLiteral("-"));
    ext = menuEntry(bank, "ext", QStringLiteral("Exit                                                   "));
}

// Each connection uses this as its context. The connections end when the window is destroyed.
void frmMain::connectHandlers()
{
    auto onClick = [this](QPushButton* b, void (frmMain::*handler)()) {
        // The clicked flag is dropped, so handlers take no arguments.
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    onClick(Command1, &frmMain::Command1_Click);
    onClick(Command2, &frmMain::Command2_Click);
    onClick(Command3, &frmMain::Command3_Click);
    onClick(Command5, &frmMain::Command5_Click);
    onClick(Cmmand5, &frmMain::Cmmand5_Click);
    onClick(Command4, &frmMain::Command4_Click);
    // Ticked or unticked by the user or by code alike.
    connect(chSec, &QCheckBox::toggled, this, [this] { chSec_Click(); });
    // textChanged also fires for text set by code, so clearForAccount clearing a non-empty Text1
    // runs Text1_Change too.
    connect(Text1, &QLineEdit::textChanged, this, [this] { Text1_Change(); });
    connect(txtCno, &QLineEdit::textChanged, this, [this] { txtCno_Change(); });
    connect(Label8, &pv::cheque::ChangeLabel::changed, this, [this] { Label8_Change(); });
    // A click or a double click on the notification-area icon restores the
    // window; a right click reports button 2.
    connect(Tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A right click on the icon reaches Tray_MouseDown as button 2. Other activation reasons,
        // such as a middle click, do nothing.
        if (reason == QSystemTrayIcon::Context)
            Tray_MouseDown(2);
        else if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            Tray_Restore();
    });

    const std::pair<QAction*, void (frmMain::*)()> entries[] = {
        {newbank, &frmMain::newbank_Click},         {ren, &frmMain::ren_Click},
        {addParty, &frmMain::addParty_Click},       {chpv, &frmMain::chpv_Click},
        {findV, &frmMain::findV_Click},             {createacc, &frmMain::createacc_Click},
        {chkAutoformat, &frmMain::chkAutoformat_Click}, {upData, &frmMain::upData_Click},
        {mnuSettings, &frmMain::mnuSettings_Click}, {chDate, &frmMain::chDate_Click},
        {backup, &frmMain::backup_Click},           {CompDet, &frmMain::CompDet_Click},
        {rpt, &frmMain::rpt_Click},                 {chgpass, &frmMain::chgpass_Click},
        {addUser, &frmMain::addUser_Click},         {cbatch, &frmMain::cbatch_Click},
        {bprint, &frmMain::bprint_Click},           {impExcel, &frmMain::impExcel_Click},
        {mbatch, &frmMain::mbatch_Click},           {hideTool, &frmMain::hideTool_Click},
        {max, &frmMain::max_Click},                 {min, &frmMain::min_Click},
        {abt, &frmMain::abt_Click},                 {ext, &frmMain::ext_Click},
    };
    for (const auto& [action, handler] : entries)
        connect(action, &QAction::triggered, this, [this, handler = handler] { (this->*handler)(); });
    // The stamp entries are ticked by their commands alone (Ctrl+A and
    // Ctrl+N run the same commands): the tick the menu gave is taken back
    // first.
    for (const auto& [action, handler] : {std::pair{apay, &frmMain::apay_Click}, std::pair{noneg, &frmMain::noneg_Click}})
        connect(action, &QAction::triggered, this, [this, action = action, handler = handler](bool ticked) {
            // For a checkable action, triggered carries the state it has already switched to. For
            // example, clicking an unticked entry sends true, it is set back to false, and the
            // handler decides the tick. setChecked emits toggled, not triggered, so this does not
            // re-enter.
            action->setChecked(!ticked);
            (this->*handler)();
        });
    connectEntry();
    // The account items are added and removed by admenu; one connection
    // serves them all.
    connect(sssss, &QMenu::triggered, this, [this](QAction* a) {
        // admenu names every account item "bankname", as buildMenu names the placeholder. admenu
        // deletes old items with deleteLater, so the action clicked stays alive while this runs.
        if (a->objectName() == QLatin1String("bankname"))
            bankname_Click(pv::controlIndex(a));
    });
}
