#pragma once
// The backup window's tests: a program folder with both connections open on
// its files, the backup and restore run through frmBackup as a user runs
// them, and what the files hold read back.
#include <QCryptographicHash>
#include <QTest>
#include <optional>

#include "data/backup.h"
#include "data/connection.h"
#include "platform/db.h"
#include "shell/frmBackup.h"
#include "program_fixture.h"
#include "scripted_dialogs.h"

namespace pvtest::backupwindow {

using namespace pv;

inline QByteArray hashOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

inline QStringList payees()
{
    QStringList out;
    db::RecordSet rs(db::mainCon());
    EXPECT_TRUE(rs.open("SELECT partyname FROM tblPartyName ORDER BY partyname"));
    for (; !rs.eof(); rs.moveNext())
        out << rs.text(0);
    return out;
}

inline QString picture()
{
    return QString::fromLatin1(db::scalar(db::imgCon(), "SELECT imgdata FROM tblimg WHERE bankautokey = 7").toByteArray());
}

// The payees of a register file, read on a connection of its own.
inline QString payeesIn(const QString& file)
{
    db::Connection copy("pvTestCopy");
    db::ConnectionInfo at;
    at.database = file;
    EXPECT_TRUE(copy.open(at, db::NewFile::Refuse)) << copy.lastError().toStdString();
    return db::scalar(copy, "SELECT group_concat(partyname) FROM tblPartyName").toString();
}

class Backup : public coretest::ProgramFolder {
protected:
    void SetUp() override
    {
        ProgramFolder::SetUp();
        backupDir = QDir(pvtest::tempDir()).filePath("backup");
        ASSERT_TRUE(QDir().mkpath(backupDir));
    }

    // Opens both connections on the program folder's files and writes a
    // payee and a cheque picture.
    void openWith(const QString& payee, const QByteArray& pictureBytes)
    {
        ASSERT_TRUE(openMainConnection()) << db::mainCon().lastError().toStdString();
        openImageDb();
        ASSERT_TRUE(db::imgCon().isOpen());
        ASSERT_TRUE(db::exec(db::mainCon(), "DELETE FROM tblPartyName"));
        ASSERT_TRUE(db::insert(db::mainCon(), "tblPartyName", {{"compAutokey", 1}, {"partyname", payee}, {"active", "1"}})
                        .isValid());
        ASSERT_TRUE(db::exec(db::imgCon(), "DELETE FROM tblimg"));
        ASSERT_TRUE(db::insert(db::imgCon(), "tblimg", {{"bankautokey", 7}, {"imgdata", pictureBytes}}).isValid());
    }

    void runBackup(const QString& folder, dlg::Answer answer = dlg::Answer::Yes)
    {
        frmBackup& w = form<frmBackup>();
        w.Text2->setText(folder);
        dialogs().answers = {answer};
        QTest::mouseClick(w.Command4, Qt::LeftButton);
    }

    void runRestore(const QString& chosen, std::optional<QString> typed = QString("Yes"))
    {
        frmBackup& w = form<frmBackup>();
        w.Text1->setText(chosen);
        dialogs().inputs = {typed};
        QTest::mouseClick(w.Command3, Qt::LeftButton);
    }

    // A backup of "Alpha Traders", then "Beta Stores" in the files in use,
    // both connections closed, and a copy of the local file in use at `saved`.
    void backupThenChange(const QString& saved)
    {
        openWith("Alpha Traders", "backed-up picture");
        runBackup(backupDir);
        closeDialog();
        openWith("Beta Stores", "current picture");
        db::mainCon().close();
        db::imgCon().close();
        ASSERT_TRUE(backup::copyDatabase(prog + "/Quelvar.mdb", saved, nullptr));
    }

    // Both connections closed and both files in use copied aside; the
    // prefix of the copies' names ("<prefix>Quelvar.mdb").
    QString setFilesAside()
    {
        db::mainCon().close();
        db::imgCon().close();
        const QString saved = QDir(pvtest::tempDir()).filePath("current-");
        for (const char* name : {"Quelvar.mdb", "imData.mdb"})
            EXPECT_TRUE(backup::copyDatabase(prog + "/" + name, saved + name, nullptr));
        return saved;
    }

    void closeDialog()
    {
        QTest::mouseClick(form<frmBackup>().Command1, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(Forms::isLoaded<frmBackup>());
    }

    QString backupDir;
};

} // namespace pvtest::backupwindow
