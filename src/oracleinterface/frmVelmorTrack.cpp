/*
 * Lists one registration's tracked cheque rows in a chosen view, lets a finance user review them
 * through the row editor, stores the reviews with Save, and posts a confirmed registration to the
 * finance system. Find fills the grid from trackingListing and keeps a copy of the listed rows in
 * listed_ and the registration in listedRegistration_. rowChanged, Save and Post all compare the
 * grid against that copy, so each of them depends on the last Find. Posting opens its own
 * connection and plans the posting, then runs the finance write on another thread while a timer on
 * the window's thread renews the posting's claim; a failed renewal cancels the running task
 * through the mutex-guarded pointer in ClaimKeeping. The outcome is then reshaped, finished
 * locally and reported in a single message.
 */
#include "oracleinterface/frmVelmorTrack.h"

#include <QKeyEvent>
#include <algorithm>
#include <QTimer>
#include <memory>
#include <mutex>
#include <utility>

#include "core/cancelbutton.h"
#include "core/lang.h"
#include "core/session.h"
#include "core/theme.h"
#include "oracleinterface/financelink.h"
#include "oracleinterface/frmDEdit1.h"
#include "oracleinterface/frmPending.h"
#include "oracleinterface/interfacecontrols.h"
#include "oracleinterface/financecall.h"
#include "oracleinterface/posting.h"
#include "platform/db.h"
#include "platform/dialogs.h"
#include "register/exportgrid.h"

using pv::twipsRect;
namespace fi = pv::finance;

namespace {

// These texts are the combo's items, the strings that setButtonStates and Command1_Click compare,
// and, through statusText, the Status cells that rowChanged compares.
const QString viewPosted = QStringLiteral("Posted");
const QString viewRejected = QStringLiteral("Rejected");
const QString viewConfirmed = QStringLiteral("Confirmed");
const QString dateFormat = QStringLiteral("dd-MM-yyyy");
const QString finance = QStringLiteral("Finance");

// Only Confirmed and Rejected have a text. Any other status, such as a posted row's, gives an
// empty Status cell, and rowChanged compares against that same empty text.
QString statusText(int status)
{
    switch (status) {
    case fi::Confirmed:
        return viewConfirmed;
    case fi::Rejected:
        return viewRejected;
    default:
        return {};
    }
}

// An invalid date shows as an empty cell.
QString dateText(const QDate& d)
{
    return d.isValid() ? d.toString(dateFormat) : QString();
}

QString instalments(const QStringList& list)
{
    return fi::instalmentList(list);
}

// What a posting's renewals of its claim, on the window's thread, and its
// finance work share.
struct ClaimKeeping {
    // The first renewal that failed, and why (window's thread only).
    fi::Renewal lost = fi::Renewal::Renewed;
    // The text of the first failed renewal. It is read when the outcome is reshaped after the
    // call.
    QString error;
    // The finance work's task while it runs, for a failed renewal to stop it.
    std::mutex m;
    // The finance work sets and clears this pointer under m, and the beat reads it under m. A
    // pointer the beat finds is therefore one the work has not cleared yet.
    fi::FinanceTask* task = nullptr;
};

} // namespace

