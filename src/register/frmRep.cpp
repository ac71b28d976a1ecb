// The register window: its tabs and their filter boxes, the queries each
// tab runs, the grid they fill and the window's layout. The row actions and
// the reprint run are in frmRep_actions.cpp.
#include "register/frmRep.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QScreen>
#include <QShortcut>
#include <QTableView>
#include <algorithm>
#include <vector>

#include "chequewindow/registeropener.h"
#include "core/rights.h"
#include "core/controlhelpers.h"
#include "core/lang.h"
#include "core/selectedaccount.h"
#include "core/session.h"
#include "core/theme.h"
#include "core/timedprintrun.h"
#include "data/chequestore.h"
#include "data/connection.h"
#include "data/lookups.h"
#include "data/payeelist.h"
#include "platform/db.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "shell/startup.h"

namespace {

using namespace pv::reg;
using pv::Currency;

// The tab control's pages hold their controls below the row of tabs.
constexpr int tabRowTwips = 360;

using pv::place;

// A filter page laid out right to left: each control stands as far from
// the page's right edge as it was placed from its left, and a caption
// aligned towards its box turns with it. Kept whenever the page is resized.
class MirroredPage : public QObject {
public:
    // Parented to the page, so it is deleted with it. Each direct child widget's x is recorded
    // once, as it stands now, and used as that widget's distance from the right edge from then on;
    // widgets added to the page later are not mirrored.
    explicit MirroredPage(QWidget* page) : QObject(page), page_(page)
    {
        // qobject_cast skips children that are not widgets, this filter object among them, since
        // it is a child of the page too.
        for (QObject* o : page->children())
            if (auto* w = qobject_cast<QWidget*>(o)) {
                placed_.push_back({w, w->x()});
                if (auto* l = qobject_cast<QLabel*>(w)) {
                    const Qt::Alignment a = l->alignment();
                    // A caption aligned left becomes right-aligned and one aligned right becomes
                    // left-aligned; one with neither flag keeps its alignment. AlignAbsolute stops
                    // Qt from swapping left and right a second time in the tab control's
                    // right-to-left direction.
                    const Qt::Alignment side = a & Qt::AlignLeft ? Qt::AlignRight : a & Qt::AlignRight ? Qt::AlignLeft : Qt::Alignment();
                    if (side)
                        l->setAlignment((a & ~(Qt::AlignLeft | Qt::AlignRight)) | side | Qt::AlignAbsolute);
                }
            }
        // Resize events on the page reach eventFilter. The first placing happens here, at the
        // page's current width.
        page->installEventFilter(this);
        place();
    }

    // Returns false so the page still handles its own resize after the widgets are moved.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Resize)
            place();
        return false;
    }

private:
    // The new x is pageWidth - left - widgetWidth, always from the recorded left, so repeated
    // calls give the same place and never flip back. Example: a page 800 px wide, with a box at x
    // 100 and 120 px wide, puts the box at x 580.
    void place()
    {
        for (const auto& [w, left] : placed_)
            w->move(page_->width() - left - w->width(), w->y());
    }

    QWidget* page_;
    // Each widget with its x at construction, in pixels.
    std::vector<std::pair<QWidget*, int>> placed_;
};

// Positions are given relative to the tab control, with the row of tabs included. Subtracting
// tabRowTwips makes them page coordinates: a top of 780 lands at 420 on the page.
template <class W>
W* onTab(W* w, const char* name, int left, int top, int width, int height)
{
    return place(w, name, left, top - tabRowTwips, width, height);
}

// Every date box has the same 1815 by 315 twip size and opens a calendar to pick from.
QDateEdit* dateBox(QWidget* page, const char* name, int left, int top)
{
    auto* box = onTab(new QDateEdit(page), name, left, top, 1815, 315);
    box->setCalendarPopup(true);
    return box;
}

// An editable box that never adds the typed text as an item and has no completer, so typing only
// filters. The boxes that need it get type-ahead later in the constructor.
QComboBox* comboBox(QWidget* page, const char* name, int left, int top, int width, int height)
{
    auto* box = onTab(new QComboBox(page), name, left, top, width, height);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr);
    return box;
}

// Fills a box with "All" (when asked) and the items; a sorted box keeps them
// in alphabetical order without regard to case, "All" among them.
void fill(QComboBox* box, QStringList items, bool withAll, bool sorted)
{
    // Blocked so that refilling the box sends no activated or editTextChanged signal, which would
    // start a refresh. `items` is taken by value, so prepending "All" leaves the caller's list
    // unchanged.
    const QSignalBlocker quiet(box);
    if (withAll)
        items.prepend(allText());
    if (sorted)
        pv::sortWithoutCase(items);
    pv::setComboItems(box, items);
}

void setText(QComboBox* box, const QString& text)
{
    const QSignalBlocker quiet(box);
    // Exact, case-sensitive match. When the text is absent the index is -1 and no item is
    // selected, but the edit text is still set below, so the box shows a text that is not in its
    // list.
    const int i = box->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    // The index is set before the edit text because changing the index replaces the edit text.
    box->setCurrentIndex(i);
    box->setEditText(text);
}

void firstItem(QComboBox* box)
{
    // An empty box is given an empty text.
    setText(box, box->count() > 0 ? box->itemText(0) : QString());
}

void setDate(QDateEdit* box, const QDate& d)
{
    // Signals are blocked so that setting the starting dates in Form_Load runs no query per box.
    const QSignalBlocker quiet(box);
    box->setDate(d);
}


} // namespace

