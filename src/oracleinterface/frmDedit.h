#pragma once
// The row editor of the import window: cheque number, bank, payee, paid-by
// text and printed state of the grid row double-clicked. OK writes them into
// the row selected then; Close (or Escape) leaves the grid alone.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/window.h"

class frmDedit : public pv::Window {
    Q_OBJECT
public:
    frmDedit();

    QLabel* Label1_0;
    QLineEdit* Text1;
    QLabel* Label2;
    QLineEdit* Text2;
    QLabel* Label1_2;
    QComboBox* cmbPayee;
    QLabel* Label1_1;
    QLineEdit* Text3;
    QCheckBox* chkPrinted;
    QFrame* Picture1;
    QPushButton* Command1;   // OK
    QPushButton* Command2;   // Close

    void Form_Load() override;
    void addcomp();
    void Text1_LostFocus();
    void Command1_Click();
    void Command2_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
};
