#pragma once
// "Track Cheques": the finance user's window. It lists one registration's
// local rows in a view (confirmed and not yet posted, rejected, posted),
// takes the review of each row through the row editor, stores it with Save,
// and posts a confirmed registration to the finance system. The counter in
// the strip names the registrations waiting to be posted.
//
// Every action checks that the user is of type "Finance"; the hidden
// clearing of a registration's local rows is for "Admin" only. Save stores,
// in one transaction, the rows whose values differ from the listing and the
// rows no finance user has reviewed yet, each stamped with finID and
// finDate and each only while it is as listed (a row posted or reviewed
// elsewhere meanwhile is left and named). "To Excel" goes through the
// register's grid export, which is why this library links the register.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "oracleinterface/trackingrows.h"
#include "platform/grid.h"
#include "platform/window.h"

class frmVelmorTrack : public pv::Window {
    Q_OBJECT
public:
    frmVelmorTrack();

    // Grid columns.
    enum Col {
        Key = 0, Registration, Instalment, Amount, ChequeDate, ChequeNo, Bank, Printed, Posted, CrmUser, CrmDate,
        FinUser, FinDate, PaidBy, Status, Spare
    };

    QGroupBox* Frame1;
    QLabel* Label1_0;
    QLineEdit* Text1;          // registration number
    QPushButton* Command1;     // Find
    QComboBox* cmbStatus;      // the view
    QPushButton* Command5;     // Enable Reprint, never shown
    pv::Grid* FG;
    QFrame* Picture1;
    QGroupBox* Frame2;         // "Post"
    QCheckBox* Check1;         // Confirm
    QPushButton* Command4;     // Post
    QPushButton* Command6;     // To Excel
    QPushButton* Command7;     // Reject, never shown
    QLabel* Label2;            // pending counter
    QPushButton* Command3;     // Save
    QPushButton* Command2;     // Close

    void Form_Load() override;
    void Form_Unload(bool& cancel) override;

    void setfg();
    void countConf();
    void Command1_Click();     // Find
    void cmbStatus_Click();
    void Text1_KeyDown(int key);
    void FG_DblClick();
    void Command3_Click();     // Save
    void Command4_Click();     // Post
    void Command6_Click();     // To Excel
    void Label2_Click();
    void Command2_Click();     // Close
    void Command5_Click();     // Enable Reprint
    void clearHistory();

    // Posting.
    bool chkBatch() const;
    void oraclePost();
    // The grid holds values the user changed since the last listing.
    bool hasUnsavedEdits() const;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    bool financeOnly();
    void setButtonStates();
    void addGridRow(const pv::finance::TrackedRow& row);
    bool rowChanged(int r) const;

    // The rows as last listed, by grid row (row 1 first).
    QVector<pv::finance::TrackedRow> listed_;
    qint64 listedRegistration_ = 0;
};
