// plumavex-reader: reads one outside file for the program, which runs it in
// a process of its own with limits on memory and time (platform/readerprocess.h).
//   plumavex-reader workbook <path>
//   plumavex-reader jet-tables <path>
//   plumavex-reader jet-table <path> <code page> <version> <table>
// The answer goes to stdout as the program expects it; what the libraries
// print goes to stderr.
#include <QFile>
#include <QString>
#include <cstdio>
#include <new>
#include <unistd.h>

#include "platform/readerprocess.h"
#include "reader/jet.h"
#include "reader/workbook.h"

int main(int argc, char** argv)
{
    using namespace pv::reader;
    // The answer keeps the pipe to itself: anything a library prints to
    // stdout goes to stderr instead.
    const int answerFd = dup(STDOUT_FILENO);
    if (answerFd < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return 3;
    QFile pipe;
    if (!pipe.open(answerFd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle))
        return 3;
    QDataStream out(&pipe);
    out.setVersion(streamVersion);

    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString path = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QString reason;
    QByteArray body;
    try {
        if (mode == QLatin1String("workbook") && argc == 3)
            body = workbookAnswer(path, &reason);
        else if (mode == QLatin1String("jet-tables") && argc == 3)
            body = jetTablesAnswer(path, &reason);
        else if (mode == QLatin1String("jet-table") && argc == 6)
            body = jetTableAnswer(path, QByteArray(argv[3]), QString::fromLocal8Bit(argv[5]), std::atoi(argv[4]), &reason);
        else
            reason = QStringLiteral("the reader was called wrongly");
    } catch (const std::bad_alloc&) {
        reason = QStringLiteral("it is too large to read");
    } catch (const std::exception& e) {
        reason = QStringLiteral("it is damaged (%1)").arg(QString::fromLocal8Bit(e.what()));
    }
    if (reason.isEmpty())
        writeAnswer(out, body);
    else
        writeRefusal(out, reason);
    pipe.flush();
    return reason.isEmpty() ? 0 : 1;
}