// Only builds and wires the controls at their twip positions. No list is filled and no query runs
// until Form_Load.
frmRep::frmRep() : Window(QStringLiteral("frmRep"))
{
    setWindowTitle(QStringLiteral("PDC Details.."));
    setWindowFlags(Qt::Window);
    resize(pv::twipsToPx(12495), pv::twipsToPx(7125));
    setFont(pv::fonts::makeFont(QStringLiteral("Tahoma"), 8.25));

    FrameTab1 = place(new QTabWidget(this), "FrameTab1", 120, 120, 12255, 1695);
    // The five tab pages, in the same order as the captions and as the cap labels made below.
    QWidget* pages[5];
    const char* captions[] = {"Day Wise", "Interval", "Prepared", "Find", "Security Cheque"};
    for (int i = 0; i < 5; ++i) {
        pages[i] = new QWidget(FrameTab1);
        FrameTab1->addTab(pages[i], QString::fromLatin1(captions[i]));
    }

    // One slot per control index. The table below uses each of the indexes 0 to 14 once.
    Label1.resize(15);
    struct LabelPlace {
        int tab, index;
        const char* text;
        int left, top, width;
        bool right;
    };
    // Per caption: its tab, its control index, its text, its left, top and width in twips, and
    // whether it is right-aligned.
    const LabelPlace labels[] = {
        {0, 0, "Date", 360, 780, 855, true},          {0, 1, "Pay Aqainst", 240, 1140, 1095, false},
        {0, 2, "Bank", 4680, 1140, 855, true},        {1, 3, "From", 360, 780, 855, true},
        {1, 4, "To", 5160, 780, 615, true},           {1, 14, "User", 7680, 480, 1815, true},
        {1, 12, "Cheque Status", 7680, 780, 1815, true}, {1, 5, "Pay Against", 120, 1140, 1095, true},
        {1, 6, "Bank", 5160, 1140, 615, true},        {2, 8, "Printed Date", 240, 780, 1455, false},
        {2, 7, "Pay Aqainst", 240, 1210, 1095, false}, {2, 9, "Bank", 4920, 1260, 855, true},
        {3, 10, "Enter Cheque Number", 240, 1020, 2055, false}, {4, 11, "Pay Against", 120, 1140, 1095, true},
        {4, 13, "Bank", 5160, 1140, 615, true},
    };
    QFont labelFont = pv::fonts::makeFont(QStringLiteral("Arial"), 8.25);
    labelFont.setBold(true);
    for (const LabelPlace& l : labels) {
        // Every caption has the same name and a height of 255 twips; only the control index set
        // next tells them apart.
        auto* label = onTab(new QLabel(QString::fromLatin1(l.text), pages[l.tab]), "Label1", l.left, l.top, l.width, 255);
        pv::setControlIndex(label, l.index);
        label->setFont(labelFont);
        if (l.right)
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Label1[l.index] = label;
    }
    const QFont boxFont = pv::fonts::makeFont(QStringLiteral("Arial"), 8.25);

    // Day Wise
    dt = dateBox(pages[0], "dt", 1320, 720);
    Combo1 = comboBox(pages[0], "Combo1", 1320, 1140, 3495, 330);
    Combo2 = comboBox(pages[0], "Combo2", 5640, 1140, 3700, 330);
    cmd1 = onTab(new QPushButton(QStringLiteral("&Refresh"), pages[0]), "cmd1", 9600, 1140, 1575, 375);
    // Interval
    dt1 = dateBox(pages[1], "dt1", 1440, 780);
    dt2 = dateBox(pages[1], "dt2", 5880, 780);
    cmbUser = comboBox(pages[1], "cmbUser", 9720, 480, 2055, 315);
    // Made without comboBox(), so it is not editable: the status can only be picked from the fixed
    // list, whose first item is "All".
    cmbStatus = onTab(new QComboBox(pages[1]), "cmbStatus", 9720, 780, 2055, 315);
    cmbStatus->addItems({allText(), "Printed", "Cancelled", "Issued", "Cleared", "Prepared", "Deposited", "Received"});
    Combo3 = comboBox(pages[1], "Combo3", 1440, 1140, 3615, 330);
    Combo4 = comboBox(pages[1], "Combo4", 5880, 1140, 3700, 330);
    cmd2 = onTab(new QPushButton(QStringLiteral("&Refresh"), pages[1]), "cmd2", 9720, 1140, 2055, 375);
    // Prepared
    PDt = dateBox(pages[2], "PDt", 2040, 780);
    PcmbParty = comboBox(pages[2], "PcmbParty", 2040, 1140, 3015, 330);
    pcmbBank = comboBox(pages[2], "pcmbBank", 6000, 1140, 1815, 330);
    // Editable like the other filter boxes, but it is given only the fixed status items.
    cmbStat = comboBox(pages[2], "cmbStat", 6000, 780, 1815, 315);
    cmbStat->addItems({allText(), "Printed", "Prepared", "Cancelled", "Issued"});
    cmd11 = onTab(new QPushButton(QStringLiteral("Refresh"), pages[2]), "cmd11", 8760, 1140, 1455, 375);
    Command11 = onTab(new QPushButton(QStringLiteral("Select All"), pages[2]), "Command11", 8760, 780, 1455, 375);
    Command13 = onTab(new QPushButton(QStringLiteral("Deselect All"), pages[2]), "Command13", 10200, 780, 1455, 375);
    Command10 = onTab(new QPushButton(QStringLiteral("Print Selected"), pages[2]), "Command10", 10200, 1140, 1455, 375);
    // Find
    txtCno = onTab(new QLineEdit(pages[3]), "txtCno", 2520, 1020, 1335, 315);
    txtCno->setAlignment(Qt::AlignRight);
    cmbFind = onTab(new QPushButton(QStringLiteral("Find"), pages[3]), "cmbFind", 3960, 1020, 1455, 315);
    // Security Cheque
    cmbSComp = comboBox(pages[4], "cmbSComp", 1440, 1140, 3615, 330);
    cmbSbank = comboBox(pages[4], "cmbSbank", 5880, 1140, 1815, 330);
    DTS1 = dateBox(pages[4], "DTS1", 1440, 780);
    DTS2 = dateBox(pages[4], "DTS2", 5880, 780);
    // The Security tab's dates and its Refresh button stay hidden. The tab refreshes when its
    // boxes change, and Form_Load still sets both dates.
    DTS1->hide();
    DTS2->hide();
    Command7 = onTab(new QPushButton(QStringLiteral("&Refresh"), pages[4]), "Command7", 7800, 1140, 1575, 375);
    Command7->hide();
    // The filter boxes and the number field use Arial instead of the window's Tahoma.
    for (QWidget* w : std::initializer_list<QWidget*>{Combo1, Combo2, Combo3, Combo4, PcmbParty, pcmbBank, cmbSComp,
                                                      cmbSbank, txtCno})
        w->setFont(boxFont);

    FG = place(new pv::Grid(this), "FG", 120, 1920, 12255, 4095);
    lblRef = place(new QLabel(this), "lblRef", 120, 5400, 7455, 615);
    lblRef->setAttribute(Qt::WA_TranslucentBackground);
    // Hidden. setfg reads its text as the grid's format string, so whatever text the label holds
    // when a list is filled becomes the grid's headings.
    lbl1 = place(new QLabel(QStringLiteral("<Key|^No|^Entry Date|<Pay Against|^Cheque Date|<Bank|^Cheque No  "
                                           "|>Received|>Amount|>Balance|<Reference|<User|<Status"),
                            this),
                 "lbl1", 12000, 840, 135, 15);
    lbl1->hide();
    lblMsg = place(new QLabel(QStringLiteral("Delete the selected cheque?"), this), "lblMsg", 0, 0, 0, 0);
    lblMsg->hide();
    // Texts the grid and a message show, in the language file.
    const auto hiddenText = [this](const char* name, const char* text) {
        QLabel* l = place(new QLabel(QString::fromLatin1(text), this), name, 0, 0, 0, 0);
        l->hide();
        return l;
    };
    lblBF = hiddenText("lblBF", "Brought Forward");
    lblTot = hiddenText("lblTot", "Total");
    lblDenied = hiddenText("lblDenied", "Access denied                         ");
    // Hidden labels that hold the tab captions. Form_Load copies them onto the tabs, and
    // FrameTab1_Click and refreshShownTab find a tab's index by comparing its text with them.
    for (int i = 0; i < 5; ++i) {
        auto* c = place(new QLabel(QString::fromLatin1(captions[i]), this), "cap", 0, 0, 0, 0);
        pv::setControlIndex(c, i);
        c->hide();
        cap << c;
    }

    // The bottom strip that holds the action buttons. Form_Resize keeps it 615 twips high along
    // the window's bottom edge.
    Picture1 = new QFrame(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAutoFillBackground(true);
    pv::setBackgroundColor(Picture1, QColor(0xE0, 0xE0, 0xE0));
    Image1 = place(new QFrame(Picture1), "Image1", 0, 0, 12495, 45);
    Image1->setFrameShape(QFrame::HLine);
    Command4 = place(new QPushButton(QStringLiteral("&Close"), Picture1), "Command4", 10800, 180, 1400, 375);
    Command4->setToolTip(QStringLiteral("Close This"));
    Command3 = place(new QPushButton(QStringLiteral("&Delete"), Picture1), "Command3", 9400, 180, 1400, 375);
    Command3->setToolTip(QStringLiteral("Delete Cheques"));
    Command9 = place(new QPushButton(QStringLiteral("To Excel"), Picture1), "Command9", 8000, 180, 1400, 375);
    // A 15 by 195 twip button with no caption of its own; clicking it closes the window just as
    // Close does.
    Command6 = place(new QPushButton(QStringLiteral("Command6"), this), "Command6", 0, 6360, 15, 195);
    Command8 = place(new QPushButton(QStringLiteral("Edit"), Picture1), "Command8", 6600, 180, 1400, 375);
    Command8->setToolTip(QStringLiteral("Edit Details"));
    Command5 = place(new QPushButton(QStringLiteral("Cheque Entry"), Picture1), "Command5", 5200, 180, 1400, 375);
    Command5->setToolTip(QStringLiteral("Enter Witten Cheques "));
    Command1 = place(new QPushButton(QStringLiteral("Dep./Rec Chq"), Picture1), "Command1", 3800, 180, 1400, 375);
    Command1->hide();
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    // Each tick of the one-second timer lets printRun_ call Timer2_Timer. reprintDone receives the
    // run's output error when the run finishes.
    Timer2->setInterval(1000);
    printRun_ = std::make_unique<pv::TimedPrintRun>(
        Timer2, [this] { return Timer2_Timer(); }, [this](const QString& outputError) { reprintDone(outputError); });
    // The voucher windows' openers; kept out of sight.
    Command12 = place(new QPushButton(QStringLiteral("Create PV"), Picture1), "Command12", 6600, 180, 1400, 375);
    Command2 = place(new QPushButton(QStringLiteral("Create RV"), Picture1), "Command2", 6600, 480, 1400, 375);
    Command12->hide();
    Command2->hide();
    connect(Command12, &QPushButton::clicked, this, [this] { Command12_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape clicks Close, so it goes through the same Command4_Click path as the button.
    connect(escape, &QShortcut::activated, Command4, &QPushButton::click);
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command9, &QPushButton::clicked, this, [this] { Command9_Click(); });
    connect(Command11, &QPushButton::clicked, this, [this] { Command11_Click(); });
    connect(Command13, &QPushButton::clicked, this, [this] { Command13_Click(); });
    connect(FG, &pv::Grid::gridClicked, this, [this] { FG_Click(); });
    connect(FG, &pv::Grid::gridDoubleClicked, this, [this] { FG_DblClick(); });
    clickTimer_ = new QTimer(this);
    clickTimer_->setSingleShot(true);
    // When the single-shot timer fires, clickSettled runs.
    connect(clickTimer_, &QTimer::timeout, this, [this] { clickSettled(); });
    // The clerk moved the current row: that is the pick now.
    connect(FG, &pv::Grid::rowColChange, this, [this] { offListPick_.reset(); });
    connect(Command10, &QPushButton::clicked, this, [this] { Command10_Click(); });
    connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });

    connect(FrameTab1, &QTabWidget::currentChanged, this, [this] { FrameTab1_Click(); });
    // Day Wise
    connect(dt, &QDateEdit::dateChanged, this, [this] { refresh(Tab::DayWise); });
    connect(Combo1, &QComboBox::activated, this, [this] { refresh(Tab::DayWise); });
    // Choosing an account sets regDec from it before the query runs, so the amounts use that
    // account's decimals.
    connect(Combo2, &QComboBox::activated, this, [this] { Combo2_Click(); });
    connect(cmd1, &QPushButton::clicked, this, [this] { cmd1_Click(); });
    // Interval
    connect(dt1, &QDateEdit::dateChanged, this, [this] { refresh(Tab::Interval); });
    connect(dt2, &QDateEdit::dateChanged, this, [this] { refresh(Tab::Interval); });
    connect(cmbStatus, &QComboBox::activated, this, [this] { refresh(Tab::Interval); });
    // Each keystroke in the user box queries again. A request made while a query is still running
    // is queued in pending_ instead of nesting.
    connect(cmbUser, &QComboBox::editTextChanged, this, [this] { refresh(Tab::Interval); });
    connect(Combo3, &QComboBox::activated, this, [this] { refresh(Tab::Interval); });
    connect(Combo4, &QComboBox::activated, this, [this] { Combo4_Click(); });
    connect(cmd2, &QPushButton::clicked, this, [this] { cmd2_Click(); });
    // Prepared
    connect(PDt, &QDateEdit::dateChanged, this, [this] { refresh(Tab::Prepared); });
    connect(PcmbParty, &QComboBox::activated, this, [this] { refresh(Tab::Prepared); });
    // Both picking and typing a party refresh the Prepared list.
    connect(PcmbParty, &QComboBox::editTextChanged, this, [this] { refresh(Tab::Prepared); });
    connect(pcmbBank, &QComboBox::activated, this, [this] { refresh(Tab::Prepared); });
    connect(cmd11, &QPushButton::clicked, this, [this] { cmd11_Click(); });
    // Find
    connect(txtCno, &QLineEdit::returnPressed, this, [this] { cmbFind_Click(); });
    connect(cmbFind, &QPushButton::clicked, this, [this] { cmbFind_Click(); });
    // Security Cheque
    for (QComboBox* box : {cmbSComp, cmbSbank}) {
        connect(box, &QComboBox::editTextChanged, this, [this] { refresh(Tab::Security); });
        connect(box, &QComboBox::activated, this, [this] { refresh(Tab::Security); });
    }
    connect(DTS1, &QDateEdit::dateChanged, this, [this] { refresh(Tab::Security); });
    connect(DTS2, &QDateEdit::dateChanged, this, [this] { refresh(Tab::Security); });
    connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });

    // Type-ahead is given to these six boxes only; cmbUser and the Security boxes do not get it.
    for (QComboBox* box : {Combo1, Combo2, Combo3, Combo4, pcmbBank, PcmbParty})
        pv::installTypeAhead(box);
}

