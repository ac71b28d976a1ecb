/*
 * Holds one process-wide opener in a function-local static. openInterfaceWindow passes it the
 * launcher, and does nothing while the opener is empty.
 */
#include "core/interfacewindows.h"

namespace pv {

namespace {

std::function<void(QWidget*)>& opener()
{
    static std::function<void(QWidget*)> o;
    return o;
}

} // namespace

void openInterfaceWindow(QWidget* launcher)
{
    if (opener())
        opener()(launcher);
}

void setInterfaceWindowOpener(std::function<void(QWidget*)> o)
{
    opener() = std::move(o);
}

} // namespace pv
