#pragma once
// The folder the program runs from: path.txt, database.dat and the LNG
// language files live beside the executable. Tests and the start-up
// benchmark point it at a folder of their own.
#include <QString>

namespace pv {

QString programFolder();
// An empty folder returns to the executable's folder.
void setProgramFolder(const QString& folder);

} // namespace pv