frmRep::~frmRep() = default;

void frmRep::Form_Load()
{
    // While loading_ is set, refresh and FrameTab1_Click return at once, so the many box and tab
    // changes below cause no queries. Only the single cmd2_Click at the end runs one.
    loading_ = true;
    pv::SessionState& s = pv::session();
    pv::applyLanguage(s.uiLanguageIndex, *this);
    // In Arabic the filters read from the right, as the grid does.
    if (s.uiLanguage == QLatin1String("Arabic") && FrameTab1->layoutDirection() != Qt::RightToLeft) {
        FrameTab1->setLayoutDirection(Qt::RightToLeft);
        for (int t = 0; t < FrameTab1->count(); ++t)
            new MirroredPage(FrameTab1->widget(t));
    }
    for (QDateEdit* box : {PDt, dt, dt1, dt2})
        box->setDisplayFormat(s.stdDateFormat);
    FG->setRows(3);
    // fillLists reads through the main connection, so it is opened first.
    pv::openMainConnection(pv::Spare::Take);
    fillLists();

    setText(Combo1, allText());
    firstItem(Combo2);
    setText(Combo3, allText());
    {
        const QSignalBlocker quiet(cmbUser);
        // A non-admin sees only their own cheques: the user box is fixed to their name and
        // disabled.
        if (!pv::rights::isAdmin(s.curUserType)) {
            setText(cmbUser, s.curUserName);
            cmbUser->setEnabled(false);
        } else {
            setText(cmbUser, allText());
        }
    }
    firstItem(Combo4);
    firstItem(cmbSComp);
    firstItem(cmbSbank);
    firstItem(pcmbBank);
    setText(PcmbParty, allText());
    cmbStatus->setCurrentIndex(0);
    setText(cmbStat, QStringLiteral("Prepared"));
    // The amounts follow the account the Interval box starts on, before it
    // is set to "All".
    s.regDec = subUnitsOf(Combo4->currentText());

    {
        // With signals blocked, choosing the Interval tab does not call FrameTab1_Click. The tab
        // texts are taken from the cap labels that the language step may have changed.
        const QSignalBlocker quiet(FrameTab1);
        FrameTab1->setCurrentIndex(1);
        for (int i = 0; i < 5; ++i)
            FrameTab1->setTabText(i, cap[i]->text());
    }
    setText(Combo4, allText());
    const QDate today = QDate::currentDate();
    // The Interval tab opens on the range openingFilter derives from today's date.
    const Interval opening = openingFilter(today);
    setDate(dt, today);
    setDate(dt1, opening.from);
    setDate(dt2, opening.to);
    setDate(PDt, today);
    setDate(DTS1, undatedSecurityDate());
    setDate(DTS2, undatedSecurityDate());
    pv::applyTheme(*this, Picture1, s.curTheme);
    // Centres the window on the primary screen's available area, when there is one.
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Cleared before the one refresh, which loads the Interval tab the window opens on.
    loading_ = false;
    cmd2_Click();
}

