/*
 * Shows the batch printing window in two layouts, frmNBatch and frmBPrint, which differ in
 * offsets, defaults, captions and visible controls. The grid of cheque rows is filled from a
 * generated series (one payee repeated, or one row per member of a named batch), from pasted
 * clipboard text, or from a chosen worksheet. Each fill goes through setGridRows, which records
 * the account the rows belong to in account_. The grid is then printed through the BatchRun in
 * run_, or stored through storeBatch as issued or received cheques. Every change to the grid is
 * reported to run_ (rowsReplaced, rowRemoved, gridChanged), and every message or question is shown
 * through say and askYes, which hold a BatchRun::Question while it is open.
 */
#include "batches/batchwindow.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QShortcut>

#include "batches/batchimport.h"
#include "batches/batchrun.h"
#include "batches/batchstore.h"
#include "batches/controls.h"
#include "batches/frmAmount.h"
#include "batches/frmBatch.h"
#include "batches/frmManual.h"
#include "batches/series.h"
#include "chequewindow/menuwindows.h"
#include "core/chequeprinter.h"
#include "core/controlhelpers.h"
#include "core/lang.h"
#include "core/selectedaccount.h"
#include "core/session.h"
#include "core/theme.h"
#include "data/connection.h"
#include "data/lookups.h"
#include "data/payeelist.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "platform/settings.h"
#include "platform/typednumber.h"

using namespace pv::batches;

namespace {

// Captions for the grid's header row. setfg writes them only in the NBatch layout.
const QStringList& headings()
{
    static const QStringList h{QStringLiteral("S N"),       QStringLiteral("Entered Date"), QStringLiteral("Pay Against"),
                               QStringLiteral("Cheque Date"), QStringLiteral("Bank Name"),  QStringLiteral("Cheque#"),
                               QStringLiteral("Ref"),       QStringLiteral("Amount")};
    return h;
}

// Timer1's interval in milliseconds. Timer1 is handed to gridRun below.
constexpr int designTick = 2000;

// %1 is the row and %2 the reason. lblStop holds this text, and the stopped handler fills it in.
QString stopText()
{
    return QStringLiteral("Printing stopped at row %1, which was not printed: %2");
}

} // namespace

