/*
 * Shows the current company's accounts in a grid, with a search list of all its accounts and
 * buttons to select, add, edit and close. installAccountWindows registers it with the cheque
 * window in two ways. As a management window, its Select button is disabled. As a modal picker,
 * its Add and Edit buttons are disabled and a chosen key goes into session().pickedAccAutokey.
 * session().listRow keeps the chosen grid row, and Form_Activate restores it each time the window
 * comes back. The "Show All" box's state is stored in the settings and decides whether inactive
 * accounts are listed.
 */
#include "masterdata/frmAccList.h"

#include <QShortcut>
#include <algorithm>

#include "chequewindow/frmMain.h"
#include "chequewindow/menuwindows.h"
#include "core/lang.h"
#include "core/session.h"
#include "core/theme.h"
#include "data/connection.h"
#include "masterdata/accountstore.h"
#include "masterdata/frmAccount.h"
#include "masterdata/frmCompLst.h"
#include "masterdata/frmPartyLst.h"
#include "masterdata/frmPChange.h"
#include "masterdata/frmUser.h"
#include "masterdata/placement.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "platform/settings.h"

namespace {

using pv::place;

// colKey holds the account key that every action reads; columnCount, 8, is the grid's column
// count.
enum Column { colKey, colNumber, colCode, colBank, colAccNo, colActive, colSpare, colLast, columnCount };

} // namespace