void frmRep::Form_Activate()
{
    // The grid's selected text takes the strip's themed background colour.
    FG->setForeColorSel(Picture1->palette().color(QPalette::Window));
    if (pv::session().uiLanguage == QLatin1String("Arabic"))
        FG->setLayoutDirection(Qt::RightToLeft);
}

void frmRep::Form_Unload(bool& cancel)
{
    (void)cancel;
    // The print run is stopped before the window goes. The grid's column widths are saved under
    // the window's name.
    printRun_->stop();
    pv::saveGridWidths(FG, QStringLiteral("frmRep"));
}

void frmRep::fillLists()
{
    pv::db::Connection& con = pv::db::mainCon();
    const qint64 comp = pv::session().curCompAutokey;
    QString error;
    const QStringList accounts = accountLabels(con, comp, &error);
    // The account boxes of the Day Wise and Interval tabs have "All" and are sorted. The Prepared
    // box has no "All", so a bank is always chosen there.
    fill(Combo2, accounts, true, true);
    fill(Combo4, accounts, true, true);
    fill(pcmbBank, accounts, false, true);
    // The Security Cheque tab's account box lists the accounts too, so its
    // filter can be chosen rather than typed.
    fill(cmbSbank, accounts, true, false);
    // The process's sorted list of the payees (read again only where it
    // changed); the boxes share its texts.
    const pv::payees::PayeeListPtr list = pv::payees::currentPayees();
    // With no payee list the payee boxes hold only "All".
    QStringList payees = list ? list->boxNames() : QStringList();
    fill(cmbSComp, payees, true, false);
    // "All" among them where it sorts.
    payees.insert(std::lower_bound(payees.cbegin(), payees.cend(), allText(), pv::lessWithoutCase) - payees.cbegin(),
                  allText());
    // withAll is false because "All" is already in place.
    for (QComboBox* box : {Combo1, Combo3, PcmbParty})
        fill(box, payees, false, false);
    fill(cmbUser, userNames(con, comp, &error), true, false);
}

