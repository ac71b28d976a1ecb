#pragma once
// A print run and the print run's view of the cheque window.
#include "platform/printing.h"

namespace pv::printing {

// One print run: the copies of one Enter in the preview, one batch, one
// series of reprints. The caller that prints several cheques as one run
// holds a PrintRun for all of them (a batch window keeps one from its first
// cheque to its last, and drops it when it stops or unloads); a cheque
// printed with no run open is a run of its own.
//
// While a run is open, the pages that go to the PDF printer are collected in
// one file. When the outermost run ends, however it ends, the flags of the
// run are cleared in the session: batchPrinting, batchAddToReport,
// reprintMode, unloadPreviewAfterPrint and copyNo.
class PrintRun {
public:
    PrintRun();
    ~PrintRun();
    PrintRun(const PrintRun&) = delete;
    PrintRun& operator=(const PrintRun&) = delete;
    static bool active();

private:
    pv::print::DocumentGroup group_;
};

// What the print run does to the cheque window after a copy and what the
// preview asks of it. The cheque window registers itself; without one (no
// cheque window loaded) these steps have nothing to act on.
class ChequeWindowLink {
public:
    virtual ~ChequeWindowLink() = default;
    // Empties the entry for the next cheque (the cheque number stays).
    virtual void clearEntry() = 0;
    virtual void setDateToday() = 0;
    virtual void focusPayee() = 0;
    virtual void clearSecondPayeeLine() = 0;
    // Pops the cheque window's command menu up at the mouse pointer.
    virtual void popupCommandMenu() = 0;
};

void setChequeWindowLink(ChequeWindowLink* link);
ChequeWindowLink* chequeWindowLink();

} // namespace pv::printing
