/*
 * Builds and drives the CRM import window: a grid of cheque instalments for one registration, read
 * from the finance system or from the local Draft or Rejected rows, then numbered, marked and
 * stored back locally. Find (Command1_Click) rebuilds the grid from the chosen source and records
 * each row's stamp in listedStamps_, which gridRow attaches when rows are read back for saving.
 * Update List and Refresh Chq No write cheque numbers and payee details into the grid. A mark is
 * only the Registration cell's background colour, and only complete rows take one. Draft and Save
 * read every grid row through gridRow, write the local copy, then list again.
 */
#include "oracleinterface/frmVelmor.h"

#include <QHash>
#include <QKeyEvent>

#include "chequewindow/frmMain.h"
#include "core/controlhelpers.h"
#include "core/interfacewindows.h"
#include "core/lang.h"
#include "core/session.h"
#include "core/theme.h"
#include "data/lookups.h"
#include "oracleinterface/financecall.h"
#include "oracleinterface/financelink.h"
#include "oracleinterface/frmDedit.h"
#include "oracleinterface/frmRejected.h"
#include "oracleinterface/frmVelmorTrack.h"
#include "oracleinterface/interfacecontrols.h"
#include "oracleinterface/numbertext.h"
#include "platform/db.h"
#include "platform/dialogs.h"

using pv::twipsRect;
namespace fi = pv::finance;

namespace {

// The combo's item texts: Command1_Click compares the current text against them to pick the
// source, and frmRejected selects Rejected by the same literal.
const QString sourceOracle = QStringLiteral("Oracle");
const QString sourceDraft = QStringLiteral("Draft");
const QString sourceRejected = QStringLiteral("Rejected");
// gridRow reads a row as printed only when its cell equals printedText exactly, so any other text,
// empty included, counts as not printed.
const QString printedText = QStringLiteral("Printed");
const QString notPrintedText = QStringLiteral("No");
// Cheque dates are written and parsed with this one format, so gridRow's QDate::fromString
// recovers what addGridRow wrote; a cell in any other form parses to an invalid date.
const QString dateFormat = QStringLiteral("dd-MM-yyyy");
// A row is marked exactly when its Registration cell has this background; addGridRow starts every
// row white, so a fresh listing has no marks.
const QColor markColour(0, 0, 255);
const QColor white(255, 255, 255);

} // namespace

