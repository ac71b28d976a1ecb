#pragma once
// The windows of the libraries above the cheque window that its menu opens:
// the account list (management and picker), the print settings dialog and
// the upgrade window. Those libraries install their openers
// (pv::masterdata::installAccountWindows, pv::designs::installDesignWindows);
// without one the command does nothing (the picker picks nothing).
#include <QtGlobal>
#include <functional>

class QWidget;

namespace pv::cheque {

// The account list for managing accounts, modeless, owned by `owner`.
void openAccountList(QWidget* owner);
void setAccountListOpener(std::function<void(QWidget* owner)> opener);

// The account list as a picker, modal: the picked account, 0 when none.
qint64 pickAccount(QWidget* owner);
void setAccountPicker(std::function<qint64(QWidget* owner)> picker);

// The print settings dialog, modeless, on the account given (0: the account
// it had).
void openSettings(QWidget* owner, qint64 accAutokey);
void setSettingsOpener(std::function<void(QWidget* owner, qint64 accAutokey)> opener);

// "Select Cheque Design": the template catalogue, modeless.
void openCatalogue(QWidget* owner);
void setCatalogueOpener(std::function<void(QWidget* owner)> opener);

// "Upgrade Data": the upgrade window for those who may upgrade.
void openUpgrade(QWidget* owner);
void setUpgradeOpener(std::function<void(QWidget* owner)> opener);

// The payee, user and company windows (pv::masterdata::installAccountWindows
// installs their opener too): the payee list, the password change, the user
// window and the company list, modeless, owned by `owner` (none: nullptr).
enum class PeopleWindow { PayeeList, PasswordChange, Users, Companies };
void openPeopleWindow(PeopleWindow window, QWidget* owner);
void setPeopleWindowOpener(std::function<void(PeopleWindow window, QWidget* owner)> opener);
// "Batch Print" and "Import From Excel": the batch windows, modeless,
// owned by `owner`; "Create Batch": the named batches, modal; "Manual
// Batch": the manual batch window, modeless. Installed by
// pv::batches::installBatchWindows.
enum class BatchWindowKind { BatchPrint, ImportFromExcel, CreateBatch, ManualBatch };
void openBatchWindow(BatchWindowKind kind, QWidget* owner);
void setBatchWindowOpener(std::function<void(BatchWindowKind, QWidget* owner)> opener);

} // namespace pv::cheque
