#include "chequewindow/mainwindows.h"

#include "chequewindow/frmMain.h"
#include "core/startup.h"

namespace pv::cheque {

void openAtHandOver(std::function<void(frmMain&)> afterShown)
{
    startup::setChequeWindowOpener([afterShown = std::move(afterShown)](QWidget* owner) {
        frmMain& w = form<frmMain>();
        w.Show(owner);
        if (afterShown)
            afterShown(w);
    });
}

void installChequePrinter()
{
    setChequePrinterSource([]() -> ChequePrinter& { return form<frmMain>(); });
}

} // namespace pv::cheque
