/*
 * Shows the companies in a grid, refilled on load and on every activation, so changes made in the
 * company editor appear when the list is active again. Only users whose type is allowed
 * CompanyDetails get rows; others see just the headings. Edit, by button or by double-clicking the
 * grid, passes the selected row's key to frmCompany through its lblRef and opens it only when
 * loadData succeeds. Add New opens frmCompany directly. Both first check the same right.
 */
#include "masterdata/frmCompLst.h"

#include <QShortcut>

#include "core/lang.h"
#include "core/rights.h"
#include "core/session.h"
#include "core/theme.h"
#include "data/connection.h"
#include "masterdata/companystore.h"
#include "masterdata/frmCompany.h"
#include "masterdata/placement.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"

namespace {

using pv::place;
using pv::masterdata::tell;
using pv::rights::Command;

// The columns follow the order of the eight headings in lbl1's format string, so columnCount is 8.
// colSpare and colLast receive no text.
enum Column { colKey, colNumber, colName, colAddress, colPhone, colActive, colSpare, colLast, columnCount };

} // namespace

frmCompLst::frmCompLst() : Window(QStringLiteral("frmCompLst"))
{
    setWindowTitle(QStringLiteral("Company List"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(pv::twipsToPx(10335), pv::twipsToPx(5400));
    setFont(pv::fonts::makeFont(QStringLiteral("MS Sans Serif"), 8.25));

    FG = place(new pv::Grid(this), "FG", 120, 120, 10095, 4515);
    Picture1 = place(new QFrame(this), "Picture1", 0, 5400 - 660, 10335, 660);
    Picture1->setAutoFillBackground(true);
    Command3 = place(new QPushButton(QStringLiteral("&Add New"), Picture1), "Command3", 5040, 160, 1455, 375);
    Command2 = place(new QPushButton(QStringLiteral("&Edit"), Picture1), "Command2", 6720, 160, 1455, 375);
    Command1 = place(new QPushButton(QStringLiteral("&Close"), Picture1), "Command1", 8400, 160, 1455, 375);
    lbl1 = place(new QLabel(QStringLiteral("^Key|^No|<Company Name|<Address|<Phone|^Active          |            |"),
                            this),
                 "lbl1", 0, 0, 0, 0);
    lbl1->hide();

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, Command1, &QPushButton::click);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(FG, &pv::Grid::gridDoubleClicked, this, [this] { Command2_Click(); });
}

void frmCompLst::Form_Load()
{
    pv::centreOnScreen(this);
    pv::applyTheme(*this, Picture1, pv::session().curTheme);
    pv::applyLanguage(pv::session().uiLanguageIndex, *this);
    pv::openMainConnection();
    addFG();
}

void frmCompLst::Form_Activate()
{
    addFG();
}

// Resets the grid to the header row alone and sets widths in twips. Width 1 all but hides the
// row-number column. colActive and colSpare keep the grid's default width.
void frmCompLst::setfg()
{
    FG->setCols(columnCount);
    FG->setRows(1);
    FG->setFormatString(lbl1->text());
    FG->setRowHeight(0, 350);
    const std::pair<int, int> widths[] = {{colKey, 350},   {colNumber, 1}, {colName, 2900},
                                          {colAddress, 2800}, {colPhone, 1200}, {colLast, 800}};
    for (const auto& [c, w] : widths)
        FG->setColWidth(c, w);
    FG->setBackColorBkg(Qt::white);
}

void frmCompLst::addFG()
{
    // The grid is reset before the rights check, so a user without the right, or a failed read,
    // leaves only the headings.
    setfg();
    // Only an administrator sees the companies.
    if (!pv::rights::allows(Command::CompanyDetails, pv::session().curUserType))
        return;
    QString error;
    const auto companies = pv::companies::listCompanies(&error);
    if (!error.isEmpty()) {
        tell(error, this);
        return;
    }
    // Redraw stays off while the cells are filled and is turned back on once at the end.
    FG->setRedraw(false);
    // Row 0 is the header, so n companies need n + 1 rows. Company i goes to row i + 1, and that
    // row number is also shown as its No. For 3 companies there are 4 rows, numbered 1 to 3.
    FG->setRows(int(companies.size()) + 1);
    for (int i = 0; i < companies.size(); ++i) {
        const auto& [key, c] = companies[i];
        const int r = i + 1;
        FG->setTextMatrix(r, colKey, QString::number(key));
        FG->setTextMatrix(r, colNumber, QString::number(r));
        FG->setTextMatrix(r, colName, c.name);
        FG->setTextMatrix(r, colAddress, c.address);
        FG->setTextMatrix(r, colPhone, c.phone);
        FG->setTextMatrix(r, colActive, c.active ? QStringLiteral("Yes") : QStringLiteral("No"));
    }
    FG->setRedraw(true);
}

void frmCompLst::Command2_Click()
{
    // Unlike the silent allows in addFG, check tells the user when the right is missing.
    if (!pv::rights::check(Command::CompanyDetails, this))
        return;
    const int r = FG->row();
    // With the header row or no valid row selected, nothing opens.
    if (r <= 0 || r >= FG->rows())
        return;
    frmCompany& editor = pv::form<frmCompany>();
    // The key must be in lblRef before loadData reads the company.
    editor.lblRef->setText(FG->textMatrix(r, colKey));
    if (!editor.loadData()) {
        // If the load fails, the editor is unloaded instead of being shown with empty or stale
        // boxes.
        pv::Forms::unload<frmCompany>();
        return;
    }
    editor.showModeless(this);
}

void frmCompLst::Command3_Click()
{
    if (!pv::rights::check(Command::CompanyDetails, this))
        return;
    pv::form<frmCompany>().showModeless();
}

void frmCompLst::Command1_Click()
{
    close();
}
