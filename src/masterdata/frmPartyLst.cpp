/*
 * Builds the payee list window: a grid filled from currentPayees, a find box, and buttons for the
 * payee editor, import and delete. Form_Load and every Form_Activate call addFG, which refills
 * only when currentPayees returns a different list than shown_. Closing hides the window, detaches
 * it and closes the windows it owns; the next showEvent resets the find box, grid position and
 * focus. Each close calls Form_Unload, which refreshes the cheque window's payee list when it is
 * loaded. session().listRow keeps the row last opened with Edit, and Form_Activate selects it
 * again.
 */
#include "masterdata/frmPartyLst.h"

#include <QCloseEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QTableView>

#include "chequewindow/frmMain.h"
#include "core/controlhelpers.h"
#include "core/lang.h"
#include "core/session.h"
#include "core/theme.h"
#include "data/connection.h"
#include "masterdata/frmAddParty.h"
#include "masterdata/frmImportComp.h"
#include "masterdata/payeestore.h"
#include "masterdata/placement.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"

namespace {

using pv::place;
using pv::masterdata::tell;

// The grid's column indices. colKey holds the payee key in a 1-twip column. colSpare gets a width
// but no text.
enum Column { colKey, colNumber, colName, colActive, colSpare, columnCount };

} // namespace

