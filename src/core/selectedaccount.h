#pragma once
// The account the cheque window shows (its MBankauto). The shell's dialogs
// that act on "the selected account" read it here, since the cheque window
// sits above the shell: the cheque window installs the reader when it is
// made. Until then, and when it shows no account, the key is 0.
#include <QtGlobal>
#include <functional>

namespace pv {

qint64 selectedAccountKey();
// An empty reader stands for "no cheque window".
void setSelectedAccountReader(std::function<qint64()> reader);

} // namespace pv
