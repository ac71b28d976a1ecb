#pragma once
// The per-user settings store: application, section, key and a text value,
// one INI file per application. Names compare without regard to case; the
// spelling first written is the one kept in the file. Several copies of the
// program may run for one user: a read sees what another copy saved (the
// file is read again once it changed), and a save changes only its own key
// in the file as it is then, under a lock every copy takes (its lock file
// beside it), so that what another copy saved meanwhile (its record of the
// database files it had, its date format) is kept.
#include <QString>
#include <QStringList>
#include <QVector>
#include <utility>
#include <optional>

namespace pv::settings {

// Folder that holds the files; it and its files are made readable by their
// owner only. Defaults to the user's config folder
// (XDG) + "/plumavex". Tests point it at a temporary folder.
void setRoot(const QString& folder);
QString root();

// Makes a folder and every missing folder above it readable, writable and
// enterable by their owner only (0700), whatever the process's file-creation
// mask. Folders already there are left as they are. False when one cannot
// be made.
bool makePrivatePath(const QString& folder);

QString getSetting(const QString& app, const QString& section, const QString& key,
                   const QString& defaultValue = {});
// Writes through to the file at once. False when the file cannot be written,
// or another copy of the program kept it locked for 10 seconds.
bool saveSetting(const QString& app, const QString& section, const QString& key, const QString& value);
// Several keys of one section saved as one change, under one lock: no copy
// of the program reads some of them without the others. A value of nothing
// removes its key. False as saveSetting.
bool saveSettings(const QString& app, const QString& section,
                  const QVector<std::pair<QString, std::optional<QString>>>& values);
// The application's settings file, as words name it.
QString settingsFile(const QString& app);
// Removes one key, or the whole section when key is empty.
bool deleteSetting(const QString& app, const QString& section, const QString& key = {});
// Key names of a section in file order (as first spelt).
QStringList sectionKeys(const QString& app, const QString& section);

// Secrets never rest in the clear: they are sealed with a per-user key kept
// in a file only this user can read, one key whatever the copies of the
// program that make it at once. A sealed text starts with "sealed:".
QString sealSecret(const QString& plain);
// Nothing when the text is not sealed or does not open with this user's key.
std::optional<QString> unsealSecret(const QString& sealed);
bool isSealed(const QString& text);
// A secret setting: a sealed value is opened with this user's key (nothing
// when it does not open); a plain value, written by hand or by an earlier
// version, is answered and sealed in its place.
std::optional<QString> getSecretSetting(const QString& app, const QString& section, const QString& key);
// What a reader says of a secret setting that does not open: its name and
// why (sealed with another key, or this user's key could not be had).
QString unsealableText(const QString& app, const QString& section, const QString& key);
// This user's sealing key file, as the words about it name it.
QString sealingKeyFile();
// Whether this user's sealing key can be had (read, or made where none is).
bool sealingKeyHad();

} // namespace pv::settings
