#pragma once
// Another copy of the program for the same user: the test program run again
// as a process of its own, running one disabled test that does what each
// line it is told asks and answers in lines of its own. It runs beside the
// test until the test lets it go (its input closes), so that a round of a
// race costs no start of a process; the test program's own lines (gtest's)
// are told from the copy's by the mark "copy: " before each of the copy's.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "testenv.h"

namespace pvtest {

class OtherCopy {
public:
    // `test`: the disabled test the copy runs (Suite.DISABLED_Name); `flag`:
    // the environment variable set for it, without which it skips.
    OtherCopy(const char* test, const char* flag)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(flag, "1");
        copy_.setProcessEnvironment(env);
        copy_.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_also_run_disabled_tests", QStringLiteral("--gtest_filter=%1").arg(test)});
        EXPECT_TRUE(copy_.waitForStarted(patienceMs));
    }
    ~OtherCopy()
    {
        copy_.closeWriteChannel();
        EXPECT_TRUE(copy_.waitForFinished(patienceMs));
        EXPECT_EQ(copy_.exitCode(), 0) << copy_.readAll().toStdString();
    }
    OtherCopy(const OtherCopy&) = delete;
    OtherCopy& operator=(const OtherCopy&) = delete;

    // A line to the copy, of these fields.
    void tell(const QStringList& fields)
    {
        copy_.write((fields.join('\t') + '\n').toUtf8());
        copy_.waitForBytesWritten(patienceMs);
    }
    // The copy's next line; "(ended)" when it ended without one.
    QString answer()
    {
        QElapsedTimer patience;
        patience.start();
        while (patience.elapsed() < patienceMs) {
            while (copy_.canReadLine()) {
                const QString line = QString::fromUtf8(copy_.readLine()).trimmed();
                if (line.startsWith(mark()))
                    return line.mid(mark().size());
            }
            if (copy_.state() != QProcess::Running)
                return QStringLiteral("(ended)");
            copy_.waitForReadyRead(100);
        }
        return QStringLiteral("(no answer)");
    }
    // Its lines up to `last`, that one included (or up to its end).
    QStringList answersUntil(const QString& last)
    {
        QStringList lines{answer()};
        while (lines.back() != last && !lines.back().startsWith('('))
            lines << answer();
        return lines;
    }

    // In the copy: the next line it is told, split into its fields; nothing
    // once the test let it go.
    static std::optional<QStringList> told()
    {
        std::string line;
        if (!std::getline(std::cin, line))
            return std::nullopt;
        return QString::fromStdString(line).split('\t');
    }
    // In the copy: a line of its answer.
    static void say(const QString& line)
    {
        std::printf("%s%s\n", qPrintable(mark()), qPrintable(line));
        std::fflush(stdout);
    }

private:
    static QString mark() { return QStringLiteral("copy: "); }
    QProcess copy_;
};

} // namespace pvtest
