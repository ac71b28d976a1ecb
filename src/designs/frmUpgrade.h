#pragma once
// The administrator's window for taking data over from a database file of
// the older version: the file and its password, the old banks with their
// cheques above, the company's accounts with their cheques below, and the
// copies of cheques, a design and the payee list.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "platform/grid.h"
#include "platform/jetfile.h"
#include "platform/window.h"

class frmUpgrade : public pv::Window {
    Q_OBJECT
public:
    frmUpgrade();

    // The older file, opened (read-only) by every con1; null before the first.
    std::unique_ptr<pv::jet::File> cco;
    // The account chosen in cmbBank1; 0 while none (or the name has none).
    qint64 bankAuto = 0;

    QGroupBox* Frame1;
    QLabel* Label1;
    QLineEdit* txtPath;
    QPushButton* Command1;
    QLabel* Label2_0;
    QLabel* Label2_1;
    QLabel* Label2_2;
    QLineEdit* txtPass;
    QPushButton* Command2;
    QComboBox* cmbBank;
    pv::Grid* FG;
    QGroupBox* Frame2;
    QComboBox* cmbBank1;
    pv::Grid* FG1;
    QFrame* Picture1;
    QPushButton* Command6;
    QPushButton* Command5;
    QPushButton* Command4;
    QPushButton* Command3;
    QLabel* Image1;
    QLabel* Label3;

    void Form_Load() override;
    void Form_Activate() override;

    void con1();
    void addBank();
    void addBank1();
    void setfg();
    void setfg1();
    void addFG();
    void addFG1();

    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void Command6_Click();
    void cmbBank_Click();
    void cmbBank1_Click();
    // The captionless spot above the strip: "Copy to Server" on the older file.
    void Label3_Click();

    // The old cheques listed in FG, row n of the grid being element n - 1.
    const QVector<pv::jet::Row>& listedCheques() const { return listed_; }

private:
    bool connected() const;
    // The old bank and the account are chosen (message otherwise).
    bool banksChosen();

    QVector<pv::jet::Row> listed_;
};

namespace pv::designs {
// "Upgrade Data": for users who may upgrade, the window shown modeless
// without an owner; for others the refusal.
void openUpgrade(QWidget* parent);
} // namespace pv::designs
