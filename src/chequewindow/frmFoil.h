#pragma once
// The header strip above the cheque window, like the counterfoil of a cheque
// book: the current account's title, the running total, the language of the
// amount in words and, for Russian, the currency word. The cheque window
// shows, places and hides it; it stands in the cheque window's frame,
// directly above the cheque.
#include "platform/window.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;

class frmFoil : public pv::Window {
    Q_OBJECT
public:
    frmFoil();

    QLabel* Label1 = nullptr;      // the title
    QLabel* Label3 = nullptr;      // the title again, white, for raised lettering
    QLabel* Label4 = nullptr;      // the rule under the title
    QLabel* lblTot = nullptr;      // the running total
    QLabel* Label7 = nullptr;      // "Amount Lang"
    QComboBox* cmbALang = nullptr; // the words language
    QComboBox* cmbRuss = nullptr;  // the Russian currency word
    QLabel* Image1 = nullptr;      // decoration
    QFrame* Shape1 = nullptr;      // the frame
    QCheckBox* chkArab = nullptr;  // "Move Payee Right ", disabled and hidden
    QCheckBox* chkArab1 = nullptr; // "Arabic Words", hidden
    QLineEdit* txtNo = nullptr;    // copies per account, hidden
    QLabel* Label6 = nullptr;      // "No. Prints", hidden
    QComboBox* cmbCivil = nullptr; // name prefix, hidden
    QLabel* Label5 = nullptr;      // "Prefix", hidden
    QLabel* Label2 = nullptr;      // the close mark "X", hidden

    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize();
    void cmbALang_Click();
    void cmbALang_Change();
    void chkArab_Click();
    void chkArab1_Click();
    void cmbRuss_Click();
    void txtNo_Change();
    void cmbCivil_Click();

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
};
