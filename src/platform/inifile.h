#pragma once
// Reads initialisation files with the semantics of the desktop's
// profile-string service: section and key names compare without case, a
// missing file, section or key yields the default, and results are cut to fit
// a fixed buffer (one character is kept for the terminator).
#include <QByteArray>
#include <QString>

namespace pv::ini {

constexpr int defaultBufferSize = 450;

// With a key: that key's value, cut to bufferSize - 1 characters.
// With a null key: the section's key names in file order, each followed by a
// '\0'; when they do not fit, the text is cut at bufferSize - 2 characters
// (so a name split by the cut has no terminating '\0').
// 8-bit files are read in `codePage` unless they are valid UTF-8.
QString readProfileString(const QString& path, const QString& section, const QString& key,
                          const QString& defaultValue, int bufferSize = defaultBufferSize,
                          const QByteArray& codePage = "windows-1252");

// Splits a key-name list into its complete names (those followed by '\0').
QStringList completeKeyNames(const QString& keyList);

// Decodes 8-bit text: UTF-8 when it is valid UTF-8 (a BOM is dropped), else the code page.
QString decodeText(const QByteArray& bytes, const QByteArray& codePage = "windows-1252");

} // namespace pv::ini
