#pragma once
// How the settings dialog puts stored texts into its boxes, checks what is
// typed and lists the printers.
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;

namespace pv::designs {

// A text that reads as a number (blanks around it allowed): "5", "-2.5",
// "1e3"; not "", "#", "1,5" or "5a".
bool isNumber(const QString& text);

// A check box takes a stored number: 0 clears it, any other number ticks it;
// a text that is not a number leaves the box as it is.
void setBoxState(QCheckBox* box, const QString& stored);

// The stored form of a check box: "1" ticked, "0" not.
QString boxState(const QCheckBox* box);

// An editable list takes any text. A list the user can only choose from
// selects the entry of that text (letter case aside); a text it does not
// list leaves the box as it is.
void setListText(QComboBox* box, const QString& text);

// The entries of the two printer lists from the device names (the installed
// printers and the PDF printer): the installed printers, or "(No Printer
// Installed)" when there is none; then the PDF printer, through which a
// cheque can be seen as a PDF file without a cheque printer.
QStringList printerChoices(const QStringList& deviceNames, const QString& pdfPrinter);

} // namespace pv::designs