// Places every control at fixed twip positions; resizeEvent later stretches Frame1, FG and
// Picture1 and moves Close and Save. Label2 and Text1 get this window as their event filter, which
// is how a click reaches Label2_Click and a key reaches Text1_KeyDown.
frmVelmorTrack::frmVelmorTrack() : pv::Window(QStringLiteral("frmVelmorTrack"))
{
    setWindowFlags(Qt::Window);
    setWindowTitle(QStringLiteral("Track Cheques"));
    resize(twipsRect(0, 0, 14100, 6630).size());

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(twipsRect(120, 120, 12375, 735));
    Label1_0 = fi::makeLabel(Frame1, "Label1", QStringLiteral("Registration No"), 0);
    Label1_0->setGeometry(twipsRect(120, 360, 2295, 255));
    Text1 = fi::makeTextBox(Frame1, "Text1");
    Text1->setGeometry(twipsRect(2280, 240, 3135, 375));
    Command1 = fi::makeButton(Frame1, "Command1", QStringLiteral("Find"));
    Command1->setGeometry(twipsRect(5520, 240, 1575, 375));
    cmbStatus = new QComboBox(Frame1);
    cmbStatus->setObjectName(QStringLiteral("cmbStatus"));
    cmbStatus->addItems({viewPosted, viewRejected, viewConfirmed});
    // No view is chosen at first, so Find returns before querying until the user picks one. This
    // runs before the connect at 137, so it triggers no search.
    cmbStatus->setCurrentIndex(-1);
    cmbStatus->setGeometry(twipsRect(7200, 240, 1935, 315));
    Command5 = fi::makeButton(Frame1, "Command5", QStringLiteral("Enable Reprint"));
    Command5->setGeometry(twipsRect(10320, 240, 1815, 375));
    Command5->hide();

    FG = new pv::Grid(this);
    FG->setObjectName(QStringLiteral("FG"));
    FG->setGeometry(twipsRect(120, 960, 19815, 4455));

    Picture1 = new QFrame(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAutoFillBackground(true);
    Frame2 = new QGroupBox(QStringLiteral("Post"), Picture1);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setAutoFillBackground(true);
    Frame2->setGeometry(twipsRect(120, 120, 4575, 735));
    Check1 = new QCheckBox(QStringLiteral("Confirm"), Frame2);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setAutoFillBackground(true);
    Check1->setGeometry(twipsRect(120, 360, 1335, 255));
    Command4 = fi::makeButton(Frame2, "Command4", QStringLiteral("Post "));
    Command4->setGeometry(twipsRect(2400, 240, 2055, 375));
    Command6 = new QPushButton(QStringLiteral("To Excel"), Picture1);
    Command6->setObjectName(QStringLiteral("Command6"));
    Command6->setGeometry(twipsRect(4920, 360, 1575, 375));
    Command7 = new QPushButton(QStringLiteral("Reject"), Picture1);
    Command7->setObjectName(QStringLiteral("Command7"));
    Command7->setGeometry(twipsRect(6600, 360, 1575, 375));
    Command7->hide();
    Label2 = fi::makeLabel(Picture1, "Label2", QString());
    {
        QFont f(QStringLiteral("Arial"));
        f.setPointSizeF(12);
        f.setBold(true);
        Label2->setFont(f);
    }
    Label2->setAutoFillBackground(true);
    Label2->setCursor(Qt::PointingHandCursor);
    Label2->setGeometry(twipsRect(6600, 360, 3015, 330));
    Label2->installEventFilter(this);
    Command3 = fi::makeButton(Picture1, "Command3", QStringLiteral("Save"));
    Command3->setGeometry(twipsRect(10800, 360, 1455, 375));
    Command2 = fi::makeButton(Picture1, "Command2", QStringLiteral("Close"));
    Command2->setGeometry(twipsRect(12360, 360, 1575, 375));
    pv::setCancelButton(this, Command2);

    connect(Command1, &QPushButton::clicked, this, &frmVelmorTrack::Command1_Click);
    // Every change of view runs Find again.
    connect(cmbStatus, &QComboBox::currentIndexChanged, this, &frmVelmorTrack::cmbStatus_Click);
    connect(Command3, &QPushButton::clicked, this, &frmVelmorTrack::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &frmVelmorTrack::Command4_Click);
    connect(Command6, &QPushButton::clicked, this, &frmVelmorTrack::Command6_Click);
    connect(Command2, &QPushButton::clicked, this, &frmVelmorTrack::Command2_Click);
    connect(Command5, &QPushButton::clicked, this, &frmVelmorTrack::Command5_Click);
    connect(FG, &pv::Grid::gridDoubleClicked, this, &frmVelmorTrack::FG_DblClick);
    Text1->installEventFilter(this);
}

void frmVelmorTrack::Form_Load()
{
    // Post stays disabled until setButtonStates finds the Confirmed view.
    Command4->setEnabled(false);
    const pv::SessionState& s = pv::session();
    pv::applyLanguage(s.uiLanguageIndex, *this);
    pv::applyTheme(*this, Picture1, s.curTheme);
    setfg();
    // The frame and its box blend into the themed strip.
    const QColor strip = Picture1->palette().color(Picture1->backgroundRole());
    pv::setBackgroundColor(Frame2, strip);
    pv::setBackgroundColor(Check1, strip);
    countConf();
    setWindowState(windowState() | Qt::WindowMaximized);
}

void frmVelmorTrack::Form_Unload(bool& cancel)
{
    // The posting in progress reports into this window.
    cancel = fi::financeCallRunning();
}

bool frmVelmorTrack::financeOnly()
{
    // userIsOfType shows "Access denied" itself, so callers return without a message of their own
    // when this is false.
    return fi::userIsOfType(finance);
}

// ---- The listing

void frmVelmorTrack::setfg()
{
    // Sixteen columns in the order of Col, from Key (10 twips wide) to Spare. A width of -1, used
    // for Status and Spare, makes layOutGrid keep the column's default width. The heading row is
    // 380 twips high.
    fi::layOutGrid(*FG, 380,
                   {{"", 10}, {"Registration#", 1200}, {"Installment#", 1500}, {"Amount", 1600}, {"Cheque Date", 1600},
                    {"Cheque No", 1500}, {"Customer Bank", 3500}, {"Printed", 1500}, {"Posted", 1500},
                    {"CRM User", 1500}, {"CRM-Date", 1500}, {"Fin User", 1500}, {"Fin-Date", 1500},
                    {"Paid By", 1500}, {"Status", -1}, {"", -1}});
    FG->setFixedCols(1);
    // listed_ is cleared together with the rows, so after this no grid row has a listed
    // counterpart and rowChanged returns false for every row.
    listed_.clear();
}

void frmVelmorTrack::setButtonStates()
{
    // Confirmed enables Save and Post, Rejected enables Save only, and Posted enables neither.
    // With no view chosen the text matches none of them, and the buttons stay as they were.
    const QString view = cmbStatus->currentText();
    if (view == viewConfirmed) {
        Command3->setEnabled(true);
        Command4->setEnabled(true);
    } else if (view == viewRejected) {
        Command3->setEnabled(true);
        Command4->setEnabled(false);
    } else if (view == viewPosted) {
        Command3->setEnabled(false);
        Command4->setEnabled(false);
    }
}

void frmVelmorTrack::addGridRow(const fi::TrackedRow& row)
{
    // Appends one row below the last one. The cells follow Col order: Key holds registrationId,
    // and Spare is left empty.
    const int r = FG->rows();
    FG->setRows(r + 1);
    const QString cells[16] = {QString::number(row.registrationId),
                               QString::number(row.registration),
                               row.instalment,
                               row.amount.toString(2),
                               dateText(row.date),
                               row.chequeNo,
                               row.bank,
                               row.printedFlag,
                               row.posted,
                               row.crmUser,
                               dateText(row.crmDate),
                               row.finUser,
                               dateText(row.finDate),
                               row.paidBy,
                               statusText(row.status),
                               QString()};
    // The 16 cells match the 16 columns that setfg lays out.
    for (int c = 0; c < 16; ++c)
        FG->setTextMatrix(r, c, cells[c]);
}

void frmVelmorTrack::Command1_Click()
{
    if (!financeOnly())
        return;
    // The buttons and the empty grid are set before any check. A refused or empty search therefore
    // still leaves an empty grid and an empty listed_.
    setButtonStates();
    setfg();
    // The text is trimmed only for this test; trackingListing receives it as typed.
    if (Text1->text().trimmed().isEmpty()) {
        pv::dlg::msgBox(QStringLiteral("Enter a registration number"));
        Text1->setFocus();
        return;
    }
    const QString view = cmbStatus->currentText();
    // With no view chosen, Find returns quietly and leaves an empty grid.
    if (cmbStatus->currentIndex() < 0)
        return;
    // Any text other than Posted or Rejected maps to the Confirmed view.
    const fi::TrackView v = view == viewPosted     ? fi::TrackView::Posted
                            : view == viewRejected ? fi::TrackView::Rejected
                                                   : fi::TrackView::Confirmed;
    const fi::TrackListing listing = fi::trackingListing(pv::db::mainCon(), Text1->text(), v);
    if (!listing.ok) {
        pv::dlg::msgBox(listing.error);
        return;
    }
    FG->setRedraw(false);
    for (const fi::TrackedRow& row : listing.rows)
        addGridRow(row);
    FG->setRedraw(true);
    // Rows are kept in grid order, so grid row r (row 0 being the heading) matches listed_[r - 1].
    listed_ = listing.rows;
    // The registration is taken from the first listed row, and an empty listing leaves 0.
    // oraclePost plans and names its posting by this value, not by the text in Text1.
    listedRegistration_ = listing.rows.isEmpty() ? 0 : listing.rows.front().registration;
}

void frmVelmorTrack::cmbStatus_Click()
{
    Command1_Click();
    // This runs again after Find, so the buttons follow the new view even when Find returned
    // before its own call, as it does for a user not of type Finance.
    setButtonStates();
}

void frmVelmorTrack::Text1_KeyDown(int key)
{
    // eventFilter calls this before the line edit handles the key. Enter on empty text neither
    // searches nor clears.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (!Text1->text().trimmed().isEmpty())
            Command1_Click();
        return;
    }
    // The list never shows the rows of a number other than the one typed.
    setfg();
}

