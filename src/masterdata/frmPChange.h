#pragma once
// "Change Password": the logged-in user changes his own password after
// giving the old one.
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/window.h"

class frmPChange : public pv::Window {
    Q_OBJECT
public:
    frmPChange();

    void Form_Load() override;

    void Command1_Click();   // "&Change"
    void Command2_Click();   // "&Close"

    QLabel* Label1;
    QLineEdit* Text1;
    QLabel* Label2;
    QLineEdit* Text2;
    QLabel* Label3;
    QLineEdit* Text3;
    QFrame* Picture1;
    QPushButton* Command1;
    QPushButton* Command2;
    QLabel* lbl1;   // changed
    QLabel* lbl2;   // new password and confirmation differ
};
