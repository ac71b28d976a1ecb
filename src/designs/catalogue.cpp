/*
 * Reads printer series and their templates from tblPrinter and tblPBankDet on the main connection,
 * turns a template name into a picture path, and guards catalogue writes behind the UpgradeData
 * right and an optional access code. Lookups by series name take the first row by key, and read
 * failures go to the optional error pointer. The access code lives in the Quelvar settings under
 * accessCodeKey, either as a password hash or as plain text, and a correct plain-text entry is
 * rewritten as its hash.
 */
#include "designs/catalogue.h"

#include <QDir>
#include <QFileInfo>
#include <QVector>

#include "core/helpers.h"
#include "core/programfolder.h"
#include "core/rights.h"
#include "data/password.h"
#include "platform/db.h"
#include "platform/dialogs.h"
#include "platform/settings.h"

namespace pv::designs {

namespace {

// Relative path: templatePicture joins it once to the data folder and once to the program folder.
const QString pictureFolder = QStringLiteral("data/Files/ChequeImage");

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QString storedAccessCode()
{
    return settings::getSetting(QStringLiteral("Quelvar"), QStringLiteral("Settings"),
                                QLatin1String(accessCodeKey));
}

bool storeAccessCodeHash(const QString& hash)
{
    return settings::saveSetting(QStringLiteral("Quelvar"), QStringLiteral("Settings"), QLatin1String(accessCodeKey),
                                 hash);
}

} // namespace

QVector<Series> seriesList(QString* error)
{
    QVector<Series> out;
    db::RecordSet rs(db::mainCon());
    // On failure the list comes back empty, so only *error tells a failed read from an empty
    // table.
    if (!rs.open(QStringLiteral("SELECT PSAuotkey, series FROM tblPrinter ORDER BY PSAuotkey"))) {
        setError(error, db::mainCon().lastErrorInWords());
        return out;
    }
    for (; !rs.eof(); rs.moveNext())
        out.append({rs.integer(0), rs.text(1)});
    return out;
}

QString seriesDescription(const QString& series)
{
    db::RecordSet rs(db::mainCon());
    // A failed read and an unknown series both answer empty; this function has no error channel.
    if (!rs.open(QStringLiteral("SELECT descr FROM tblPrinter WHERE series = ? ORDER BY PSAuotkey"), {series})
        || rs.eof())
        return {};
    return rs.text(0);
}

qint64 seriesKey(const QString& series, QString* error)
{
    db::RecordSet rs(db::mainCon());
    if (!rs.open(QStringLiteral("SELECT PSAuotkey FROM tblPrinter WHERE series = ? ORDER BY PSAuotkey"), {series})) {
        if (error)
            *error = db::mainCon().lastErrorInWords();
        return 0;
    }
    // recordCount is checked before the field is read, so an unknown series answers 0 just as a
    // failed read does; only *error tells them apart.
    return rs.recordCount() == 0 ? 0 : rs.integer(0);
}

QStringList templatesOf(const QString& series, QString* error)
{
    QStringList out;
    db::RecordSet rs(db::mainCon());
    // The IN subquery gathers the templates of every series sharing the name, ordered by template
    // key rather than by series.
    if (!rs.open(QStringLiteral("SELECT bankname FROM tblPBankDet WHERE PSAutokey IN "
                                "(SELECT PSAuotkey FROM tblPrinter WHERE series = ?) ORDER BY PDAutokey"),
                 {series})) {
        setError(error, db::mainCon().lastErrorInWords());
        return out;
    }
    for (; !rs.eof(); rs.moveNext())
        out << rs.text(0);
    return out;
}

QString safeFileName(const QString& name)
{
    QString out;
    for (const QChar c : name) {
        // Control characters below 32 and each of the nine characters listed become "_"; for
        // example "A/B:C" gives "A_B_C".
        const bool refused = c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c);
        out += refused ? QChar(u'_') : c;
    }
    // Dots alone would name the folder or its parent.
    if (out.isEmpty() || out.count(QLatin1Char('.')) == out.size())
        out = QStringLiteral("_") + out;
    // For example ".." becomes "_.." and an empty name becomes "_", so the result never names the
    // folder itself or its parent.
    return out;
}

QString templatePicture(const QString& name)
{
    const QString file = safeFileName(name) + QStringLiteral(".jpg");
    // The data folder is searched first, so a picture there wins over the one beside the program;
    // an empty program folder skips the second place.
    QStringList folders{dataFolderFile(pictureFolder)};
    if (!programFolder().isEmpty())
        folders << QDir::cleanPath(QDir(programFolder()).filePath(pictureFolder));
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(file);
        // isFile rejects directories and missing paths, so only an existing regular file is
        // answered.
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

bool setAccessCode(const QString& code)
{
    // An empty code stores an empty value, which mayWriteCatalogue reads as no code.
    if (code.isEmpty())
        return storeAccessCodeHash({});
    const QString hash = hashPassword(code);
    // An empty hash counts as failure, so a failed hash is never stored as the empty value that
    // would remove the code.
    return !hash.isEmpty() && storeAccessCodeHash(hash);
}

bool mayWriteCatalogue(QWidget* parent)
{
    // The right is checked first, so a user without it never sees the code prompt.
    if (!rights::check(rights::Command::UpgradeData, parent))
        return false;
    const QString stored = storedAccessCode();
    if (stored.isEmpty())
        return true;
    // Nothing means the prompt was cancelled; that returns false with no message.
    const std::optional<QString> typed = dlg::secretBox(QStringLiteral("Enter the Password "), {}, parent);
    if (!typed)
        return false;
    // A code a site wrote into the settings as it is typed is kept as its
    // hash from its first use on.
    const bool right = isPasswordHash(stored) ? verifyPassword(*typed, stored) : *typed == stored;
    // The result of setAccessCode is ignored, so if the store fails the plain text stays and is
    // rewritten at the next correct entry.
    if (right && !isPasswordHash(stored))
        setAccessCode(stored);
    if (!right)
        dlg::msgBox(QStringLiteral("The access code is not right."), dlg::Buttons::Ok, {}, dlg::Icon::Exclamation,
                    parent);
    return right;
}

} // namespace pv::designs
