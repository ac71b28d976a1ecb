#include "data/chequeimage.h"

#include <QSaveFile>
#include <QTemporaryDir>

#include "platform/db.h"

namespace pv {

QByteArray chequeImageBytes(qint64 accAutokey, bool* ok)
{
    db::RecordSet rs(db::imgCon());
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
    const QString path = folder.filePath(QStringLiteral("Temp.jpg"));
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return {};
    return path;
}

} // namespace pv
