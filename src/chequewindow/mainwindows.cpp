/*
 * Connects the cheque window to the start-up and core hooks. The opener shows frmMain owned by the
 * given widget, then runs the optional callback. The printer source and the command runner call
 * form<frmMain>(), so the window is loaded only when first used. Close is handled before any such
 * call and never loads the window.
 */
#include "chequewindow/mainwindows.h"

#include "chequewindow/frmMain.h"
#include "core/chequewindowcommands.h"
#include "shell/startup.h"

namespace pv::cheque {

void openAtHandOver(std::function<void(frmMain&)> afterShown)
{
    // The callback is moved into the opener, which keeps it for each later call.
    startup::setChequeWindowOpener([afterShown = std::move(afterShown)](QWidget* owner) {
        frmMain& w = form<frmMain>();
        w.Show(owner);
        if (afterShown)
            afterShown(w);
    });
}

void installChequeWindow()
{
    setChequePrinterSource([]() -> ChequePrinter& { return form<frmMain>(); });
    setChequeWindowCommandRunner([](ChequeWindowCommand command) {
        // Close is handled first, so a window that is not loaded is not loaded just to close it.
        if (command == ChequeWindowCommand::Close) {
            // Closed rather than destroyed: the command that closes the
            // launcher may be running in the cheque window.
            if (Forms::isLoaded<frmMain>())
                form<frmMain>().close();
            return;
        }
        frmMain& w = form<frmMain>();
        switch (command) {
        case ChequeWindowCommand::SelectBank: w.PopupMenu(w.sssss); break;
        case ChequeWindowCommand::Settings: w.mnuSettings_Click(); break;
        case ChequeWindowCommand::NewDesign: w.newbank_Click(); break;
        case ChequeWindowCommand::BankAccounts: w.createacc_Click(); break;
        case ChequeWindowCommand::AddParty: w.Command3_Click(); break;
        case ChequeWindowCommand::DateFormat: w.chDate_Click(); break;
        case ChequeWindowCommand::Reports: w.rpt_Click(); break;
        case ChequeWindowCommand::AddUser: w.addUser_Click(); break;
        case ChequeWindowCommand::Exit: w.ext_Click(); break;
        // This case is never reached, because Close returned above.
        case ChequeWindowCommand::Close: break;
        }
    });
}

} // namespace pv::cheque