// Lays out the controls in twips, hides List1 and gives Timer1 a one-second interval without
// starting it. cmbSource is left with no selection, so the index change Form_Load makes later
// triggers the first Find.
frmVelmor::frmVelmor() : pv::Window(QStringLiteral("frmVelmor"))
{
    setWindowFlags(Qt::Window);
    setWindowTitle(QStringLiteral("Import Chque"));
    resize(twipsRect(0, 0, 14670, 8550).size());

    Label1_0 = fi::makeLabel(this, "Label1", QStringLiteral("Registration No"), 0);
    Label1_0->setGeometry(twipsRect(240, 240, 1500, 255));
    Text1 = fi::makeTextBox(this, "Text1");
    Text1->setGeometry(twipsRect(1800, 180, 1900, 345));
    Command1 = fi::makeButton(this, "Command1", QStringLiteral("Find"));
    Command1->setGeometry(twipsRect(3780, 160, 1095, 375));
    cmbSource = new QComboBox(this);
    cmbSource->setObjectName(QStringLiteral("cmbSource"));
    cmbSource->addItems({sourceOracle, sourceDraft, sourceRejected});
    cmbSource->setCurrentIndex(-1);
    cmbSource->setGeometry(twipsRect(4980, 180, 1700, 315));

    Label1_6 = fi::makeLabel(this, "Label1", QStringLiteral("Payee"), 6);
    Label1_6->setGeometry(twipsRect(240, 720, 1500, 255));
    cmbPayee = new QComboBox(this);
    cmbPayee->setObjectName(QStringLiteral("cmbPayee"));
    cmbPayee->setGeometry(twipsRect(1800, 660, 4880, 315));
    pv::installTypeAhead(cmbPayee);
    Label1_1 = fi::makeLabel(this, "Label1", QStringLiteral("Select Cheque Design"), 1);
    Label1_1->setGeometry(twipsRect(6900, 720, 1800, 255));
    cmbBankSize = new QComboBox(this);
    cmbBankSize->setObjectName(QStringLiteral("cmbBankSize"));
    // Editable so Form_Load can show the cheque window's account with setEditText, yet its line
    // edit is read-only so the user cannot type another.
    cmbBankSize->setEditable(true);
    cmbBankSize->lineEdit()->setReadOnly(true);
    cmbBankSize->setGeometry(twipsRect(8760, 660, 3000, 315));

    Label1_2 = fi::makeLabel(this, "Label1", QStringLiteral("Bank Name"), 2);
    Label1_2->setGeometry(twipsRect(240, 1200, 1500, 255));
    txtBank = fi::makeTextBox(this, "txtBank");
    txtBank->setGeometry(twipsRect(1800, 1140, 4880, 315));
    Label1_7 = fi::makeLabel(this, "Label1", QStringLiteral("Paid By"), 7);
    Label1_7->setGeometry(twipsRect(6900, 1200, 1800, 255));
    txtPaid = fi::makeTextBox(this, "txtPaid");
    txtPaid->setGeometry(twipsRect(8760, 1140, 3000, 315));

    Label1_3 = fi::makeLabel(this, "Label1", QStringLiteral("No. of Cheques"), 3);
    Label1_3->setGeometry(twipsRect(240, 1680, 1500, 255));
    txtNos = fi::makeTextBox(this, "txtNos", QStringLiteral("1"), true);
    txtNos->setGeometry(twipsRect(1800, 1620, 1000, 315));
    Label2 = fi::makeLabel(this, "Label2", QStringLiteral("Total Cheques"));
    Label2->setGeometry(twipsRect(2900, 1680, 1300, 255));
    lblTotal = fi::makeLabel(this, "lblTotal", QString());
    {
        QFont f(QStringLiteral("Arial"));
        f.setPointSizeF(8.25);
        f.setBold(true);
        lblTotal->setFont(f);
    }
    lblTotal->setGeometry(twipsRect(4260, 1680, 800, 255));
    Label1_4 = fi::makeLabel(this, "Label1", QStringLiteral("Starting Cheque No."), 4);
    Label1_4->setGeometry(twipsRect(5160, 1680, 1600, 255));
    txtStart = fi::makeTextBox(this, "txtStart", QStringLiteral("000001"), true);
    txtStart->setGeometry(twipsRect(6780, 1620, 1200, 315));

    Command2 = fi::makeButton(this, "Command2", QStringLiteral("Update List"));
    Command2->setGeometry(twipsRect(240, 2160, 1400, 375));
    Command5 = fi::makeButton(this, "Command5", QStringLiteral("Select All"));
    Command5->setGeometry(twipsRect(1700, 2160, 1300, 375));
    Command6 = fi::makeButton(this, "Command6", QStringLiteral("Select None"));
    Command6->setGeometry(twipsRect(3060, 2160, 1300, 375));
    Command3 = fi::makeButton(this, "Command3", QStringLiteral("Print Selected"));
    Command3->setToolTip(QStringLiteral("Prints Selected List"));
    Command3->setGeometry(twipsRect(4420, 2160, 1500, 375));
    Command8 = fi::makeButton(this, "Command8", QStringLiteral("Mark as Printed"), 6.75);
    Command8->setToolTip(QStringLiteral("Makes Selected List as Printed"));
    Command8->setGeometry(twipsRect(5980, 2160, 1500, 375));
    Command9 = fi::makeButton(this, "Command9", QStringLiteral("Mark as Not Printed"), 6.75);
    Command9->setToolTip(QStringLiteral("Makes Selected List as No"));
    Command9->setGeometry(twipsRect(7540, 2160, 1700, 375));

    FG = new pv::Grid(this);
    FG->setObjectName(QStringLiteral("FG"));
    FG->setGeometry(twipsRect(240, 2700, 14170, 4050));

    Picture1 = new QFrame(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAutoFillBackground(true);
    // Label4 acts as a button: eventFilter turns a mouse release on it into Label4_Click, which
    // opens the rejected list.
    Label4 = fi::makeLabel(Picture1, "Label4", QStringLiteral(" Rejected Entries"));
    {
        QFont f(QStringLiteral("Arial"));
        f.setPointSizeF(12);
        f.setBold(true);
        Label4->setFont(f);
    }
    Label4->setAutoFillBackground(true);
    Label4->setCursor(Qt::PointingHandCursor);
    Label4->setGeometry(twipsRect(240, 240, 3600, 420));
    Label4->installEventFilter(this);
    Command10 = fi::makeButton(Picture1, "Command10", QStringLiteral("Refresh Chq No"));
    Command10->setGeometry(twipsRect(4080, 240, 1700, 420));
    Frame2 = new QGroupBox(QStringLiteral("CRM"), Picture1);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setAutoFillBackground(true);
    // Only sized here; resizeEvent positions it against the right edge of the bottom strip.
    Frame2->resize(twipsRect(0, 0, 4600, 855).size());
    chkConfirm = new QCheckBox(QStringLiteral("Confirm"), Frame2);
    chkConfirm->setObjectName(QStringLiteral("chkConfirm"));
    chkConfirm->setAutoFillBackground(true);
    chkConfirm->setGeometry(twipsRect(120, 360, 1200, 315));
    Command7 = fi::makeButton(Frame2, "Command7", QStringLiteral("Save"));
    Command7->setGeometry(twipsRect(1440, 300, 1400, 420));
    Command4 = fi::makeButton(Frame2, "Command4", QStringLiteral("Draft"));
    Command4->setGeometry(twipsRect(3000, 300, 1400, 420));

    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->hide();
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);

    connect(Command1, &QPushButton::clicked, this, &frmVelmor::Command1_Click);
    // Every change of source, including the one Form_Load makes, runs a Find with whatever Text1
    // holds.
    connect(cmbSource, &QComboBox::currentIndexChanged, this, &frmVelmor::cmbSource_Click);
    connect(Command2, &QPushButton::clicked, this, &frmVelmor::Command2_Click);
    connect(Command10, &QPushButton::clicked, this, &frmVelmor::Command10_Click);
    connect(Command5, &QPushButton::clicked, this, &frmVelmor::Command5_Click);
    connect(Command6, &QPushButton::clicked, this, &frmVelmor::Command6_Click);
    connect(Command8, &QPushButton::clicked, this, &frmVelmor::Command8_Click);
    connect(Command9, &QPushButton::clicked, this, &frmVelmor::Command9_Click);
    connect(Command3, &QPushButton::clicked, this, &frmVelmor::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &frmVelmor::Command4_Click);
    connect(Command7, &QPushButton::clicked, this, &frmVelmor::Command7_Click);
    connect(Timer1, &QTimer::timeout, this, &frmVelmor::Timer1_Timer);
    connect(FG, &pv::Grid::gridClicked, this, &frmVelmor::FG_Click);
    connect(FG, &pv::Grid::gridDoubleClicked, this, &frmVelmor::FG_DblClick);
    // Key presses in Text1 and focus loss in txtNos and txtStart reach eventFilter, which forwards
    // them to the matching handlers.
    Text1->installEventFilter(this);
    txtNos->installEventFilter(this);
    txtStart->installEventFilter(this);
}

