#pragma once
// "Create Bank Account": one bank account created or edited, and its cheque
// design carried to and from a design file. Opened by the account list.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "platform/window.h"

class frmAccount : public pv::Window {
    Q_OBJECT
public:
    frmAccount();

    void Form_Load() override;

    // Fills the company list.
    void addcomp();
    // Loads the account whose key lblRef holds into the boxes; a read that
    // failed is said, and false tells the caller not to show the editor.
    bool getDetails();
    // Stores a new account / rewrites the account of lblRef; both close the
    // window when done and report a failure with the text of lbl1.
    void saveData();
    void updateData();
    // The key of the company with that display name; 1 when none has it.
    qint64 getCompAuto(const QString& displayName, QString* error = nullptr);
    // Adds the account's default print settings row from the template row.
    void saveSetting(qint64 accAutokey);
    // Checks a design text and stores it as the design of the account of
    // lblRef.
    void importData(const QString& designText);

    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void List1_Click();

    QLabel* Label1[2];
    QLabel* Label2[2];
    QComboBox* cmbComp;
    QLineEdit* txtBcode;
    QLineEdit* txtBankName;
    QLineEdit* txtAccNo;
    QCheckBox* Check1;
    QLabel* lblpath;
    QPushButton* Command3;
    QPushButton* Command4;
    QPushButton* Command5;
    QFrame* Picture1;
    QFrame* Image1;
    QPushButton* Command2;
    QPushButton* Command1;
    QLabel* lblRef;
    QLabel* lbl1;
    QLabel* lbl2;
    QListWidget* List1;

private:
    // Reads a design file, asks, and imports its last design.
    void importFile(const QString& path);
};
