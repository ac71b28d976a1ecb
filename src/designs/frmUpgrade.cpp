/*
 * Copies data from an older database file into the current company. The user picks a file and
 * password and connects: con1 opens the file into cco and fills cmbBank with the older bank names.
 * Picking an older bank lists its cheques in FG and keeps those rows in listed_. Picking a current
 * account (cmbBank1, filled from tblAccount for the current company with the account key as item
 * data) sets bankAuto and lists that account's cheques in FG1. The three copy buttons check
 * rights, the connection and the choices, ask once, then copy listed_, the designs or the payees
 * into the main connection.
 */
#include "designs/frmUpgrade.h"

#include <QEvent>
#include <QGuiApplication>
#include <functional>
#include <QLocale>
#include <QScreen>

#include "chequewindow/chequeregister.h"
#include "core/cancelbutton.h"
#include "core/lang.h"
#include "core/rights.h"
#include "core/session.h"
#include "core/theme.h"
#include "data/connection.h"
#include "designs/frmAutoFormat.h"
#include "designs/upgradecopy.h"
#include "platform/db.h"
#include "platform/dialogs.h"

using pv::twipsRect;
namespace up = pv::designs::upgrade;

namespace {

// Runs an action when the watched widget is clicked (a label has no click of its own).
class ClickWatcher : public QObject {
public:
    // Parented to the watched widget, so the watcher is deleted with it; it filters that widget's
    // events only.
    ClickWatcher(QWidget* watched, std::function<void()> action) : QObject(watched), action_(std::move(action))
    {
        watched->installEventFilter(this);
    }

protected:
    // Only a mouse button release runs the action, whatever the button; the release is consumed,
    // and all other events pass on.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::MouseButtonRelease)
            return false;
        action_();
        return true;
    }

private:
    std::function<void()> action_;
};

// The older file as the copy window's source: a file of its own, open as
// long as the copy window keeps it, whatever the upgrade window opens later.
class FileSource : public pv::designs::DesignSource {
public:
    // file_ is declared before source_, so it is built first and *file_ is valid when source_ is
    // made from it; in destruction source_ goes first. Swapping the declarations would dereference
    // an empty pointer.
    explicit FileSource(std::unique_ptr<pv::jet::File> file) : file_(std::move(file)), source_(*file_) {}
    pv::designs::RowLayout layout() const override { return source_.layout(); }
    QStringList designNames(QString* error) override { return source_.designNames(error); }
    pv::designs::RowLookup design(const QString& name) override { return source_.design(name); }
    pv::designs::RowLookup settings(const QString& name) override { return source_.settings(name); }

private:
    std::unique_ptr<pv::jet::File> file_;
    up::OlderSource source_;
};

// The default index of -1 leaves the label without a control index.
QLabel* label(QWidget* parent, const char* name, const QString& caption, int index = -1)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    if (index >= 0)
        pv::setControlIndex(l, index);
    return l;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

pv::Grid* chequeGrid(QWidget* parent, const char* name)
{
    auto* g = new pv::Grid(parent);
    g->setObjectName(QString::fromLatin1(name));
    return g;
}

// Both grids: a hidden key column, the row number, then the cheque.
void resetChequeGrid(pv::Grid& g)
{
    g.setRedraw(false);
    g.setRows(1);
    g.setCols(9);
    g.setFixedRows(1);
    g.setFixedCols(1);
    g.setRowHeight(0, 350);
    g.setBackColorBkg(Qt::white);
    // Column 0 is 1 wide, which hides the key; -1 leaves the last column's width as it is, and
    // that column has an empty heading.
    const int widths[9] = {1, 700, 1900, 1300, 1300, 1300, 1000, 1300, -1};
    const char* headings[9] = {"", "S N", "Pay Against", "Entry Date", "Cheque Date", "Bank Name", "Cheque#", "Amount", ""};
    for (int c = 0; c < 9; ++c) {
        if (widths[c] >= 0)
            g.setColWidth(c, widths[c]);
        g.setTextMatrix(0, c, QString::fromLatin1(headings[c]));
    }
    g.setRedraw(true);
}

