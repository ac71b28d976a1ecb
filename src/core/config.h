#pragma once
// The configuration files beside the program: path.txt names the main
// database, database.dat (optional) the local database file whose folder is
// the data folder. Both are read item by item like a comma-delimited text
// reader does, and only the last item counts. The program never writes them.
#include <QString>
#include <QStringList>
#include <optional>

#include "core/programfolder.h"

namespace pv {

// Items of a text read sequentially (the files are decoded as UTF-8 when
// valid, else as windows-1252): an item ends at a comma or a line end;
// blanks before it are skipped; an item that begins with a double quote runs
// to the closing quote, may hold commas and is taken without its quotes.
QStringList readItems(const QString& text);
// The last item of a file; nothing (and the reason in `error`) when the file
// cannot be read. An empty string when the file holds no item.
std::optional<QString> lastItemOfFile(const QString& path, QString* error);

// Reads path.txt (UTF-8 when valid, else windows-1252) into
// session().sqlHost, sqlDatabase, sqlUser, sqlPassword, in this order. A
// missing file or a missing field stops the assignments there, shows the
// file message and answers false.
bool readPathFile();

// Where database.dat puts the local database file.
struct DbPathInfo {
    QString path;                    // the local database file (may be empty)
    std::optional<QString> dataPath; // set when the file gives them
    std::optional<QString> dbFolder;
};
DbPathInfo readDbPath(const QString& programFolder);

// The full path of the local database file Quelvar.mdb; sets
// session().dataPath and dbFolder as database.dat gives them.
QString getDbPath();

// The data folder: the folder of the local database file, found with the
// folder functions (a relative database.dat path resolves against the
// program folder); the program folder when database.dat names no file.
// Reads the files only: the session values stay as they are.
QString dataFolder();

// The picture database beside the local database file; empty when the
// local path is too short to hold a folder.
QString imageDbPath(const QString& localDbPath);

} // namespace pv
