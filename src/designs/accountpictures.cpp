/*
 * Reads and writes the two pictures of a bank account: the path of the cheque picture copy in the
 * data folder, the tblimg rows that the store and remove calls rewrite through writePictures, and
 * the picture column of tblBankDetails on the main connection. A call that can fail answers false
 * or nothing. When the caller passed an error pointer, the reason goes there through setError; a
 * null pointer simply drops the reason.
 */
#include "designs/accountpictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "core/helpers.h"
#include "data/chequeimage.h"
#include "platform/db.h"

namespace pv::designs {

namespace {

// Lets each function take an optional error out-parameter: a null pointer means the caller does
// not want the reason.
void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

QString chequePictureCopy(qint64 accAutokey)
{
    return dataFolderFile(QStringLiteral("Files/Cheque/%1.jpg").arg(accAutokey));
}

bool copyFileReplacing(const QString& from, const QString& to, QString* error)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(from), in.errorString()));
        return false;
    }
    const QString folder = QFileInfo(to).absolutePath();
    // mkpath also succeeds when the folder already exists, so only a folder that cannot be made
    // stops the copy, and it stops before the target is touched.
    if (!QDir().mkpath(folder)) {
        setError(error, QStringLiteral("The folder %1 cannot be created.").arg(QDir::toNativeSeparators(folder)));
        return false;
    }
    // QSaveFile writes to a temporary file and replaces `to` only at commit, so a failed read,
    // open or short write leaves the old target in place.
    QSaveFile out(to);
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError || !out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()
        || !out.commit()) {
        // The input's error comes first because a failed read is the cause even when the output
        // was never opened.
        const QString why = in.error() != QFileDevice::NoError ? in.errorString() : out.errorString();
        setError(error, QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(to), why));
        return false;
    }
    return true;
}

bool storeChequePicture(qint64 accAutokey, const QByteArray& bytes, QString* error)
{
    return writePictures(
        [&](db::Connection& con) {
            // Deleting before inserting keeps one row per account. The && skips the insert when
            // the delete failed, and an invalid insert key counts as failure.
            return db::exec(con, QStringLiteral("DELETE FROM tblimg WHERE bankautokey = ?"), {accAutokey})
                && db::insert(con, QStringLiteral("tblimg"),
                              {{QStringLiteral("bankautokey"), accAutokey}, {QStringLiteral("imgdata"), bytes}})
                       .isValid();
        },
        error);
}

bool removeChequePicture(qint64 accAutokey, QString* error)
{
    return writePictures(
        [&](db::Connection& con) {
            return db::exec(con, QStringLiteral("DELETE FROM tblimg WHERE bankautokey = ?"), {accAutokey});
        },
        error);
}

std::optional<QString> designPictureFlag(qint64 accAutokey, QString* error)
{
    db::RecordSet rs(db::mainCon());
    if (!rs.open(QStringLiteral("SELECT picture FROM tblBankDetails WHERE AccAutokey = ? ORDER BY BDAutokey"),
                 {accAutokey})) {
        setError(error, db::mainCon().lastErrorInWords());
        return std::nullopt;
    }
    // Only the first design by BDAutokey is read. No rows and a null field both answer nothing and
    // leave *error as it was, so only the error text tells them from a failed read.
    if (rs.recordCount() == 0 || rs.field(0).isNull())
        return std::nullopt;
    return rs.text(0);
}

bool setDesignPictureFlag(qint64 accAutokey, const QString& value, QString* error)
{
    // The only condition is AccAutokey, so every design row of the account gets the value.
    if (!db::update(db::mainCon(), QStringLiteral("tblBankDetails"), {{QStringLiteral("picture"), value}},
                    QStringLiteral("AccAutokey = ?"), {accAutokey})) {
        setError(error, db::mainCon().lastErrorInWords());
        return false;
    }
    return true;
}

} // namespace pv::designs