void frmVelmor::Form_Load()
{
    const pv::SessionState& s = pv::session();
    pv::applyLanguage(s.uiLanguageIndex, *this);
    pv::applyTheme(*this, Picture1, s.curTheme);
    // The account is taken only when the cheque window is loaded and shows one; otherwise
    // cmbBankSize stays empty, account_ stays 0 and Update List refuses to number.
    if (pv::Forms::isLoaded<frmMain>()) {
        frmMain& cheque = pv::form<frmMain>();
        if (!cheque.Label6->text().isEmpty()) {
            cmbBankSize->setEditText(cheque.Label6->text());
            account_ = cheque.MBankauto;
        }
    }
    // The bank name is looked up from the account text, so an empty account gives whatever the
    // lookup returns for empty text.
    txtBank->setText(pv::getBankByAccBank(cmbBankSize->currentText()));
    setfg();
    fi::checkFinanceConnection(this);
    // Moving from no selection to Oracle fires cmbSource_Click, so the first Find runs here,
    // before the payee list and counter are filled.
    cmbSource->setCurrentIndex(0);
    addcomp();
    countConf();
    setWindowState(windowState() | Qt::WindowMaximized);
}

void frmVelmor::Form_Unload(bool& cancel)
{
    // The finance call in progress reports into this window.
    if (fi::financeCallRunning()) {
        cancel = true;
        return;
    }
    // A run ends with the window: its printing state goes with it.
    dropRun();
}

// Find, Update List, Refresh Chq No, the printed-text buttons and both saves return silently when
// this is false.
bool frmVelmor::crmOnly()
{
    return fi::userIsOfType(QStringLiteral("CRM"));
}

// ---- The listing

