#pragma once
// "Import Chque": the CRM user's window. It lists one registration's cheque
// instalments from the finance system ("Oracle"), from the local drafts
// ("Draft") or from the rows the finance user rejected ("Rejected"); numbers
// them, marks and prints them through the cheque window, and keeps them in
// the local copy as drafts and then as confirmed rows.
//
// The launcher's "Batch Printing" tile opens it for a "CRM" user while the
// cheque window shows an account (installInterfaceWindows; a "Finance" user
// gets the tracking window there), and every action checks the user's type
// again. It prints through the cheque print interface on the account the
// cheque window showed when it loaded, one marked row per tick of Timer1
// inside one cheque print run: the rows print as they stood when the run
// began, a row reads "Printed" only once its cheque printed, and Find, Draft
// and Save wait for the run. The finance system is reached only through
// runOnFinance (financecall.h), never on the window's thread.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <memory>

#include "oracleinterface/interfacerows.h"
#include "platform/grid.h"
#include "platform/window.h"

class frmVelmor : public pv::Window {
    Q_OBJECT
public:
    frmVelmor();
    ~frmVelmor() override;

    // Grid columns.
    enum Col { Key = 0, Registration, Instalment, Amount, ChequeDate, ChequeNo, Bank, Payee, Printed, PaidBy, Status, Spare };

    QLabel* Label1_0;
    QLineEdit* Text1;          // registration number
    QPushButton* Command1;     // Find
    QComboBox* cmbSource;
    QLabel* Label1_6;
    QComboBox* cmbPayee;
    QLabel* Label1_1;
    QComboBox* cmbBankSize;    // the cheque window's account, locked
    QLabel* Label1_2;
    QLineEdit* txtBank;
    QLabel* Label1_7;
    QLineEdit* txtPaid;
    QLabel* Label1_3;
    QLineEdit* txtNos;
    QLabel* Label2;
    QLabel* lblTotal;
    QLabel* Label1_4;
    QLineEdit* txtStart;
    QPushButton* Command2;     // Update List
    QPushButton* Command5;     // Select All
    QPushButton* Command6;     // Select None
    QPushButton* Command3;     // Print Selected
    QPushButton* Command8;     // Mark as Printed
    QPushButton* Command9;     // Mark as Not Printed
    pv::Grid* FG;
    QFrame* Picture1;
    QLabel* Label4;            // rejected counter
    QPushButton* Command10;    // Refresh Chq No
    QGroupBox* Frame2;         // "CRM"
    QCheckBox* chkConfirm;
    QPushButton* Command7;     // Save
    QPushButton* Command4;     // Draft
    QListWidget* List1;        // print queue
    QTimer* Timer1;            // print tick

    void Form_Load() override;
    void Form_Unload(bool& cancel) override;

    void Command1_Click();     // Find
    void cmbSource_Click();
    void setfg();
    bool chkID(qint64 registration, const QString& instalment);
    void countConf();
    void addcomp();
    void Label4_Click();
    void Text1_KeyDown(int key);

    void Command2_Click();     // Update List
    void Command10_Click();    // Refresh Chq No
    void FG_Click();
    void FG_DblClick();
    void Command5_Click();
    void Command6_Click();
    void Command8_Click();
    void Command9_Click();
    void Command3_Click();     // Print Selected
    void Timer1_Timer();
    void txtNos_LostFocus();
    void txtStart_LostFocus();

    void Command4_Click();     // Draft
    void Command7_Click();     // Save
    void saveData();

    // The row's instalment as the grid shows it.
    pv::finance::Instalment gridRow(int r) const;
    bool isMarked(int r) const;
    bool printing() const { return run_ != nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    bool crmOnly();
    void addGridRow(const pv::finance::Instalment& row, const QString& status);
    void markRow(int r, bool on);
    bool complete(int r) const;
    void setPrintedOfMarked(const QString& text);
    void enableDuringRun(bool idle);
    void endRun();
    void dropRun();
    pv::finance::Listing financeListing(const QString& registration);
    bool amountsRead();
    static QString savedMessage(const QString& success, const pv::finance::SaveResult& result);

    bool saved_ = false;   // the last saveData stored its rows
    qint64 account_ = 0;   // the cheque window's account when the window loaded
    QHash<qint64, QString> listedStamps_;   // by local key: each row's stored state as the last Find read it
    struct Queued;
    struct PrintRunState;
    std::shared_ptr<PrintRunState> run_;   // shared: its type is complete only in the print run's source
};

namespace pv::finance {
// The launcher's "Batch Printing" tile: for a "CRM" user the import window,
// modeless and owned by the launcher, once the cheque window shows an
// account ("Select a bank" before); for a "Finance" user the tracking
// window, owned by the launcher; for other types nothing.
void openFromLauncher(QWidget* launcher);
// Installs openFromLauncher as the launcher's hook.
void installInterfaceWindows();
} // namespace pv::finance
