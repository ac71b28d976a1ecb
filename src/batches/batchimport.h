#pragma once
// The workbook import of the batch windows: "Open" chooses a workbook and
// lists its sheets, "Import Data" reads the chosen one. The workbook and the
// sheet are remembered (Excel\name, Excel\sheet) for the next opening.
#include <optional>

#include "platform/spreadsheet.h"

class QComboBox;
class QLineEdit;
class QWidget;

namespace pv::batches {

// Asks for a workbook (the file box `file` takes its path) and lists its
// sheets in `sheets`; says `cancelled` when no file is chosen and why a file
// cannot be read.
void chooseWorkbook(QWidget& owner, QLineEdit& file, QComboBox& sheets, const QString& filter,
                    const QString& cancelled);

// The used range of the sheet named in `sheets` of the workbook in `file`;
// nothing, after saying why, when no sheet is named (`noSheet`, the focus
// then goes to the sheet box), it cannot be read, or it cannot become a
// batch of an account of `decimals` (importRefusal).
std::optional<sheet::Table> readChosenSheet(QWidget& owner, QLineEdit& file, QComboBox& sheets,
                                            const QString& noSheet, int decimals);

} // namespace pv::batches