void frmVelmor::setfg()
{
    // Resets the grid to the twelve columns of Col with these headers and widths; each Find calls
    // it before adding rows.
    fi::layOutGrid(*FG, 380,
                   {{"", 10}, {"Registration#", 1200}, {"Installment#", 1500}, {"Amount", 1600}, {"Cheque Date", 1600},
                    {"Cheque No", 1500}, {"Customer Bank", 2500}, {"Payee", 2500}, {"Printed", 1500}, {"Paid By", 1500},
                    {"Status", -1}, {"", 3500}});
}

// Appends one row after the last. The cell order follows Col, so Key lands in column 0 and an
// empty Spare cell in column 11. Amounts are written with two decimals for gridRow to parse back,
// and an unprinted row shows notPrintedText.
void frmVelmor::addGridRow(const fi::Instalment& row, const QString& status)
{
    const int r = FG->rows();
    FG->setRows(r + 1);
    const QString cells[12] = {QString::number(row.key),
                               QString::number(row.registration),
                               row.instalment,
                               row.amount.toString(2),
                               row.date.toString(dateFormat),
                               row.chequeNo,
                               row.bank,
                               row.payee,
                               row.printed ? printedText : notPrintedText,
                               row.paidBy,
                               status,
                               QString()};
    for (int c = 0; c < 12; ++c)
        FG->setTextMatrix(r, c, cells[c]);
    FG->setCellBackColor(r, Registration, white);
}

// Inverse of addGridRow. A Key cell that is empty or not a number reads as 0, the value saveData
// and Command4_Click take to mean a finance listing not yet stored locally.
fi::Instalment frmVelmor::gridRow(int r) const
{
    fi::Instalment row;
    row.key = FG->textMatrix(r, Key).toLongLong();
    row.registration = FG->textMatrix(r, Registration).toLongLong();
    row.instalment = FG->textMatrix(r, Instalment);
    // Read back in the listing's own range: what it listed is what is kept.
    row.amount = fi::listableAmount(FG->textMatrix(r, Amount)).value_or(pv::Currency{});
    row.date = QDate::fromString(FG->textMatrix(r, ChequeDate), dateFormat);
    row.chequeNo = FG->textMatrix(r, ChequeNo);
    row.bank = FG->textMatrix(r, Bank);
    row.payee = FG->textMatrix(r, Payee);
    row.printed = FG->textMatrix(r, Printed) == printedText;
    row.paidBy = FG->textMatrix(r, PaidBy);
    // The stamp is the one the last successful Find recorded for this key; rows listed after a
    // failed read were never recorded and get an empty string.
    row.stamp = listedStamps_.value(row.key);
    return row;
}

void frmVelmor::cmbSource_Click()
{
    Command1_Click();
}

void frmVelmor::Command1_Click()
{
    if (!crmOnly() || printing())
        return;
    // Save is enabled again for Draft and Rejected and disabled just below for the finance source.
    Command7->setEnabled(true);
    setfg();
    listedStamps_.clear();
    const QString source = cmbSource->currentText();
    fi::Listing listing;
    QString status;
    if (source == sourceOracle) {
        Command7->setEnabled(false);
        listing = financeListing(Text1->text());
    } else if (source == sourceDraft || source == sourceRejected) {
        const bool draft = source == sourceDraft;
        // This text fills the Status column; finance rows get an empty status.
        status = draft ? QStringLiteral("DRAFT") : QStringLiteral("REJECTED");
        listing = fi::localListing(pv::db::mainCon(), Text1->text(), draft ? fi::Draft : fi::Rejected);
    } else {
        return;
    }
    if (!listing.ok) {
        // What was read before the failure stays listed.
        for (const fi::Instalment& row : listing.rows)
            addGridRow(row, status);
        if (!listing.error.isEmpty())
            pv::dlg::msgBox(listing.error);
        return;
    }
    // A total of 0 leaves the grid without data rows and lblTotal unchanged.
    if (listing.total == 0)
        return;
    lblTotal->setText(QString::number(listing.total));
    // Redraw is held off while the rows are added and turned on again once at the end.
    FG->setRedraw(false);
    for (const fi::Instalment& row : listing.rows) {
        addGridRow(row, status);
        listedStamps_.insert(row.key, row.stamp);
    }
    FG->setRedraw(true);
    // Only a finance listing presets the cheque count, to the number of rows listed: 4 rows give
    // 4. lblTotal can be larger, since it also counts instalments held locally.
    if (source == sourceOracle)
        txtNos->setText(QString::number(listing.rows.size()));
}