void frmVelmorTrack::countConf()
{
    // A pending count above zero paints the counter red and shows the count. With zero it is
    // painted green and its text is left as it was.
    const int n = fi::pendingRegistrationCount(pv::db::mainCon());
    fi::paintCounter(Label2, n > 0);
    if (n > 0)
        Label2->setText(QStringLiteral(" Pending Posting ") + QString::number(n));
}

void frmVelmorTrack::Label2_Click()
{
    if (!financeOnly())
        return;
    // showModeless and then raise bring the pending window to the front even when it is already
    // open.
    pv::form<frmPending>().showModeless(this);
    pv::form<frmPending>().raise();
}

// ---- The review

void frmVelmorTrack::FG_DblClick()
{
    const int r = FG->rowSel();
    // Row 0 is the heading, and an empty Key cell means no data row. financeOnly is checked last,
    // so "Access denied" appears only for a double click on a real row.
    if (r < 1 || r >= FG->rows() || FG->textMatrix(r, Key).isEmpty() || !financeOnly())
        return;
    frmDEdit1& editor = pv::form<frmDEdit1>();
    // The editor is filled from the grid's current cells, not from listed_, so a row already
    // edited opens with its edits.
    editor.Text1->setText(FG->textMatrix(r, ChequeNo));
    editor.Text2->setText(FG->textMatrix(r, Bank));
    editor.chkPrinted->setChecked(FG->textMatrix(r, Printed) == QLatin1String("Y"));
    // An empty Status cell, as on a posted row, is not found by findText (-1), which leaves the
    // editor's combo with no selection.
    editor.cmbStatus->setCurrentIndex(editor.cmbStatus->findText(FG->textMatrix(r, Status)));
    editor.showModeless(this);
}