void frmRep::Combo2_Click()
{
    // The shown amounts take their number of decimals from the account just chosen.
    pv::session().regDec = subUnitsOf(Combo2->currentText());
    refresh(Tab::DayWise);
}

void frmRep::Combo4_Click()
{
    pv::session().regDec = subUnitsOf(Combo4->currentText());
    refresh(Tab::Interval);
}

void frmRep::cmd1_Click() { refresh(Tab::DayWise); }
void frmRep::cmd2_Click() { refresh(Tab::Interval); }
void frmRep::cmd11_Click() { refresh(Tab::Prepared); }
void frmRep::cmbFind_Click() { refresh(Tab::Find); }
void frmRep::Command7_Click() { refresh(Tab::Security); }

void frmRep::FrameTab1_Click()
{
    if (loading_)
        return;
    // The shown tab is matched by its caption text, and the matching cap index is used as the Tab.
    // This needs the cap labels in the same order as the Tab values.
    const QString shown = FrameTab1->tabText(FrameTab1->currentIndex());
    for (int i = 0; i < cap.size(); ++i) {
        if (cap[i]->text() != shown)
            continue;
        // On the Prepared tab the bank box starts on the bank of the account selected elsewhere,
        // when there is one.
        if (i == 2) {
            const qint64 key = pv::selectedAccountKey();
            if (key != 0)
                setText(pcmbBank, pv::getAccBank(key));
        }
        refresh(Tab(i));
        return;
    }
}

void frmRep::refresh(Tab tab)
{
    // Only the last tab asked for while a refresh runs is kept in pending_: two requests made
    // meanwhile run one query, for the later one.
    if (loading_)
        return;
    // A refresh asked for while one runs (an event let through while the
    // grid repaints, a key typed meanwhile) runs once after it, never inside.
    if (refreshing_) {
        pending_ = tab;
        return;
    }
    // The clerk's pick is the same cheque in the list read anew, when it
    // shows it: the next action takes it, never the row at its place.
    const std::optional<Picked> pick = picked();
    offListPick_.reset();
    refreshing_ = true;
    // A list read anew while Print Selected runs (a Delete, Refresh, a tab)
    // keeps the run's marks on their cheques, and the run goes on at the
    // first row it has not examined: what the clerk marked is printed, or
    // named at the run's end, never dropped unsaid.
    // The run holds meanwhile: no step examines a list half read.
    std::optional<pv::TimedPrintRun::Held> held;
    // Held until the function returns, after the marks are put back and the pick is restored.
    if (printing())
        held.emplace(*printRun_);
    // Each mark with the cheque as the list read it when marked: a mark is
    // carried only onto the same cheque stored the same, so that the run
    // never prints what was changed meanwhile; what another window did to
    // the places the grid shows changes nothing.
    struct Marked {
        Listed was;
        QString named;
    };
    std::map<qint64, Marked> marked;
    // The time the old list was read; notAsListed gets it to say why a cheque no longer matches.
    const qint64 markedAt = listedAt_;
    if (printing())
        for (int r = 2; r <= FG->rows() - 3 && r < listed_.size(); ++r) {
            const qint64 key = listed_[r].key;
            if (isMarked(r) && !examinedByRun_.contains(key))
                marked[key] = {listed_[r], rowNamed(r)};
        }
    // A refresh asked for during this one is set in pending_ and run here, one after the other,
    // until none is left.
    runRefresh(tab);
    while (pending_) {
        const Tab next = *pending_;
        pending_.reset();
        runRefresh(next);
    }
    if (printing()) {
        for (int r = 2; r <= FG->rows() - 3 && r < listed_.size(); ++r) {
            const auto m = marked.find(listed_[r].key);
            if (m == marked.end())
                continue;
            // The mark comes back only when the cheque reads exactly as it did when it was marked
            // and can still be marked. Otherwise the cause is noted under the row's name as it
            // read then.
            if (m->second.was == listed_[r] && markable(r)) {
                FG->setCellBackColor(r, colNo, markColour());
            } else {
                const Cause why = notAsListed(m->second.was, listed_[r], markedAt);
                note(m->first, why.said, m->second.named + why.words);
            }
            marked.erase(m);
        }
        // These marks found no row in the new list. noteOwnLeaf gets the first chance to account
        // for each; the rest are noted as not printed.
        for (const auto& [key, m] : marked)
            if (!noteOwnLeaf(key, m.named))
                note(key, Said::NotPrinted,
                     m.named + QStringLiteral(": it is not in the list read again while the run printed. Nothing "
                                              "was printed."));
        // The run resumes at the first row whose key is set and not yet examined. Row 1 holds no
        // key, so it is skipped. When no row qualifies, printRow ends at FG->rows().
        printRow = 1;
        for (qint64 key = 0; printRow < FG->rows(); ++printRow) {
            key = FG->textMatrix(printRow, colKey).toLongLong();
            if (key != 0 && !examinedByRun_.contains(key))
                break;
        }
    }
    if (pick)
        pickAgain(pick->key);
    refreshing_ = false;
}