// A null or invalid date gives an empty cell instead of a date string.
QString shortDate(const QDate& d)
{
    return d.isValid() ? QLocale::system().toString(d, QLocale::ShortFormat) : QString();
}

struct ChequeCells {
    QString key, payee, entry, cheque, bank, number, amount, ref;
};

// Appends one row; the shown number is the new row's index, so with only the heading row (rows()
// == 1) the first cheque is row 1 and shows "1".
void addChequeRow(pv::Grid& g, const ChequeCells& c)
{
    const int r = g.rows();
    g.setRows(r + 1);
    // The order follows the headings; ref goes into the unheaded last column.
    const QString cells[9] = {c.key, QString::number(r), c.payee, c.entry, c.cheque, c.bank, c.number, c.amount, c.ref};
    for (int col = 0; col < 9; ++col)
        g.setTextMatrix(r, col, cells[col]);
}

// The same question precedes all three copy buttons.
const QString copyQuestion = QStringLiteral("Do you want to copy ");

} // namespace

frmUpgrade::frmUpgrade() : pv::Window(QStringLiteral("frmUpgrade"))
{
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Upgrade."));
    // 9630 by 6825 twips; the bottom strip at 6210 + 615 reaches exactly 6825.
    setFixedSize(twipsRect(0, 0, 9630, 6825).size());
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(8.25);
    setFont(f);

    Frame1 = new QGroupBox(QStringLiteral("Old Database"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(twipsRect(120, 60, 9390, 2940));
    Label1 = label(Frame1, "Label1", QStringLiteral("Old Database"));
    Label1->setGeometry(twipsRect(120, 330, 1695, 255));
    txtPath = new QLineEdit(Frame1);
    txtPath->setObjectName(QStringLiteral("txtPath"));
    txtPath->setReadOnly(true);
    txtPath->setGeometry(twipsRect(1860, 285, 6735, 315));
    Command1 = button(Frame1, "Command1", QStringLiteral(">>"));
    Command1->setGeometry(twipsRect(8655, 270, 615, 345));
    // All three Label2 captions share one object name and differ only by index (0, 1, 2).
    Label2_1 = label(Frame1, "Label2", QStringLiteral("Password"), 1);
    Label2_1->setGeometry(twipsRect(120, 750, 1695, 255));
    txtPass = new QLineEdit(Frame1);
    txtPass->setObjectName(QStringLiteral("txtPass"));
    txtPass->setEchoMode(QLineEdit::Password);
    txtPass->setGeometry(twipsRect(1860, 705, 1995, 315));
    Command2 = button(Frame1, "Command2", QStringLiteral("Connect"));
    Command2->setGeometry(twipsRect(3915, 675, 1155, 375));
    Label2_0 = label(Frame1, "Label2", QStringLiteral("Bank Name"), 0);
    Label2_0->setGeometry(twipsRect(5160, 750, 1095, 255));
    cmbBank = new QComboBox(Frame1);
    cmbBank->setObjectName(QStringLiteral("cmbBank"));
    cmbBank->setEnabled(false);
    cmbBank->setGeometry(twipsRect(6255, 705, 3015, 315));
    FG = chequeGrid(Frame1, "FG");
    FG->setGeometry(twipsRect(120, 1170, 9150, 1650));

    Frame2 = new QGroupBox(QStringLiteral("New Database"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setGeometry(twipsRect(120, 3060, 9390, 2880));
    Label2_2 = label(Frame2, "Label2", QStringLiteral("New Bank Name"), 2);
    Label2_2->setGeometry(twipsRect(120, 330, 1695, 255));
    cmbBank1 = new QComboBox(Frame2);
    cmbBank1->setObjectName(QStringLiteral("cmbBank1"));
    cmbBank1->setGeometry(twipsRect(1860, 285, 3015, 315));
    FG1 = chequeGrid(Frame2, "FG1");
    FG1->setGeometry(twipsRect(120, 720, 9150, 2040));

    // A tiny empty label (255 by 135 twips) just above the strip; ClickWatcher gives it the click
    // that opens copying to the server.
    Label3 = label(this, "Label3", QString());
    Label3->setGeometry(twipsRect(0, 6000, 255, 135));
    new ClickWatcher(Label3, [this] { Label3_Click(); });

    Picture1 = new QFrame(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAutoFillBackground(true);
    Picture1->setGeometry(twipsRect(0, 6210, 9630, 615));
    Image1 = label(Picture1, "Image1", QString());
    Image1->setGeometry(twipsRect(0, 0, 9630, 30));
    Command6 = button(Picture1, "Command6", QStringLiteral("Copy Company"));
    Command6->setGeometry(twipsRect(3360, 120, 1455, 375));
    Command5 = button(Picture1, "Command5", QStringLiteral("Copy Design"));
    Command5->setGeometry(twipsRect(4875, 120, 1455, 375));
    Command4 = button(Picture1, "Command4", QStringLiteral("Copy Data"));
    Command4->setGeometry(twipsRect(6390, 120, 1455, 375));
    Command3 = button(Picture1, "Command3", QStringLiteral("&Close"));
    Command3->setGeometry(twipsRect(7905, 120, 1455, 375));

    connect(Command1, &QPushButton::clicked, this, &frmUpgrade::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmUpgrade::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &frmUpgrade::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &frmUpgrade::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &frmUpgrade::Command5_Click);
    connect(Command6, &QPushButton::clicked, this, &frmUpgrade::Command6_Click);
    // activated fires only on a user's choice, so the setCurrentIndex(-1) calls in addBank and
    // addBank1 do not refresh the grids.
    connect(cmbBank, &QComboBox::activated, this, &frmUpgrade::cmbBank_Click);
    connect(cmbBank1, &QComboBox::activated, this, &frmUpgrade::cmbBank1_Click);
    pv::setCancelButton(this, Command3);
}

// Order matters: the grids are reset before anything is listed, and the main connection is opened
// before addBank1 queries it.
void frmUpgrade::Form_Load()
{
    const pv::SessionState& s = pv::session();
    pv::applyLanguage(s.uiLanguageIndex, *this);
    pv::applyTheme(*this, Picture1, s.curTheme);
    QString unreadable;
    // A password that could not be read still leaves whatever text was returned, and the reason is
    // shown once.
    txtPass->setText(up::configuredPassword(&unreadable));
    if (!unreadable.isEmpty())
        pv::dlg::msgBox(unreadable, pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::Exclamation, this);
    setfg();
    setfg1();
    pv::openMainConnection();
    addBank1();
}

void frmUpgrade::Form_Activate()
{
    // Command1 and Command2 take the window's background colour, and both grids take the strip's
    // colour for selected text.
    const QColor back = palette().color(backgroundRole());
    pv::setBackgroundColor(Command1, back);
    pv::setBackgroundColor(Command2, back);
    const QColor strip = Picture1->palette().color(Picture1->backgroundRole());
    FG->setForeColorSel(strip);
    FG1->setForeColorSel(strip);
}

// ---- The older file

void frmUpgrade::Command1_Click()
{
    const QString file = pv::dlg::provider().openFile(this, {}, {}, QStringLiteral("(*.mdb)"));
    if (!file.isEmpty())
        txtPath->setText(file);
}

void frmUpgrade::Command2_Click()
{
    con1();
}

// The factory runs only when the copy window asks for a source: it reconnects through con1, which
// re-checks rights and may show its own message, then opens a separate file, so the source stays
// valid even after cco is replaced. Any failure returns nullptr.
void frmUpgrade::Label3_Click()
{
    if (txtPath->text().isEmpty()) {
        pv::dlg::msgBox(QStringLiteral("First select the database "), pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::None,
                        this);
        return;
    }
    pv::designs::openCopyToServer(
        [this]() -> std::unique_ptr<pv::designs::DesignSource> {
            con1();
            if (!connected())
                return nullptr;
            auto file = std::make_unique<pv::jet::File>();
            if (!file->open(txtPath->text(), txtPass->text(), up::jet3CodePage()))
                return nullptr;
            return std::make_unique<FileSource>(std::move(file));
        },
        this);
}

// Each call replaces cco with a new file before opening it, so the previous connection is dropped;
// on a failed open connected() is false.
void frmUpgrade::con1()
{
    if (!pv::rights::check(pv::rights::Command::UpgradeData, this))
        return;
    cco = std::make_unique<pv::jet::File>();
    auto failed = [this] {
        // A file the reader could not read: the reason, naming the file, follows.
        const QString why = cco->unreadable() ? QStringLiteral("\r\n") + cco->lastError() : QString();
        pv::dlg::msgBox(QStringLiteral("Database Error \r\nPlease check the database path") + why, pv::dlg::Buttons::Ok, {},
                        pv::dlg::Icon::None, this);
    };
    if (!cco->open(txtPath->text(), txtPass->text(), up::jet3CodePage()))
        return failed();
    // The list is enabled before the names are read; when they cannot be read it is cleared and
    // the error is shown.
    cmbBank->setEnabled(true);
    if (!up::oldBankNames(*cco)) {
        cmbBank->clear();
        return failed();
    }
    addBank();
}

void frmUpgrade::addBank()
{
    cmbBank->clear();
    if (!connected())
        return;
    // Reads the names again; an empty optional adds nothing.
    cmbBank->addItems(up::oldBankNames(*cco).value_or(QStringList()));
    cmbBank->setCurrentIndex(-1);
}

bool frmUpgrade::connected() const
{
    // True only when a file object exists and is open.
    return cco && cco->isOpen();
}

// ---- The accounts of the company

void frmUpgrade::addBank1()
{
    cmbBank1->clear();
    pv::db::RecordSet rs(pv::db::mainCon());
    // If the query fails the list stays empty.
    if (!rs.open(QStringLiteral("SELECT AccBank, AccAutokey FROM tblAccount WHERE compAutokey = ?"),
                 {pv::session().curCompAutokey}))
        return;
    // Each entry keeps its account's key: a name that another company's
    // account also carries still means this company's account.
    for (; !rs.eof(); rs.moveNext())
        cmbBank1->addItem(rs.text(0), rs.integer(1));
    cmbBank1->setCurrentIndex(-1);
}

// ---- The grids

void frmUpgrade::setfg()
{
    // listed_ is cleared together with FG, so a copy never uses rows that are not shown.
    listed_.clear();
    resetChequeGrid(*FG);
}

void frmUpgrade::setfg1()
{
    resetChequeGrid(*FG1);
}

void frmUpgrade::cmbBank_Click()
{
    addFG();
}

void frmUpgrade::addFG()
{
    setfg();
    // Without a connection the grid keeps only its heading and listed_ stays empty.
    if (!connected())
        return;
    const std::optional<QVector<pv::jet::Row>> rows = up::oldCheques(*cco, cmbBank->currentText());
    if (!rows) {
        // Only an unreadable file is reported; any other failure leaves the grid empty without a
        // message.
        if (cco->unreadable())
            pv::dlg::msgBox(cco->lastError(), pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::Critical, this);
        return;
    }
    FG->setRedraw(false);
    for (const pv::jet::Row& r : *rows) {
        namespace d = up::det;
        // A missing or unreadable amount gives an empty cell; otherwise two decimals, e.g. 1500
        // shows "1500.00".
        const std::optional<pv::Currency> amount = pv::jet::moneyOf(r.value(d::amount));
        const QVariant number = r.value(d::number);
        addChequeRow(*FG, {pv::jet::displayText(r.value(d::key)), pv::jet::displayText(r.value(d::payee)),
                           shortDate(pv::jet::dateOf(r.value(d::entryDate))),
                           shortDate(pv::jet::dateOf(r.value(d::chequeDate))), pv::jet::displayText(r.value(d::bank)),
                           number.isValid() ? pv::cheque::chequeNumberText(up::oldChequeNumber(number)) : QString(),
                           amount ? amount->toString(2) : QString(), pv::jet::displayText(r.value(d::ref))});
    }
    // listed_ is set only after every row is added, so it matches FG row for row.
    listed_ = *rows;
    FG->setRedraw(true);
}

void frmUpgrade::cmbBank1_Click()
{
    // No choice gives 0, which banksChosen rejects.
    bankAuto = cmbBank1->currentIndex() < 0 ? 0 : cmbBank1->currentData().toLongLong();
    addFG1();
}

void frmUpgrade::addFG1()
{
    setfg1();
    pv::db::RecordSet rs(pv::db::mainCon());
    // Columns are read by position: 0 key, 1 party, 2 entry date, 3 cheque date, 4 amount, 5 bank,
    // 6 ref, 7 cheque number.
    if (!rs.open(QStringLiteral("SELECT CAutokey, party, odate, cdate, amt, bank, ref, CNO FROM tblChequeDet "
                                "WHERE compAutokey = ? AND AccAutokey = ?"),
                 {pv::session().curCompAutokey, bankAuto}))
        return;
    FG1->setRedraw(false);
    for (; !rs.eof(); rs.moveNext()) {
        // A null cheque number gives an empty cell rather than a formatted zero.
        addChequeRow(*FG1, {rs.text(0), rs.text(1), shortDate(rs.date(2)), shortDate(rs.date(3)), rs.text(5),
                            rs.field(7).isNull() ? QString() : pv::cheque::chequeNumberText(rs.integer(7)),
                            rs.money(4).toString(2), rs.text(6)});
    }
    FG1->setRedraw(true);
}

// ---- Closing

void frmUpgrade::Command3_Click()
{
    pv::Forms::unloadWindow(this);
}

// ---- The copies

bool frmUpgrade::banksChosen()
{
    // Both lists need text and a current account key; a typed or stale name with bankAuto 0 is
    // refused.
    if (cmbBank->currentText().isEmpty() || cmbBank1->currentText().isEmpty() || bankAuto == 0) {
        pv::dlg::msgBox(QStringLiteral("Please select valid bank"), pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::None, this);
        return false;
    }
    if (!connected()) {
        pv::dlg::msgBox(QStringLiteral("Please connect to the old database first"), pv::dlg::Buttons::Ok, {},
                        pv::dlg::Icon::None, this);
        return false;
    }
    return true;
}

void frmUpgrade::Command4_Click()
{
    if (!pv::rights::check(pv::rights::Command::UpgradeData, this) || !banksChosen())
        return;
    if (!pv::dlg::ask(copyQuestion, {}, pv::dlg::Icon::None, this))
        return;
    const pv::SessionState& s = pv::session();
    // Copies the rows kept from FG's last listing, not a fresh read of the older file.
    const up::CopyResult r = up::copyCheques(pv::db::mainCon(), listed_,
                                             {bankAuto, cmbBank1->currentText(), s.curCompAutokey, s.curUserAutokey});
    pv::dlg::msgBox(up::chequesCopiedText(r), pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::None, this);
}

void frmUpgrade::Command5_Click()
{
    if (!pv::rights::check(pv::rights::Command::UpgradeData, this) || !banksChosen())
        return;
    if (!pv::dlg::ask(copyQuestion, {}, pv::dlg::Icon::None, this))
        return;
    // Built on cco for this call only; it must not outlive cco.
    up::OlderSource source(*cco);
    pv::designs::reportOlderCopy(pv::designs::copyToAccount(pv::db::mainCon(), source, cmbBank->currentText(),
                                                            {bankAuto, cmbBank1->currentText()}),
                                 this);
}

void frmUpgrade::Command6_Click()
{
    // Copying payees needs no bank choice, only rights and a connection.
    if (!pv::rights::check(pv::rights::Command::UpgradeData, this))
        return;
    if (!connected()) {
        pv::dlg::msgBox(QStringLiteral("Please connect to the old database first"), pv::dlg::Buttons::Ok, {},
                        pv::dlg::Icon::None, this);
        return;
    }
    if (!pv::dlg::ask(copyQuestion, {}, pv::dlg::Icon::None, this))
        return;
    const up::CopyResult r = up::copyPayees(pv::db::mainCon(), *cco, pv::session().curCompAutokey);
    pv::dlg::msgBox(up::payeesCopiedText(r), pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::None, this);
}

namespace pv::designs {

void openUpgrade(QWidget* parent)
{
    // Rights are checked before the window is created or shown.
    if (!rights::check(rights::Command::UpgradeData, parent))
        return;
    frmUpgrade& w = form<frmUpgrade>();
    // Centres on the primary screen's available area; with no screen the window keeps its place.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        w.move(screen->availableGeometry().center() - w.rect().center());
    w.showModeless(nullptr);
    w.raise();
    w.activateWindow();
}

} // namespace pv::designs
