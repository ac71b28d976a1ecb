#pragma once
// The template catalogue as the catalogue windows read it: printer series,
// the templates of a series, a template's picture, and the administration
// access code that guards writing into the catalogue.
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace pv::designs {

// A printer series as listed.
struct Series {
    qint64 key = 0;
    QString name;
};

// Every series in the order read; a non-empty *error when the read failed.
QVector<Series> seriesList(QString* error = nullptr);
// The description of the first series of that name; empty when none.
QString seriesDescription(const QString& series);
// The key of the first series of that name; 0 when there is none, or when
// the read failed, which alone sets *error.
qint64 seriesKey(const QString& series, QString* error = nullptr);
// The names of the templates of every series of that name, in the order read.
QStringList templatesOf(const QString& series, QString* error = nullptr);

// A template name as a file name: characters that a file name cannot hold
// or that would lead out of the folder become "_".
QString safeFileName(const QString& name);
// The template's picture: the catalogue folder of the data folder
// (data/Files/ChequeImage), else the one shipped beside the program; empty
// when neither holds it.
QString templatePicture(const QString& name);

// The setting that holds the access code's salted hash; not set: no code.
inline constexpr const char* accessCodeKey = "catalogueAccessCode";
// Stores the hash of a site's access code (empty: no code). False when it
// could not be stored.
bool setAccessCode(const QString& code);
// Whether the user may write into the catalogue: an "Admin" user (else the
// refusal is shown) who, when the site set an access code, types it at a
// masked prompt. A wrong code is told; Cancel answers false silently.
bool mayWriteCatalogue(QWidget* parent = nullptr);

} // namespace pv::designs
