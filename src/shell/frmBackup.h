#pragma once
// Backup & Restore: copies the local database files into a chosen folder and
// brings such a backup back over the files in use. Both connections stay
// closed from the first step of an action until the dialog closes.
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/window.h"

class frmBackup : public pv::Window {
    Q_OBJECT
public:
    frmBackup();

    QGroupBox* Frame2;
    QLabel* Label2;
    QLineEdit* Text2;
    QPushButton* Command5;
    QPushButton* Command4;
    QGroupBox* Frame1;
    QLabel* Label1;
    QLineEdit* Text1;
    QPushButton* Command2;
    QPushButton* Command3;
    // Shown when the main database is on a server, whose data no local file holds.
    QLabel* lblServer;
    QFrame* Picture1;
    QPushButton* Command1;
    // Message texts, from the language file only.
    QLabel* lbl1;
    QLabel* lbl2;
    QLabel* lbl3;
    QLabel* lbl4;
    QLabel* lbl5;
    QLabel* lbl6;
    QLabel* lbl7;   // restore refused: a file in use is open elsewhere
    QLabel* lbl8;   // the question before restoring a backup without checksums

    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();

};