bool frmVelmorTrack::rowChanged(int r) const
{
    // Only the four editable cells are compared with the listed row. A row outside listed_ counts
    // as unchanged; for example, grid row 3 is compared with listed_[2].
    if (r < 1 || r > listed_.size())
        return false;
    const fi::TrackedRow& was = listed_[r - 1];
    return FG->textMatrix(r, ChequeNo) != was.chequeNo || FG->textMatrix(r, Bank) != was.bank
        || FG->textMatrix(r, Printed) != was.printedFlag || FG->textMatrix(r, Status) != statusText(was.status);
}

bool frmVelmorTrack::hasUnsavedEdits() const
{
    // Stops at the first changed row.
    for (int r = 1; r < FG->rows(); ++r)
        if (rowChanged(r))
            return true;
    return false;
}

void frmVelmorTrack::Command3_Click()
{
    if (!financeOnly())
        return;
    if (pv::dlg::ask(QStringLiteral("Do you want to update the changes"), {}, pv::dlg::Icon::None)) {
        // A row is stored when its values changed, or when no finance user
        // has reviewed it yet: saving the list as it stands is that review.
        QVector<fi::Review> reviews;
        // Row 0 is the heading, so the loop starts at 1.
        for (int r = 1; r < FG->rows(); ++r) {
            // A row is skipped only when it is both unchanged and already reviewed. An unchanged
            // row with an empty Fin User cell is stored, and so is an edited row that already has
            // one.
            if (!rowChanged(r) && !FG->textMatrix(r, FinUser).isEmpty())
                continue;
            // The stamp comes from the row as listed. storeReviews uses it to store each row only
            // while it is still as listed, and a row outside listed_ gets a default-constructed
            // stamp.
            reviews.push_back({FG->textMatrix(r, Key).toLongLong(), FG->textMatrix(r, Instalment),
                               FG->textMatrix(r, ChequeNo), FG->textMatrix(r, Bank), FG->textMatrix(r, Printed),
                               FG->textMatrix(r, Status), listed_.value(r - 1).stamp});
        }
        // The current user's key and today's date are stored as the reviewer and the review date.
        const fi::SaveResult result =
            fi::storeReviews(pv::db::mainCon(), reviews, pv::session().curUserAutokey, QDate::currentDate());
        if (!result.ok) {
            // Nothing was stored: the edits stay in the list to be saved again.
            // A commit without its answer may have stored them: said as
            // that only.
            pv::dlg::msgBox(pv::db::notDoneBecause(QStringLiteral("Not saved: "), result.error));
            return;
        }
        // Rows that changed elsewhere, or that are being posted elsewhere, were left as they were,
        // and the user is told which ones.
        if (!result.changed.isEmpty() || !result.beingPosted.isEmpty())
            pv::dlg::msgBox(fi::leftAsTheyAreNote(result));
    }
    // Find runs again whether or not the user confirmed, so the grid and listed_ show what is
    // stored now.
    Command1_Click();
}