// Runs the finance read on the call's thread through runOnFinance and turns every way the call can
// end into a Listing with ok false. Only a call that ran to its end, with the main database still
// open, yields rows, and those pass through withoutLocalRows first.
fi::Listing frmVelmor::financeListing(const QString& registration)
{
    // A registration that does not parse gives a default Listing without any call.
    if (!fi::registrationNumber(registration))
        return {};   // nothing to ask the finance system
    // Read before the call so that its failure can be weighed against a NotConnected end below.
    const bool fileRead = fi::readOraPathFile();
    // Shared with the call's thread, which may outlast a cancelled wait.
    const auto read = std::make_shared<fi::Listing>();
    const fi::CallResult call = fi::runOnFinance(
        this, QStringLiteral("Reading registration %1 from the finance system...").arg(registration.trimmed()),
        [read, registration](pv::db::Connection& finance, fi::FinanceTask& task) {
            *read = fi::financeRows(finance, registration, &task);
            // A cancel that arrives while the rows are read replaces them with the cancel message.
            if (task.cancelled())
                *read = {false, QStringLiteral("Find cancelled."), 0, {}};
        });
    // A file that could not be read has said so: one message is enough.
    if (call.end == fi::CallEnd::NotConnected && !fileRead)
        return {false, QString(), 0, {}};
    // Given up for a silent finance system, nobody having pressed Cancel.
    if (call.silent)
        return {false, call.error, 0, {}};
    if (call.end != fi::CallEnd::Ran)
        return {false, call.end == fi::CallEnd::Cancelled ? QStringLiteral("Find cancelled.") : call.error, 0, {}};
    // The program's end closes the main database while the call ends:
    // there is nobody left to list to. (A connection its server lost is
    // still there, and the local checks say so.)
    if (!pv::db::mainCon().database().isValid())
        return {false, QString(), 0, {}};
    return fi::withoutLocalRows(pv::db::mainCon(), *read);
}

// True when the instalment is not stored locally; false means this registration's instalment is
// already in the local copy.
bool frmVelmor::chkID(qint64 registration, const QString& instalment)
{
    return !fi::storedLocally(pv::db::mainCon(), registration, instalment);
}

// Shows the number of rejected rows on Label4, highlighted through paintCounter when there is at
// least one; in this file only Form_Load calls it.
void frmVelmor::countConf()
{
    const int n = fi::rejectedCount(pv::db::mainCon());
    fi::paintCounter(Label4, n > 0);
    Label4->setText(QStringLiteral("  Rejected Entries ") + QString::number(n));
}

void frmVelmor::addcomp()
{
    // The payee choices are the cheque window's payees, copied in once at load.
    fi::copyChequeWindowPayees(cmbPayee);
}

void frmVelmor::Label4_Click()
{
    // Shown modeless, so the import window stays usable while the rejected list is open, and
    // raised above it.
    pv::form<frmRejected>().showModeless(this);
    pv::form<frmRejected>().raise();
}

void frmVelmor::Text1_KeyDown(int key)
{
    // Keypad Enter counts as Return, and an empty registration does not search. The key still goes
    // on to the edit, since eventFilter does not consume it.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !Text1->text().isEmpty())
        Command1_Click();
}

// ---- Numbering and marks

void frmVelmor::Command2_Click()
{
    // Numbers the first txtNos rows from txtStart and fills bank, payee, paid-by and a not-printed
    // text on each. Every other row loses its cheque number, bank and payee, which makes it
    // incomplete and so unmarkable.
    if (!crmOnly())
        return;
    if (cmbBankSize->currentText().isEmpty()) {
        pv::dlg::msgBox(QStringLiteral("Select a bank name"));
        return;
    }
    if (cmbPayee->currentText().isEmpty()) {
        pv::dlg::msgBox(QStringLiteral("Select a payee name"));
        return;
    }
    // The total must be at least the count asked for: a total of 5 with 6 cheques is refused.
    if (fi::leadingNumber(lblTotal->text()) < fi::leadingNumber(txtNos->text())) {
        pv::dlg::msgBox(QStringLiteral("Enter valid number of cheques"));
        return;
    }
    const int dataRows = FG->rows() - 1;
    // Cleared on every data row first, so rows beyond the count keep no numbers from an earlier
    // run.
    for (int r = 1; r <= dataRows; ++r)
        for (int c : {int(ChequeNo), int(Bank), int(Payee)})
            FG->setTextMatrix(r, c, QString());
    // The total counts instalments held locally, which are not listed: never
    // number more rows than there are.
    const qint64 start = qint64(fi::leadingNumber(txtStart->text()));
    const int count = std::min<qint64>(qint64(fi::leadingNumber(txtNos->text())), dataRows);
    // Example: start 000120, count 3, five data rows; rows 1 to 3 get 120, 121 and 122 in
    // chequeNumberText's form, and rows 4 and 5 stay blank.
    for (int k = 0; k < count; ++k) {
        const int r = k + 1;
        FG->setTextMatrix(r, ChequeNo, fi::chequeNumberText(start + k));
        FG->setTextMatrix(r, Bank, txtBank->text());
        FG->setTextMatrix(r, Payee, cmbPayee->currentText());
        FG->setTextMatrix(r, Printed, notPrintedText);
        FG->setTextMatrix(r, PaidBy, txtPaid->text());
    }
}