frmAccList::frmAccList() : Window(QStringLiteral("frmAccList"))
{
    setWindowTitle(QStringLiteral("Account List"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(pv::twipsToPx(8760), pv::twipsToPx(5280));
    setFont(pv::fonts::makeFont(QStringLiteral("MS Sans Serif"), 8.25));

    Frame1 = place(new QGroupBox(this), "Frame1", 120, 0, 8535, 625);
    Label1 = place(new QLabel(QStringLiteral("Search"), Frame1), "Label1", 120, 240, 1695, 255);
    Combo1 = place(new QComboBox(Frame1), "Combo1", 1920, 240, 3255, 315);
    Command5 = place(new QPushButton(QStringLiteral("Find"), Frame1), "Command5", 5400, 240, 1215, 345);

    FG = place(new pv::Grid(this), "FG", 120, 720, 8535, 3855);

    Picture1 = place(new QFrame(this), "Picture1", 0, 5280 - 660, 8760, 660);
    Picture1->setAutoFillBackground(true);
    Image1 = place(new QFrame(Picture1), "Image1", 0, 0, 8760, 45);
    Image1->setFrameShape(QFrame::HLine);
    chkAll = place(new QCheckBox(QStringLiteral("Show All"), Picture1), "chkAll", 120, 240, 1935, 255);
    Command4 = place(new QPushButton(QStringLiteral("&Select"), Picture1), "Command4", 2280, 160, 1455, 375);
    Command3 = place(new QPushButton(QStringLiteral("&Add New"), Picture1), "Command3", 3840, 160, 1455, 375);
    Command2 = place(new QPushButton(QStringLiteral("&Edit"), Picture1), "Command2", 5400, 160, 1455, 375);
    Command1 = place(new QPushButton(QStringLiteral("&Close"), Picture1), "Command1", 6960, 160, 1455, 375);

    // Both labels stay hidden: lbl1's text is Command4's message and lbl2's text is the grid's
    // header format in setfg.
    lbl1 = place(new QLabel(QStringLiteral("Select an account in the list first."), this), "lbl1", 0, 0, 0, 0);
    lbl2 = place(new QLabel(QStringLiteral("<|^No|<Bank Code|<Bank Name|<Account No|^Active|            |"), this),
                 "lbl2", 0, 0, 0, 0);
    lbl1->hide();
    lbl2->hide();

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape clicks Close, so it also runs Command1_Click's refresh of the bank menu.
    connect(escape, &QShortcut::activated, Command1, &QPushButton::click);

    connect(chkAll, &QCheckBox::toggled, this, [this] { chkAll_Click(); });
    // activated fires only on a user's choice, so addCombo's reset to no entry does not move the
    // grid.
    connect(Combo1, &QComboBox::activated, this, [this] { Combo1_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(FG, &pv::Grid::gridDoubleClicked, this, [this] { FG_DblClick(); });
}

void frmAccList::Form_Load()
{
    pv::centreOnScreen(this);
    pv::applyTheme(*this, Picture1, pv::session().curTheme);
    pv::applyLanguage(pv::session().uiLanguageIndex, *this);
    // The connection is opened before addFG reads the accounts.
    pv::openMainConnection();
    addFG();
    FG->setRow(0);
    // Ticking the box from the stored state runs its Click, which refills.
    chkAll->setChecked(pv::settings::getSetting("Quelvar", "SecShow", "Key", QStringLiteral("1")).toInt() == 1);
}

void frmAccList::Form_Activate()
{
    // Refilled on each activation, so changes made in the account window appear when the list
    // comes back.
    addFG();
    addCombo();
    const int r = pv::session().listRow;
    // The saved row is selected only when the grid accepts it as a row it has.
    if (FG->setRow(r)) {
        FG->setCol(0);
        FG->setColSel(FG->cols() - 1);
        FG->setTopRow(r);
    }
    QPalette frame = Frame1->palette();
    // The search frame takes the window's own background colour.
    frame.setColor(QPalette::Window, palette().color(QPalette::Window));
    Frame1->setPalette(frame);
    // White on the strip's colour: a check box fills its background with
    // its Button colour, and the caption is drawn in either text colour
    // depending on the style, so all four follow.
    QPalette box = chkAll->palette();
    const QColor strip = Picture1->palette().color(QPalette::Window);
    box.setColor(QPalette::Window, strip);
    box.setColor(QPalette::Button, strip);
    box.setColor(QPalette::WindowText, Qt::white);
    box.setColor(QPalette::ButtonText, Qt::white);
    chkAll->setPalette(box);
    chkAll->setAutoFillBackground(true);
}

void frmAccList::setfg()
{
    // Resets the grid to its header row alone; addFG then sets the real row count.
    FG->setCols(columnCount);
    FG->setBackColorBkg(Qt::white);
    FG->setRows(1);
    FG->setRowHeight(0, 300);
    FG->setFormatString(lbl2->text());
    // The key column is 1 wide, which keeps keys out of sight; colActive and colSpare keep the
    // widths the grid gives them.
    const int widths[] = {1, 600, 1500, 2800, 2200};
    for (int c = colKey; c <= colAccNo; ++c)
        FG->setColWidth(c, widths[c]);
    FG->setColWidth(colLast, 800);
}

void frmAccList::addFG()
{
    setfg();
    // Inactive accounts are included only while "Show All" is ticked.
    const auto rows = pv::accounts::listAccounts(pv::session().curCompAutokey, chkAll->isChecked());
    FG->setRedraw(false);
    // One header row plus one per account: account i goes to row i + 1, and the number column
    // shows that row.
    FG->setRows(int(rows.size()) + 1);
    for (int i = 0; i < rows.size(); ++i) {
        const auto& a = rows[i];
        const int r = i + 1;
        FG->setTextMatrix(r, colKey, QString::number(a.accAutokey));
        FG->setTextMatrix(r, colNumber, QString::number(r));
        FG->setTextMatrix(r, colCode, a.bankCode);
        FG->setTextMatrix(r, colBank, a.bank);
        FG->setTextMatrix(r, colAccNo, a.accNo);
        FG->setTextMatrix(r, colActive, a.active ? QStringLiteral("Yes") : QStringLiteral("No"));
    }
    FG->setRedraw(true);
}

void frmAccList::addCombo()
{
    Combo1->clear();
    // Unlike the grid, the search list always holds inactive accounts too; choosing one that is
    // not shown leaves the grid's selection unchanged.
    auto accounts = pv::accounts::listAccounts(pv::session().curCompAutokey, true);
    // The list keeps its entries in alphabetical order, letter case aside.
    std::stable_sort(accounts.begin(), accounts.end(), [](const auto& a, const auto& b) {
        return a.accBank.compare(b.accBank, Qt::CaseInsensitive) < 0;
    });
    for (const auto& a : accounts)
        Combo1->addItem(a.accBank, a.accAutokey);
    // No entry is chosen, so Find does nothing until the user picks one.
    Combo1->setCurrentIndex(-1);
}

void frmAccList::chkAll_Click()
{
    // Stored as "1" or "0"; Form_Load reads it back to tick the box.
    pv::settings::saveSetting("Quelvar", "SecShow", "Key", chkAll->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    addFG();
}

void frmAccList::Combo1_Click()
{
    // Both sides are decimal texts of the same qint64 key, so the comparison is a text comparison.
    const QString key = Combo1->currentData().toString();
    for (int r = 1; r < FG->rows(); ++r) {
        if (FG->textMatrix(r, colKey) == key) {
            FG->setRow(r);
            FG->setCol(0);
            FG->setColSel(FG->cols() - 1);
            FG->setTopRow(r);
            return;
        }
    }
}

void frmAccList::Command5_Click()
{
    if (Combo1->currentText().isEmpty() || Combo1->currentIndex() < 0)
        return;
    const qint64 key = Combo1->currentData().toLongLong();
    // The grid's current row is saved, not the search entry's position.
    pv::session().listRow = FG->row();
    if (pickerMode())
        pick(key);
    else
        edit(key);
}

void frmAccList::Command2_Click()
{
    const int r = FG->row();
    // Row 0 is the header, so the button does nothing without a selected account.
    if (r <= 0)
        return;
    pv::session().listRow = r;
    edit(FG->textMatrix(r, colKey).toLongLong());
}

void frmAccList::Command3_Click()
{
    // Opens the account window with no key, for a new account.
    pv::form<frmAccount>().showModeless();
}

void frmAccList::Command4_Click()
{
    const int r = FG->row();
    if (r <= 0) {
        pv::dlg::msgBox(lbl1->text());
        return;
    }
    pick(FG->textMatrix(r, colKey).toLongLong());
}

void frmAccList::FG_DblClick()
{
    const int r = FG->row();
    // A double click only picks; in any other mode it does nothing.
    if (!pickerMode() || r <= 0)
        return;
    pv::session().listRow = r;
    pick(FG->textMatrix(r, colKey).toLongLong());
}

void frmAccList::Command1_Click()
{
    close();
    // Accounts made active or inactive or renamed meanwhile show in the
    // cheque window's bank menu as they now are.
    if (pv::Forms::isLoaded<frmMain>())
        pv::form<frmMain>().admenu();
}

void frmAccList::pick(qint64 accAutokey)
{
    // The picker reads this key after its modal showModal returns.
    pv::session().pickedAccAutokey = accAutokey;
    close();
}

void frmAccList::edit(qint64 accAutokey)
{
    frmAccount& w = pv::form<frmAccount>();
    // The key reaches the account window as lblRef's text. When getDetails fails, the window is
    // unloaded so that the next open starts fresh.
    w.lblRef->setText(QString::number(accAutokey));
    if (!w.getDetails()) {
        pv::Forms::unload<frmAccount>();
        return;
    }
    w.showModeless();
}

namespace pv::masterdata {

void installAccountWindows()
{
    pv::cheque::setPeopleWindowOpener([](pv::cheque::PeopleWindow window, QWidget* owner) {
        using W = pv::cheque::PeopleWindow;
        // Each kind of people window opens modeless under the given owner.
        switch (window) {
        case W::PayeeList: pv::form<frmPartyLst>().showModeless(owner); return;
        case W::PasswordChange: pv::form<frmPChange>().showModeless(owner); return;
        case W::Users: pv::form<frmUser>().showModeless(owner); return;
        case W::Companies: pv::form<frmCompLst>().showModeless(owner); return;
        }
    });
    pv::cheque::setAccountListOpener([](QWidget* owner) {
        // Management, not picking: "&Select" is disabled.
        frmAccList& list = pv::form<frmAccList>();
        // pv::form may hand back a list that is already loaded; its Select button is disabled all
        // the same.
        list.Command4->setEnabled(false);
        list.showModeless(owner);
    });
    pv::cheque::setAccountPicker([](QWidget* owner) {
        pv::SessionState& s = pv::session();
        // Reset first, so a list closed without a pick answers 0.
        s.pickedAccAutokey = 0;
        // A list open for managing the accounts cannot pick one: it is
        // closed, and the picker opens fresh.
        if (pv::Forms::isLoaded<frmAccList>())
            pv::Forms::unload<frmAccList>();
        frmAccList& list = pv::form<frmAccList>();
        // The suffix is appended to the title the fresh list was built with.
        list.setWindowTitle(list.windowTitle() + QStringLiteral("- Select a Bank"));
        list.Command2->setEnabled(false);
        list.Command3->setEnabled(false);
        // Blocks until the list closes; pick stores the key and closes it.
        list.showModal(owner);
        // The list in picker mode is not kept for the next opener.
        pv::Forms::unload<frmAccList>();
        return s.pickedAccAutokey;
    });
}

} // namespace pv::masterdata
