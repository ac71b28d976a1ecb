#pragma once
// The cheque window's commands that the launcher bar runs. The cheque window
// lies above the shell, so the program installs the runner
// (pv::cheque::installChequeWindow); without one a command does nothing.
#include <functional>

namespace pv {

enum class ChequeWindowCommand {
    SelectBank,     // pops the bank menu up
    Settings,
    NewDesign,
    BankAccounts,
    AddParty,
    DateFormat,
    Reports,
    AddUser,
    Exit,
    Close,          // closes the cheque window when it is loaded; never loads it
};

void runChequeWindowCommand(ChequeWindowCommand command);
// An empty runner stands for "no cheque window".
void setChequeWindowCommandRunner(std::function<void(ChequeWindowCommand)> runner);

} // namespace pv
