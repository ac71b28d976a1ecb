#pragma once
// The cheque date format: stored as the machine's default (Settings\dFormat)
// and as the selected account's own format (tblBankSettings.orient).
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "platform/window.h"

class frmDate : public pv::Window {
    Q_OBJECT
public:
    frmDate();

    QLabel* Label10;
    QComboBox* Combo1;
    QPushButton* Command1;
    // The Escape button, outside the visible area.
    QPushButton* Command2;
    QFrame* Picture1;
    // Shown when storing fails (language file only).
    QLabel* lbl1;

    void Form_Load() override;
    void Form_Activate() override;
    void Command1_Click();
    void Command2_Click();

};
