#include "chequewindow/mainwindows.h"

#include "chequewindow/frmMain.h"
#include "core/startup.h"

namespace pv::cheque {

void openAtHandOver()
{
    startup::setChequeWindowOpener([](QWidget* owner) { form<frmMain>().Show(owner); });
}

} // namespace pv::cheque