BatchWindow::BatchWindow(const QString& name, Twin twin) : Window(name), twin_(twin)
{
    const bool n = twin == Twin::NBatch;
    const int dx = n ? 0 : -120;   // frmBPrint stands everything 120 twips further left
    setWindowTitle(QStringLiteral("Batch Printing"));
    setWindowFlags(Qt::Window);
    // Sizes and positions throughout are given in twips and converted to pixels.
    setFixedSize(pv::twipsToPx(n ? 10365 : 11475), pv::twipsToPx(n ? 7515 : 8580));
    setFont(pv::fonts::makeFont(QStringLiteral("MS Sans Serif"), 8.25));

    Label4[0] = place(new QLabel(QStringLiteral("Select"), this), "Label4", 480 + dx, 60, 1500, 255, 0);
    OptCompany = place(new QRadioButton(QStringLiteral("Company"), this), "OptCompany", n ? 4440 : 2400, 40, 1455, 255);
    // The Batch option is never shown. The code checks it in fillBatchNames and showPayees, and
    // Command3_Click and Form_Activate branch on it.
    optBatch = hidden(new QRadioButton(QStringLiteral("Batch"), this), "optBatch");
    Label4[1] = place(new QLabel(QStringLiteral("Period"), this), "Label4", 7080 + dx, 60, 700, 255, 1);
    cmbMode = place(new QComboBox(this), "cmbMode", 7800 + dx, 0, 2415, 315);
    cmbMode->setEditable(true);
    cmbMode->addItems({QStringLiteral("Custom"), QStringLiteral("Monthly"), QStringLiteral("Quarterly"),
                       QStringLiteral("Half Yearly")});
    cmbMode->setEditText(QStringLiteral("Custom"));

    const char* captions[] = {n ? "Select Batch Name" : "Select  Name", "Amount", "Date", "Ref", "Starting CNo."};
    // Stacks five captions 360 twips apart, starting 400 twips down: i = 0 lands at 400 and i = 4
    // at 1840.
    for (int i = 0; i < 5; ++i)
        Label1[i] = place(new QLabel(QString::fromLatin1(captions[i]), this), "Label1", 600 + dx, 360 * (i + 1) + 40,
                          1800, 255, i);
    cmbBatch = place(new QComboBox(this), "cmbBatch", 2520 + dx, 360, 4335, 315);
    cmbBatch->setEditable(true);
    cmbBatch->setInsertPolicy(QComboBox::NoInsert);
    txtAmt = place(new QLineEdit(QStringLiteral("0.00"), this), "txtAmt", 2520 + dx, 720, 1935, 315);
    txtAmt->setAlignment(Qt::AlignRight);
    pv::selectTextOnFocus(txtAmt);
    dt = place(new QDateEdit(this), "dt", 2520 + dx, 1080, 1935, 315);
    dt->setCalendarPopup(true);
    txtRef = place(new QLineEdit(this), "txtRef", 2520 + dx, 1440, 1935, 315);
    txtCno = place(new QLineEdit(this), "txtCno", 2520 + dx, 1800, 1215, 315);
    txtCno->setAlignment(Qt::AlignRight);
    Label5 = place(new QLabel(QStringLiteral("No. of Chqs"), this), "Label5", 4680 + dx, 760, 1000, 255);
    txtNo = place(new QLineEdit(QStringLiteral("10"), this), "txtNo", 5760 + dx, 720, 735, 315);
    txtNo->setAlignment(Qt::AlignCenter);
    // Check2 exists only in NBatch and stays null otherwise. Command3_Click tests it before
    // reading it.
    if (n)
        Check2 = place(new QCheckBox(QStringLiteral("Devide"), this), "Check2", 6600, 740, 1100, 255);

    Frame1 = place(new QGroupBox(QStringLiteral("Period"), this), "Frame1", 4680 + dx, 1080, 3015, 1335);
    Option1 = place(new QRadioButton(QStringLiteral("Days"), Frame1), "Option1", 120, 300, 1200, 255);
    Option2 = place(new QRadioButton(QStringLiteral("Month"), Frame1), "Option2", 1440, 300, 1200, 255);
    Option2->setChecked(true);
    // Days can be chosen only in NBatch, and Command3_Click also requires NBatch before using
    // days.
    Option1->setVisible(n);
    Label1[5] = place(new QLabel(QStringLiteral("Interval"), Frame1), "Label1", 120, 780, 1200, 255, 5);
    txtInt = place(new QLineEdit(n ? QStringLiteral("1") : QStringLiteral("3"), Frame1), "txtInt", 1440, 740, 1335, 315);
    txtInt->setAlignment(Qt::AlignRight);

    Check1 = place(new QCheckBox(QStringLiteral("Add to Report"), this), "Check1", 2520 + dx, 2160, 2000, 255);
    // "Add to Report" starts ticked only in BPrint. Its state is passed to run_->start.
    Check1->setChecked(!n);

    Command3 = place(new QPushButton(n ? QStringLiteral("Set Data") : QStringLiteral("Generate"), this), "Command3",
                     7800 + dx, 360, 2415, 375);
    Command2 = place(new QPushButton(QStringLiteral("Clear Data"), this), "Command2", 7800 + dx, 840, 2415, 375);
    Command1 = place(new QPushButton(n ? QStringLiteral("Start Printing") : QStringLiteral("Start Print"), this),
                     "Command1", 7800 + dx, 1320, 2415, 375);
    Command6 = place(new QPushButton(QStringLiteral("Just Add To PDC"), this), "Command6", 7800 + dx, 1800, 2415, 375);
    Command10 = place(new QPushButton(QStringLiteral("Add to Received"), this), "Command10", 7800 + dx, 2280, 2415, 375);
    Command6->setVisible(n);
    Command10->setVisible(n);

    FG = n ? place(new pv::Grid(this), "FG", 240, 2760, 9975, 3975) : place(new pv::Grid(this), "FG", 120, 2520, 11295, 5295);
    Label3 = hidden(new QLabel(QStringLiteral("Label3"), this), "Label3");

    const int h = n ? 7515 : 8580;
    Picture1 = place(new QFrame(this), "Picture1", 0, h - 615, n ? 10365 : 11475, 615);
    Picture1->setAutoFillBackground(true);
    Image1 = place(new QFrame(Picture1), "Image1", 0, 0, n ? 10365 : 11475, 45);
    Image1->setFrameShape(QFrame::HLine);
    Command9 = place(new QPushButton(n ? QStringLiteral("Paste Excel Values") : QString(), Picture1), "Command9", 240,
                     120, 2415, 375);
    Command5 = place(new QPushButton(QStringLiteral("&Close"), Picture1), "Command5", (n ? 10365 : 11475) - 1800, 120,
                     1455, 375);

    // The workbook import's frame stays hidden.
    Frame2 = hidden(new QGroupBox(n ? QStringLiteral("Import From Excel") : QString(), this), "Frame2");
    Text1 = hidden(new QLineEdit(Frame2), "Text1");
    Text1->setReadOnly(true);
    Combo1 = hidden(new QComboBox(Frame2), "Combo1");
    Combo1->setEditable(true);
    Label1[6] = hidden(new QLabel(QStringLiteral("Excel File"), Frame2), "Label1", 6);
    Label2 = hidden(new QLabel(QStringLiteral("Worksheet"), Frame2), "Label2");
    Label1[7] = hidden(new QLabel(QStringLiteral("Note: Excelt Contain 5 Column (Party Name,Chque Date,Bank Name,Cheque "
                                                 "Number,Ref,Amount)"),
                                  Frame2),
                       "Label1", 7);
    Command8 = hidden(new QPushButton(QStringLiteral("Open"), Frame2), "Command8");
    Command7 = hidden(new QPushButton(QStringLiteral("Import Data"), Frame2), "Command7");
    Text2 = hidden(new QPlainTextEdit(this), "Text2");
    Command4 = hidden(new QPushButton(QStringLiteral("Command4"), this), "Command4");
    // Hidden labels act as holders of message texts: lbl[0] heads a row fault, lbl[1] reports an
    // empty grid, lbl[2] a zero amount, lbl[4] asks before storing, lbl[5] confirms storing,
    // lbl[6] goes to the worksheet reader and lbl[7] asks about renumbering.
    for (int i = 0; i < 8; ++i)
        lbl[i] = hidden(new QLabel(this), "lbl", i);
    // lbl8's text becomes the grid's format string in setfg.
    lbl8 = hidden(new QLabel(this), "lbl8");
    lblRemove = hidden(new QLabel(QStringLiteral("Do you want to remove this row?"), this), "lblRemove");
    lblStop = hidden(new QLabel(stopText(), this), "lblStop");

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(designTick);

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, Command5, &QPushButton::click);

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    // Command4 is hidden. A click on it unloads the window without going through Command5_Click.
    connect(Command4, &QPushButton::clicked, this, [this] { pv::Forms::unloadWindow(this); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    connect(Command10, &QPushButton::clicked, this, [this] { Command10_Click(); });
    // The run prints the grid's rows paced by Timer1. It must exist before setfg, which calls
    // run_->rowsReplaced.
    run_ = gridRun(Timer1, FG, this);
    // When a run ends, the amount form is told, the closing text (if any) is said, and
    // Command2_Click clears the grid and proposes a new first number.
    connect(run_, &BatchRun::completed, this, [this](const QString& closing) {
        frmAmount::runEnded(*this);
        if (!closing.isEmpty())
            say(closing);
        Command2_Click();
    });
    connect(run_, &BatchRun::stopped, this,
            [this](int row, const QString& why) { say(lblStop->text().arg(row).arg(why)); });
    connect(Command9, &QPushButton::clicked, this, [this] { Command9_Click(); });
    connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
    connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
    connect(OptCompany, &QRadioButton::clicked, this, [this] { OptCompany_Click(); });
    connect(optBatch, &QRadioButton::clicked, this, [this] { optBatch_Click(); });
    connect(FG, &pv::Grid::gridDoubleClicked, this, [this] { FG_DblClick(); });
    // The key is passed by reference so that FG_KeyDown can set it to 0 and keep the grid from
    // acting on it.
    connect(FG, &pv::Grid::keyDown, this, [this](int& key, Qt::KeyboardModifiers) { FG_KeyDown(key); });
    // Typing and choosing from the list both apply the mode's presets.
    connect(cmbMode, &QComboBox::editTextChanged, this, [this] { cmbMode_Change(); });
    connect(cmbMode, &QComboBox::activated, this, [this] { cmbMode_Change(); });
    keepSeriesInputs(this, txtAmt, txtCno, txtInt, [this] { return decimals(); }, [this] { GetNewNos(); });
    connect(txtNo, &QLineEdit::editingFinished, this, [this] { txtNo_LostFocus(); });
    // Only BPrint remembers the typed payee. Form_Load and showPayees read it back from
    // Quelvar/Last/Payee.
    connect(cmbBatch->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (twin_ == Twin::BPrint)
            pv::settings::saveSetting(QStringLiteral("Quelvar"), QStringLiteral("Last"), QStringLiteral("Payee"),
                                      cmbBatch->currentText());
    });
    pv::installTypeAhead(cmbBatch);
}

