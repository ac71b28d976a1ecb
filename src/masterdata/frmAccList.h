#pragma once
// "Account List": the bank accounts of the current company in a grid with a
// search list above it. Two modes, chosen by the opener: management
// ("&Select" disabled; accounts are edited and added through the account
// window) and picker ("&Edit" and "&Add New" disabled; the chosen account's
// key is handed back in session().pickedAccAutokey).
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "platform/grid.h"
#include "platform/window.h"

class frmAccList : public pv::Window {
    Q_OBJECT
public:
    frmAccList();

    void Form_Load() override;
    void Form_Activate() override;

    // Grid columns and headings; the grid rows; the search list.
    void setfg();
    void addFG();
    void addCombo();

    void chkAll_Click();
    void Combo1_Click();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void FG_DblClick();

    QGroupBox* Frame1;
    QLabel* Label1;
    QComboBox* Combo1;
    QPushButton* Command5;
    pv::Grid* FG;
    QFrame* Picture1;
    QFrame* Image1;
    QCheckBox* chkAll;
    QPushButton* Command4;
    QPushButton* Command3;
    QPushButton* Command2;
    QPushButton* Command1;
    QLabel* lbl1;
    QLabel* lbl2;

private:
    // The list is a picker while "&Select" is enabled.
    bool pickerMode() const { return Command4->isEnabled(); }
    // Hands an account back to the picker's opener and closes the list.
    void pick(qint64 accAutokey);
    // Opens an account in the account window.
    void edit(qint64 accAutokey);
};

namespace pv::masterdata {

// Makes the cheque window's menu and designer open the account list: for
// managing accounts ("&Select" disabled) and as the designer's picker.
void installAccountWindows();

} // namespace pv::masterdata
