#pragma once
// The cheque register "PDC Details..": five views of the current company's
// cheques (Day Wise, Interval, Prepared, Find, Security Cheque), each with its
// filter boxes, over one grid of thirteen columns with a brought-forward row,
// a running balance and a total row.
//
// Commands: "&Delete" is for administrators (checked in the command) and
// deletes the cheque with its vouchers after the question that names them;
// "Edit" (and a double click) opens the row in frmAdj or frmRecieve,
// modeless, for every user type but "User"; "Cheque Entry" opens frmAdj
// modal for a new cheque on the Day Wise date (one already open on a row is
// only brought forward); "Print Selected" reprints the marked rows on their
// own accounts, one row per tick of Timer2, recording nothing, each row
// claimed for its print first (reprintclaim.h). The run shows the row it
// examines in a colour of its own and leaves the grid's current row alone:
// that is the clerk's pick, and every action on a row (Delete, Edit, Create
// PV/RV, a mark's click) takes the pick, never the run's place, and says so
// when there is none. A list read anew picks the same cheque again; a pick
// the run's closing refresh no longer lists is kept, named by the action
// that takes it. A list read anew during a run (a Delete, Refresh) keeps
// each mark on its cheque while the register holds it as it was listed
// when marked (what the grid shows at the places chosen last plays no
// part), else names why at the run's end, and the run goes on at the first
// row it has not examined; Print Selected pressed again keeps what the run
// had yet to say. A double-click opens a cheque and changes no mark: the
// run holds while a click may still become one. A refresh asked for while
// one runs (an event let through while the grid repaints) runs once after
// it, never inside it. The run holds while a message or question of the
// window is on the screen; the delete, and an edit saved in the entry
// windows, test the row as it stands at the answer (chequeentry.h). Column
// widths are kept under SaveFlexWidths\frmRep.
// The first opening after a login takes the main connection opened ahead
// for it (openMainConnection(Spare::Take)); every other opening opens anew.
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTimer>
#include <QVector>
#include <map>
#include <memory>
#include <optional>

#include "core/timedprintrun.h"
#include "data/chequestore.h"
#include "platform/dialogs.h"
#include "platform/grid.h"
#include "platform/window.h"
#include "register/registerquery.h"

class frmRep : public pv::Window {
    Q_OBJECT
public:
    frmRep();
    ~frmRep() override;

    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(bool& cancel) override;
    void Form_Resize();

    // The refresh of each tab.
    void cmd1_Click();      // Day Wise
    void cmd2_Click();      // Interval
    void cmd11_Click();     // Prepared
    void cmbFind_Click();   // Find
    void Command7_Click();  // Security Cheque
    // The refresh of the tab now shown, recognised by its caption.
    void FrameTab1_Click();
    void Combo2_Click();
    void Combo4_Click();
    void Command4_Click();

    // Row actions: the grid's click (reference and user, the print mark of
    // an issued row), marking all issued rows, clearing the marks, deleting
    // the selected row and the export of the grid.
    void FG_Click();
    void Command11_Click();
    void Command13_Click();
    void Command3_Click();
    void Command9_Click();
    // Reprinting the marked rows, one grid row per tick of Timer2. A row is
    // printed as stored when its claim is taken, and only while it still
    // holds what the list read; one changed since the list was read (here
    // or elsewhere) is named, not printed, with the cause the window knows:
    // one "Printed" since by this run (pressed again) or elsewhere is named
    // as printed already, one whose status this desktop's edit window set
    // by hand as so set (notAsListed).
    void Command10_Click();
    bool Timer2_Timer();   // false when the last row was examined
    bool printing() const;
    // Opening a row in its entry window, a new issued cheque, and the
    // received cheque window without a row.
    void Command8_Click();
    void FG_DblClick();
    void Command5_Click();
    void Command1_Click();
    // The payment voucher of the selected issued cheque, the receipt
    // voucher of the selected received cheque.
    void Command12_Click();
    void Command2_Click();
    // Whether this window's run put out a leaf of the cheque (its row
    // "Printed" or not) after `since` (a moment()): the entry windows name
    // that cause of a refusal only of a row they read before the leaf.
    bool leafWentOutSince(qint64 key, qint64 since) const;
    // An edit window of this desktop stored the cheque with a status chosen
    // by hand: the run's end names that cause, never a print, of a marked
    // cheque it finds with that status.
    void statusSetByHand(qint64 key, const QString& status);
    // A point in the order of this program's reads and leaves: a later
    // call answers a greater number.
    static qint64 moment();
    // Whether a cheque row is marked for printing.
    bool isMarked(int row) const;
    static QColor markColour() { return QColor(0, 0, 255); }

