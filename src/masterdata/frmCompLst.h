#pragma once
// "Company List": every company, active or not, for an administrator to open
// in the company editor or to start a new one.
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "platform/grid.h"
#include "platform/window.h"

class frmCompLst : public pv::Window {
    Q_OBJECT
public:
    frmCompLst();

    void Form_Load() override;
    void Form_Activate() override;

    void setfg();
    void addFG();

    void Command1_Click();   // "&Close"
    void Command2_Click();   // "&Edit", also the grid's double-click
    void Command3_Click();   // "&Add New"

    pv::Grid* FG;
    QFrame* Picture1;
    QPushButton* Command3;
    QPushButton* Command2;
    QPushButton* Command1;
    QLabel* lbl1;
};
