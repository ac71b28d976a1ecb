#include "printing/print_run.h"

#include "platform/dialogs.h"

namespace pv::printing {

namespace {
int& depth()
{
    static int d = 0;
    return d;
}
ChequeWindowLink*& link()
{
    static ChequeWindowLink* l = nullptr;
    return l;
}
} // namespace

PrintRun::PrintRun()
{
    ++depth();
}

PrintRun::~PrintRun()
{
    // The outermost run puts out the pages it kept (cheques printed without
    // a register row) when it ends. A window that finished the run has said
    // what did not go out; a run ended otherwise (Stop, a closed window)
    // says it here, or the user would take the file for whole.
    if (depth() == 1) {
        QString error;
        if (!pv::print::finishDocuments(&error))
            pv::dlg::msgBox(error, pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::Critical);
    }
    --depth();
}

bool PrintRun::active()
{
    return depth() > 0;
}

void setChequeWindowLink(ChequeWindowLink* l)
{
    link() = l;
}

ChequeWindowLink* chequeWindowLink()
{
    return link();
}

} // namespace pv::printing
