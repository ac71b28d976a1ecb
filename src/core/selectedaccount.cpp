/*
 * The reader lives in a function-local static. selectedAccountKey calls it when one is set and
 * returns 0 otherwise.
 */
#include "core/selectedaccount.h"

namespace pv {

namespace {
std::function<qint64()>& reader()
{
    static std::function<qint64()> r;
    return r;
}
} // namespace

qint64 selectedAccountKey()
{
    return reader() ? reader()() : 0;
}

void setSelectedAccountReader(std::function<qint64()> r)
{
    reader() = std::move(r);
}

} // namespace pv
