/*
 * The override lives in a function-local static. While it is empty, programFolder falls back to
 * the executable's folder.
 */
#include "core/programfolder.h"

#include <QCoreApplication>

namespace pv {

namespace {
QString& overridden()
{
    static QString folder;
    return folder;
}
} // namespace

QString programFolder()
{
    return overridden().isEmpty() ? QCoreApplication::applicationDirPath() : overridden();
}

void setProgramFolder(const QString& folder)
{
    overridden() = folder;
}

} // namespace pv
