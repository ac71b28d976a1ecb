#pragma once
// Two small windows that belong to the program although no menu opens them:
// a plain About dialog, and the amount breakdown "Modify Amount".
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/window.h"

class frmAbout : public pv::Window {
    Q_OBJECT
public:
    frmAbout();

    QLabel* Label1;
    QLabel* Label2;
    QFrame* Picture1;
    QPushButton* Command1;

    void Form_Load() override;
    void Command1_Click();
};

class frmExtra : public pv::Window {
    Q_OBJECT
public:
    frmExtra();

    // The captions of the boxes, from the top: Deposit, Ejari, DEWA, Other
    // Charges, Commission.
    QLabel* Label1[5];
    QLineEdit* Text3;
    QLineEdit* Text1;
    QLineEdit* Text2[1];
    QLineEdit* Text4;
    QLineEdit* Text5;
    QFrame* Picture1;
    QPushButton* Command1;

    void Form_Load() override;
    void Command1_Click();
};
