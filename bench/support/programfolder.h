#pragma once
// A program folder for a benchmark that opens windows: its own settings
// store and a path.txt naming an embedded database in the folder, read as
// the program reads it at start.
#include <QDir>
#include <QFile>
#include <QString>

#include "core/config.h"
#include "core/programfolder.h"
#include "platform/settings.h"

namespace bench {

inline bool embeddedProgramFolder(const QString& folder)
{
    const QDir dir(folder);
    pv::settings::setRoot(dir.filePath(QStringLiteral("settings")));
    pv::setProgramFolder(folder);
    QFile path(dir.filePath(QStringLiteral("path.txt")));
    if (!path.open(QIODevice::WriteOnly))
        return false;
    path.write("sqlite;" + dir.filePath(QStringLiteral("Quelvar.mdb")).toUtf8() + ";;\r\n");
    path.close();
    return pv::readPathFile();
}

} // namespace bench
