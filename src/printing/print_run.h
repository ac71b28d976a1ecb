#pragma once
// A print run and the print run's view of the cheque window.
#include "platform/printing.h"

namespace pv::printing {

// One print run: the copies of one Enter in the preview, one batch, one
// series of reprints. Windows of other subsystems hold a run through the
// cheque printer (core/chequeprinter.h, ChequePrintRun), which keeps one of
// these; a cheque printed with no run open is a run of its own.
//
// While a run is open, the pages that go to the PDF printer are collected in
// one file, written when the outermost run ends, however it ends; a file
// that cannot take them then is said in a message. A run carries no other
// state: how each cheque is printed travels with its call.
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
