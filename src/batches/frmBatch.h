#pragma once
// "Create New Batch.": named batches of payees. The user picks or types a
// batch name, sees its members, adds a payee or removes one; every change
// is written at once. A batch exists while it has a member.
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "platform/window.h"

class frmBatch : public pv::Window {
    Q_OBJECT
public:
    frmBatch();

    void Form_Load() override;
    void Form_Activate() override;

    // The payee box: every payee of the company.
    void addcomp();
    // The batch box: the company's batch names. False, said, the box left
    // as it was, when they could not be read.
    bool AddBatch();
    // The member list of the batch named in the batch box. A read that
    // failed is said; the list and the name it was read for stay as they
    // were, never shown as an empty batch.
    void fillMembers();

    void Command1_Click();   // "&Add"
    void Command2_Click();   // "Delete"

    QLabel* Label1[2];
    QComboBox* cmbBatch;
    QComboBox* cmbComp;
    QPushButton* Command1;
    QPushButton* Command2;
    QListWidget* lstComp;
    QPushButton* Command3;
    QFrame* Picture1;
    QFrame* Image1;
    QPushButton* Command4;
    QLabel* lblDelete;   // the question before a member is removed
    QLabel* lblFailed;   // a statement that failed, before its error

private:
    void failed();

    QString listed_;   // the batch whose members the list shows
};
