#pragma once
// "New Party Name": creates one payee or rewrites the one whose key the
// opener wrote into lblRef before getDetails().
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "masterdata/payeestore.h"
#include "platform/window.h"

class frmAddParty : public pv::Window {
    Q_OBJECT
public:
    frmAddParty();

    void Form_Load() override;

    // Shows the payee's values; false (after the message) when they could
    // not be read: the editor is then no place to type them again.
    bool getDetails();
    // Insert and rewrite; false (after the message) when the statement failed.
    bool saveData();
    bool updateData();

    void Command1_Click();
    void Command2_Click();

    QLabel* Label1;
    QLineEdit* txtParty;
    QCheckBox* CheckActive;
    QCheckBox* CheckAll;
    QFrame* Picture1;
    QPushButton* Command2;
    QPushButton* Command1;
    QLabel* lbl1;
    QLabel* lblRef;

private:
    // The payee as the boxes hold it.
    pv::payees::Payee entered() const;
};
