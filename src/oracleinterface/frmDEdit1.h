#pragma once
// The row editor of the tracking window: cheque number, bank, printed state
// and review status of the grid row double-clicked. OK writes them into the
// row selected then; Close (or Escape) leaves the grid alone. Nothing is
// stored until the tracking window's Save.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/window.h"

class frmDEdit1 : public pv::Window {
    Q_OBJECT
public:
    frmDEdit1();

    QLabel* Label1_0;
    QLineEdit* Text1;
    QLabel* Label2;
    QLineEdit* Text2;
    QCheckBox* chkPrinted;
    QLabel* Label3;
    QComboBox* cmbStatus;   // "Rejected" or "Confirmed" only
    QFrame* Picture1;
    QPushButton* Command1;  // OK
    QPushButton* Command2;  // Close

    void Form_Load() override;
    void Text1_LostFocus();
    void Command1_Click();
    void Command2_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
};
