#pragma once
// The template catalogue window: a printer series, one of the company's
// accounts and a template of the series; "&Continue" gives the account the
// template's design and print settings, "&Close" rebuilds the cheque
// window's bank menu so that an account with a first design is listed.
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "platform/window.h"

class frmPSeries : public pv::Window {
    Q_OBJECT
public:
    frmPSeries();

    void Form_Load() override;

    void addList();
    void addAcc();
    void addFormat();
    void lstP_Click();
    void cmbBank_Click();
    void cmbChk_Click();
    void Command1_Click();
    void Command2_Click();

    QLabel* Label1;
    QComboBox* lstP;
    QLabel* lblDesc;
    QLabel* Label2;
    QComboBox* cmbBank;
    QLabel* Label3;
    QComboBox* cmbChk;
    QGroupBox* Frame1;
    QLabel* imgChk;
    QFrame* Picture1;
    QPushButton* Command1;
    QPushButton* Command2;
    // Messages (language file only).
    QLabel* lbl1;
    QLabel* lbl2;

    // The account chosen in cmbBank; 0 while none is.
    qint64 bankAuto = 0;
};
