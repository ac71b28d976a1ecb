#pragma once
// "Print from Manual Batch.": a batch typed by hand into an editable grid
// (payee, cheque date, number, reference, amount per row), printed through
// the batch print run or stored in the register without printing. Rows can
// also be seeded from a named batch or read from a workbook's sheet. Every
// message and question the window shows holds the run until it is answered
// (BatchRun::Question), and an answer acts on the rows as they are then.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTimer>
#include <QVector>
#include <optional>

#include "platform/grideditor.h"
#include "platform/window.h"

namespace pv::batches {
class BatchRun;
}

class frmManual : public pv::Window {
    Q_OBJECT
public:
    frmManual();

    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(bool& cancel) override;

    // The grid with its heading row and one empty cheque row.
    void setfg();
    // The first cheque number and the batch's account: the cheque window's.
    void GetNewNos();
    // The batch box: the company's batch names; names that cannot be read
    // are said, the box left as it was.
    void AddBatch();
    // Renumbers every row from the first number; a row the batch run
    // printed keeps its number, and no row takes one of `taken`.
    void getSerial(const QSet<qint64>& taken = {});
    std::optional<QString> rowFault() const;
    bool checkValid() const { return !rowFault(); }

    void Command1_Click();   // "Start Printing"
    void Command2_Click();   // "Clear Data"
    void Command3_Click();   // "Set Data": a row per member of the named batch
    void Command6_Click();   // "Just Add To PDC"
    void Command7_Click();   // "Import Data"
    void Command8_Click();   // "Open"
    void Command9_Click();   // "&Add Row"

    QVector<QStringList> gridRows() const;
    void setGridRows(const QVector<QStringList>& rows);
    qint64 batchAccount() const { return account_; }
    bool running() const;
    pv::batches::BatchRun& batchRun() const { return *run_; }

    pv::GridEditor* fg;
    QFrame* Picture1;
    QFrame* Image1;
    QCheckBox* Check1;
    QPushButton* Command9;
    QPushButton* Command1;
    QPushButton* Command6;
    QPushButton* Command5;
    QTimer* Timer1;
    QLabel* Label1[5];
    QDateEdit* dt;
    QLineEdit* txtRef;
    QLineEdit* txtCno;
    QLineEdit* txtAmt;
    QPushButton* Command3;
    QPushButton* Command2;
    QGroupBox* Frame2;
    QLineEdit* Text1;
    QComboBox* Combo1;
    QLabel* Label2[3];
    QRadioButton* Option1;
    QRadioButton* Option2;
    QComboBox* cmbBatch;
    QGroupBox* Frame1;
    QLineEdit* txtInt;
    QLabel* Label3;
    QPushButton* Command8;
    QPushButton* Command7;
    QPushButton* Command4;
    QLabel* lblRemove;   // the question before a row is removed
    QLabel* lblStop;     // a run that stopped at a row it could not print

private:
    void rowStart(int row);
    // The number cell's text refused, naming the cell; nothing when the
    // column takes it (or it is empty).
    std::optional<QString> cellFault(int row, int col) const;
    void editEnd(int row, int col);
    void keyDown(int& key);
    void say(const QString& text) const;
    bool askYes(const QString& text) const;
    int decimals() const;
    QString bank() const;

    qint64 account_ = 0;
    pv::batches::BatchRun* run_;
};
