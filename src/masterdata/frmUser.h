#pragma once
// "User List": an administrator lists, adds, edits and deletes the users of
// the current company. "&Update" and "&Delete" act on the user that "&Edit"
// loaded (its key), not on whatever name the list shows selected by then.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "platform/window.h"

class frmUser : public pv::Window {
    Q_OBJECT
public:
    frmUser();

    void Form_Load() override;

    void getusers();
    void clear();

    void Command1_Click();   // "&Add" / "&Update"
    void Command2_Click();   // "&Close"
    void Command3_Click();   // "&Delete"
    void Command4_Click();   // "&Edit"

    QLabel* Label1;
    QLineEdit* Text1;
    QLabel* Label2;
    QLineEdit* Text2;
    QLabel* Label3;
    QComboBox* Combo1;
    QListWidget* lstUser;
    QFrame* Picture1;
    QPushButton* Command4;
    QPushButton* Command1;
    QPushButton* Command3;
    QPushButton* Command2;
    QLabel* lblRef;
    QLabel* lbl1;   // cheques carry the user
    QLabel* lbl2;   // the company's last user
    QLabel* lbl3;   // the name is taken
    QLabel* lbl4;   // the logged-in user
    QLabel* lbl5;   // the company's last administrator
    QLabel* lbl6;   // the caption of "&Add" while a user is being edited
    QCheckBox* chkActive;

private:
    bool editing() const { return editing_; }
    void addMode();
    void updateMode();

    bool editing_ = false;
    QString addCaption_;
};
