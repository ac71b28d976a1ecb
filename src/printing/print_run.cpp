#include "printing/print_run.h"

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
