#pragma once
// The cheque window as one of the program's main windows.
#include <functional>

class frmMain;

namespace pv::cheque {

// Makes the start-up road's hand-over show the cheque window, owned by the
// launcher bar; `afterShown` runs next with the shown window (the program
// opens the print settings at the first start there).
void openAtHandOver(std::function<void(frmMain&)> afterShown = {});

// Makes the cheque window the program's cheque printer (pv::chequePrinter()),
// loaded on first use.
void installChequePrinter();

} // namespace pv::cheque
