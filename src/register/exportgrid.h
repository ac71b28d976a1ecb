#pragma once
// Exporting a grid to a new workbook: the visible cells go into the first
// sheet, cell texts as the grid shows them (numbers, cheque numbers with
// leading zeros and amounts stay text) and date texts as date cells; on
// request with the cells' fills, fonts and font colours, repeated headings
// merged, and the columns fitted to their texts. The user chooses where the
// workbook is saved; it is then opened with the desktop's handler.
#include <QString>
#include <functional>

class QWidget;

namespace pv {

class Grid;
namespace sheet { class WorkbookWriter; }

// The register passes ("Cheque List", true, true); a review grid ("List",
// false, false). Asks where to save (the title as file name in the documents
// folder), writes the workbook and opens it. A cancelled dialog writes
// nothing; an export that takes more than a moment shows progress and can
// be stopped, which writes nothing either.
void exportToExcel(const Grid& grid, const QString& title, bool copyFormatting, bool fitColumns,
                   QWidget* owner = nullptr);

// Told how many of the grid's rows are written; false stops the export.
using ExportProgress = std::function<bool(int done, int total)>;

// Writes the grid's visible cells into the writer's sheet, named after the
// title. False when more than 255 columns are visible (refused with a
// message, the sheet stays empty) or when progress stopped it.
bool Sheet2Excel(sheet::WorkbookWriter& sheet, const Grid& grid, const QString& title, bool copyFormatting,
                 bool fitColumns, const ExportProgress& progress = {});

// A valid sheet name made from a title: without \ / [ ] ? * : and ", trimmed,
// at most 31 characters.
QString sheetName(const QString& title);

// True when the text converts to a number (in the desktop's number format or
// the plain one).
bool isNumberText(const QString& text);

} // namespace pv
