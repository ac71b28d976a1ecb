#pragma once
// The cheque window as one of the program's main windows.
#include <functional>

class frmMain;

namespace pv::cheque {

// Makes the start-up road's hand-over show the cheque window, owned by the
// launcher bar; `afterShown` runs next with the shown window (the program
// opens the print settings at the first start there).
void openAtHandOver(std::function<void(frmMain&)> afterShown = {});

// Installs the cheque window behind the core's hooks, loaded on first use:
// the program's cheque printer (pv::chequePrinter()) and the runner of the
// launcher's commands (pv::runChequeWindowCommand).
void installChequeWindow();

} // namespace pv::cheque