// Renumbers every row below the selected one consecutively from its cheque number. With row 2
// holding 150 in a five-row list, rows 3, 4 and 5 get 151, 152 and 153. Rows above are untouched,
// and a selection without a numeric cheque number does nothing.
void frmVelmor::Command10_Click()
{
    if (!crmOnly())
        return;
    const int r = FG->rowSel();
    if (r < 1 || r >= FG->rows() || !fi::isNumber(FG->textMatrix(r, ChequeNo)))
        return;
    const qint64 m = qint64(fi::leadingNumber(FG->textMatrix(r, ChequeNo)));
    for (int k = 1; r + k < FG->rows(); ++k)
        FG->setTextMatrix(r + k, ChequeNo, fi::chequeNumberText(m + k));
}

bool frmVelmor::complete(int r) const
{
    // Payee, bank and cheque number must all be filled, as Update List leaves them, for a row to
    // be markable.
    return !FG->textMatrix(r, Payee).isEmpty() && !FG->textMatrix(r, Bank).isEmpty()
        && !FG->textMatrix(r, ChequeNo).isEmpty();
}

bool frmVelmor::isMarked(int r) const
{
    return FG->cellBackColor(r, Registration) == markColour;
}

void frmVelmor::markRow(int r, bool on)
{
    FG->setCellBackColor(r, Registration, on ? markColour : white);
}

void frmVelmor::FG_Click()
{
    const int r = FG->row();
    // Only a click in the Registration column on a complete data row toggles its mark; other
    // columns, the header row and incomplete rows do nothing.
    if (FG->col() != Registration || r < 1 || r >= FG->rows() || !complete(r))
        return;
    markRow(r, !isMarked(r));
}

void frmVelmor::Command5_Click()
{
    // Marks exactly the complete rows and clears the mark on all the others.
    for (int r = 1; r < FG->rows(); ++r)
        markRow(r, complete(r));
}

void frmVelmor::Command6_Click()
{
    for (int r = 1; r < FG->rows(); ++r)
        markRow(r, false);
}

void frmVelmor::setPrintedOfMarked(const QString& text)
{
    if (!crmOnly())
        return;
    // Changes only the Printed text of marked rows; a later save stores that text as the row's
    // printed state through gridRow.
    for (int r = 1; r < FG->rows(); ++r)
        if (isMarked(r))
            FG->setTextMatrix(r, Printed, text);
}

void frmVelmor::Command8_Click()
{
    setPrintedOfMarked(printedText);
}

void frmVelmor::Command9_Click()
{
    setPrintedOfMarked(notPrintedText);
}

void frmVelmor::FG_DblClick()
{
    const int r = FG->rowSel();
    // The header row and a row whose Key cell is empty are ignored; finance rows carry "0" there
    // and do open the editor.
    if (r < 1 || r >= FG->rows() || FG->textMatrix(r, Key).isEmpty())
        return;
    frmDedit& editor = pv::form<frmDedit>();
    editor.Text1->setText(FG->textMatrix(r, ChequeNo));
    editor.Text2->setText(FG->textMatrix(r, Bank));
    editor.cmbPayee->setEditText(FG->textMatrix(r, Payee));
    editor.Text3->setText(FG->textMatrix(r, PaidBy));
    editor.chkPrinted->setChecked(FG->textMatrix(r, Printed) == printedText);
    editor.showModeless(this);
}

