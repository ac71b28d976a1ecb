#pragma once
// The finance interface's windows lie above the shell: the launcher's "Batch
// Printing" tile opens them through this hook, which the program installs
// (pv::finance::installInterfaceWindows). Without one the tile does nothing.
#include <functional>

class QWidget;

namespace pv {

void openInterfaceWindow(QWidget* launcher);
// An empty opener stands for "no interface windows".
void setInterfaceWindowOpener(std::function<void(QWidget*)> opener);

} // namespace pv