BatchWindow::~BatchWindow() = default;

void BatchWindow::Form_Load()
{
    // The workbook's last file name and sheet are restored, with the boxes' current text as the
    // default.
    Text1->setText(pv::getRegValue(QStringLiteral("Quelvar"), QStringLiteral("Excel"), QStringLiteral("name"), Text1->text()));
    Combo1->setEditText(pv::getRegValue(QStringLiteral("Quelvar"), QStringLiteral("Excel"), QStringLiteral("sheet"),
                                        Combo1->currentText()));
    pv::applyLanguage(pv::session().uiLanguageIndex, *this);
    pv::applyTheme(*this, Picture1, pv::session().curTheme);
    // Set after applyLanguage, so that BPrint's button reads "Generate" whatever applyLanguage
    // writes.
    if (twin_ == Twin::BPrint)
        Command3->setText(QStringLiteral("Generate"));
    // The main connection must be open before GetNewNos reads the account's next number through
    // it.
    pv::openMainConnection();
    // BPrint starts at a count of 4, replacing the 10 set in the constructor.
    if (twin_ == Twin::BPrint)
        txtNo->setText(QStringLiteral("4"));
    dt->setDisplayFormat(pv::session().stdDateFormat);
    dt->setDate(QDate::currentDate());
    setfg();
    GetNewNos();
    // setChecked does not emit clicked, so the payee list is read by Form_Activate, not here.
    OptCompany->setChecked(true);
    if (twin_ == Twin::BPrint)
        cmbBatch->setEditText(pv::settings::getSetting(QStringLiteral("Quelvar"), QStringLiteral("Last"),
                                                       QStringLiteral("Payee"), cmbBatch->currentText()));
}

