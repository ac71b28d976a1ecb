#pragma once
// "Party Name List": the payees of the current company and the shared ones
// (available in all companies) in a grid, with Find above it and the buttons
// that add, edit, delete and import payees. Every closing refills the cheque
// window's payee list.
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "masterdata/payeestore.h"
#include "platform/grid.h"
#include "platform/window.h"

class frmPartyLst : public pv::Window {
    Q_OBJECT
public:
    frmPartyLst();

    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(bool& cancel) override;

    void setfg();
    void addFG();

    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void Command6_Click();
    void FG_DblClick();

    QGroupBox* Frame1;
    QLabel* Label1;
    QComboBox* cmbComp;
    QPushButton* Command6;
    pv::Grid* FG;
    QFrame* Picture1;
    QPushButton* Command4;
    QPushButton* Command5;
    QPushButton* Command3;
    QPushButton* Command2;
    QPushButton* Command1;
    QLabel* lbl1;
    QLabel* lbl2;

private:
    // Opens the payee in the editor.
    void edit(qint64 key, QWidget* owner);

    pv::payees::PayeeRowsPtr shown_;   // what the grid was filled from
};
