/*
 * Runs the batch windows' workbook import in two steps. chooseWorkbook gets a path from the dialog
 * provider, opens the workbook, lists its sheet names and stores the path. readChosenSheet reopens
 * the file named in the file box, takes the used range of the sheet named in the combo box, and
 * returns it only when importRefusal finds nothing against it. Each failure is told to the owner,
 * and the step then ends with nothing.
 */
#include "batches/batchimport.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>

#include "batches/series.h"
#include "core/controlhelpers.h"
#include "platform/dialogs.h"

namespace pv::batches {

namespace {

void tell(QWidget& owner, const QString& text, pv::dlg::Icon icon = pv::dlg::Icon::None)
{
    pv::dlg::msgBox(text, pv::dlg::Buttons::Ok, {}, icon, &owner);
}

} // namespace

void chooseWorkbook(QWidget& owner, QLineEdit& file, QComboBox& sheets, const QString& filter,
                    const QString& cancelled)
{
    const QString path = pv::dlg::provider().openFile(&owner, QStringLiteral("Open XLS File"), {}, filter);
    if (path.isEmpty()) {
        tell(owner, cancelled);
        return;
    }
    file.setText(path.trimmed());
    // Cleared before the open, so a workbook that fails to open leaves no sheet listed, and a
    // later readChosenSheet stops at noSheet.
    sheets.clear();
    QString error;
    const auto book = sheet::Workbook::open(file.text(), &error);
    if (!book) {
        tell(owner, error, pv::dlg::Icon::Critical);
        return;
    }
    pv::setRegValue(QStringLiteral("Quelvar"), QStringLiteral("Excel"), QStringLiteral("name"), file.text());
    sheets.addItems(book->sheetNames());
}

std::optional<sheet::Table> readChosenSheet(QWidget& owner, QLineEdit& file, QComboBox& sheets,
                                            const QString& noSheet, int decimals)
{
    const QString name = sheets.currentText();
    if (name.isEmpty()) {
        tell(owner, noSheet, pv::dlg::Icon::Critical);
        sheets.setFocus();
        return std::nullopt;
    }
    QString error;
    const auto book = sheet::Workbook::open(file.text(), &error);
    if (!book) {
        tell(owner, error, pv::dlg::Icon::Critical);
        return std::nullopt;
    }
    // Cleared so that an empty error after a failed usedRange means the sheet was not found, which
    // is then said with its name.
    error.clear();
    auto table = book->usedRange(name, &error);
    if (!table) {
        tell(owner, error.isEmpty() ? QStringLiteral("The workbook has no worksheet \"%1\".").arg(name) : error,
             pv::dlg::Icon::Critical);
        return std::nullopt;
    }
    if (const auto refusal = importRefusal(*table, decimals)) {
        tell(owner,
             QStringLiteral("The sheet \"%1\" of the file \"%2\" cannot be imported: %3.")
                 .arg(name, QDir::toNativeSeparators(file.text()), *refusal),
             pv::dlg::Icon::Critical);
        return std::nullopt;
    }
    pv::setRegValue(QStringLiteral("Quelvar"), QStringLiteral("Excel"), QStringLiteral("sheet"), name);
    return table;
}

} // namespace pv::batches