    // The grid.
    void setfg();
    // The status column takes the room the others leave, never less than
    // its longest status needs.
    void fitStatusColumn();
    void setCol(int row, const QColor& colour);
    void doCal();

    QTabWidget* FrameTab1;
    // Day Wise
    QDateEdit* dt;
    QComboBox* Combo1;
    QComboBox* Combo2;
    QPushButton* cmd1;
    // Interval
    QDateEdit* dt1;
    QDateEdit* dt2;
    QComboBox* cmbUser;
    QComboBox* cmbStatus;
    QComboBox* Combo3;
    QComboBox* Combo4;
    QPushButton* cmd2;
    // Prepared
    QDateEdit* PDt;
    QComboBox* PcmbParty;
    QComboBox* pcmbBank;
    QComboBox* cmbStat;
    QPushButton* cmd11;
    QPushButton* Command11;    // "Select All"
    QPushButton* Command13;    // "Deselect All"
    QPushButton* Command10;    // "Print Selected"
    // Find
    QLineEdit* txtCno;
    QPushButton* cmbFind;
    // Security Cheque
    QComboBox* cmbSComp;
    QComboBox* cmbSbank;
    QDateEdit* DTS1;
    QDateEdit* DTS2;
    QPushButton* Command7;

    QVector<QLabel*> Label1;   // Label1(0) .. Label1(14)
    QVector<QLabel*> cap;      // the five tab captions
    pv::Grid* FG;
    QLabel* lblRef;
    QLabel* lbl1;              // the grid's heading format
    QLabel* lblMsg;
    QLabel* lblBF;       // "Brought Forward"
    QLabel* lblTot;      // "Total"
    QLabel* lblDenied;   // the refusal of a delete
    QFrame* Picture1;
    QFrame* Image1;
    QPushButton* Command4;     // "&Close"
    QPushButton* Command3;     // "&Delete"
    QPushButton* Command9;     // "To Excel"
    QPushButton* Command6;     // closes the window too
    QPushButton* Command8;     // "Edit"
    QPushButton* Command5;     // "Cheque Entry"
    QPushButton* Command1;     // "Dep./Rec Chq", hidden
    QTimer* Timer2;            // the reprint's tick
    // The next grid row the reprint examines.
    int printRow = 0;
    QPushButton* Command12;    // "Create PV", hidden
    QPushButton* Command2;     // "Create RV", hidden

