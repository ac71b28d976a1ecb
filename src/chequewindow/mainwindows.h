#pragma once
// The cheque window as one of the program's main windows.

namespace pv::cheque {

// Makes the start-up road's hand-over show the cheque window, owned by the
// launcher bar.
void openAtHandOver();

} // namespace pv::cheque
