#pragma once
// The print run's view of the cheque window: after each printed copy it
// clears the entry, dates it today and gives the payee box the focus; the
// preview's Esc empties the second payee line and its right click pops the
// command menu up. It acts on the loaded cheque window, on nothing when
// none is loaded.
namespace pv::cheque {

// Registers the cheque window with the print run (once is enough).
void linkPrintPreview();

} // namespace pv::cheque