void BatchWindow::Form_Activate()
{
    const QColor back = palette().color(QPalette::Window);
    for (QWidget* w : std::initializer_list<QWidget*>{Command1, Command2, Command3, Command6, Command7, Command8,
                                                      Frame1, Option1, optBatch, OptCompany})
        pv::setBackgroundColor(w, back);
    // The amount box resets on every activation to zero with the session's number of decimals.
    txtAmt->setText(decimals() == 3 ? QStringLiteral("0.000") : QStringLiteral("0.00"));
    // Activation refreshes the list of the current mode with clicked false, so a failed read is
    // said only once (see boxNotRead).
    if (optBatch->isChecked())
        fillBatchNames(false);
    else
        showPayees(false);
}

void BatchWindow::Form_Unload(bool&)
{
    // Stopping the run on unload keeps Timer1 from driving a print after the window is gone.
    run_->stop();
}

bool BatchWindow::running() const
{
    return run_->running();
}

int BatchWindow::decimals() const
{
    return decimalsOf(pv::session().chqDec);
}

void BatchWindow::say(const QString& text) const
{
    // run_ sees a question open for as long as the message is shown. tell needs a non-const
    // widget, hence the const_cast.
    const BatchRun::Question holding(*run_);
    tell(const_cast<BatchWindow*>(this), text);
}

bool BatchWindow::askYes(const QString& text) const
{
    const BatchRun::Question holding(*run_);
    return pv::batches::askYes(const_cast<BatchWindow*>(this), text);
}