// Finds the cheque among the data rows and makes its No cell current. It returns false when the
// new list does not show that cheque, and leaves the current row as it is.
bool frmRep::pickAgain(qint64 key)
{
    for (int r = 2; r <= FG->rows() - 3 && r < listed_.size(); ++r)
        if (listed_[r].key == key) {
            FG->setRow(r);
            FG->setCol(colNo);
            return true;
        }
    return false;
}

QString frmRep::rowNamed(int row) const
{
    // For example "3. 000123 <bank> <party>": the row's number, the cheque number, the bank and
    // the party.
    return QStringLiteral("%1. %2 %3 %4").arg(FG->textMatrix(row, colNo), FG->textMatrix(row, colNumber),
                                             FG->textMatrix(row, colBank), FG->textMatrix(row, colParty));
}

void frmRep::runRefresh(Tab tab)
{
    // Every query is built for the session's viewer.
    const Viewer v = sessionViewer();
    switch (tab) {
    case Tab::DayWise: {
        FG->setRows(3);
        const DayWise f{dt->date(), textFilter(Combo1->currentText()), accountFilter(Combo2->currentText())};
        adfg1(listQuery(v, f), broughtForwardQuery(v, f));
        break;
    }
    case Tab::Interval: {
        FG->setRows(3);
        const Interval f{dt1->date(), dt2->date(), textFilter(Combo3->currentText()),
                         accountFilter(Combo4->currentText()), textFilter(cmbStatus->currentText()),
                         textFilter(cmbUser->currentText())};
        adfg1(listQuery(v, f), broughtForwardQuery(v, f));
        break;
    }
    case Tab::Prepared: {
        // Only this tab leaves the row count as it is and asks adfg1 to lay out the window. setfg
        // resets the rows in every case anyway.
        const Prepared f{PDt->date(), textFilter(PcmbParty->currentText()), accountFilter(pcmbBank->currentText()),
                         textFilter(cmbStat->currentText())};
        // A new list carries no print marks: each refill starts unmarked
        // (but for a running Print Selected's, which refresh puts back).
        // The window's layout sizes the status column before the grid shows.
        adfg1(listQuery(v, f), std::nullopt, true);
        break;
    }
    case Tab::Find: {
        FG->setRows(1);
        const auto number = chequeNumberOf(txtCno->text());
        // A text that is not a cheque number clears the field and runs no query, so the grid keeps
        // its single row.
        if (!number) {
            txtCno->clear();
            return;
        }
        // The number is shown zero-padded to six digits: 123 becomes 000123.
        txtCno->setText(QStringLiteral("%1").arg(*number, 6, 10, QLatin1Char('0')));
        adfg1(findQuery(v, *number), std::nullopt);
        break;
    }
    case Tab::Security: {
        FG->setRows(3);
        const Security f{DTS1->date(), DTS2->date(), textFilter(cmbSComp->currentText()),
                         accountFilter(cmbSbank->currentText())};
        adfg1(listQuery(v, f), std::nullopt);
        break;
    }
    }
}

void frmRep::setfg()
{
    // The list is rebuilt from scratch: the list of rows read and the run's row are cleared
    // together with the grid.
    listed_.clear();
    runRow_ = -1;
    FG->clear();
    FG->setCols(columnCount);
    // Row 0 holds the headings and row 1 the brought-forward figures; data rows start at row 2.
    FG->setRows(2);
    FG->setBackColorBkg(Qt::white);
    FG->setRowHeight(0, 350);
    FG->setRowHeightMin(300);
    FG->setFormatString(lbl1->text());
    // Widths in twips, indexed by column from colKey to colUser. A width of -1 leaves that column
    // as the format string made it, and a width of 1 all but hides the column.
    const int widths[] = {1, 500, 1200, 2500, 1200, 2500, -1, 1, 1500, 1, 1, 1500};
    for (int c = colKey; c <= colUser; ++c)
        if (widths[c] >= 0)
            FG->setColWidth(c, widths[c]);
    fitStatusColumn();
}

