#pragma once
// The two pictures of a bank account: the logo, kept as a file in the data
// folder under the account key (pv::logoFile), and the scanned cheque leaf, kept whole in
// the picture table tblimg of imData.mdb (one row per account), with the
// design's picture flag (tblBankDetails.picture) that says whether the
// account has one.
#include <QByteArray>
#include <QString>
#include <optional>

namespace pv::designs {

// <data folder>/Files/Cheque/<key>.jpg (pv::dataFolderFile), a copy of the
// picture file that a design names. (The logo's file is pv::logoFile.)
QString chequePictureCopy(qint64 accAutokey);

// Copies a file over `to`, creating the missing folders. The target is
// replaced only when the whole copy succeeded. False (the reason in *error)
// otherwise.
bool copyFileReplacing(const QString& from, const QString& to, QString* error = nullptr);

// Stores the picture as the account's only tblimg row (on imgCon): the
// account's earlier rows go in the same transaction. Both stores go through
// pv::writePictures (data/chequeimage.h): the file is checked first, and
// another program's database found there is said and not written to.
bool storeChequePicture(qint64 accAutokey, const QByteArray& bytes, QString* error = nullptr);
// Deletes every tblimg row of the account.
bool removeChequePicture(qint64 accAutokey, QString* error = nullptr);

// tblBankDetails.picture of the account's design on mainCon: nothing when
// the account has no design, the value is null or the read failed (the
// reason in *error).
std::optional<QString> designPictureFlag(qint64 accAutokey, QString* error = nullptr);
// Writes the flag into the account's design; an account without a design is
// left as it is (not an error).
bool setDesignPictureFlag(qint64 accAutokey, const QString& value, QString* error = nullptr);

} // namespace pv::designs
