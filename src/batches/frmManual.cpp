/*
 * Builds the manual batch window: fixed twip positions for every control, an editable grid of
 * cheque rows, a bottom strip of action buttons, and seeding and import inputs that lie under the
 * grid. Buttons and grid signals lead to handlers that refill the grid (setfg, setGridRows) or
 * change single rows, and each such change is reported to run_ through rowsReplaced, gridChanged
 * or rowRemoved. "Start Printing" hands the rows to the BatchRun built by gridRun, while "Just Add
 * To PDC" stores them through storeBatch without printing. account_, set by GetNewNos, supplies
 * the bank name, the proposed first number and the run's account.
 */
#include "batches/frmManual.h"

#include "batches/batchimport.h"
#include "batches/batchrun.h"
#include "batches/batchstore.h"
#include "batches/controls.h"
#include "batches/series.h"
#include "core/cancelbutton.h"
#include "core/lang.h"
#include "core/selectedaccount.h"
#include "core/session.h"
#include "core/theme.h"
#include "data/connection.h"
#include "data/lookups.h"
#include "data/payeelist.h"
#include "platform/db.h"
#include "platform/typednumber.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"

using namespace pv::batches;

namespace {

// setfg reads one heading and one width per grid column by the column constants, so both arrays
// need at least columnCount entries in that order.
const char* const headings[] = {"S N", "Entered Date", "Pay Against", "Cheque Date", "Bank Name",
                                "Cheque#", "Ref", "Amount", ""};
const int widths[] = {500, 1200, 2500, 1200, 1000, 1000, 1800, 1500, 2000};

// QTimer intervals are milliseconds, so the run's timer ticks once a second.
constexpr int designTick = 1000;

} // namespace

