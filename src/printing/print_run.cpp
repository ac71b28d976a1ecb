#include "printing/print_run.h"

#include "core/session.h"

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
    if (--depth() > 0)
        return;
    SessionState& s = pv::session();
    s.batchPrinting = false;
    s.batchAddToReport = false;
    s.reprintMode = false;
    s.unloadPreviewAfterPrint = false;
    s.copyNo = 0;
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