void frmRep::fitStatusColumn()
{
    // Does nothing before the grid has a status column.
    if (FG->cols() <= colStatus)
        return;
    int used = 0;
    for (int c = 0; c < colStatus; ++c)
        used += FG->colWidth(c);
    const QFontMetrics metrics(FG->font());
    int widest = metrics.horizontalAdvance(FG->textMatrix(0, colStatus));
    // From index 1, so "All" is left out of the widest status text.
    for (int i = 1; i < cmbStatus->count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(cmbStatus->itemText(i)));
    const int least = pv::pxToTwips(widest + 2 * metrics.averageCharWidth());
    const int rest = pv::pxToTwips(FG->view()->viewport()->width()) - used;
    // The status column takes the rest of the viewport, but never less than its widest text plus
    // two average characters. Example: with 9000 twips used of 12000, it gets 3000, unless its
    // text needs more.
    FG->setColWidth(colStatus, std::max(rest, least));
}

// Colours every column of the row, the brought-forward and Total rows among them.
void frmRep::setCol(int row, const QColor& colour)
{
    for (int c = 0; c < columnCount; ++c)
        FG->setCellBackColor(row, c, colour);
}

void frmRep::showError(const QString& error)
{
    message(error, pv::dlg::Buttons::Ok, pv::dlg::Icon::Critical);
}

pv::dlg::Answer frmRep::message(const QString& text, pv::dlg::Buttons buttons, pv::dlg::Icon icon)
{
    // The print run is held while the message box is open and goes on once it closes.
    const pv::TimedPrintRun::Held held(*printRun_);
    return pv::dlg::msgBox(text, buttons, {}, icon, this);
}