void frmVelmor::txtNos_LostFocus()
{
    // Text that isNumber rejects is replaced by 1 after the message.
    if (!fi::isNumber(txtNos->text())) {
        pv::dlg::msgBox(QStringLiteral("Please enter a number value"));
        txtNos->setText(QStringLiteral("1"));
    }
}

void frmVelmor::txtStart_LostFocus()
{
    if (!fi::isNumber(txtStart->text())) {
        pv::dlg::msgBox(QStringLiteral("Please enter a number value"));
        // Reset to "1", not to the "000001" the box starts with.
        txtStart->setText(QStringLiteral("1"));
    }
}

// ---- Drafts and confirmation

void frmVelmor::Command4_Click()
{
    // At least one data row besides the header is needed.
    if (!crmOnly() || printing() || FG->rows() < 2)
        return;
    if (!pv::dlg::ask(QStringLiteral("Do you want to save"), {}, pv::dlg::Icon::None))
        return;
    // What was typed on the rows a draft of the finance listing does not
    // store comes back on the same instalments when they are listed again.
    QHash<QString, fi::Instalment> typed;
    // A Key of 0 on the first row means the grid holds a finance listing, whose rows have no local
    // key yet.
    const bool financeListing = FG->textMatrix(1, Key).toLongLong() == 0;
    if (financeListing)
        for (int r = 1; r < FG->rows(); ++r)
            if (!gridRow(r).printed)
                typed.insert(FG->textMatrix(r, Instalment), gridRow(r));
    saveData();
    // A refused or failed save leaves the grid, and what was typed on it, as it is.
    if (!saved_)
        return;
    // Listing again rebuilds the grid and drops typed values, so the loop below puts cheque
    // number, bank, payee and paid-by back on the matching instalments.
    Command1_Click();
    for (int r = 1; r < FG->rows(); ++r) {
        const auto it = typed.constFind(FG->textMatrix(r, Instalment));
        if (it == typed.constEnd())
            continue;
        FG->setTextMatrix(r, ChequeNo, it->chequeNo);
        FG->setTextMatrix(r, Bank, it->bank);
        FG->setTextMatrix(r, Payee, it->payee);
        FG->setTextMatrix(r, PaidBy, it->paidBy);
    }
}

// Stores every grid row. A finance listing (first Key 0) is drafted as new local rows, while a
// local listing is rewritten in place as Draft. saved_ becomes true only after the store reports
// success, which is what Command4_Click checks before listing again.
void frmVelmor::saveData()
{
    saved_ = false;
    if (!crmOnly())
        return;
    // One unreadable amount stops the whole save before anything is written.
    if (!amountsRead())
        return;
    QVector<fi::Instalment> rows;
    for (int r = 1; r < FG->rows(); ++r)
        rows.push_back(gridRow(r));
    // A grid with only its header stores nothing, and saved_ stays false.
    if (rows.isEmpty())
        return;
    const pv::SessionState& s = pv::session();
    const QDate today = QDate::currentDate();
    if (rows.front().key == 0) {
        const fi::SaveResult result = fi::draftFinanceRows(pv::db::mainCon(), rows, s.curUserAutokey, today);
        if (!result.ok) {
            pv::dlg::msgBox(result.error);
            return;
        }
        pv::dlg::msgBox(savedMessage(QString::number(result.saved) + QStringLiteral(" Records Saved"), result));
    } else {
        const fi::SaveResult result = fi::rewriteLocalRows(pv::db::mainCon(), rows, fi::Draft, s.curUserAutokey, today);
        if (!result.ok) {
            pv::dlg::msgBox(result.error);
            return;
        }
        pv::dlg::msgBox(savedMessage(QStringLiteral(" Updated Successfully"), result));
    }
    saved_ = true;
}

bool frmVelmor::amountsRead()
{
    // An amount is never stored as anything but what the row shows.
    QStringList unread;
    // Every row whose amount listableAmount rejects is collected, so one message names them all.
    for (int r = 1; r < FG->rows(); ++r)
        if (!fi::listableAmount(FG->textMatrix(r, Amount)))
            unread << FG->textMatrix(r, Instalment);
    if (unread.isEmpty())
        return true;
    pv::dlg::msgBox(QStringLiteral("Nothing was saved: the amount of %1 is not one a cheque can carry.")
                        .arg(fi::instalmentList(unread)));
    return false;
}

