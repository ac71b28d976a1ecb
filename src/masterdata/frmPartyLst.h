#pragma once
// "Party Name List": the payees of the current company and the shared ones
// (available in all companies) in a grid, with Find above it and the buttons
// that add, edit, delete and import payees. Every closing refills the cheque
// window's payee list.
//
// Closed by the user, the window is kept hidden with its filled grid: a
// company's hundreds of thousands of payees are not put into a grid again
// at every opening. Opened again it shows what a new window would (centred,
// the texts of the language, nothing in the find box, the grid from its
// top with no row chosen), and refills only when the payees changed.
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
    // Hidden, not unloaded: see above.
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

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
    // What the window does each time it is opened, before it activates.
    void opening();
    // The grid's headings, widths and colours.
    void resetGrid();

    pv::payees::PayeeListPtr shown_;   // what the grid was filled from
    bool closed_ = false;              // hidden by a closing, to be opened again
};
