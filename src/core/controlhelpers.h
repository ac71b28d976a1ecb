#pragma once
// Helpers for controls and stored values that several windows share:
// type-ahead in combo boxes, the rows a combo box's list shows, grid column
// widths in the settings store, registry-style values, and the files the
// user copied to the clipboard. None of them shows a message.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

class QComboBox;
class QLineEdit;

namespace pv {
class Grid;
}

namespace pv {

// One key press (its character code) in an editable combo box: completes
// the text from the list, the completed part selected; returns the code the
// box is still to receive (13 for Enter, else 0), or the code unchanged when
// the box cannot be completed.
int typeAheadKey(QComboBox* box, int keyCode);
// Opens the box's list.
void showDropDown(QComboBox* box);
// Sends every key press of the box (and of its open list) through
// typeAheadKey; the codes it lets through go to `onKey`, the window's own
// key handling (Enter).
void installTypeAhead(QComboBox* box, std::function<void(int)> onKey = {});

// The box's whole text is selected when it takes the focus, by a click too,
// so that what is typed replaces it.
void selectTextOnFocus(QLineEdit* box);

// The number of rows the box's list shows, and the list's width in twips
// (0: unchanged).
void setComboRows(QComboBox* box, int rows, int droppedWidthTwips = 0);

// Replaces the box's list with these texts in one go. The box keeps them as
// plain texts sharing the caller's list, not an item object per text, so a
// list of hundreds of thousands of names fills, clears and goes quickly.
void setComboItems(QComboBox* box, const QStringList& items);
// Sorts alphabetically without regard to letter case (simple case folding);
// texts alike in that go by their own code units, so a set of texts has
// one order however it was put together.
void sortWithoutCase(QStringList& texts);
// The order sortWithoutCase gives the texts, as their positions; texts alike
// in every code unit keep the order they came in.
std::vector<qsizetype> orderWithoutCase(const QStringList& texts);
// The order sortWithoutCase gives: whether `a` goes before `b`.
bool lessWithoutCase(const QString& a, const QString& b);

// Column widths in twips under application "SaveFlexWidths", the given
// section, keys Col0, Col1 ...; a missing value leaves the column as it is.
void saveGridWidths(const Grid* grid, const QString& section);
void loadGridWidths(Grid* grid, const QString& section);

// Values under "\Software\My Company\" + application, section and key, kept
// per user (the settings store) or for the whole machine. A value that
// cannot be read yields the default as text; a failed write is ignored.
QString getRegValue(const QString& app, const QString& section, const QString& key,
                    const QVariant& defaultValue, bool machineWide = false);
void setRegValue(const QString& app, const QString& section, const QString& key, const QVariant& value,
                 bool machineWide = false);
// The folder of the machine-wide values (default /etc/plumavex/registry).
void setMachineRegistryRoot(const QString& folder);

// The full paths of the files on the clipboard; empty when it holds none.
QStringList getClipboardFiles();

} // namespace pv
