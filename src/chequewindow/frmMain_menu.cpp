// The commands of the popup menu and of the "Menu" and "&Add Party" buttons.
//
// Commands whose windows are not part of the program yet (the payee list,
// the cheque-and-voucher window, the template catalogue, the company list,
// the register, the user windows and the batch windows) run their rights
// check and nothing more; each opens its window here once the window exists.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "chequewindow/frmMain.h"
#include "chequewindow/registeropener.h"
#include "core/frmMdi.h"
#include "core/frmBackup.h"
#include "core/frmDate.h"
#include "core/frmReg.h"
#include "core/rights.h"
#include "core/session.h"
#include "designs/frmPSeries.h"
#include "designs/frmSettings.h"
#include "designs/frmUpgrade.h"
#include "masterdata/frmAccList.h"
#include "platform/db.h"
#include "platform/dialogs.h"

using pv::rights::Command;

// ---- Opening the menu

void frmMain::popupFromWindow()
{
    ext->setEnabled(true);
    PopupMenu(bank);
    // How the two entries look at the next opening.
    const bool designerActive = designerCaptionShown();
    sssss->setEnabled(!designerActive);
    mnuSettings->setEnabled(!designerActive);
}

void frmMain::Cmmand5_Click()
{
    popupFromWindow();
}

// ---- Commands

void frmMain::Command3_Click()
{
    // The payee list: "Finance" only from the button (and the launcher's
    // payee tile); the menu entry "Add Party" opens it for everyone.
    pv::rights::check(Command::PayeeButton, this);
}

void frmMain::addParty_Click()
{
}

void frmMain::chpv_Click()
{
}

void frmMain::findV_Click()
{
    const std::optional<QString> answer = pv::dlg::inputBox(QStringLiteral("Enter the voucher Number"), {}, {}, this);
    if (!answer)
        return;
    bool isNumber = false;
    const qint64 number = answer->trimmed().toLongLong(&isNumber);
    if (!isNumber || number == 0)
        return;
    pv::db::RecordSet rs(pv::db::mainCon());
    if (!rs.open(QStringLiteral("SELECT pvno, chkAutokey FROM tblPV WHERE pvno = ? AND compAutokey = ?"),
                 {number, pv::session().curCompAutokey}))
        return;   // a failing look-up shows nothing and opens nothing
    if (rs.recordCount() == 0) {
        pv::dlg::msgBox(QStringLiteral("Voucher not Found"), pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::None, this);
        return;
    }
    // The cheque-and-voucher window opens here on the voucher's cheque
    // (rs.integer("chkAutokey")) once that window exists.
}

void frmMain::createacc_Click()
{
    // Management, not picking: "&Select" is disabled.
    frmAccList& list = pv::form<frmAccList>();
    list.Command4->setEnabled(false);
    list.showModeless(this);
}

void frmMain::chkAutoformat_Click()
{
    pv::form<frmPSeries>().showModeless();
}

void frmMain::upData_Click()
{
    pv::designs::openUpgrade(this);
}

void frmMain::mnuSettings_Click()
{
    // Without an account the dialog keeps the account it had.
    frmSettings& dialog = pv::form<frmSettings>();
    if (!Label6->text().isEmpty())
        dialog.lblRef->setText(QString::number(MBankauto));
    dialog.showModeless(this);
}

void frmMain::chDate_Click()
{
    pv::form<frmDate>().showModal(this);
}

void frmMain::backup_Click()
{
    pv::form<frmBackup>().showModal(this);
}

void frmMain::CompDet_Click()
{
    pv::rights::check(Command::CompanyDetails, this);
}

void frmMain::rpt_Click()
{
    // The register belongs to the launcher, beside the cheque window.
    pv::cheque::openRegister(pv::Forms::isLoaded<frmMdi>() ? &pv::form<frmMdi>() : nullptr);
}

void frmMain::chgpass_Click()
{
}

void frmMain::addUser_Click()
{
    pv::rights::check(Command::AddUser, this);
}

void frmMain::cbatch_Click()
{
}

void frmMain::bprint_Click()
{
}

void frmMain::impExcel_Click()
{
}

void frmMain::mbatch_Click()
{
}

void frmMain::abt_Click()
{
    pv::form<frmReg>().showModal(this);
}
