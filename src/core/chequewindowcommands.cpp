/*
 * Keeps one process-wide runner in a function-local static, which setChequeWindowCommandRunner
 * replaces and runChequeWindowCommand calls only when it is non-empty.
 */
#include "core/chequewindowcommands.h"

namespace pv {

namespace {
std::function<void(ChequeWindowCommand)>& runner()
{
    static std::function<void(ChequeWindowCommand)> r;
    return r;
}
} // namespace

void runChequeWindowCommand(ChequeWindowCommand command)
{
    if (runner())
        runner()(command);
}

void setChequeWindowCommandRunner(std::function<void(ChequeWindowCommand)> r)
{
    runner() = std::move(r);
}

} // namespace pv