QString frmVelmor::savedMessage(const QString& success, const fi::SaveResult& result)
{
    // The plain success text is used only when result.changed and result.beingPosted are both
    // empty. Otherwise the note is appended: 3 saved with 1 changed gives the success text, a line
    // break and the note, while 0 saved gives the note alone.
    if (result.changed.isEmpty() && result.beingPosted.isEmpty())
        return success;
    // Nothing stored is no success to report.
    return (result.saved > 0 ? success + QLatin1Char('\n') : QString()) + fi::leftAsTheyAreNote(result);
}

void frmVelmor::Command7_Click()
{
    if (!crmOnly() || printing())
        return;
    // Without the tick nothing is stored, and the listing is read again, which discards unsaved
    // edits on the grid.
    if (!chkConfirm->isChecked()) {
        pv::dlg::msgBox(QStringLiteral("Please confirm and try again"));
        Command1_Click();
        return;
    }
    if (!amountsRead())
        return;
    QVector<fi::Instalment> rows;
    for (int r = 1; r < FG->rows(); ++r)
        rows.push_back(gridRow(r));
    // All rows are passed; rewriteLocalRows reports the ones it would not confirm in skipped, and
    // the message names them.
    const fi::SaveResult result =
        fi::rewriteLocalRows(pv::db::mainCon(), rows, fi::Confirmed, pv::session().curUserAutokey, QDate::currentDate());
    if (!result.ok) {
        pv::dlg::msgBox(result.error);
        return;
    }
    QString message = savedMessage(QStringLiteral("Updated Successfully"), result);
    if (!result.skipped.isEmpty())
        message += QStringLiteral("\nNot confirmed (not printed, or without cheque number, bank or payee): ")
            + fi::instalmentList(result.skipped);
    pv::dlg::msgBox(message);
    // Listing again after success shows the rows as now stored.
    Command1_Click();
}

// ---- Events

bool frmVelmor::eventFilter(QObject* watched, QEvent* e)
{
    // Label4's release is consumed. Key and focus events are only observed and still go on to the
    // base class, so typing and focus changes behave normally.
    if (watched == Label4 && e->type() == QEvent::MouseButtonRelease) {
        Label4_Click();
        return true;
    }
    if (watched == Text1 && e->type() == QEvent::KeyPress)
        Text1_KeyDown(static_cast<QKeyEvent*>(e)->key());
    if (e->type() == QEvent::FocusOut) {
        if (watched == txtNos)
            txtNos_LostFocus();
        else if (watched == txtStart)
            txtStart_LostFocus();
    }
    return pv::Window::eventFilter(watched, e);
}

void frmVelmor::resizeEvent(QResizeEvent* e)
{
    pv::Window::resizeEvent(e);
    const int w = pv::pxToTwips(width());
    const int h = pv::pxToTwips(height());
    // Picture1 is kept as a strip 975 twips high along the bottom edge, across the full width.
    Picture1->setGeometry(0, height() - pv::twipsToPx(975), width(), pv::twipsToPx(975));
    // The grid leaves 500 twips across and 4500 down; a window too small for that clamps the size
    // to 0.
    FG->resize(std::max(0, pv::twipsToPx(w - 500)), std::max(0, pv::twipsToPx(h - 4500)));
    // Frame2 sits 400 twips in from the strip's right edge, clamped to 0 when the window is
    // narrower than that.
    Frame2->move(std::max(0, pv::twipsToPx(w - pv::pxToTwips(Frame2->width()) - 400)), pv::twipsToPx(60));
    // Frame2 and chkConfirm take the strip's current background colour, so they match it after the
    // theme has painted it.
    const QColor strip = Picture1->palette().color(Picture1->backgroundRole());
    pv::setBackgroundColor(Frame2, strip);
    pv::setBackgroundColor(chkConfirm, strip);
}

namespace pv::finance {

void openFromLauncher(QWidget* launcher)
{
    if (pv::session().curUserType == QLatin1String("Finance")) {
        pv::form<frmVelmorTrack>().showModeless(launcher);
        return;
    }
    if (pv::session().curUserType != QLatin1String("CRM"))
        return;
    if (pv::form<frmMain>().Label6->text().isEmpty()) {
        pv::dlg::msgBox(QStringLiteral("Select a bank"));
        return;
    }
    pv::form<frmVelmor>().showModeless(launcher);
}

void installInterfaceWindows()
{
    pv::setInterfaceWindowOpener(openFromLauncher);
}

} // namespace pv::finance
