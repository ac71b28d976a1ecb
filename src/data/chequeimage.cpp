/*
 * Reads an account's scanned cheque picture from tblimg on imgCon, optionally into a temporary
 * file private to this process, and guards every write into the pictures file. writePictures
 * reopens imgCon on its own file, takes a writer transaction, and checks the file with the
 * backup's check. Only then does it run the caller's write and commit; any failing step stops
 * there with its error in words.
 */
#include "data/chequeimage.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include "data/backup.h"
#include "data/schema.h"
#include "platform/db.h"

namespace pv {

namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

QByteArray chequeImageBytes(qint64 accAutokey, bool* ok)
{
    db::RecordSet rs(db::imgCon());
    // Only the first matching row is read, and its third column holds the bytes; when no row
    // matches, the bytes are empty while *ok stays true.
    const bool opened = rs.open("SELECT * FROM tblimg WHERE bankautokey = ?", {accAutokey});
    if (ok)
        *ok = opened;
    if (!opened || rs.recordCount() == 0)
        return {};
    return rs.field(2).toByteArray();
}

QString getChequeImage(qint64 accAutokey)
{
    const QByteArray bytes = chequeImageBytes(accAutokey);
    if (bytes.isEmpty())
        return {};
    // Private to this process and removed when it ends.
    static QTemporaryDir folder;
    if (!folder.isValid())
        return {};
    // Every call writes the same Temp.jpg, so a later picture replaces an earlier one; QSaveFile
    // leaves the old file as it was unless commit succeeds.
    const QString path = folder.filePath(QStringLiteral("Temp.jpg"));
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return {};
    return path;
}

bool checkPicturesFile(const QString& path, QString* why, bool* busy)
{
    const backup::DbFile pictures{path, QFileInfo(path).fileName(), {schema::imageTable().name}};
    return backup::checkFile(path, pictures, why, {}, busy);
}

bool writePictures(const std::function<bool(db::Connection&)>& write, QString* error)
{
    db::Connection& con = db::imgCon();
    if (!con.isOpen()) {
        setError(error, QStringLiteral("The picture database is not open."));
        return false;
    }
    const db::ConnectionInfo connInfo = con.connInfo();
    if (!con.open(connInfo, db::NewFile::Refuse)) {
        setError(error, con.lastErrorInWords());
        return false;
    }
    // Under the write lock no desktop of this program changes the file
    // between the check and the write.
    db::Transaction t(con, db::Transaction::Mode::Writer);
    if (!t.ok()) {
        setError(error, con.lastErrorInWords());
        return false;
    }
    QString why;
    bool busy = false;
    if (!checkPicturesFile(connInfo.database, &why, &busy)) {
        // A busy message stands alone; any other reason gets the note that nothing was written.
        setError(error, busy ? why : QStringLiteral("%1 Nothing was written to it.").arg(why));
        return false;
    }
    if (!write(con) || !t.commit()) {
        setError(error, con.lastErrorInWords());
        return false;
    }
    return true;
}

} // namespace pv