frmPartyLst::frmPartyLst() : Window(QStringLiteral("frmPartyLst"))
{
    setWindowTitle(QStringLiteral("Party Name List"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(pv::twipsToPx(10650), pv::twipsToPx(6165));
    setFont(pv::fonts::makeFont(QStringLiteral("MS Sans Serif"), 8.25));

    Frame1 = place(new QGroupBox(QStringLiteral("Select Company"), this), "Frame1", 120, 0, 10395, 705);
    Label1 = place(new QLabel(QStringLiteral("Select Party Name"), Frame1), "Label1", 120, 300, 1815, 255);
    cmbComp = place(new QComboBox(Frame1), "cmbComp", 2040, 270, 5055, 315);
    cmbComp->setEditable(true);
    // Typed text searches without being added to the list as an item.
    cmbComp->setInsertPolicy(QComboBox::NoInsert);
    cmbComp->setFont(pv::fonts::makeFont(QStringLiteral("MS Sans Serif"), 8.25, true));
    Command6 = place(new QPushButton(QStringLiteral("Find"), Frame1), "Command6", 7320, 240, 1215, 375);

    FG = place(new pv::Grid(this), "FG", 120, 810, 10395, 4575);

    Picture1 = place(new QFrame(this), "Picture1", 0, 6165 - 660, 10650, 660);
    Picture1->setAutoFillBackground(true);
    Command4 = place(new QPushButton(QStringLiteral("&Import"), Picture1), "Command4", 2040, 160, 1455, 375);
    Command5 = place(new QPushButton(QStringLiteral("&Delete"), Picture1), "Command5", 3720, 160, 1455, 375);
    Command3 = place(new QPushButton(QStringLiteral("&Add New"), Picture1), "Command3", 5400, 160, 1455, 375);
    Command2 = place(new QPushButton(QStringLiteral("&Edit"), Picture1), "Command2", 7080, 160, 1455, 375);
    Command1 = place(new QPushButton(QStringLiteral("&Close"), Picture1), "Command1", 8760, 160, 1455, 375);

    // Hidden. resetGrid gives its text to the grid as the format string.
    lbl1 = place(new QLabel(QStringLiteral("<|^No|<Party Name|^Active|                                        |"), this),
                 "lbl1", 0, 0, 0, 0);
    lbl2 = place(new QLabel(QStringLiteral("Do you want to delete the selected party name?"), this), "lbl2", 0, 0, 0, 0);
    lbl1->hide();
    lbl2->hide();

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, Command1, &QPushButton::click);
    pv::installTypeAhead(cmbComp, [this](int key) {
        // Key 13 is Enter, which runs Find.
        if (key == 13)
            Command6_Click();
    });

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    connect(FG, &pv::Grid::gridDoubleClicked, this, [this] { FG_DblClick(); });
}

void frmPartyLst::Form_Load()
{
    opening();
    addFG();
}

void frmPartyLst::opening()
{
    pv::centreOnScreen(this);
    pv::applyLanguage(pv::session().uiLanguageIndex, *this);
    pv::openMainConnection();
}

void frmPartyLst::showEvent(QShowEvent* e)
{
    // closed_ is set only by closeEvent, so the reset runs on the first show after a close, not on
    // the first opening.
    if (closed_) {
        closed_ = false;
        opening();
        // Both calls are needed: -1 drops the chosen item, and the edit text has to be cleared on
        // its own.
        cmbComp->setCurrentIndex(-1);
        cmbComp->setEditText(QString());
        // Only headings, widths and colours are set again; the rows stay, so nothing is refilled
        // here.
        resetGrid();
        // As a grid filled anew: the heading row current, the second
        // column, scrolled to its top left.
        FG->setRow(0);
        FG->setCol(1);
        FG->setTopRow(1);
        FG->view()->horizontalScrollBar()->setValue(0);
        // The focus goes where a new window puts it.
        if (QWidget* focused = focusWidget())
            focused->clearFocus();
    }
    Window::showEvent(e);
}

void frmPartyLst::closeEvent(QCloseEvent* e)
{
    bool cancel = false;
    // cancel is never looked at: the close always goes ahead.
    Form_Unload(cancel);
    // The windows it opened over itself (the payee editor, the import)
    // close with it, as they did when a closing unloaded it.
    for (QWidget* owned : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Only children that are windows are closed; the window's own controls are also direct
        // children and must stay.
        if (owned->isWindow()) {
            owned->hide();
            owned->deleteLater();
        }
    }
    // Without an owner while hidden: the next opening gives it its own, as
    // a new window gets it, and closing the owner meanwhile keeps it.
    setParent(nullptr, windowFlags());
    closed_ = true;
    e->accept();
}

void frmPartyLst::Form_Activate()
{
    pv::applyTheme(*this, Picture1, pv::session().curTheme);
    addFG();
    // A kept row beyond the grid (a shorter list, or the account list's row)
    // is simply not restored.
    const int r = pv::session().listRow;
    if (FG->setRow(r)) {
        FG->setRowSel(r);
        FG->setCol(0);
        FG->setColSel(FG->cols() - 1);
        FG->setTopRow(r);
    }
}

void frmPartyLst::Form_Unload(bool& cancel)
{
    (void)cancel;
    // Added, changed and removed payees show in the cheque window at once.
    if (pv::Forms::isLoaded<frmMain>())
        pv::form<frmMain>().adcmb();
}

void frmPartyLst::setfg()
{
    // Five columns and only the heading row; addFG then sets the row count.
    FG->setCols(columnCount);
    FG->setRows(1);
    resetGrid();
}

void frmPartyLst::resetGrid()
{
    FG->setFormatString(lbl1->text());
    // Widths for colKey, colNumber, colName, colActive and colSpare, which total 10101 in a
    // 10395-wide grid.
    const int widths[] = {1, 600, 3500, 2800, 3200};
    for (int c = 0; c < columnCount; ++c)
        FG->setColWidth(c, widths[c]);
    FG->setBackColorBkg(Qt::white);
    FG->setRowHeight(0, 350);
}

void frmPartyLst::addFG()
{
    QString error;
    const pv::payees::PayeeListPtr payees = pv::payees::currentPayees(&error);
    // Shown again with the payees unchanged, the list stays as it is.
    if (payees && payees == shown_)
        return;
    // The grid is emptied before the null check, so a failed read leaves only the headings and an
    // empty find box.
    setfg();
    cmbComp->setEditText(QString());
    shown_ = payees;
    if (!payees) {
        pv::setComboItems(cmbComp, {});
        tell(error, this);
        return;
    }
    // Redraw is off while the rows are filled and turned back on after the loop.
    FG->setRedraw(false);
    FG->setRows(int(payees->rows.size()) + 1);
    const QString yes = QStringLiteral("Yes"), no = QStringLiteral("No");
    // 24 characters hold the 20 digits of the largest quint64.
    char16_t digits[24];
    for (int i = 0; i < payees->rows.size(); ++i) {
        const auto& p = payees->rows.at(i);
        const int r = i + 1;
        // digitsText takes an unsigned value, so a negative key goes through QString::number.
        if (p.key >= 0)
            FG->setTextMatrixView(r, colKey, pv::digitsText(quint64(p.key), digits));
        else
            FG->setTextMatrix(r, colKey, QString::number(p.key));
        // The No column shows the grid row, 1 for the first payee, not a stored number.
        FG->setTextMatrixView(r, colNumber, pv::digitsText(quint64(r), digits));
        FG->setTextMatrixView(r, colName, p.name);
        FG->setTextMatrixView(r, colActive, p.active ? yes : no);
    }
    FG->setRedraw(true);
    // The find box lists the names in the order of the grid.
    pv::setComboItems(cmbComp, payees->names);
    cmbComp->setCurrentIndex(-1);
}

void frmPartyLst::Command6_Click()
{
    // Searches the typed text in the current company. No match does nothing. Unlike Edit, Find
    // passes no owner and does not set listRow.
    const auto key = pv::payees::findPayee(cmbComp->currentText(), pv::session().curCompAutokey);
    if (key)
        edit(*key, nullptr);
}

void frmPartyLst::Command2_Click()
{
    const int r = FG->rowSel();
    // 0 is the heading row, and below 0 means no row is selected; neither can be edited.
    if (r <= 0)
        return;
    // Kept so that Form_Activate selects this row again when the window comes back.
    pv::session().listRow = r;
    edit(FG->textMatrix(r, colKey).toLongLong(), this);
}

void frmPartyLst::FG_DblClick()
{
    Command2_Click();
}

void frmPartyLst::Command3_Click()
{
    pv::form<frmAddParty>().showModeless();
}

void frmPartyLst::Command5_Click()
{
    const int r = FG->rowSel();
    if (r <= 0)
        return;
    if (pv::dlg::msgBox(lbl2->text(), pv::dlg::Buttons::YesNo, {}, pv::dlg::Icon::Question, this)
        != pv::dlg::Answer::Yes)
        return;
    QString error;
    // Deletes by the row's key within the current company. On failure the message is shown and the
    // grid is not refilled.
    if (!pv::payees::deletePayee(FG->textMatrix(r, colKey).toLongLong(), pv::session().curCompAutokey, &error)) {
        tell(error, this);
        return;
    }
    addFG();
}

void frmPartyLst::Command4_Click()
{
    // Opened with this window as owner.
    pv::form<frmImportComp>().showModeless(this);
}

void frmPartyLst::Command1_Click()
{
    close();
}

void frmPartyLst::edit(qint64 key, QWidget* owner)
{
    frmAddParty& editor = pv::form<frmAddParty>();
    // The key goes into lblRef before getDetails, which reads the payee from it.
    editor.lblRef->setText(QString::number(key));
    if (!editor.getDetails()) {
        // A payee that cannot be read unloads the editor instead of showing it half filled.
        pv::Forms::unload<frmAddParty>();
        return;
    }
    editor.showModeless(owner);
}
