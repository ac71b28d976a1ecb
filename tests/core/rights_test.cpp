/*
 * Checks pv::rights against a table of user types: for each type it compares which of four
 * commands are allowed and which are greyed when the window loads, then runs check for each
 * command and reads back the dialog it shows. The types are matched exactly, so the table also
 * holds near-miss spellings and an empty type. check takes no type argument: it reads
 * session().curUserType, so the second test sets that before calling it, and clears the scripted
 * dialogs before each call so that only that call's message is counted.
 */
#include <gtest/gtest.h>

#include "core/rights.h"
#include "core/session.h"
#include "scripted_dialogs.h"

using pv::rights::Command;

namespace {

// One row per user type; the four flags are the expected answers in the order AddUser,
// UpgradeData, CompanyDetails, PayeeButton, which the allowed array in the second test relies on.
struct Case {
    const char* userType;
    bool addUser, upgradeData, companyDetails, payeeButton;   // allowed
};

// Types are compared exactly: a type that differs only in letter case, or
// carries a blank, has none of the rights of the type it resembles.
const Case cases[] = {
    {"Admin", true, true, true, false},
    {"User", false, false, false, false},
    {"CRM", false, false, false, false},
    {"Finance", false, false, false, true},
    {"admin", false, false, false, false},
    {"ADMIN", false, false, false, false},
    {"Admin ", false, false, false, false},
    {"finance", false, false, false, false},
    {"", false, false, false, false},
};

// The text is compared exactly, so the two trailing blanks are part of what a refusal must show.
const char* const accessDenied = "Access denied  ";
const char* const noCompany = "Sorry....No permission to access the Company Details";
const char* const noPayees = "Permission denied";

} // namespace

TEST(Rights, EachTypeByCommand)
{
    for (const Case& c : cases) {
        // Names the row in any failure; the empty type shows as an empty trace.
        SCOPED_TRACE(c.userType);
        const QString type = QString::fromLatin1(c.userType);
        EXPECT_EQ(pv::rights::allows(Command::AddUser, type), c.addUser);
        EXPECT_EQ(pv::rights::allows(Command::UpgradeData, type), c.upgradeData);
        EXPECT_EQ(pv::rights::allows(Command::CompanyDetails, type), c.companyDetails);
        EXPECT_EQ(pv::rights::allows(Command::PayeeButton, type), c.payeeButton);

        // Only "Add User" and "Upgrade Data" are greyed; the other two stay
        // enabled and answer with their message.
        EXPECT_EQ(pv::rights::greyedAtLoad(Command::AddUser, type), !c.addUser);
        EXPECT_EQ(pv::rights::greyedAtLoad(Command::UpgradeData, type), !c.upgradeData);
        // Even a type that is refused these two commands finds them enabled; the refusal comes
        // from check instead.
        EXPECT_FALSE(pv::rights::greyedAtLoad(Command::CompanyDetails, type));
        EXPECT_FALSE(pv::rights::greyedAtLoad(Command::PayeeButton, type));
    }
}

TEST(Rights, CheckShowsTheCommandsOwnRefusal)
{
    // Listed in the same command order as Case's flags, so refusals[i] pairs with allowed[i].
    const struct {
        Command command;
        const char* message;
    } refusals[] = {
        {Command::AddUser, accessDenied},
        {Command::UpgradeData, accessDenied},
        {Command::CompanyDetails, noCompany},
        {Command::PayeeButton, noPayees},
    };
    for (const Case& c : cases) {
        // check reads the type from the session, so it is set once per row, before any command is
        // tried.
        pv::session().curUserType = QString::fromLatin1(c.userType);
        const bool allowed[] = {c.addUser, c.upgradeData, c.companyDetails, c.payeeButton};
        for (std::size_t i = 0; i < std::size(refusals); ++i) {
            SCOPED_TRACE(std::string(c.userType) + " / " + refusals[i].message);
            // Cleared before every call so that the size check below counts only this command's
            // refusal.
            pvtest::dialogs().clear();
            EXPECT_EQ(pv::rights::check(refusals[i].command), allowed[i]);
            if (allowed[i]) {
                EXPECT_TRUE(pvtest::dialogs().messages.isEmpty());
            } else {
                // ASSERT rather than EXPECT, so front() is never reached on an empty list.
                ASSERT_EQ(pvtest::dialogs().messages.size(), 1);
                const pv::dlg::Message& m = pvtest::dialogs().messages.front();
                EXPECT_EQ(m.text, QString::fromLatin1(refusals[i].message));
                EXPECT_EQ(m.buttons, pv::dlg::Buttons::Ok);
                EXPECT_EQ(m.icon, pv::dlg::Icon::None);
                EXPECT_EQ(m.title, pv::dlg::appTitle());
            }
        }
    }
}