// ---------------------------------------------------------------- the grid

void BatchWindow::setfg()
{
    // Leaves only the header row, so every data row is dropped. run_ is told at the end because
    // its rows are gone.
    const bool n = twin_ == Twin::NBatch;
    FG->setCols(columnCount);
    FG->setRows(1);
    FG->setFixedRows(1);
    FG->setFixedCols(1);
    FG->setBackColorBkg(Qt::white);
    FG->setFormatString(lbl8->text());
    FG->setRowHeight(0, n ? 300 : 380);
    const int widths[columnCount] = {500, 1200, 2500, 1200, n ? 1000 : 2800, 1000, 800, 1000, 2000};
    for (int c = 0; c < columnCount; ++c)
        FG->setColWidth(c, widths[c]);
    // Only NBatch writes header captions. BPrint's header row keeps what the format string gives
    // it.
    if (n)
        for (int c = 0; c < headings().size(); ++c)
            FG->setTextMatrix(0, c, headings()[c]);
    run_->rowsReplaced();
}

QVector<QStringList> BatchWindow::gridRows() const
{
    return dataRows(*FG);
}

void BatchWindow::setGridRows(const QVector<QStringList>& rows, qint64 accAutokey)
{
    setfg();
    // The account is fixed with the rows, so printing and storing use the account the rows were
    // made for, even if the selected account changes later.
    account_ = accAutokey;
    writeRows(rows);
    run_->rowsReplaced();
}

void BatchWindow::writeRows(const QVector<QStringList>& rows)
{
    // Redraw is off while the rows are filled, so the grid is painted once.
    FG->setRedraw(false);
    fillDataRows(*FG, rows);
    FG->setRedraw(true);
}

std::optional<QString> BatchWindow::rowFault() const
{
    // Payees are not required here, so a row without a payee can still be printed or stored.
    if (auto f = firstRowFault(gridRows()))
        return f->reason;
    return std::nullopt;
}

// ---------------------------------------------------------------- inputs

void BatchWindow::GetNewNos()
{
    // Uses the selected account, and proposes 1 when there is none.
    txtCno->setText(numberText(proposedFirstNumber(pv::db::mainCon(), pv::selectedAccountKey())));
}

bool BatchWindow::addcomp(QString* error)
{
    // The cheque window's payees, from the process's list; the box fills
    // again only when that list is another than the one it holds. A list
    // that could not be read is no company without payees: the box keeps
    // what it shows.
    const pv::payees::PayeeListPtr payees = pv::payees::currentPayees(error);
    if (!payees)
        return false;
    // Pointer comparison. fillBatchNames resets payees_, so a return to payees always fills the
    // box again.
    if (payees != payees_)
        pv::setComboItems(cmbBatch, payees->boxNames());
    payees_ = payees;
    return true;
}

void BatchWindow::OptCompany_Click()
{
    showPayees(true);
}

void BatchWindow::boxNotRead(const QString& text, bool clicked)
{
    // A read that fails on activation is said once, until a successful read clears
    // boxNotReadSaid_. A click always says it. For example, two failing activations give one
    // message, and two failing clicks give two.
    if (clicked || !boxNotReadSaid_) {
        boxNotReadSaid_ = true;
        say(text);
    }
}

void BatchWindow::showPayees(bool clicked)
{
    // The selection and text are cleared before the read, so a failed read leaves the box with its
    // list but nothing chosen.
    cmbBatch->setCurrentIndex(-1);
    cmbBatch->setEditText(QString());
    QString failed;
    if (!addcomp(&failed)) {
        // The box keeps the batch names it listed, and so the mode stays theirs.
        if (listsBatches_)
            optBatch->setChecked(true);
        boxNotRead(QStringLiteral("The payees could not be read.\n") + failed, clicked);
        return;
    }
    boxNotReadSaid_ = false;
    // The count box shows in payee mode, because there the typed count decides how many rows the
    // series has.
    listsBatches_ = false;
    cmbBatch->setEditText(QString());
    txtNo->show();
    Label5->show();
    if (twin_ == Twin::BPrint)
        cmbBatch->setEditText(pv::settings::getSetting(QStringLiteral("Quelvar"), QStringLiteral("Last"),
                                                       QStringLiteral("Payee"), cmbBatch->currentText()));
}

