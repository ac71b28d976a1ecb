#pragma once
// "Enter Amount": the batch row editor. Opened on one row of a batch
// window's grid (double click or Enter), it changes that row's payee,
// cheque date, number and amount; its close box changes nothing. A row the
// window's batch run printed, before the editor opened or while it was
// open, is not changed: "&Enter" says that the cheque went out, to whom and
// at what amount, and when the run ends with the editor open the editor
// says it and closes, its row printed and the grid cleared.
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "batches/batchrun.h"
#include "platform/window.h"

class BatchWindow;

class frmAmount : public pv::Window {
    Q_OBJECT
public:
    frmAmount();

    // Loads the editor afresh on the row of the window's grid and shows it
    // modal, owned by the window.
    static void edit(BatchWindow& owner, int row);
    // The run of the window ended: an editor open on its grid closes.
    static void runEnded(BatchWindow& owner);

    void Form_Load() override;

    void Command1_Click();   // "&Enter"
    void txtCno_LostFocus();

    QLabel* Label1[4];   // one caption over each box: payee, number, date, amount
    QComboBox* cmbComp;
    QLineEdit* txtCno;
    QDateEdit* dt;
    QLineEdit* txtAmt;
    QFrame* Picture1;
    QFrame* Image1;
    QPushButton* Command1;

private:
    // Says that the row went out when the run printed it (true).
    bool sayPrinted();

    QPointer<BatchWindow> owner_;
    int row_ = 0;
    pv::batches::BatchRun::RowId id_ = 0;   // the row's identity, which stays with it
};
