/*
 * Keeps the register opener in a function-local static that setRegisterOpener fills, and calls it
 * only when one has been set.
 */
#include "chequewindow/registeropener.h"

namespace pv::cheque {

namespace {
std::function<void(QWidget*)>& opener()
{
    static std::function<void(QWidget*)> f;
    return f;
}
} // namespace

void openRegister(QWidget* owner)
{
    if (opener())
        opener()(owner);
}

void setRegisterOpener(std::function<void(QWidget*)> o)
{
    opener() = std::move(o);
}

} // namespace pv::cheque