// ---- Posting

bool frmVelmorTrack::chkBatch() const
{
    // True only when the list has at least one data row and every row has a Fin User. A single
    // unreviewed row blocks posting.
    if (FG->rows() < 2)
        return false;
    for (int r = 1; r < FG->rows(); ++r)
        if (FG->textMatrix(r, FinUser).isEmpty())
            return false;
    return true;
}

void frmVelmorTrack::Command4_Click()
{
    if (!financeOnly())
        return;
    // An empty list gets its own message here, instead of the "Please save" message that chkBatch
    // would lead to.
    if (FG->rows() < 2) {
        pv::dlg::msgBox(QStringLiteral("Nothing to post: the list holds no instalment."));
        return;
    }
    if (!chkBatch()) {
        pv::dlg::msgBox(QStringLiteral("Please save this and post"));
        return;
    }
    // Posting sends what is stored: an edit not saved would not go.
    if (hasUnsavedEdits()) {
        pv::dlg::msgBox(QStringLiteral("Save the changes before posting"));
        return;
    }
    if (!Check1->isChecked()) {
        pv::dlg::msgBox(QStringLiteral("Please confirm before posting"));
        return;
    }
    oraclePost();
}

void frmVelmorTrack::oraclePost()
{
    using O = fi::PostResult::Outcome;
    // The path file is read first. Its result is used only at the end, to avoid a second message
    // when the finance system could not be reached.
    const bool fileRead = fi::readOraPathFile();
    fi::PostResult r;
    // The posting's own connection to the local copy: its short
    // transactions stay apart from whatever else this program writes on the
    // shared connection meanwhile. It never makes the file: one moved away
    // or emptied since the window opened is said, naming it.
    // It waits for a lock another desktop holds (one asleep inside its own
    // transaction on these rows) no longer than Cancel waits: while the
    // finance system is asked, its renewals of the claim run on this
    // window's thread, where Cancel is answered.
    pv::db::ConnectionInfo localInfo = pv::db::mainCon().connInfo();
    // Whole seconds with a floor of 1: a cancel wait of 2500 ms gives 2 seconds, and one of 800 ms
    // gives 1 second.
    localInfo.connectTimeoutSeconds = std::max(1, fi::cancelWaitMs / 1000);
    pv::db::Connection local(QStringLiteral("finance-posting"));
    if (!local.open(localInfo, pv::db::NewFile::Refuse)) {
        r.outcome = O::Failed;
        r.error = QStringLiteral("the local copy could not be opened: ") + local.lastErrorInWords();
    } else {
        // Shared with the call's thread, which may outlast a cancelled wait.
        const auto plan = std::make_shared<fi::PostPlan>();
        const auto written = std::make_shared<fi::PostResult>();
        const auto keeping = std::make_shared<ClaimKeeping>();
        // Any outcome other than Posted skips the finance call and goes straight to the message.
        r.outcome = fi::planPosting(local, listedRegistration_, *plan, &r.error);
        if (r.outcome == O::Posted) {
            // Renewed here only, on the posting's own connection: each
            // renewal finds whether the claim is still this posting's.
            const auto renew = [&local, plan, keeping] {
                // Renewal stops after the first failure, so lost and error keep that first
                // failure.
                if (keeping->lost == fi::Renewal::Renewed)
                    keeping->lost = fi::renewClaim(local, *plan, &keeping->error);
            };
            // The claim is renewed while the finance system answers, so that
            // no other desktop takes it for one left by a stopped posting; a
            // renewal that fails stops the posting.
            QTimer beat;
            // The timer runs on the window's thread. After a renewal fails, each tick cancels the
            // task if one is still set.
            connect(&beat, &QTimer::timeout, this, [renew, keeping] {
                renew();
                if (keeping->lost == fi::Renewal::Renewed)
                    return;
                std::lock_guard lock(keeping->m);
                if (keeping->task)
                    keeping->task->cancel();
            });
            // The beat interval is given in seconds, hence the factor of 1000.
            beat.start(fi::postClaimTimes().beatSeconds * 1000);
            // The finance work's checks of the claim are renewals run here.
            const fi::ClaimCheck check = [renew, keeping](fi::FinanceTask& task, QString& error) {
                // Called by writeToFinance from the finance thread. The renewal runs on the
                // window's thread through onWindowThread, and answer is shared so that it outlives
                // that hop. If onWindowThread returns false, the check answers Refused.
                const auto answer = std::make_shared<std::pair<fi::Renewal, QString>>(fi::Renewal::Refused, QString());
                if (!task.onWindowThread([renew, keeping, answer] {
                        renew();
                        *answer = {keeping->lost, keeping->error};
                    }))
                    return fi::Renewal::Refused;
                error = answer->second;
                return answer->first;
            };
            const fi::CallResult call = fi::runOnFinance(
                this, QStringLiteral("Posting registration %1 to the finance system...").arg(listedRegistration_),
                [plan, written, keeping, check](pv::db::Connection& finance, fi::FinanceTask& task) {
                    {
                        std::lock_guard lock(keeping->m);
                        // The task is published only while writeToFinance runs. It is set before
                        // the write starts and cleared as soon as the write returns.
                        keeping->task = &task;
                    }
                    *written = fi::writeToFinance(finance, *plan, task, check);
                    std::lock_guard lock(keeping->m);
                    keeping->task = nullptr;
                },
                0);
            // The beat stops as soon as the call returns, before the outcome is reshaped, so no
            // renewal happens after the finance work has ended.
            beat.stop();
            if (call.end == fi::CallEnd::Ran) {
                // Only a call that ran uses what the finance work wrote.
                r = *written;
            } else {
                r = {};
                // An end other than Cancelled becomes Failed. A cancel whose commit may have gone
                // through becomes Unknown, and any other cancel stays Cancelled.
                r.outcome = call.end != fi::CallEnd::Cancelled ? O::Failed : call.commitUnknown ? O::Unknown : O::Cancelled;
                r.error = call.error;
            }
            // Given up for a silent finance system, nobody having pressed
            // Cancel: said as that, never as cancelled.
            if (call.silent && r.outcome == O::Cancelled) {
                // This check comes before the claim checks below. A silent cancel becomes Failed,
                // so it is never reported as taken over.
                r = {};
                r.outcome = O::Failed;
                r.error = QStringLiteral("the finance system did not answer for %1 seconds, so the posting was given up.")
                              .arg(fi::silenceBoundMs() / 1000);
            }
            // A posting stopped by a renewal that failed says why.
            if (r.outcome == O::Cancelled && keeping->lost == fi::Renewal::TakenOver) {
                // Because the beat cancels the task when a renewal fails, the result arrives as
                // Cancelled. The failure kept in keeping then decides what is reported.
                r = {};
                r.outcome = O::TakenOver;
            } else if (r.outcome == O::Cancelled && keeping->lost == fi::Renewal::Refused) {
                r = {};
                r.outcome = O::Failed;
                r.error = keeping->error;
            }
            // The local rows are finished on the posting's own connection with the final, reshaped
            // result.
            fi::finishPosting(local, *plan, r);
            // A file that could not be read has said so: one message is
            // enough, and nothing was written.
            if (call.end == fi::CallEnd::NotConnected && !fileRead)
                return;
        }
    }
    // Instalments missing from the finance system are added as an extra line to the Posted and
    // NothingFound messages.
    const QString notFound = r.notFound.isEmpty()
        ? QString()
        : QStringLiteral("\nNot in the finance system, left unposted: ") + instalments(r.notFound);
    switch (r.outcome) {
    case O::Posted:
        pv::dlg::msgBox(QStringLiteral("Posted to oracle successfully\nPosted: ") + instalments(r.posted) + notFound);
        // Posting again before the list is read anew would only repeat it.
        Command4->setEnabled(false);
        break;
    case O::NothingFound:
        pv::dlg::msgBox(QStringLiteral("Nothing was posted.") + notFound);
        break;
    case O::NothingToPost:
        pv::dlg::msgBox(QStringLiteral("Nothing was posted: registration %1 has no confirmed instalment waiting to be posted.")
                            .arg(listedRegistration_));
        break;
    case O::Unreviewed:
        pv::dlg::msgBox(QStringLiteral("Please save this and post"));
        break;
    case O::Failed:
        pv::dlg::msgBox(QStringLiteral("Nothing was posted: ") + r.error);
        break;
    case O::Cancelled:
        pv::dlg::msgBox(QStringLiteral("Posting cancelled: nothing was written to the finance system.")
                        + (r.error.isEmpty() ? QString() : QStringLiteral("\n") + r.error));
        break;
    case O::BeingPosted:
        pv::dlg::msgBox(QStringLiteral("Nothing was posted: registration %1 is being posted to the finance system at "
                                       "another desktop.")
                            .arg(listedRegistration_));
        break;
    case O::TakenOver:
        pv::dlg::msgBox(QStringLiteral("Registration %1 was taken over by another desktop while this desktop waited; "
                                       "nothing was written.")
                            .arg(listedRegistration_));
        break;
    case O::Unknown:
        pv::dlg::msgBox(QStringLiteral("The finance system did not confirm the posting of registration %1, so whether it "
                                       "was written there is not known. The instalments are not marked posted here. "
                                       "Post again to bring both sides together.")
                            .arg(listedRegistration_)
                        + (r.error.isEmpty() ? QString() : QStringLiteral("\n") + r.error));
        break;
    case O::LocalFailed:
        pv::dlg::msgBox(QStringLiteral("The finance system holds %1 of registration %2 as posted, but the local copy "
                                       "does not mark %3 as posted: ")
                            .arg(instalments(r.posted))
                            .arg(listedRegistration_)
                            .arg(instalments(r.unmarked))
                        + r.error
                        + QStringLiteral("\nPost again to mark them: what the finance system holds already is not "
                                         "written again."));
        break;
    }
}