void BatchWindow::optBatch_Click()
{
    fillBatchNames(true);
}

void BatchWindow::fillBatchNames(bool clicked)
{
    QString failed;
    const QStringList names = batchNames(pv::db::mainCon(), pv::session().curCompAutokey, &failed);
    // batchNames clears *error and fills it only on failure, so a non-empty string alone marks the
    // failed read.
    if (!failed.isEmpty()) {
        // The box keeps the payees it listed, and so the mode stays theirs.
        if (!listsBatches_)
            OptCompany->setChecked(true);
        boxNotRead(namesNotReadText(failed), clicked);
        return;
    }
    boxNotReadSaid_ = false;
    listsBatches_ = true;
    // Forgetting the payee list makes the next showPayees refill the box, which now holds batch
    // names.
    payees_.reset();
    pv::setComboItems(cmbBatch, names);
    cmbBatch->setCurrentIndex(-1);
    cmbBatch->setEditText(QString());
    // In batch mode the number of members gives the number of rows, so the count box is hidden.
    txtNo->hide();
    Label5->hide();
}

void BatchWindow::cmbMode_Change()
{
    const QString mode = cmbMode->currentText();
    const auto preset = [this](const char* count, const char* interval) {
        txtNo->setText(QString::fromLatin1(count));
        Option2->setChecked(true);
        txtInt->setText(QString::fromLatin1(interval));
    };
    // For example, Quarterly sets 4 cheques, 3 months apart. Custom, or any other typed text,
    // changes nothing.
    if (mode == QLatin1String("Monthly"))
        preset("12", "1");
    else if (mode == QLatin1String("Quarterly"))
        preset("4", "3");
    else if (mode == QLatin1String("Half Yearly"))
        preset("2", "6");
}

void BatchWindow::txtAmt_LostFocus()
{
    amountBoxLostFocus(txtAmt, decimals());
}

void BatchWindow::txtNo_LostFocus()
{
    // Letters go back to the default count; a number typed with a separator
    // where it means nothing, or with a fraction, stays as typed for the
    // series to refuse, naming the box.
    const pv::TypedWhole typed = pv::typedGroupedWholeNumber(txtNo->text());
    // The default count differs from the constructor's for BPrint: 1 here against the 10 there (or
    // 4 after Form_Load).
    if (!typed.value && typed.fault == pv::WholeNumberFault::NoNumber) {
        txtNo->setText(twin_ == Twin::NBatch ? QStringLiteral("10") : QStringLiteral("1"));
        return;
    }
    const std::optional<int> count = readWhole(txtNo->text());
    // Only BPrint derives the interval from the count. A count such as 5, which matches no case,
    // leaves the interval as it is.
    if (twin_ == Twin::NBatch || !count)
        return;
    // A count that divides a year spreads the series over twelve months.
    switch (*count) {
    case 2: txtInt->setText(QStringLiteral("6")); break;
    case 3: txtInt->setText(QStringLiteral("4")); break;
    case 4: txtInt->setText(QStringLiteral("3")); break;
    case 6: txtInt->setText(QStringLiteral("2")); break;
    case 12: txtInt->setText(QStringLiteral("1")); break;
    default: break;
    }
}

// ---------------------------------------------------------------- series

