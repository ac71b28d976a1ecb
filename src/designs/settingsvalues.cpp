/*
 * Converts between the settings dialog's widgets and the texts stored for them. One parser trims
 * blanks and rejects text that is not a finite number, so isNumber and setBoxState agree on what
 * counts as a number.
 */
#include "designs/settingsvalues.h"

#include <QCheckBox>
#include <QComboBox>
#include <cmath>
#include <optional>

namespace pv::designs {

namespace {

std::optional<double> numberOf(const QString& text)
{
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    // Non-finite results are refused along with unparsable text.
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

} // namespace

bool isNumber(const QString& text)
{
    return numberOf(text).has_value();
}

void setBoxState(QCheckBox* box, const QString& stored)
{
    if (const auto n = numberOf(stored))
        box->setChecked(std::lround(*n) != 0);
}

QString boxState(const QCheckBox* box)
{
    return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

void setListText(QComboBox* box, const QString& text)
{
    if (box->isEditable()) {
        box->setEditText(text);
        return;
    }
    const int index = box->findText(text, Qt::MatchFixedString);
    if (index >= 0)
        box->setCurrentIndex(index);
}

QStringList printerChoices(const QStringList& deviceNames, const QString& pdfPrinter)
{
    QStringList entries = deviceNames;
    // Removing the PDF printer first keeps it from being listed twice. It also shows whether a
    // real printer remains: ["PDF"] alone becomes ["(No Printer Installed)", "PDF"].
    entries.removeAll(pdfPrinter);
    if (entries.isEmpty())
        entries << QStringLiteral("(No Printer Installed)");
    entries << pdfPrinter;
    return entries;
}

} // namespace pv::designs