// ---- Export, close, clearing

void frmVelmorTrack::Command6_Click()
{
    if (!financeOnly())
        return;
    // Exports the grid exactly as shown, including edits that were not saved.
    pv::exportToExcel(*FG, QStringLiteral("List"), false, false, this);
}

void frmVelmorTrack::Command2_Click()
{
    // Closing goes through Form_Unload, which refuses it while a finance call runs.
    close();
}

void frmVelmorTrack::Command5_Click()
{
    // Deleting a registration's history is an administrator's decision.
    if (!fi::userIsOfType(QStringLiteral("Admin")))
        return;
    // Only this emptiness check trims the text; registrationHeld and clearRegistration receive it
    // as typed.
    if (Text1->text().trimmed().isEmpty()) {
        pv::dlg::msgBox(QStringLiteral("Enter a registration number"));
        Text1->setFocus();
        return;
    }
    QString error;
    // No value means the lookup failed and error says why. False means the registration has no
    // rows.
    const std::optional<bool> held = fi::registrationHeld(pv::db::mainCon(), Text1->text(), &error);
    if (!held) {
        pv::dlg::msgBox(error);
        return;
    }
    if (!*held) {
        pv::dlg::msgBox(QStringLiteral("No Records found"));
        return;
    }
    if (pv::dlg::ask(QStringLiteral("This will clear the printed details history from Cheque Printing Software"), {},
                     pv::dlg::Icon::None))
        clearHistory();
}