    // The highlighted background of the brought-forward and total rows.
    static QColor sumRowColour() { return QColor(255, 224, 192); }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    // The grid's columns.
    enum Column {
        colKey, colNo, colEntryDate, colParty, colChequeDate, colBank, colNumber,
        colReceived, colIssued, colBalance, colRef, colUser, colStatus, columnCount
    };
    enum class Tab { DayWise, Interval, Prepared, Find, Security };
    // Runs a tab's refresh now, or once after the refresh that is running.
    void refresh(Tab tab);
    // The refresh of the tab shown, recognised by its caption.
    void refreshShownTab();
    // A cheque the clerk picked, as the list showed it when it was picked.
    struct Picked {
        qint64 key = 0;
        QString number, payee, received, issued, status;
        pv::Currency amount;   // the amount named, as the list read it
        int decimals = 4;      // its places
        qint64 listedAt = 0;   // the moment() the list was read
        bool isReceived() const;
        // Number, payee, amount and status, as a question names it.
        QString named() const;
    };
    // The cheque row the clerk picked: the grid's current row, which only
    // the clerk moves (the run shows its place without it), or the pick the
    // run's closing refresh no longer lists. Nothing for a row of no cheque.
    std::optional<Picked> picked() const;
    // Deletes the picked cheque with its vouchers after the question that
    // names it (and them), as it stands when the answer came: one whose
    // vouchers changed meanwhile is asked about again, one whose status is
    // no longer the one listed (printed meanwhile, say) is kept, and the
    // window says why, by the cause it knows.
    void deleteCheque(const Picked& cheque);
    // The row the run examines, shown in a colour of its own (the theme
    // makes every row bold).
    void showRunAt(int row);
    static QColor runColour() { return QColor(255, 255, 150); }
    // Picks the cheque of `key` again in a list read anew; false when the
    // list does not show it.
    bool pickAgain(qint64 key);
    // A cheque row as the run's end names it ("3. 000702 NBD-1001 ECHO").
    QString rowNamed(int row) const;
    // A cheque as the list read it from the register: what its leaf and its
    // status are, its amounts at every place stored (the grid shows them at
    // the places of the account chosen last, in this window or another).
    struct Listed {
        qint64 key = 0, cno = 0;
        QString party, bank, status;
        QDate cdate;
        pv::Currency amt, amtRec;
        bool operator==(const Listed&) const = default;
    };
    static Listed listedFrom(qint64 key, const pv::store::ChequeRow& row);
    // How the run's end names a marked cheque it did not print.
    enum class Said { NotPrinted, NotSet, PrintedAlready };
    struct Cause {
        Said said;
        QString words;   // after the row's name: ": it is ..."
    };
    // Why a marked cheque listed as `was` by the list read at `since` is not
    // printed, the register holding `now`: printed by this run, given
    // another status (by hand in this desktop's edit window, when it was),
    // "Printed" elsewhere, or changed in its number, payee, amount, date or
    // account. Never "print it again" of a cheque that is "Printed".
    Cause notAsListed(const Listed& was, const Listed& now, qint64 since) const;
    // What the run's end will say of a cheque (key 0: of no cheque); a
    // later word of the same cheque replaces the earlier one, and a leaf of
    // it that went out forgets it. Kept when Print Selected is pressed again.
    void note(qint64 key, Said said, const QString& line);
    void forget(qint64 key);
    // A marked cheque whose leaf this run put out (before Print Selected
    // was pressed again) is named so, wherever the run meets it again:
    // false when the run printed no leaf of it.
    bool noteOwnLeaf(qint64 key, const QString& named);
    // Every message and question of the window is shown through here: the
    // reprint run holds while one is on the screen, so no row is printed
    // under a question (an answer is still tested against the row as stored
    // when it comes: another desktop may have changed it).
    pv::dlg::Answer message(const QString& text, pv::dlg::Buttons buttons, pv::dlg::Icon icon);
    // An issued cheque row, whose print mark the user may set.
    bool markable(int row) const;
    // Marks the row, or unmarks it.
    void turnMark(int row);
    // No click is waiting to become a double-click any more.
    void clickSettled();
    // What an action on a row says when no cheque is picked.
    static QString noPickText(const QString& what);
    void runRefresh(Tab tab);
    // Fills the grid from a list query and, for the dated tabs, a
    // brought-forward query; a failing query shows its error. With layout
    // the window's layout runs before the grid is drawn again.
    void adfg1(const pv::reg::Query& list, const std::optional<pv::reg::Query>& broughtForward, bool layout = false);
    void fillLists();
    void showError(const QString& error);
    // A reminder list opens no voucher (with the message why).
    bool voucherRefusedHere();

    // Ends a reprint run: the Prepared tab refreshed, the rows that did not
    // print named, with what kept the run's last pages from the output.
    void reprintDone(const QString& outputError);

    // Each listed row (by grid row) as the list read it: a reprint and a
    // mark carried across a list read anew know the cheque by this, never
    // by the grid's texts.
    QVector<Listed> listed_;
    std::unique_ptr<pv::TimedPrintRun> printRun_;
    struct Note {
        qint64 key;
        Said said;
        QString line;
    };
    // What the run's end says, in the order met.
    std::vector<Note> notes_;
    // The statuses this desktop's edit windows stored by hand, by key, with
    // the moment() of the save.
    std::map<qint64, std::pair<qint64, QString>> setByHand_;
    // The rows whose leaf this run put out, by key, with why the row could
    // not be set "Printed" (empty when it was); kept when the run starts
    // again, so that a row is printed once per run.
    std::map<qint64, QString> printedByRun_;
    // The cheques this run examined: a list read anew during it goes on at
    // the first row not among them.
    QSet<qint64> examinedByRun_;
    // Every cheque whose leaf this window's runs put out, with the moment()
    // of its last leaf: only of these, and only after the list or window
    // that asks read the row, is "its leaf went out" said.
    std::map<qint64, qint64> leavesOut_;
    qint64 listedAt_ = 0;   // the moment() the list shown was read
    std::optional<Picked> offListPick_;
    int runRow_ = -1;   // the row the run shows as its place
    // The cheque whose mark the last click turned, while a second click may
    // still make it a double-click (which gives the mark back); the run
    // holds meanwhile, so that it never prints a row the double-click
    // only meant to open.
    qint64 clickTurned_ = 0;
    std::unique_ptr<pv::TimedPrintRun::Held> clickHeld_;
    QTimer* clickTimer_ = nullptr;
    bool loading_ = false;
    bool refreshing_ = false;
    bool fitted_ = true;   // the last totals fitted in an amount
    std::optional<Tab> pending_;
};

namespace pv::reg {
// Makes the cheque window's "Reports" (and the launcher's tile) show the
// register: one instance, brought forward when it is open.
void installRegisterWindow();
} // namespace pv::reg
