#pragma once
// The PDF printer writes each job to a new file beside the one its setting
// names ("/dir/run.pdf" → "/dir/run-20261215-101502-1.pdf"): the benchmarks
// find the files a job made and read their pages back.
#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace bench {

// The job files beside `base`, by name.
inline QStringList pdfJobs(const QString& base)
{
    const QFileInfo info(base);
    QStringList files;
    for (const QFileInfo& f : QDir(info.absolutePath())
                                  .entryInfoList({info.completeBaseName() + QStringLiteral("-*.pdf")}, QDir::Files,
                                                 QDir::Name))
        files << f.absoluteFilePath();
    return files;
}

// The job files beside `base` that are not among `before`.
inline QStringList newPdfJobs(const QString& base, const QStringList& before)
{
    QStringList made = pdfJobs(base);
    for (const QString& f : before)
        made.removeAll(f);
    return made;
}

inline QString lastPdfJob(const QString& base)
{
    const QFileInfo info(base);
    const QFileInfoList made = QDir(info.absolutePath())
                                   .entryInfoList({info.completeBaseName() + QStringLiteral("-*.pdf")}, QDir::Files,
                                                  QDir::Time);
    return made.isEmpty() ? QString() : made.front().absoluteFilePath();
}

// The pages of a PDF file as pdfinfo counts them; -1 when it cannot be read.
inline int pdfPages(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file});
    if (!p.waitForFinished(60000))
        return -1;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return -1;
}

} // namespace bench
