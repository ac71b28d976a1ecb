#pragma once
// The login window: interface language, company and user. A successful login
// fixes the session's company, user and user type, hides this window for the
// rest of the run and starts the splash; closing it ends the program.
#include <QString>

#include "platform/window.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pv {

class frmLogin : public Window {
    Q_OBJECT
public:
    frmLogin();

    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(bool& cancel) override;

    // Fills cmbLst with the display names of the active companies. False
    // when the list could not be read (the company table locked by another
    // desktop or program, a server gone): nothing was listed.
    bool addcomp();
    // Opens the shared connection again and lists the companies anew, for
    // a window made while the database could not be read (a file another
    // program held through the start, one gone and begun anew in the
    // connection settings, a company table another session held): the
    // login then goes on without a restart. False when the database or the
    // list still cannot be read; the opening or the list has said why.
    bool readCompanies();

    void cboLanguage_Click();
    void cmbLst_Change();
    void cmbLst_Click();
    void Command1_Click();
    void Command2_Click();
    void Label3_Click();

    QGroupBox* Frame1;
    QLabel* Label1[3];
    QComboBox* cmbLst;
    QGroupBox* Frame2;
    QLineEdit* Text1;
    QLabel* Label2;
    QLineEdit* Text2;
    QCheckBox* Check1;
    QComboBox* cboLanguage;
    QLabel* Image2;
    QFrame* Picture1;
    QPushButton* Command1;
    QPushButton* Command2;
    QFrame* Image1;
    QLabel* Label3;
    QLabel* lbl1;
    QLabel* lbl2;
    QLabel* lbl3;   // the new password's prompt, for a user without one
    QLabel* lbl4;   // its confirmation's prompt
    QLabel* lbl5;   // the two differ
    QLabel* lbl6;   // an empty password refused
    QLabel* lbl7;   // the companies listed once the database could be read

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void Form_Initialize();
    void lookUpCompany(bool picked);
    void setLinkBold(bool bold);
    bool chooseFirstPassword(qint64 userKey);

    // The companies were read from the database; false while the opening or
    // the list could not be (on either engine), and the name and password
    // boxes could take nothing: Login then reads them again.
    bool companiesRead_ = false;
    bool activating_ = false;
    bool skipActivation_ = false;
};

} // namespace pv