void BatchWindow::Command3_Click()
{
    // Exactly "0.00" warns and then carries on, so amountRefusal below has the last word on the
    // amount.
    if (txtAmt->text() == QLatin1String("0.00"))
        say(lbl[2]->text());
    SeriesInput in;
    const qint64 account = pv::selectedAccountKey();
    in.payee = cmbBatch->currentText();
    // A named batch gives one row per member, however many it has (none for
    // a name that is no batch).
    // A read that failed is said, and the grid keeps the rows it shows.
    if (optBatch->isChecked()) {
        QString failed;
        in.payees = batchMembers(pv::db::mainCon(), pv::session().curCompAutokey, in.payee, &failed);
        if (!failed.isEmpty()) {
            say(membersNotReadText(in.payee, failed));
            return;
        }
    }
    // With no selected account the bank is left empty.
    in.bank = account ? pv::getAccBank(account) : QString();
    in.ref = txtRef->text();
    in.entered = QDate::currentDate();
    in.first = dt->date();
    // Days apply only when the Days option is chosen in NBatch. Everything else steps in months.
    in.period = Option1->isChecked() && twin_ == Twin::NBatch ? Period::Days : Period::Months;
    if (const std::optional<QString> why = amountRefusal(QStringLiteral("The amount"), txtAmt->text())) {
        say(*why);
        return;
    }
    // The count and interval as typed, or refused naming their box: never
    // another number than the one typed.
    if (!optBatch->isChecked()) {
        if (const std::optional<QString> why = countRefusal(Label5->text(), txtNo->text())) {
            say(*why);
            return;
        }
        in.count = *readWhole(txtNo->text());
    }
    if (const std::optional<QString> why = wholeRefusal(Label1[5]->text(), txtInt->text())) {
        say(*why);
        return;
    }
    in.interval = *readWhole(txtInt->text());
    // amountRefusal has already accepted the text, and zero is used if it still cannot be typed as
    // an amount.
    in.amount = pv::typedAmount(txtAmt->text()).value_or(pv::Currency());
    // BPrint always divides. NBatch divides only when Check2 is ticked.
    in.divide = twin_ == Twin::BPrint || (Check2 && Check2->isChecked());
    in.decimals = decimals();
    // The start number is checked against the number of rows the series will have, before
    // readNumber is dereferenced below.
    if (const std::optional<QString> why = seriesNumbersRefusal(txtCno->text(), seriesRows(in))) {
        say(*why);
        return;
    }
    in.firstNumber = *readNumber(txtCno->text());
    setGridRows(makeSeries(in), account);
}

void BatchWindow::Command2_Click()
{
    setfg();
    txtAmt->setText(QStringLiteral("0.00"));
    txtRef->clear();
    GetNewNos();
}

void BatchWindow::Command5_Click()
{
    pv::Forms::unloadWindow(this);
}

// ---------------------------------------------------------------- the row editor

void BatchWindow::FG_DblClick()
{
    // Row 0 is the header, so only data rows open the amount editor.
    const int row = FG->row();
    if (row < 1 || row >= FG->rows())
        return;
    frmAmount::edit(*this, row);
}

void BatchWindow::FG_KeyDown(int& key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter opens the editor for the current row, the same as a double click.
        key = 0;
        FG_DblClick();
        return;
    }
    if (key != Qt::Key_Delete)
        return;
    key = 0;
    const int row = FG->row();
    if (row < 1 || row >= FG->rows())
        return;
    // The answers act on the grid and the run as they are when they come.
    const int at = askAboutRow(
        *run_, row, [this] { return askYes(lblRemove->text()); }, [this](const QString& t) { say(t); });
    if (at == 0)
        return;
    // What the run printed keeps its numbers, the deleted row's too.
    QSet<qint64> kept = run_->keptNumbers();
    QVector<QStringList> rows = gridRows();
    // Grid rows count from 1 and the vector from 0. For example, at 3 removes rows[2].
    rows.removeAt(at - 1);
    writeRows(rows);
    run_->rowRemoved(at);
    if (askYes(lbl[7]->text())) {
        rows = gridRows();
        // Numbers the run kept after the removal are added to the ones kept before it.
        kept += run_->keptNumbers();
        if (const std::optional<QString> why = seriesNumbersRefusal(txtCno->text(), rows.size())) {
            say(*why);
        } else {
            // renumber gets the typed start number, the rows the run has printed and the kept
            // numbers.
            renumber(rows, *readNumber(txtCno->text()), run_->printedRows(), kept);
            writeRows(rows);
            run_->gridChanged();
        }
    }
    // Selects the row that moved into the deleted row's place, or the last row. For example,
    // deleting row 5 of 5 data rows leaves 5 grid rows, and row 4 is selected.
    if (FG->rows() > 1)
        FG->setRow(std::min(at, FG->rows() - 1));
}

// ---------------------------------------------------------------- the print run

