#pragma once
// The company editor: stores a new company (with its first user and its
// voucher layouts) or rewrites the one whose key the list wrote into lblRef
// before loadData().
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "masterdata/companystore.h"
#include "platform/window.h"

class frmCompany : public pv::Window {
    Q_OBJECT
public:
    frmCompany();

    void Form_Load() override;

    // Shows the company's values; false (after the message) when they could
    // not be read: the editor is then no place to type them again.
    bool loadData();
    // False (after the message) when nothing was stored.
    bool saveData();
    bool updateData();

    void Command1_Click();   // "&Save"
    void Command2_Click();   // Escape: close without storing

    QLabel* Label1;
    QLineEdit* TxtName;
    QLabel* Label2;
    QPlainTextEdit* txtAddress;
    QLabel* Label3;
    QLineEdit* txtPhone;
    QLabel* Label4;
    QLineEdit* txtemail;
    QLabel* Label5;
    QLineEdit* txtCName;
    QLabel* Label6;
    QLineEdit* txtCPhone;
    QCheckBox* Check1;
    QLabel* lblRef;
    QFrame* Picture1;
    QPushButton* Command1;
    QPushButton* Command2;
    QLabel* lbl1;   // the company name is empty

private:
    pv::companies::Company entered() const;
};
