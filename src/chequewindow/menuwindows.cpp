#include "chequewindow/menuwindows.h"

namespace pv::cheque {

namespace {
template <typename F>
F& hook()
{
    static F f;
    return f;
}
using ListOpener = std::function<void(QWidget*)>;
using Picker = std::function<qint64(QWidget*)>;
using SettingsOpener = std::function<void(QWidget*, qint64)>;
} // namespace

void openAccountList(QWidget* owner)
{
    if (hook<ListOpener>())
        hook<ListOpener>()(owner);
}

void setAccountListOpener(std::function<void(QWidget*)> opener)
{
    hook<ListOpener>() = std::move(opener);
}

qint64 pickAccount(QWidget* owner)
{
    return hook<Picker>() ? hook<Picker>()(owner) : 0;
}

void setAccountPicker(std::function<qint64(QWidget*)> picker)
{
    hook<Picker>() = std::move(picker);
}

void openSettings(QWidget* owner, qint64 accAutokey)
{
    if (hook<SettingsOpener>())
        hook<SettingsOpener>()(owner, accAutokey);
}

void setSettingsOpener(std::function<void(QWidget*, qint64)> opener)
{
    hook<SettingsOpener>() = std::move(opener);
}

namespace {
// Its own slot: a hook of the same function type as the account list's.
std::function<void(QWidget*)>& upgradeOpener()
{
    static std::function<void(QWidget*)> f;
    return f;
}
} // namespace

void openUpgrade(QWidget* owner)
{
    if (upgradeOpener())
        upgradeOpener()(owner);
}

void setUpgradeOpener(std::function<void(QWidget*)> opener)
{
    upgradeOpener() = std::move(opener);
}

void openBatchWindow(BatchWindowKind kind, QWidget* owner)
{
    if (hook<std::function<void(BatchWindowKind, QWidget*)>>())
        hook<std::function<void(BatchWindowKind, QWidget*)>>()(kind, owner);
}

void setBatchWindowOpener(std::function<void(BatchWindowKind, QWidget*)> opener)
{
    hook<std::function<void(BatchWindowKind, QWidget*)>>() = std::move(opener);
}

} // namespace pv::cheque
