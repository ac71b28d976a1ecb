#pragma once
// A program folder for window tests (the shell's windows, the reports, the
// backup window, the cheque window's road): path.txt naming an embedded
// database (or a server), the shipped language files, and the English file
// chosen as the interface language.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "core/config.h"
#include "core/session.h"
#include "coretest.h"
#include "testenv.h"

namespace coretest {


// The road writes the user's data source files under the home folder: a
// home of the test's own while it lives.
class TemporaryHome {
public:
    TemporaryHome() : saved_(qgetenv("HOME"))
    {
        const QString home = QDir(pvtest::tempDir()).filePath("home");
        QDir().mkpath(home);
        qputenv("HOME", home.toUtf8());
    }
    ~TemporaryHome() { qputenv("HOME", saved_); }

private:
    QByteArray saved_;
};

class ProgramFolder : public testing::Test {
protected:
    void SetUp() override
    {
        prog = QDir(pvtest::tempDir()).filePath("prog");
        ASSERT_TRUE(QDir().mkpath(prog + "/LNG"));
        for (const char* name : {"English_lng.ini", "Arabic_lng.ini"})
            ASSERT_TRUE(QFile::copy(pvtest::dataDir() + "/LNG/" + name, prog + "/LNG/" + name));
        pv::setProgramFolder(prog);
        pv::session().languageFiles = {{"English", "English_lng.ini"}, {"Arabic", "Arabic_lng.ini"}};
        pv::session().uiLanguageIndex = 0;
        usePathLine("sqlite;Quelvar.mdb;;");
    }
    void TearDown() override { pv::setProgramFolder({}); }

    void usePathLine(const QString& line)
    {
        writeFile(prog + "/path.txt", line.toUtf8() + "\r\n");
        pv::readPathFile();
    }
    // The text of a key of a language file's section.
    static QString english(const char* section, const char* key)
    {
        QFile f(pvtest::dataDir() + "/LNG/English_lng.ini");
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        bool inSection = false;
        for (const QByteArray& raw : f.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line.startsWith('['))
                inSection = line == QString("[%1]").arg(section);
            else if (inSection && line.startsWith(QString(key) + "="))
                return line.mid(int(qstrlen(key)) + 1);
        }
        return {};
    }

    QString prog;
};

} // namespace coretest
