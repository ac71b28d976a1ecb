#pragma once
// Small helpers that windows of several subsystems share: the word wrap of
// the amount in words, context-menu suppression on text boxes, a download to
// a file, and the account's logo. (The scanned cheque picture is read by the
// data layer: data/chequeimage.h.)
#include <QString>
#include <QStringList>

class QWidget;

namespace pv {

// Word wrap measured with the given window's current font: the lines (first
// line at index 0), each trimmed of blanks. A text that fits and holds no
// carriage return comes back as one untrimmed line. Words are never broken;
// a blank or tab counts as one blank, a carriage return starts a line, a
// line feed and other control characters are dropped.
QStringList wrapText(const QString& text, const QWidget* measuringWindow, double maxWidthTwips);

// While on, a right click on the box opens no context menu, neither the
// box's own nor its window's; the mouse presses still reach the box.
void setContextMenuSuppressed(QWidget* box, bool suppressed);

// Fetches an address (http, https, file, or a local path) into a file. The
// file is written only when the whole download succeeded. False on any
// failure.
bool downloadUrlToFile(const QString& address, const QString& filePath);

// A file under the data folder: session().dataPath as start-up set it, or,
// before start-up has set it, the folder dataFolder() finds; never the file
// system's root.
QString dataFolderFile(const QString& relativePath);
// The account's logo file, <data folder>/Files/Logo/<key>.jpg: written by the
// print settings, shown and printed by the cheque window when the account's
// logo setting is "Yes".
QString logoFile(qint64 accAutokey);

} // namespace pv
