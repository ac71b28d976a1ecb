/*
 * Maps each command to a rule, using the enum value as the table index. allows compares the user
 * type exactly with the rule's single allowed type. greyedAtLoad greys an entry only for rules
 * marked greyed. check shows the rule's refusal text when the session's user is not allowed.
 */
#include "core/rights.h"

#include "core/session.h"
#include "platform/dialogs.h"

#include <iterator>

namespace pv::rights {

namespace {

struct Rule {
    const char* allowedType;   // the one type that may run it
    bool greyed;               // the entry is greyed for the other types
    const char* refusal;
};

// In the order of Command.
constexpr Rule rules[] = {
    {"Admin", true, "Access denied  "},                                          // AddUser
    {"Admin", true, "Access denied  "},                                          // UpgradeData
    {"Admin", false, "Sorry....No permission to access the Company Details"},    // CompanyDetails
    {"Finance", false, "Permission denied"},                                     // PayeeButton
};
// The table must hold exactly one rule for each command up to PayeeButton, in enum order.
static_assert(std::size(rules) == static_cast<std::size_t>(Command::PayeeButton) + 1);

const Rule& rule(Command command)
{
    return rules[static_cast<std::size_t>(command)];
}

} // namespace

bool allows(Command command, const QString& userType)
{
    return userType == QLatin1String(rule(command).allowedType);
}

bool isAdmin(const QString& userType)
{
    // Admin is the allowed type of AddUser, so this test and the AddUser right always agree.
    return allows(Command::AddUser, userType);
}

bool greyedAtLoad(Command command, const QString& userType)
{
    return rule(command).greyed && !allows(command, userType);
}

bool check(Command command, QWidget* parent)
{
    if (allows(command, session().curUserType))
        return true;
    // The refusal text is read from the table as Latin-1, and the empty title is passed as given.
    dlg::msgBox(QString::fromLatin1(rule(command).refusal), dlg::Buttons::Ok, {}, dlg::Icon::None, parent);
    return false;
}

} // namespace pv::rights
