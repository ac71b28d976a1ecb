#pragma once
// The template catalogue a new database starts with: a few printer series
// and, under each, templates laid out for common cheque leaf sizes. Their
// pictures ship in the program's catalogue folder under the same names.
#include <QString>
#include <QVector>

#include "platform/db.h"

namespace pv::catalogueseed {

struct SeedTemplate {
    QString name;          // as stored (capitals) and as the picture file is named
    double widthMm = 0;
    double heightMm = 0;
};

struct SeedSeries {
    QString series;
    QString descr;
    QVector<SeedTemplate> templates;
};

const QVector<SeedSeries>& seedSeries();

// The 40 design values of a template for a leaf of that size, in the
// stored order of a design row, twips and points.
QVector<QVariant> designValues(const SeedTemplate& t);
// The 11 print settings of every seed template.
QVector<QVariant> settingsValues();

// Writes the seed into a database whose catalogue is empty (no series and
// no template); a catalogue that holds anything is left alone. False with
// the connection's error when a row could not be written.
bool seed(db::Connection& con, QString& error);

} // namespace pv::catalogueseed