namespace {

// A cell's text built in place, for fills of many rows: no string of its own
// per cell.
class CellText {
public:
    // Three decimals when the sub-units are 1000, two otherwise. Each view points into buf_ and is
    // valid only until the next call on the same CellText, so it must be handed over before the
    // next one is made.
    QStringView amount(Currency c, int subUnits) { return view(c.write(buf_, subUnits == 1000 ? 3 : 2, false)); }
    QStringView total(Currency c) { return view(c.write(buf_, 3, true)); }
    QStringView number(qint64 n, int width = 0)
    {
        // Negative numbers go through a QString kept in other_; non-negative ones are written
        // straight into buf_.
        if (n < 0)
            return keep(QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0')));
        return pv::digitsText(quint64(n), buf_, width);
    }
    // dd-MM-yyyy; empty for no date.
    QStringView day(const QDate& d)
    {
        if (!d.isValid())
            return {};
        int y = 0, m = 0, dd = 0;
        d.getDate(&y, &m, &dd);
        // Only four-digit years are written digit by digit. Any other year is left to QDate's own
        // formatting.
        if (y < 1 || y > 9999)
            return keep(d.toString(QStringLiteral("dd-MM-yyyy")));
        // Ten characters: the two day digits, a dash, the two month digits, a dash and the four
        // year digits. A -1 in parts stands for a dash.
        const int parts[] = {dd / 10, dd % 10, -1, m / 10, m % 10, -1, y / 1000, y / 100 % 10, y / 10 % 10, y % 10};
        for (int i = 0; i < 10; ++i)
            buf_[i] = parts[i] < 0 ? u'-' : char16_t(u'0' + parts[i]);
        return view(10);
    }

private:
    QStringView view(qsizetype n) const { return QStringView(buf_, n); }
    // other_ holds the string, so the returned view stays valid until the next call that keeps a
    // string.
    QStringView keep(const QString& s)
    {
        other_ = s;
        return other_;
    }
    char16_t buf_[Currency::maxText];
    QString other_;
};

} // namespace

void frmRep::adfg1(const Query& list, const std::optional<Query>& broughtForward, bool layout)
{
    // Recorded before the query, so that refresh can compare a cheque as marked with when this
    // list was read.
    listedAt_ = moment();
    pv::db::Connection& con = pv::db::mainCon();
    const int regDec = pv::session().regDec;
    // The grid is not redrawn while it fills. Redrawing comes back on only after the totals and
    // the layout are done.
    FG->setRedraw(false);
    setfg();
    QString error;
    CellText text;
    if (broughtForward) {
        const auto bf = readBroughtForward(con, *broughtForward, &error);
        FG->setTextMatrix(1, colParty, lblBF->text());
        // With no brought-forward figures the row shows only its caption, and its amount cells
        // stay empty.
        if (bf && bf->any) {
            FG->setTextMatrixView(1, colReceived, text.amount(bf->amtRec, regDec));
            FG->setTextMatrixView(1, colIssued, text.amount(bf->amt, regDec));
        }
    }
    setCol(1, sumRowColour());
    int r = 2;
    if (error.isEmpty())
        forEachRow(
            con, list,
            [&](const Row& c) {
                // The grid grows by doubling while the rows arrive.
                if (r >= FG->rows())
                    FG->setRows(std::max(64, FG->rows() * 2));
                FG->setTextMatrixView(r, colKey, text.number(c.key));
                FG->setTextMatrixView(r, colNo, text.number(r - 1));
                FG->setTextMatrixView(r, colEntryDate, text.day(c.odate));
                FG->setTextMatrixView(r, colParty, c.party);
                FG->setTextMatrixView(r, colChequeDate, text.day(c.cdate));
                FG->setTextMatrix(r, colBank, c.bank);
                FG->setTextMatrixView(r, colNumber, text.number(c.cno, 6));
                FG->setTextMatrixView(r, colReceived, text.amount(c.amtRec, regDec));
                FG->setTextMatrixView(r, colIssued, text.amount(c.amt, regDec));
                if (r >= listed_.size())
                    listed_.resize(FG->rows());
                listed_[r] = {c.key, c.cno, c.party, c.bank, c.status, c.cdate, c.amt, c.amtRec};
                FG->setTextMatrix(r, colRef, c.ref);
                FG->setTextMatrix(r, colUser, c.user);
                FG->setTextMatrix(r, colStatus, c.status);
                ++r;
            },
            &error);
    // A list that failed or was refused is not shown, nor any figure: no
    // brought-forward row and no Total row, which would read 0.
    if (!error.isEmpty()) {
        // Only the heading row remains. fitted_ is set so that no too-large message is added to
        // the error.
        r = 1;
        fitted_ = true;
    }
    FG->setRows(r);
    listed_.resize(std::min<qsizetype>(listed_.size(), r));
    if (error.isEmpty())
        doCal();
    // Sized while the grid is not drawn: it paints once, at its final size.
    if (layout)
        Form_Resize();
    FG->setRedraw(true);
    if (!fitted_)
        showError(pv::store::tooLargeText());
    if (!error.isEmpty())
        showError(error);
    // Queued events run here. A refresh they start while a refresh is running is caught by
    // refreshing_ and queued.
    QApplication::processEvents();
}

void frmRep::doCal()
{
    // The running balance starts at row 1, so the brought-forward row counts.
    const int last = FG->rows() - 1;
    Currency balance, received, issued;
    bool fits = true;
    auto add = [&fits](Currency& to, std::optional<Currency> v) {
        if (v)
            to = *v;
        else
            fits = false;
    };
    CellText text;
    // Every balance is written before the grid is shown again: one redraw,
    // not one per cell.
    const bool shown = FG->redraw();
    FG->setRedraw(false);
    // The balance builds row by row: with 100 received brought forward and a row issuing 30, the
    // balances read 100 and then 70. It stops at the first unreadable cell or overflow, and rows
    // after that get no balance.
    for (int r = 1; r <= last && fits; ++r) {
        // A cell beyond what an amount reads is beyond the total too.
        const std::optional<Currency> in = cellAmount(FG->textView(r, colReceived));
        const std::optional<Currency> out = cellAmount(FG->textView(r, colIssued));
        if (!in || !out) {
            fits = false;
            break;
        }
        add(balance, pv::store::add(balance, *in));
        add(balance, pv::store::subtract(balance, *out));
        add(received, pv::store::add(received, *in));
        add(issued, pv::store::add(issued, *out));
        FG->setTextMatrixView(r, colBalance, text.total(balance));
    }
    // The Total row comes after the last data row, followed by one spare row.
    const int total = last + 1;
    FG->setRows(total + 2);
    FG->setTextMatrix(total, colParty, lblTot->text());
    if (fits) {
        FG->setTextMatrix(total, colReceived, totalText(received));
        FG->setTextMatrix(total, colIssued, totalText(issued));
        // The net is worked out from the totals as written in the cells, so the balance matches
        // the figures shown.
        const auto net = pv::store::subtract(cellValue(FG->textView(total, colReceived)),
                                             cellValue(FG->textView(total, colIssued)));
        if (net)
            FG->setTextMatrix(total, colBalance, totalText(*net));
    }
    setCol(total, sumRowColour());
    // refresh and adfg1 read this: false means the totals were not written.
    fitted_ = fits;
    FG->setRedraw(shown);
    // A message only when the grid was being drawn; adfg1 shows its own after redraw when fitted_
    // is false.
    if (!fits && shown)
        showError(pv::store::tooLargeText());
}

void frmRep::Command4_Click()
{
    pv::Forms::unload<frmRep>();
}

void frmRep::resizeEvent(QResizeEvent* e)
{
    Window::resizeEvent(e);
    Form_Resize();
}

void frmRep::Form_Resize()
{
    // The frame's size is in twips, because every offset below is in twips.
    const int W = pv::pxToTwips(frameGeometry().width());
    const int H = pv::pxToTwips(frameGeometry().height());
    Picture1->setGeometry(0, height() - pv::twipsToPx(615), width(), pv::twipsToPx(615));
    // The tab control and the grid are resized only when the window is large enough to leave them
    // a positive size.
    if (W - 300 > 0)
        FrameTab1->resize(pv::twipsToPx(W - 300), FrameTab1->height());
    if (W - 450 > 0 && H - 3500 > 0)
        FG->resize(pv::twipsToPx(W - 450), pv::twipsToPx(H - 3500));
    fitStatusColumn();
    if (H - 1700 > 0)
        lblRef->move(lblRef->x(), pv::twipsToPx(H - 1700));
    Image1->resize(width(), Image1->height());
    // The buttons are placed from the right edge leftward, 1400 twips apart: with W at 12495,
    // Close sits at 10845, Delete at 9445 and To Excel at 8045.
    int left = W - 1400 - 250;
    for (QPushButton* b : {Command4, Command3, Command9, Command8, Command5}) {
        b->move(pv::twipsToPx(left), b->y());
        left -= 1400;
    }
    // Command6 sits just above the strip at the left edge.
    Command6->move(0, height() - pv::twipsToPx(615 + 195));
}

void frmRep::refreshShownTab()
{
    const QString shown = FrameTab1->tabText(FrameTab1->currentIndex());
    // Compares only the first four captions. Any other tab text, the Security caption among them,
    // refreshes the Security tab.
    for (int i = 0; i < 4; ++i)
        if (cap[i]->text() == shown) {
            refresh(Tab(i));
            return;
        }
    refresh(Tab::Security);
}

namespace pv::reg {

void installRegisterWindow()
{
    // The register's first opening after a login is prepared once a login
    // hands over, however often the opener is installed.
    static const bool prepared = (pv::startup::addPreparation([] { prepareOpening(); }), true);
    Q_UNUSED(prepared);
    pv::cheque::setRegisterOpener([](QWidget* owner) {
        // A new window is shown first. An open one is brought to the front and activated instead
        // of being opened again.
        const bool open = pv::Forms::isLoaded<frmRep>();
        frmRep& w = pv::form<frmRep>();
        if (!open)
            w.showModeless(owner);
        w.show();
        w.raise();
        w.activateWindow();
    });
}

} // namespace pv::reg
