#pragma once
// "Batch Printing": the twin windows that build a grid of post-dated cheques
// on one bank account (a series, or rows edited one by one), print its rows
// one per timer tick through the cheque window, or store them in the
// register without printing. frmNBatch ("Batch Print") and frmBPrint
// ("Import From Excel") share everything here; the differences are the
// Twin's.
//
// "Start Printing" runs the rows through BatchRun, one row per tick of
// Timer1 (two seconds as designed), on the account the rows were made for:
// with "Add to Report" ticked each row prints with its own number and is
// recorded, otherwise the words action proposes the number and nothing is
// recorded. A tick does not start while the previous print still runs, and
// closing the window ends the run. Every message and question the window
// shows holds the run until it is answered (BatchRun::Question), and an
// answer acts on the rows as they are then. In the twins "Paste Excel
// Values" shows; the workbook frame and its buttons stay hidden.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVector>
#include <optional>

#include "data/chequestore.h"
#include "data/payeelist.h"
#include "platform/grid.h"
#include "platform/window.h"

namespace pv::batches {
class BatchRun;
}

class BatchWindow : public pv::Window {
    Q_OBJECT
public:
    enum class Twin { NBatch, BPrint };
    ~BatchWindow() override;

    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(bool& cancel) override;

    Twin twin() const { return twin_; }

    // The grid back to its heading row.
    void setfg();
    // The first cheque number proposed for the cheque window's account.
    void GetNewNos();
    // The payee box's list: the active payees of the company. False, the
    // box as it was and the words in *error, when they could not be read.
    bool addcomp(QString* error);
    void OptCompany_Click();
    // The payee box lists the company's named batches; "Set Data" makes a
    // row for each member of the chosen one. Names that cannot be read are
    // said, and the box and the mode stay as they were.
    void optBatch_Click();

    void Command1_Click();    // "Start Printing" / "Start Print"
    void Command2_Click();    // "Clear Data"
    void Command3_Click();    // "Set Data" / "Generate"
    void Command5_Click();    // "&Close"
    void Command6_Click();    // "Just Add To PDC"
    void Command10_Click();   // "Add to Received"
    void Command9_Click();    // "Paste Excel Values"
    void Command8_Click();    // "Open": the workbook and its sheets
    void Command7_Click();    // "Import Data": the chosen sheet
    void FG_DblClick();
    void FG_KeyDown(int& key);
    void cmbMode_Change();
    void txtAmt_LostFocus();
    void txtNo_LostFocus();

    // The first row that cannot be printed or stored, with why; nothing when
    // every row can (a grid without rows passes).
    std::optional<QString> rowFault() const;
    bool checkValid() const { return !rowFault(); }

    // The data rows as cell texts, and the grid refilled from such rows (for
    // the account `accAutokey`, whose label the rows carry).
    QVector<QStringList> gridRows() const;
    void setGridRows(const QVector<QStringList>& rows, qint64 accAutokey);
    // The account the rows were made for: the cheque window's account when
    // the grid was filled. Printing and storing use it.
    qint64 batchAccount() const { return account_; }
    bool running() const;
    pv::batches::BatchRun& batchRun() const { return *run_; }

    QLabel* Label4[2];
    QRadioButton* OptCompany;
    QRadioButton* optBatch;
    QComboBox* cmbMode;
    QLabel* Label1[8];
    QComboBox* cmbBatch;
    QLineEdit* txtAmt;
    QDateEdit* dt;
    QLineEdit* txtRef;
    QLineEdit* txtCno;
    QLabel* Label5;
    QLineEdit* txtNo;
    QCheckBox* Check2 = nullptr;   // "Devide", frmNBatch only
    QGroupBox* Frame1;
    QRadioButton* Option1;
    QRadioButton* Option2;
    QLineEdit* txtInt;
    QCheckBox* Check1;
    QPushButton* Command3;
    QPushButton* Command2;
    QPushButton* Command1;
    QPushButton* Command6;
    QPushButton* Command10;
    pv::Grid* FG;
    QLabel* Label3;
    QFrame* Picture1;
    QFrame* Image1;
    QPushButton* Command9;
    QPushButton* Command5;
    QGroupBox* Frame2;
    QLineEdit* Text1;
    QComboBox* Combo1;
    QLabel* Label2;
    QPushButton* Command8;
    QPushButton* Command7;
    QPlainTextEdit* Text2;
    QPushButton* Command4;
    QLabel* lbl[8];
    QLabel* lbl8;
    QLabel* lblRemove;   // the question before a row is removed
    QLabel* lblStop;     // a run that stopped at a row it could not print
    QTimer* Timer1;

protected:
    BatchWindow(const QString& name, Twin twin);

private:
    // A message box owned by this window.
    void say(const QString& text) const;
    bool askYes(const QString& text) const;
    // The grid's data rows written anew (the account and headings kept);
    // the caller tells the run how the rows changed.
    void writeRows(const QVector<QStringList>& rows);
    // Stores every row as issued ("Printed") or received ("Received").
    void storeRows(bool received);
    int decimals() const;
    // The payees, or the batch names, into the payee box. A read that failed
    // leaves the box (and the mode it serves) as it was and is said
    // (boxNotRead): at every click of an option, but at an activation only
    // once until a read of the box succeeds again, for the closing of the
    // box that says it activates the window again.
    void showPayees(bool clicked);
    void fillBatchNames(bool clicked);
    void boxNotRead(const QString& text, bool clicked);

    Twin twin_;
    qint64 account_ = 0;
    pv::payees::PayeeListPtr payees_;   // what the payee box holds; none while it lists batches
    bool listsBatches_ = false;         // the payee box holds the batch names
    bool boxNotReadSaid_ = false;       // a failed read of the box's list was said, none has succeeded since
    pv::batches::BatchRun* run_;
};

// "Batch Print", owned by the launcher bar.
class frmNBatch final : public BatchWindow {
    Q_OBJECT
public:
    frmNBatch();
};

// "Import From Excel", owned by the cheque window.
class frmBPrint final : public BatchWindow {
    Q_OBJECT
public:
    frmBPrint();
};

namespace pv::batches {
// Makes the cheque window's "Batch Print" and "Import From Excel" open the
// batch windows (an open one is brought forward).
void installBatchWindows();
} // namespace pv::batches
