// The account's pictures: the cheque picture in tblimg, the picture files
// in the data folder, and the design's picture flag.
#include <QDir>
#include <QThread>
#include <atomic>

#include "core/config.h"
#include "core/helpers.h"
#include "data/chequeimage.h"
#include "designs/accountpictures.h"
#include "designs_fixture.h"

using namespace pv;
using namespace pv::designs;
using dstest::readFile;
using dstest::writeFile;

namespace {

class PicturesTest : public dstest::DesignsTest {};

TEST_F(PicturesTest, StoredPictureComesBackByteForByteOneRowPerAccount)
{
    const QByteArray first = dstest::everyByte(0);
    const QByteArray second = dstest::everyByte(char(0x80)) + QByteArray(70000, '\xff');
    const QByteArray other("other account");

    ASSERT_TRUE(storeChequePicture(7, first));
    ASSERT_TRUE(storeChequePicture(8, other));
    EXPECT_EQ(chequeImageBytes(7), first);

    // Choosing again replaces the account's picture; the other stays.
    ASSERT_TRUE(storeChequePicture(7, second));
    EXPECT_EQ(pictureRows(7), 1);
    EXPECT_EQ(chequeImageBytes(7), second);
    EXPECT_EQ(readFile(getChequeImage(7)), second);
    EXPECT_EQ(chequeImageBytes(8), other);
}

TEST_F(PicturesTest, StoringOverSeveralOldRowsLeavesOne)
{
    for (const char* old : {"old 1", "old 2", "old 3"})
        ASSERT_TRUE(db::insert(db::imgCon(), "tblimg", {{"bankautokey", 7}, {"imgdata", QByteArray(old)}}).isValid());
    ASSERT_TRUE(storeChequePicture(7, "new"));
    EXPECT_EQ(pictureRows(7), 1);
    EXPECT_EQ(chequeImageBytes(7), QByteArray("new"));
}

TEST_F(PicturesTest, RemovingDeletesEveryRowOfTheAccountOnly)
{
    for (qint64 acc : {7, 7, 7, 8})
        ASSERT_TRUE(db::insert(db::imgCon(), "tblimg", {{"bankautokey", acc}, {"imgdata", QByteArray("x")}}).isValid());
    ASSERT_TRUE(removeChequePicture(7));
    EXPECT_EQ(pictureRows(7), 0);
    EXPECT_EQ(pictureRows(8), 1);
    EXPECT_TRUE(removeChequePicture(9));   // nothing to remove is no failure
}

TEST_F(PicturesTest, ClosedPictureDatabaseIsReportedAndChangesNothing)
{
    db::imgCon().close();
    QString error;
    EXPECT_FALSE(storeChequePicture(7, "bytes", &error));
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    EXPECT_FALSE(removeChequePicture(7, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(PicturesTest, PictureFilesLiveInTheDataFolder)
{
    // Before start-up has set the data folder it is found from database.dat
    // with the folder functions.
    struct Case {
        const char* what;
        QByteArray databaseDat;   // null: no database.dat
        QString folder;           // expected, relative to the program folder when not absolute
    };
    const QString elsewhere = QDir(pvtest::tempDir()).filePath("shared/data");
    const Case cases[] = {
        {"no database.dat", QByteArray(), "."},
        {"full path", (elsewhere + "/Quelvar.mdb").toUtf8(), elsewhere},
        {"relative path", "local/Quelvar.mdb", "local"},
        {"another file name", (elsewhere + "/register.sqlite").toUtf8(), elsewhere},
        {"a doubled separator", (elsewhere + "//Quelvar.mdb").toUtf8(), elsewhere},
        {"no file named", "\r\n", "."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session().dataPath.clear();
        QFile::remove(prog + "/database.dat");
        if (!c.databaseDat.isNull())
            writeFile(prog + "/database.dat", c.databaseDat + "\r\n");
        const QString folder = QDir::cleanPath(QDir(prog).absoluteFilePath(c.folder));
        EXPECT_EQ(dataFolder(), folder);
        EXPECT_EQ(logoFile(42), folder + "/Files/Logo/42.jpg");
        EXPECT_EQ(chequePictureCopy(0), folder + "/Files/Cheque/0.jpg");
    }

    // Once start-up has set it, the session's data folder counts, with or
    // without a closing separator.
    for (const QString& set : {elsewhere + "/", elsewhere}) {
        session().dataPath = set;
        EXPECT_EQ(logoFile(7), elsewhere + "/Files/Logo/7.jpg");
        EXPECT_EQ(chequePictureCopy(7), elsewhere + "/Files/Cheque/7.jpg");
    }
}

TEST_F(PicturesTest, CopyCreatesMissingFoldersAndReplacesOnlyWhenComplete)
{
    const QString source = QDir(pvtest::tempDir()).filePath("chosen.png");
    writeFile(source, dstest::everyByte());
    const QString target = QDir(pvtest::tempDir()).filePath("data/Files/Logo/3.jpg");

    ASSERT_TRUE(copyFileReplacing(source, target));
    EXPECT_EQ(readFile(target), dstest::everyByte());

    writeFile(source, "second");
    ASSERT_TRUE(copyFileReplacing(source, target));
    EXPECT_EQ(readFile(target), QByteArray("second"));

    QString error;
    EXPECT_FALSE(copyFileReplacing(source + ".gone", target, &error));
    EXPECT_TRUE(error.contains("chosen.png.gone")) << error.toStdString();
    EXPECT_EQ(readFile(target), QByteArray("second"));

    // A folder that cannot be made (a file stands in its place).
    writeFile(QDir(pvtest::tempDir()).filePath("blocked"), "file");
    EXPECT_FALSE(copyFileReplacing(source, QDir(pvtest::tempDir()).filePath("blocked/Files/1.jpg"), &error));
}

TEST_F(PicturesTest, DesignPictureFlag)
{
    const qint64 withDesign = account("A-1");
    const qint64 noDesign = account("B-2", false);

    EXPECT_EQ(designPictureFlag(withDesign), std::optional<QString>("No"));
    ASSERT_TRUE(setDesignPictureFlag(withDesign, "Yes"));
    EXPECT_EQ(designPictureFlag(withDesign), std::optional<QString>("Yes"));

    // No design: nothing to show, and setting the flag adds no design.
    EXPECT_EQ(designPictureFlag(noDesign), std::nullopt);
    EXPECT_TRUE(setDesignPictureFlag(noDesign, "Yes"));
    EXPECT_EQ(db::scalar(con(), "SELECT count(*) FROM tblBankDetails WHERE AccAutokey = ?", {noDesign}).toInt(), 0);

    ASSERT_TRUE(db::exec(con(), "UPDATE tblBankDetails SET picture = NULL WHERE AccAutokey = ?", {withDesign}));
    EXPECT_EQ(designPictureFlag(withDesign), std::nullopt);
}

// Every store into the pictures file checks the file first. Another
// program's database copied over it in place while the program runs (with
// the counts of changes and pages the pictures file had, or others) is
// named in words, and nothing is written into it, whether a picture is
// stored or removed; the pictures file put back, the next store lands. A
// picture another desktop is storing at the same moment is waited for, and
// both are kept.
TEST_F(PicturesTest, AStoreChecksTheFileAndWritesNothingIntoAnotherProgramsDatabase)
{
    ASSERT_TRUE(storeChequePicture(7, "first"));
    const QString file = db::imgCon().connInfo().database;
    struct Case {
        const char* what;
        bool sameCounts;
        bool store;   // else remove
    };
    const Case cases[] = {
        {"stored, the same counts", true, true},
        {"removed, the same counts", true, false},
        {"stored, other counts", false, true},
        {"removed, other counts", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray ours = readFile(file);
        ASSERT_NO_FATAL_FAILURE(dstest::copyAnotherProgramsDatabaseOver(file, c.sameCounts));
        const QByteArray theirs = readFile(file);
        QString error;
        EXPECT_FALSE(c.store ? storeChequePicture(7, QByteArray(3000, 'x'), &error) : removeChequePicture(7, &error));
        EXPECT_TRUE(error.contains(file + " is not a database of this program: it has no table tblimg"))
            << error.toStdString();
        EXPECT_TRUE(error.contains("Nothing was written to it.")) << error.toStdString();
        for (const char* driver : {"malformed", "damaged", "no such table", "error code"})
            EXPECT_FALSE(error.contains(driver, Qt::CaseInsensitive)) << error.toStdString();
        EXPECT_EQ(readFile(file), theirs) << "nothing written into the other program's database";

        // Put back where it was (in place, as it was taken): the next store lands.
        writeFile(file, ours);
        ASSERT_TRUE(storeChequePicture(7, "back"));
        EXPECT_EQ(chequeImageBytes(7), QByteArray("back"));
    }

    // Another desktop storing a picture at the same moment, its write lock held.
    std::atomic<bool> holding = false;
    QThread* desktop = QThread::create([&] {
        db::Connection own("pvTestOtherDesktop");
        db::ConnectionInfo at;
        at.database = file;
        ASSERT_TRUE(own.open(at, db::NewFile::Refuse));
        db::Transaction t(own, db::Transaction::Mode::Writer);
        ASSERT_TRUE(t.ok());
        ASSERT_TRUE(db::insert(own, "tblimg", {{"bankautokey", 9}, {"imgdata", QByteArray("theirs")}}).isValid());
        holding = true;
        QThread::msleep(300);
        EXPECT_TRUE(t.commit());
    });
    desktop->start();
    while (!holding && !desktop->isFinished())
        QThread::yieldCurrentThread();
    EXPECT_TRUE(storeChequePicture(7, "ours"));
    desktop->wait();
    delete desktop;
    EXPECT_EQ(chequeImageBytes(7), QByteArray("ours"));
    EXPECT_EQ(chequeImageBytes(9), QByteArray("theirs"));
}

} // namespace