frmManual::frmManual() : Window(QStringLiteral("frmManual"))
{
    setWindowTitle(QStringLiteral("Print from Manual Batch."));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // The window is 11130 by 6780 twips; the strip below is placed against that same height.
    setFixedSize(pv::twipsToPx(11130), pv::twipsToPx(6780));
    setFont(pv::fonts::makeFont(QStringLiteral("Tahoma"), 8.25));

    // The seeding and import inputs lie under the grid, which covers them.
    const char* captions[] = {"Select Batch Name", "Amount", "Date", "Ref", "Starting CNo."};
    // Each caption drops 360 twips from 480, giving 480, 840, 1200, 1560 and 1920, the rows of the
    // batch box, amount, date, reference and first-number boxes.
    for (int i = 0; i < 5; ++i)
        Label1[i] = place(new QLabel(QString::fromLatin1(captions[i]), this), "Label1", 240, 480 + 360 * i, 1800, 255, i);
    dt = place(new QDateEdit(this), "dt", 2160, 1200, 1935, 315);
    dt->setCalendarPopup(true);
    txtRef = place(new QLineEdit(this), "txtRef", 2160, 1560, 1935, 315);
    txtCno = place(new QLineEdit(this), "txtCno", 2160, 1920, 1215, 315);
    txtCno->setAlignment(Qt::AlignRight);
    txtAmt = place(new QLineEdit(QStringLiteral("0.00"), this), "txtAmt", 2160, 840, 1935, 315);
    txtAmt->setAlignment(Qt::AlignRight);
    Command3 = place(new QPushButton(QStringLiteral("Set Data"), this), "Command3", 4320, 480, 1815, 375);
    Command2 = place(new QPushButton(QStringLiteral("Clear Data"), this), "Command2", 4320, 960, 1815, 375);
    Frame2 = place(new QGroupBox(QStringLiteral("Import From Excel"), this), "Frame2", 6360, 480, 4575, 1935);
    Label2[0] = place(new QLabel(QStringLiteral("Excel File"), Frame2), "Label2", 120, 300, 1095, 255, 0);
    Text1 = place(new QLineEdit(Frame2), "Text1", 1320, 270, 3135, 315);
    Text1->setReadOnly(true);
    Label2[1] = place(new QLabel(QStringLiteral("Worksheet"), Frame2), "Label2", 120, 720, 1095, 255, 1);
    Combo1 = place(new QComboBox(Frame2), "Combo1", 1320, 690, 3135, 315);
    Label2[2] = place(new QLabel(QStringLiteral("Note: Excel File must Contain 5 Column (Party Name,Chque Date,Bank "
                                                "Name,Cheque Number,Ref,Amount)"),
                                 Frame2),
                      "Label2", 120, 1140, 4335, 615, 2);
    Label2[2]->setWordWrap(true);
    QPalette red = Label2[2]->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label2[2]->setPalette(red);

    // Under the strip, covered by it.
    Option1 = place(new QRadioButton(QStringLiteral("Days"), this), "Option1", 240, 6240, 1000, 255);
    Option2 = place(new QRadioButton(QStringLiteral("Month"), this), "Option2", 1320, 6240, 1000, 255);
    Option1->setChecked(true);

    cmbBatch = hidden(new QComboBox(this), "cmbBatch");
    Frame1 = hidden(new QGroupBox(QStringLiteral("Period"), this), "Frame1");
    // With "Days" checked, the default of 30 steps each cheque date 30 days past the one before.
    txtInt = place(new QLineEdit(QStringLiteral("30"), Frame1), "txtInt", 1440, 300, 1335, 315);
    Label3 = place(new QLabel(QStringLiteral("Interval"), Frame1), "Label3", 120, 340, 1200, 255);
    Command8 = hidden(new QPushButton(QStringLiteral("Open"), this), "Command8");
    Command7 = hidden(new QPushButton(QStringLiteral("Import Data"), this), "Command7");
    Command4 = hidden(new QPushButton(QStringLiteral("Command4"), this), "Command4");
    lblRemove = hidden(new QLabel(QStringLiteral("Do you want to remove this row?"), this), "lblRemove");
    lblStop = hidden(new QLabel(QStringLiteral("Printing stopped at row %1, which was not printed: %2"), this),
                     "lblStop");

    fg = place(new pv::GridEditor(this), "fg", 0, 120, 11055, 5895);
    fg->raise();

    // The strip's top is the form height less its own 735, so it sits on the bottom edge, below
    // the grid, which ends at 6015.
    Picture1 = place(new QFrame(this), "Picture1", 0, 6780 - 735, 11130, 735);
    Picture1->setAutoFillBackground(true);
    Image1 = place(new QFrame(Picture1), "Image1", 0, 0, 11130, 45);
    Image1->setFrameShape(QFrame::HLine);
    Check1 = place(new QCheckBox(QStringLiteral("Add to Report"), Picture1), "Check1", 240, 240, 1800, 255);
    QFont bold = Check1->font();
    bold.setBold(true);
    Check1->setFont(bold);
    Check1->setChecked(true);
    Command9 = place(new QPushButton(QStringLiteral("&Add Row"), Picture1), "Command9", 2280, 180, 1815, 375);
    Command1 = place(new QPushButton(QStringLiteral("Start Printing"), Picture1), "Command1", 4320, 180, 1815, 375);
    Command6 = place(new QPushButton(QStringLiteral("Just Add To PDC"), Picture1), "Command6", 6360, 180, 1815, 375);
    Command5 = place(new QPushButton(QStringLiteral("&Close"), Picture1), "Command5", 9120, 180, 1815, 375);
    // Raised after the radio buttons so the strip lies over them.
    Picture1->raise();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(designTick);
    // run_ must exist before Form_Load, because setfg, rowStart and every handler report to it.
    run_ = gridRun(Timer1, fg, this);
    // A finished run may bring a closing message; the grid is then rebuilt with one empty row.
    connect(run_, &BatchRun::completed, this, [this](const QString& closing) {
        if (!closing.isEmpty())
            say(closing);
        setfg();
    });
    connect(run_, &BatchRun::stopped, this,
            [this](int row, const QString& why) { say(lblStop->text().arg(row).arg(why)); });

    pv::setCancelButton(this, Command5);
    keepSeriesInputs(this, txtAmt, txtCno, txtInt, [this] { return decimals(); }, [this] { GetNewNos(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { close(); });
    connect(Command5, &QPushButton::clicked, this, [this] { close(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
    connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
    connect(Command9, &QPushButton::clicked, this, [this] { Command9_Click(); });
    connect(fg, &pv::GridEditor::rowStart, this, [this](int r) { rowStart(r); });
    connect(fg, &pv::GridEditor::editEnd, this, [this](int r, int c) { editEnd(r, c); });
    // The key is passed by reference so keyDown can set it to 0 and keep the grid from handling
    // Delete itself.
    connect(fg, &pv::GridEditor::keyDown, this, [this](int& key, Qt::KeyboardModifiers) { keyDown(key); });
}

void frmManual::Form_Load()
{
    pv::applyTheme(*this, Picture1, pv::session().curTheme);
    pv::applyLanguage(pv::session().uiLanguageIndex, *this);
    // The theme and language are applied first; a failed connection still leaves a built grid and
    // a first number, but no batch names.
    const bool connected = pv::openMainConnection();
    dt->setDisplayFormat(pv::session().stdDateFormat);
    dt->setDate(QDate::currentDate());
    setfg();
    GetNewNos();
    // A connection that did not open has said so already.
    if (connected)
        AddBatch();
}

void frmManual::Form_Activate()
{
    const QColor back = palette().color(QPalette::Window);
    const QColor strip = Picture1->palette().color(QPalette::Window);
    // These controls take the strip's colour, whether or not they lie on it.
    for (QWidget* w : std::initializer_list<QWidget*>{Command1, Command6, Command2, Command3, Command8, Command7,
                                                      Frame1, Option1})
        pv::setBackgroundColor(w, strip);
    pv::setBackgroundColor(Check1, strip);
    // Cells take the window's colour and the grid's Button role the strip's.
    QPalette p = fg->palette();
    p.setColor(QPalette::Base, back);
    p.setColor(QPalette::Button, strip);
    fg->setPalette(p);
    fg->setOfferedDate(QDate::currentDate());
}

void frmManual::Form_Unload(bool&)
{
    run_->stop();
}

bool frmManual::running() const
{
    return run_->running();
}

int frmManual::decimals() const
{
    return decimalsOf(pv::session().chqDec);
}

QString frmManual::bank() const
{
    // With no account chosen (0), the bank cells stay empty.
    return account_ ? pv::getAccBank(account_) : QString();
}

void frmManual::say(const QString& text) const
{
    // The Question object lives until tell returns, so the run is held for as long as the message
    // is open.
    const BatchRun::Question holding(*run_);
    tell(const_cast<frmManual*>(this), text);
}

bool frmManual::askYes(const QString& text) const
{
    const BatchRun::Question holding(*run_);
    // Same hold as in say, kept until the answer is given.
    return pv::batches::askYes(const_cast<frmManual*>(this), text);
}

// ---------------------------------------------------------------- the grid

void frmManual::setfg()
{
    fg->setCols(columnCount);
    // Every earlier row goes with its cells: the cheque row left is empty,
    // never a row of the batch before (which a run would print again).
    fg->setRows(1);
    fg->setRows(2);
    fg->setRowHeight(0, 350);
    fg->setFont(pv::fonts::makeFont(QStringLiteral("Tahoma"), 8));
    // Every column is made plain text first; the date, list and number columns are set after the
    // loop, so their kinds win.
    for (int c = 0; c < columnCount; ++c) {
        fg->setTextMatrix(0, c, QString::fromLatin1(headings[c]));
        fg->setColWidth(c, widths[c]);
        fg->setColumnKind(c, pv::GridEditor::Kind::Text);
        // Serial, bank and the spare column are filled by the code (rowStart, makeSeries), not
        // typed.
        fg->setColumnEditable(c, c != colSerial && c != colBank && c != colSpare);
    }
    fg->setDateFormat(pv::session().stdDateFormat);
    fg->setColumnKind(colEntered, pv::GridEditor::Kind::Date);
    fg->setColumnKind(colChequeDate, pv::GridEditor::Kind::Date);
    fg->setColumnKind(colPayee, pv::GridEditor::Kind::List);
    // Cheque numbers run to 999999 with no decimals, the six digits numberText writes; amounts run
    // to 9999999 at the account's decimals.
    fg->setNumberLimit(colNumber, 999999, 0);
    fg->setNumberLimit(colAmount, 9999999, decimals());
    fg->setOfferedDate(QDate::currentDate());
    // The payee cells offer the cheque window's payees, from the process's list.
    const pv::payees::PayeeListPtr payees = pv::payees::currentPayees();
    // With no payee list the payee cells offer an empty list.
    fg->setListItems(payees ? payees->boxNames() : QStringList());
    run_->rowsReplaced();
}

QVector<QStringList> frmManual::gridRows() const
{
    return dataRows(*fg);
}

void frmManual::setGridRows(const QVector<QStringList>& rows)
{
    setfg();
    fillDataRows(*fg, rows);
    // The run is told again once the new rows are in, as setfg told it only of the emptied grid.
    run_->rowsReplaced();
}

void frmManual::rowStart(int row)
{
    // A new row is numbered by its grid row, dated today and given the account's bank.
    fg->setTextMatrix(row, colSerial, QString::number(row));
    fg->setTextMatrix(row, colEntered, dateText(QDate::currentDate()));
    fg->setTextMatrix(row, colBank, bank());
    run_->gridChanged();
}

std::optional<QString> frmManual::cellFault(int row, int col) const
{
    // Only the amount and number columns are checked here, so any other column is named as the
    // cheque number.
    const QString cell = col == colAmount ? QStringLiteral("The amount of row %1").arg(row)
                                          : QStringLiteral("The cheque number of row %1").arg(row);
    const pv::GridEditor::Limit limit = fg->numberLimit(col);
    return cellRefusal(cell, fg->textMatrix(row, col), limit.maximum, limit.decimals);
}

void frmManual::editEnd(int row, int col)
{
    // Row 0 is the heading row and is never checked.
    if (row < 1 || row >= fg->rows())
        return;
    // A row the batch run printed keeps what went out.
    if (const std::optional<QStringList> printed = run_->printedCells(row)) {
        if (!run_->sameCheque(rowCells(*fg, row), *printed)) {
            // Cells from the entered date on are put back; the serial cell is left.
            for (int c = colEntered; c < columnCount; ++c)
                fg->setTextMatrix(row, c, printed->value(c));
            say(BatchRun::editNotKeptText(row, *printed));
        }
        return;
    }
    // The amount and number are written in the grid's forms; a text the
    // column cannot take stays as typed, and the cell just left says why.
    for (const int c : {int(colAmount), int(colNumber)}) {
        if (const std::optional<QString> why = cellFault(row, c)) {
            if (c == col)
                say(*why);
            continue;
        }
        const std::optional<pv::Currency> n = cellNumber(fg->textMatrix(row, c));
        // A cell that passed the check but holds no number (an empty one) is left as it is.
        if (!n)
            continue;
        fg->setTextMatrix(row, c, c == colAmount ? n->rounded(decimals()).toString(decimals())
                                                 : numberText(n->wholePart()));
    }
    run_->gridChanged();
}

void frmManual::keyDown(int& key)
{
    if (key != Qt::Key_Delete)
        return;
    key = 0;
    const int row = fg->row();
    // Delete on the heading row does nothing.
    if (row < 1)
        return;
    // The answer acts on the grid and the run as they are when it comes.
    const int at = askAboutRow(
        *run_, row, [this] { return askYes(lblRemove->text()); }, [this](const QString& t) { say(t); });
    // 0 means no row goes; otherwise `at` is the row as the grid stands after the answer, which
    // need not be the row asked about.
    if (at == 0)
        return;
    // What the run printed keeps its numbers, the deleted row's too.
    const QSet<qint64> kept = run_->keptNumbers();
    fg->removeRow(at);
    run_->rowRemoved(at);
    getSerial(kept);
}

void frmManual::getSerial(const QSet<qint64>& taken)
{
    QVector<QStringList> rows = gridRows();
    // Refused when the first number cannot be read or the rows would run past the last cheque
    // number; the grid then keeps its numbers.
    if (const std::optional<QString> why = seriesNumbersRefusal(txtCno->text(), rows.size())) {
        say(*why);
        return;
    }
    // readNumber reads the text seriesNumbersRefusal has just accepted; data row r is grid row r +
    // 1, below the heading.
    renumber(rows, *readNumber(txtCno->text()), run_->printedRows(), taken);
    for (int r = 0; r < rows.size(); ++r) {
        fg->setTextMatrix(r + 1, colSerial, rows[r][colSerial]);
        fg->setTextMatrix(r + 1, colNumber, rows[r][colNumber]);
    }
    run_->gridChanged();
}

std::optional<QString> frmManual::rowFault() const
{
    // Number cells are checked across all rows first; only when all pass do the other row checks
    // run, and the first fault found is returned.
    for (int r = 1; r < fg->rows(); ++r)
        for (const int c : {int(colAmount), int(colNumber)})
            if (std::optional<QString> why = cellFault(r, c))
                return why;
    if (auto f = firstRowFault(gridRows(), true))
        return f->reason;
    return std::nullopt;
}

// ---------------------------------------------------------------- inputs

void frmManual::GetNewNos()
{
    account_ = pv::selectedAccountKey();
    // The account is read before the number, which is proposed for that account.
    txtCno->setText(numberText(proposedFirstNumber(pv::db::mainCon(), account_)));
}

void frmManual::AddBatch()
{
    // Names that cannot be read are said, never listed as no batch.
    QString failed;
    const QStringList names = batchNames(pv::db::mainCon(), pv::session().curCompAutokey, &failed);
    if (!failed.isEmpty()) {
        say(namesNotReadText(failed));
        return;
    }
    // The box is refilled only after a good read, and nothing is selected until the user picks a
    // name.
    cmbBatch->clear();
    cmbBatch->addItems(names);
    cmbBatch->setCurrentIndex(-1);
}

void frmManual::Command9_Click()
{
    fg->setRows(fg->rows() + 1);
    run_->gridChanged();
}

void frmManual::Command2_Click()
{
    setfg();
    txtAmt->setText(QStringLiteral("0.00"));
    txtRef->clear();
    GetNewNos();
}

void frmManual::Command3_Click()
{
    // A zero amount is only warned about; the rows are still made.
    if (txtAmt->text() == QLatin1String("0.00"))
        say(QStringLiteral("Please check the amount "));
    SeriesInput in;
    // A read that failed is said, and the grid keeps the rows it shows.
    QString failed;
    // The members of the batch named in the box; the amount checks come after this read, so a
    // failed read is said first.
    in.payees = batchMembers(pv::db::mainCon(), pv::session().curCompAutokey, cmbBatch->currentText(), &failed);
    if (!failed.isEmpty()) {
        say(membersNotReadText(cmbBatch->currentText(), failed));
        return;
    }
    in.bank = bank();
    in.ref = txtRef->text();
    in.entered = QDate::currentDate();
    in.first = dt->date();
    // Only the two radio buttons choose the period: Days when Option1 is checked, else Months.
    in.period = Option1->isChecked() ? Period::Days : Period::Months;
    if (const std::optional<QString> why = amountRefusal(QStringLiteral("The amount"), txtAmt->text())) {
        say(*why);
        return;
    }
    // Label3's text, "Interval", names the box in the message.
    if (const std::optional<QString> why = wholeRefusal(Label3->text(), txtInt->text())) {
        say(*why);
        return;
    }
    in.interval = *readWhole(txtInt->text());
    in.amount = pv::typedAmount(txtAmt->text()).value_or(pv::Currency());
    in.decimals = decimals();
    // seriesRows counts the members, at most maxRows, and that many numbers must fit from the
    // first.
    if (const std::optional<QString> why = seriesNumbersRefusal(txtCno->text(), seriesRows(in))) {
        say(*why);
        return;
    }
    in.firstNumber = *readNumber(txtCno->text());
    // The grid is replaced as a whole, not added to.
    setGridRows(makeSeries(in));
}

void frmManual::Command8_Click()
{
    chooseWorkbook(*this, *Text1, *Combo1, QStringLiteral("Excel Files (*.xls);;All Files (*)"),
                   QStringLiteral("Cancel was pressed"));
    // The worksheet box starts with nothing chosen.
    Combo1->setCurrentIndex(-1);
}

void frmManual::Command7_Click()
{
    // Nothing changes when no sheet could be read.
    if (const auto table = readChosenSheet(*this, *Text1, *Combo1, QStringLiteral("Select the worksheet!"), decimals()))
        setGridRows(importedBatchRows(*table, bank(), decimals(), QDate::currentDate()));
}

// ---------------------------------------------------------------- printing and storing

void frmManual::Command1_Click()
{
    // Faults are looked for before the count and before any question.
    if (auto fault = rowFault()) {
        say(QStringLiteral("Cannot Continue\nCheck Date and the Amount Column\n") + *fault);
        return;
    }
    // One row is the heading alone.
    if (fg->rows() <= 1) {
        say(QStringLiteral("No Cheques to Print           "));
        return;
    }
    if (!askYes(QStringLiteral("Do you want to Print these cheques")))
        return;
    // The run gets the account and whether the cheques go on the report.
    run_->start(account_, Check1->isChecked(), this);
}

void frmManual::Command6_Click()
{
    if (auto fault = rowFault()) {
        say(QStringLiteral("Cannot Continue\nCheck Date and the Amount Column\n") + *fault);
        return;
    }
    if (fg->rows() <= 1)
        return;
    // The rows the clerk is asked about are the ones stored, whatever the
    // grid holds once the answer comes.
    const QVector<QStringList> asked = gridRows();
    // The account and bank are taken at the same moment as the rows.
    const qint64 account = account_;
    const QString bankName = bank();
    if (!askYes(QStringLiteral("Do you want to Add these cheques")))
        return;
    const BatchStoreResult r = storeBatch(pv::db::mainCon(), asked, account, bankName,
                                          pv::session().curCompAutokey, pv::session().curUserAutokey, false);
    if (!r.stored) {
        say(r.message);
        return;
    }
    say(QStringLiteral("Successfully copied "));
    // After storing, the grid is rebuilt empty, so the stored rows are not shown again.
    setfg();
}