void BatchWindow::Command1_Click()
{
    // The fault check comes first. An empty grid has no fault, so it then reaches the empty-grid
    // message.
    if (auto fault = rowFault()) {
        say(lbl[0]->text() + QLatin1Char('\n') + *fault);
        return;
    }
    if (FG->rows() <= 1) {
        say(lbl[1]->text());
        return;
    }
    if (!askYes(QStringLiteral("Do you want to Print these cheques")))
        return;
    // Prints on the account the rows were made for, not the one selected now.
    run_->start(account_, Check1->isChecked(), this);
}

// ---------------------------------------------------------------- storing

void BatchWindow::Command6_Click()
{
    storeRows(false);
}

void BatchWindow::Command10_Click()
{
    storeRows(true);
}

void BatchWindow::storeRows(bool received)
{
    if (auto fault = rowFault()) {
        say(lbl[0]->text() + QLatin1Char('\n') + *fault);
        return;
    }
    if (FG->rows() <= 1)
        return;
    // The rows the clerk is asked about are the ones stored, whatever the
    // grid holds once the answer comes.
    const QVector<QStringList> asked = gridRows();
    // The account is taken before the question for the same reason as the rows.
    const qint64 account = account_;
    if (!askYes(lbl[4]->text()))
        return;
    // The bank is looked up for the rows' account, and the user and company come from the session.
    const BatchStoreResult r = storeBatch(pv::db::mainCon(), asked, account, pv::getAccBank(account),
                                          pv::session().curCompAutokey, pv::session().curUserAutokey, received);
    if (!r.stored) {
        say(r.message);
        return;
    }
    say(lbl[5]->text());
    // Only a successful store empties the grid. After a refusal the rows stay for correction.
    setfg();
}

// ---------------------------------------------------------------- paste and import

void BatchWindow::Command9_Click()
{
    // The pasted rows take the selected account and its bank. The bank is empty when no account is
    // selected.
    const qint64 account = pv::selectedAccountKey();
    const QString pasted = QGuiApplication::clipboard()->text();
    Text2->setPlainText(pasted);
    // The rows from the clipboard's own text: the box's plain text has its
    // no-break spaces turned into blanks, which would read "1 234.50" as no
    // amount and hide a comma beside a grouping space.
    setGridRows(pastedBatchRows(pasted, account ? pv::getAccBank(account) : QString(), decimals(),
                                QDate::currentDate()),
                account);
}

void BatchWindow::Command8_Click()
{
    chooseWorkbook(*this, *Text1, *Combo1,
                   QStringLiteral("Text Files (*.xls);;Excel 2007 (*.xlsx)"),
                   QStringLiteral("Cancelled"));
}

void BatchWindow::Command7_Click()
{
    const auto table = readChosenSheet(*this, *Text1, *Combo1, lbl[6]->text(), decimals());
    // Nothing is imported when no table could be read, and the grid keeps its rows.
    if (!table)
        return;
    const qint64 account = pv::selectedAccountKey();
    setGridRows(importedBatchRows(*table, account ? pv::getAccBank(account) : QString(), decimals(),
                                  QDate::currentDate()),
                account);
}

// ---------------------------------------------------------------- the twins

frmNBatch::frmNBatch() : BatchWindow(QStringLiteral("frmNBatch"), Twin::NBatch) {}

frmBPrint::frmBPrint() : BatchWindow(QStringLiteral("frmBPrint"), Twin::BPrint) {}

void pv::batches::installBatchWindows()
{
    using Kind = pv::cheque::BatchWindowKind;
    // Batch printing opens the NBatch layout, and importing from Excel opens the BPrint layout.
    pv::cheque::setBatchWindowOpener([](Kind kind, QWidget* owner) {
        switch (kind) {
        case Kind::BatchPrint: pv::form<frmNBatch>().showModeless(owner); break;
        case Kind::ImportFromExcel: pv::form<frmBPrint>().showModeless(owner); break;
        case Kind::ManualBatch: pv::form<frmManual>().showModeless(owner); break;
        case Kind::CreateBatch:
            // Every opening loads the window anew, so its lists are read again.
            pv::Forms::unload<frmBatch>();
            // Unloading after the modal window closes as well means no loaded instance is kept
            // between openings.
            pv::form<frmBatch>().showModal(owner);
            pv::Forms::unload<frmBatch>();
            break;
        }
    });
}
