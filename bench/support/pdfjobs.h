#pragma once
// The PDF printer writes each job to a new file beside the one its setting
// names ("/dir/run.pdf" → "/dir/run-20261215-101502-1.pdf"): the benchmarks
// read back the file made last.
#include <QDir>
#include <QFileInfo>
#include <QString>

namespace bench {

inline QString lastPdfJob(const QString& base)
{
    const QFileInfo info(base);
    const QFileInfoList made = QDir(info.absolutePath())
                                   .entryInfoList({info.completeBaseName() + QStringLiteral("-*.pdf")}, QDir::Files,
                                                  QDir::Time);
    return made.isEmpty() ? QString() : made.front().absoluteFilePath();
}

} // namespace bench
