#pragma once
// What each user type may do. User types are compared exactly, letter case
// included: a stored "admin" is not an "Admin". The check runs where the
// action runs, so a command reached through a shortcut, the launcher or a
// direct call refuses as its greyed menu entry would.
#include <QString>

class QWidget;

namespace pv::rights {

// The commands that not every user type may run.
enum class Command {
    AddUser,          // "Add User" and the launcher's users tile
    UpgradeData,      // "Upgrade Data"
    CompanyDetails,   // "Company Details"
    PayeeButton,      // the "&Add Party" button and the launcher's payee tile
};

bool allows(Command command, const QString& userType);

// Whether a stored user type is "Admin": the one test of an Admin, for the
// rights above and wherever a register is judged to have one (the backup's
// note, the company and user windows' last Admin).
bool isAdmin(const QString& userType);

// The command's menu entry is greyed for the user type when the cheque
// window loads (a refused command without a greyed entry answers with its
// message instead).
bool greyedAtLoad(Command command, const QString& userType);

// True when the current user (session) may run the command; otherwise shows
// the refusal (OK only, no icon, application title) and returns false.
bool check(Command command, QWidget* parent = nullptr);

} // namespace pv::rights
