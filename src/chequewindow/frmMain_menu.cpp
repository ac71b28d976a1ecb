// The commands of the popup menu and of the "Menu" and "&Add Party" buttons.
//
// Commands whose windows are not part of the program yet (the template
// catalogue's hidden entry aside) run their rights check and nothing more;
// each opens its window here once the window exists.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "chequewindow/frmMain.h"
#include "chequewindow/menuwindows.h"
#include "chequewindow/registeropener.h"
#include "chequewindow/voucherwindows.h"
#include "core/rights.h"
#include "core/session.h"
#include "platform/db.h"
#include "platform/dialogs.h"
#include "platform/typednumber.h"
#include "shell/frmBackup.h"
#include "shell/frmDate.h"
#include "shell/frmMdi.h"
#include "shell/frmReg.h"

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
    if (pv::rights::check(Command::PayeeButton, this))
        pv::cheque::openPeopleWindow(pv::cheque::PeopleWindow::PayeeList, nullptr);
}

void frmMain::addParty_Click()
{
    pv::cheque::openPeopleWindow(pv::cheque::PeopleWindow::PayeeList, this);
}

void frmMain::chpv_Click()
{
    pv::cheque::openChequeVoucher(this, pv::session().chqDec);
}

void frmMain::findV_Click()
{
    const std::optional<QString> answer = pv::dlg::inputBox(QStringLiteral("Enter the voucher Number"), {}, {}, this);
    if (!answer)
        return;
    // Digits and separators of any script are the number they name
    // (pv::typedGroupedWholeNumber: "١٬٠٠١" is 1001); a number that cannot
    // be read as a whole one is refused, naming the box, never looked up
    // as another. Letters, nothing and 0 end the command without a word.
    const pv::TypedWhole typed = pv::typedGroupedWholeNumber(*answer);
    if (!typed.value) {
        if (typed.fault != pv::WholeNumberFault::NoNumber)
            pv::dlg::msgBox(pv::wholeNumberRefusal(QStringLiteral("The voucher number"), answer->trimmed(), typed.fault),
                            pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::None, this);
        return;
    }
    const qint64 number = *typed.value;
    if (number == 0)
        return;
    pv::db::RecordSet rs(pv::db::mainCon());
    if (!rs.open(QStringLiteral("SELECT pvno, chkAutokey FROM tblPV WHERE pvno = ? AND compAutokey = ?"),
                 {number, pv::session().curCompAutokey})) {
        pv::dlg::msgBox(QStringLiteral("The voucher could not be looked up: ") + pv::db::mainCon().lastErrorInWords(),
                        pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::Critical, this);
        return;
    }
    if (rs.recordCount() == 0) {
        pv::dlg::msgBox(QStringLiteral("Voucher not Found"), pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::None, this);
        return;
    }
    pv::cheque::openVoucherOfCheque(this, rs.integer("chkAutokey"));
}

void frmMain::createacc_Click()
{
    pv::cheque::openAccountList(this);
}

void frmMain::chkAutoformat_Click()
{
    pv::cheque::openCatalogue(this);
}

void frmMain::upData_Click()
{
    pv::cheque::openUpgrade(this);
}

void frmMain::mnuSettings_Click()
{
    // Without an account the dialog keeps the account it had.
    pv::cheque::openSettings(this, Label6->text().isEmpty() ? 0 : MBankauto);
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
    if (pv::rights::check(Command::CompanyDetails, this))
        pv::cheque::openPeopleWindow(pv::cheque::PeopleWindow::Companies, nullptr);
}

void frmMain::rpt_Click()
{
    // The register belongs to the launcher, beside the cheque window.
    pv::cheque::openRegister(pv::Forms::isLoaded<frmMdi>() ? &pv::form<frmMdi>() : nullptr);
}

void frmMain::chgpass_Click()
{
    pv::cheque::openPeopleWindow(pv::cheque::PeopleWindow::PasswordChange, nullptr);
}

void frmMain::addUser_Click()
{
    if (pv::rights::check(Command::AddUser, this))
        pv::cheque::openPeopleWindow(pv::cheque::PeopleWindow::Users, nullptr);
}

void frmMain::cbatch_Click()
{
    pv::cheque::openBatchWindow(pv::cheque::BatchWindowKind::CreateBatch, this);
}

void frmMain::bprint_Click()
{
    // Owned by the launcher bar when it is loaded (it is not loaded for this).
    QWidget* launcher = pv::Forms::isLoaded<frmMdi>() ? &pv::form<frmMdi>() : nullptr;
    pv::cheque::openBatchWindow(pv::cheque::BatchWindowKind::BatchPrint, launcher);
}

void frmMain::impExcel_Click()
{
    pv::cheque::openBatchWindow(pv::cheque::BatchWindowKind::ImportFromExcel, this);
}

void frmMain::mbatch_Click()
{
    pv::cheque::openBatchWindow(pv::cheque::BatchWindowKind::ManualBatch, nullptr);
}

void frmMain::abt_Click()
{
    pv::form<frmReg>().showModal(this);
}