void frmVelmorTrack::clearHistory()
{
    QString error;
    // Failure is reported, but nothing reports success and the grid is not listed again.
    if (!fi::clearRegistration(pv::db::mainCon(), Text1->text(), &error))
        pv::dlg::msgBox(error);
}

// ---- Events

bool frmVelmorTrack::eventFilter(QObject* watched, QEvent* e)
{
    // A release on the counter is consumed here and opens the pending window.
    if (watched == Label2 && e->type() == QEvent::MouseButtonRelease) {
        Label2_Click();
        return true;
    }
    // Key presses are passed on, so typing still reaches Text1 after Text1_KeyDown has cleared the
    // grid.
    if (watched == Text1 && e->type() == QEvent::KeyPress)
        Text1_KeyDown(static_cast<QKeyEvent*>(e)->key());
    return pv::Window::eventFilter(watched, e);
}

void frmVelmorTrack::resizeEvent(QResizeEvent* e)
{
    pv::Window::resizeEvent(e);
    // Sizes are worked out in twips. For example, a window 14100 twips wide gets a Frame1 and grid
    // 13600 wide, and with the 1575-twip Close button it places Close at 12225 and Save at 10550.
    const int w = pv::pxToTwips(width());
    const int h = pv::pxToTwips(height());
    // The strip stays 975 twips high along the bottom edge.
    Picture1->setGeometry(0, height() - pv::twipsToPx(975), width(), pv::twipsToPx(975));
    const int frameWidth = std::max(0, w - 500);
    Frame1->resize(pv::twipsToPx(frameWidth), Frame1->height());
    // The grid takes the height minus 2600 twips, and never less than 0.
    FG->resize(pv::twipsToPx(frameWidth), pv::twipsToPx(std::max(0, h - 2600)));
    const int closeWidth = pv::pxToTwips(Command2->width());
    const int closeLeft = std::max(0, w - closeWidth - 300);
    Command2->move(pv::twipsToPx(closeLeft), Command2->y());
    Command3->move(pv::twipsToPx(std::max(0, closeLeft - closeWidth - 100)), Command3->y());
}
