#pragma once
// "Import Party Names": reads the names of the first used column of a
// worksheet into a list the user can trim with Del, and imports the list as
// payees of the current company or of all companies, in one go.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "platform/window.h"

class frmImportComp : public pv::Window {
    Q_OBJECT
public:
    frmImportComp();

    void Form_Load() override;
    void Form_Activate() override;

    void Command8_Click();   // "Open": choose the workbook, list its sheets
    void Command7_Click();   // "Open Excel": read the chosen sheet into the list
    void Command2_Click();   // "&Import"
    void Command1_Click();   // "&Close"

    QGroupBox* Frame2;
    QLabel* Label1_6;
    QLineEdit* Text1;
    QPushButton* Command8;
    QLabel* Label2;
    QComboBox* Combo1;
    QPushButton* Command7;
    QCheckBox* Check1;
    QListWidget* Lstcomp;
    QFrame* Picture1;
    QLabel* Label3;
    QPushButton* Command2;
    QPushButton* Command1;
    QLabel* lbl1;
    QLabel* lbl2;
    QLabel* lbl3;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
