#pragma once
// The cheque register, which sits above the cheque window: its library
// installs the opener (pv::reg::installRegisterWindow); without one the
// popup menu's "Reports" does nothing.
#include <functional>

class QWidget;

namespace pv::cheque {

// Shows the register modeless, owned by `owner`; an open register is only
// brought forward.
void openRegister(QWidget* owner);
void setRegisterOpener(std::function<void(QWidget* owner)> opener);

} // namespace pv::cheque
