/*
 * Keeps each cheque menu hook as a function-local static std::function, created on first use. Each
 * setter replaces its hook and each open function calls it when one is set. When no hook is set,
 * the open functions do nothing and pickAccount returns 0. Setting a hook again replaces the one
 * before.
 */
#include "chequewindow/menuwindows.h"

#include <utility>

namespace pv::cheque {

namespace {
std::function<void(QWidget*)>& listOpener()
{
    static std::function<void(QWidget*)> f;
    return f;
}
std::function<qint64(QWidget*)>& picker()
{
    static std::function<qint64(QWidget*)> f;
    return f;
}
std::function<void(QWidget*, qint64)>& settingsOpener()
{
    static std::function<void(QWidget*, qint64)> f;
    return f;
}
std::function<void(QWidget*)>& catalogueOpener()
{
    static std::function<void(QWidget*)> f;
    return f;
}
std::function<void(QWidget*)>& upgradeOpener()
{
    static std::function<void(QWidget*)> f;
    return f;
}
std::function<void(PeopleWindow, QWidget*)>& peopleOpener()
{
    static std::function<void(PeopleWindow, QWidget*)> f;
    return f;
}
} // namespace

void openPeopleWindow(PeopleWindow window, QWidget* owner)
{
    // With no opener set, the call does nothing.
    if (peopleOpener())
        peopleOpener()(window, owner);
}

void setPeopleWindowOpener(std::function<void(PeopleWindow, QWidget*)> opener)
{
    peopleOpener() = std::move(opener);
}

void openAccountList(QWidget* owner)
{
    if (listOpener())
        listOpener()(owner);
}

void setAccountListOpener(std::function<void(QWidget*)> opener)
{
    listOpener() = std::move(opener);
}

qint64 pickAccount(QWidget* owner)
{
    // Returns 0 when no picker is set; otherwise returns whatever key the picker gives.
    return picker() ? picker()(owner) : 0;
}

void setAccountPicker(std::function<qint64(QWidget*)> f)
{
    picker() = std::move(f);
}

void openSettings(QWidget* owner, qint64 accAutokey)
{
    // The account key passes through unchanged to the settings opener.
    if (settingsOpener())
        settingsOpener()(owner, accAutokey);
}

void setSettingsOpener(std::function<void(QWidget*, qint64)> opener)
{
    settingsOpener() = std::move(opener);
}

void openCatalogue(QWidget* owner)
{
    if (catalogueOpener())
        catalogueOpener()(owner);
}

void setCatalogueOpener(std::function<void(QWidget*)> opener)
{
    catalogueOpener() = std::move(opener);
}

void openUpgrade(QWidget* owner)
{
    if (upgradeOpener())
        upgradeOpener()(owner);
}

void setUpgradeOpener(std::function<void(QWidget*)> opener)
{
    upgradeOpener() = std::move(opener);
}

namespace {
// Created on first use like the other hooks; its storage is separate from the rest.
std::function<void(BatchWindowKind, QWidget*)>& batchOpener()
{
    static std::function<void(BatchWindowKind, QWidget*)> f;
    return f;
}
} // namespace

void openBatchWindow(BatchWindowKind kind, QWidget* owner)
{
    // With no opener set, a batch request of any kind does nothing.
    if (batchOpener())
        batchOpener()(kind, owner);
}

void setBatchWindowOpener(std::function<void(BatchWindowKind, QWidget*)> opener)
{
    batchOpener() = std::move(opener);
}

} // namespace pv::cheque
