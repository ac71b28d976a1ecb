/*
 * Checks how connection settings are read from path.txt, how the database location is read from
 * database.dat, and where the picture database lies. Each case gets its own subfolder and points
 * the program folder at it. The file is written only when the case has content, and the session
 * fields are seeded first. The reader's result, the session fields and any recorded dialog are
 * then compared. The program folder is cleared afterwards so later tests don't read these folders.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/config.h"
#include "core/session.h"
#include "coretest.h"
#include "scripted_dialogs.h"
#include "testenv.h"

using namespace pv;

using coretest::writeFile;

namespace {

// One table row: when message is true, readPathFile must return false and show exactly one
// critical dialog; fields is what the session holds afterwards.
struct PathCase {
    const char* name;
    std::optional<QByteArray> content;   // nothing: no path.txt
    QStringList fields;                  // host, database, user, password after reading
    bool message;
};

TEST(PathFileTest, LastItemGivesTheFourFields)
{
    // Seeded values show which fields a failing read leaves alone; the two-field case overwrites
    // host and database only.
    const QStringList old{"oldHost", "oldDb", "oldUser", "oldPass"};
    const PathCase cases[] = {
        {"one line", "srv;db;u;p", {"srv", "db", "u", "p"}, false},
        {"line end after it", "srv;db;u;p\r\n", {"srv", "db", "u", "p"}, false},
        {"second line wins", "a;b;c;d\nsrv;db;u;p\n", {"srv", "db", "u", "p"}, false},
        {"fifth field ignored", "srv;db;u;p;extra", {"srv", "db", "u", "p"}, false},
        {"blanks before the item", "   srv;db;u;p", {"srv", "db", "u", "p"}, false},
        {"empty fields kept", "sqlite;Quelvar.mdb;;", {"sqlite", "Quelvar.mdb", "", ""}, false},
        {"comma splits the item", "srv;db;u;p,w;x;y;z", {"w", "x", "y", "z"}, false},
        {"quotes keep the comma", "\"srv;db;u;p,q\"\n", {"srv", "db", "u", "p,q"}, false},
        {"windows-1252", "sqlite;Caf\xE9 Ledger.mdb;Ren\xE9;\x80uro", {"sqlite", "Caf\u00E9 Ledger.mdb", "Ren\u00E9", "\u20ACuro"}, false},
        {"UTF-8", "sqlite;Caf\xC3\xA9 Ledger.mdb;;", {"sqlite", "Caf\u00E9 Ledger.mdb", "", ""}, false},
        {"blank line is an empty last item", "srv;db;u;p\n\n", old, true},
        {"two fields", "srv;db", {"srv", "db", "oldUser", "oldPass"}, true},
        {"empty file", "", old, true},
        {"missing file", std::nullopt, old, true},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder per case, named after it, keeps a path.txt written for one case from being read
        // in the missing-file case.
        const QString folder = QDir(pvtest::tempDir()).filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(QDir().mkpath(folder));
        setProgramFolder(folder);
        if (c.content)
            writeFile(folder + "/path.txt", *c.content);
        SessionState& s = session();
        s.sqlHost = old[0], s.sqlDatabase = old[1], s.sqlUser = old[2], s.sqlPassword = old[3];
        // Only the dialogs from this one call are counted.
        pvtest::dialogs().clear();

        EXPECT_EQ(readPathFile(), !c.message);

        EXPECT_EQ(QStringList({s.sqlHost, s.sqlDatabase, s.sqlUser, s.sqlPassword}), c.fields);
        // ASSERT stops the case before messages[0] is read from an empty list.
        ASSERT_EQ(pvtest::dialogs().messages.size(), c.message ? 1 : 0);
        if (c.message) {
            const pv::dlg::Message& m = pvtest::dialogs().messages[0];
            EXPECT_TRUE(m.text.endsWith("[Check the path.txt file]")) << m.text.toStdString();
            EXPECT_GT(m.text.size(), QString("[Check the path.txt file]").size());
            EXPECT_EQ(m.title, "Check the path.txt file");
            EXPECT_EQ(m.icon, pv::dlg::Icon::Critical);
        }
    }
    setProgramFolder({});
}

// The seeded dataPath and dbFolder come back unchanged wherever the reader leaves them alone.
struct DbPathCase {
    const char* name;
    std::optional<QByteArray> content;   // nothing: no database.dat
    QString path, dataPath, dbFolder;    // "<prog>" stands for the program folder
};

// The folder is the path minus its last 11 characters, the length of Quelvar.mdb, whatever the
// file is called: D:\Data\x.mdb has 13 characters, so D: remains. A path shorter than 11 leaves
// both folders as they were. Without a file, the path is Quelvar.mdb in the program folder and
// only dataPath changes. After a blank last line the returned path is empty, yet the folders come
// from the line before.
TEST(DbPathTest, LastItemAndTheElevenCharacterFolderRule)
{
    const DbPathCase cases[] = {
        {"no file", std::nullopt, "<prog>/Quelvar.mdb", "<prog>", "prevFolder"},
        {"full path", "/srv/cheques/Quelvar.mdb\r\n", "/srv/cheques/Quelvar.mdb", "/srv/cheques/", "/srv/cheques/"},
        {"other name still loses 11", "D:\\Data\\x.mdb", "D:\\Data\\x.mdb", "D:", "D:"},
        {"exactly 11", "Quelvar.mdb", "Quelvar.mdb", "", ""},
        {"last line wins", "/old/Quelvar.mdb\n/new/Quelvar.mdb", "/new/Quelvar.mdb", "/new/", "/new/"},
        {"quotes keep the comma", "\"/a, b/Quelvar.mdb\"", "/a, b/Quelvar.mdb", "/a, b/", "/a, b/"},
        {"blank line after the path", "/srv/Quelvar.mdb\n\n", "", "/srv/", "/srv/"},
        {"empty file", "", "", "prevData", "prevFolder"},
        {"too short for a folder", "x.mdb", "x.mdb", "prevData", "prevFolder"},
    };
    for (const DbPathCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = QDir(pvtest::tempDir()).filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(QDir().mkpath(folder));
        setProgramFolder(folder);
        if (c.content)
            writeFile(folder + "/database.dat", *c.content);
        session().dataPath = "prevData";
        session().dbFolder = "prevFolder";
        auto expand = [&](QString v) { return v.replace("<prog>", folder); };

        EXPECT_EQ(getDbPath(), expand(c.path));
        EXPECT_EQ(session().dataPath, expand(c.dataPath));
        EXPECT_EQ(session().dbFolder, expand(c.dbFolder));
    }
    setProgramFolder({});
    // No case shows a dialog, not even the empty or missing file.
    EXPECT_TRUE(pvtest::dialogs().messages.isEmpty());
}

TEST(DbPathTest, PictureFileLiesBesideTheLocalFile)
{
    // The same cut of 11 characters, then imData.mdb: D:/Data/x.mdb gives D:imData.mdb, and an
    // empty path stays empty.
    EXPECT_EQ(imageDbPath("/srv/cheques/Quelvar.mdb"), "/srv/cheques/imData.mdb");
    EXPECT_EQ(imageDbPath("D:/Data/x.mdb"), "D:imData.mdb");
    EXPECT_EQ(imageDbPath(""), "");
}

} // namespace
