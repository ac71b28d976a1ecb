/*
 * Builds and stores the starting template catalogue: each fixed printer series becomes a
 * tblPrinter row, each of its templates becomes a tblPBankDet design row, and each design gets one
 * tblPBankSettings row. designValues lays out a template's fields in twips from its leaf size, and
 * settingsValues gives fixed print settings. seed writes both by column position and passes each
 * new key into the next table's link column.
 */
#include "data/catalogueseed.h"

#include <QStringList>
#include <cmath>

#include "data/schema.h"

namespace pv::catalogueseed {

namespace {

// Millimetres to twips at 1440 per inch of 25.4 mm, rounded: 152 mm gives 8617.3, so 8617; 70 mm
// gives 3968.5, so 3969.
double twips(double mm)
{
    return std::round(mm * 1440.0 / 25.4);
}

} // namespace

const QVector<SeedSeries>& seedSeries()
{
    static const QVector<SeedSeries> s{
        {QStringLiteral("Sheet Feed Inkjet"),
         QStringLiteral("Inkjet printers taking one cheque leaf through the manual sheet feed, short edge first."),
         {{QStringLiteral("PERSONAL 152 X 70 MM"), 152, 70}, {QStringLiteral("BUSINESS 203 X 89 MM"), 203, 89}}},
        {QStringLiteral("Laser Centre Feed"),
         QStringLiteral("Laser printers feeding one leaf centred in the tray, landscape."),
         {{QStringLiteral("EURO 175 X 80 MM"), 175, 80}, {QStringLiteral("VOUCHER 210 X 99 MM"), 210, 99}}},
        {QStringLiteral("Dot Matrix Tractor"),
         QStringLiteral("Dot matrix printers with continuous cheque forms on the tractor feed."),
         {{QStringLiteral("CONTINUOUS 229 X 89 MM"), 229, 89}, {QStringLiteral("WALLET 160 X 76 MM"), 160, 76}}},
    };
    return s;
}

QVector<QVariant> designValues(const SeedTemplate& t)
{
    const double w = twips(t.widthMm);
    const double h = twips(t.heightMm);
    // A top position as a share of the leaf height: on a 70 mm leaf (3969 twips), 0.78 gives 3096.
    auto at = [h](double share) { return std::round(h * share); };
    // Each field as width, height, left, top.
    const QVector<double> ref{3000, 300, 600, at(0.78)};
    // Fields tied to the right edge follow the width: on a 152 mm leaf (8617 twips) the date
    // starts at 6217 and ends 400 twips short of the edge.
    const QVector<double> date{2000, 300, w - 2400, 300};
    const QVector<double> pay{w - 2400, 300, 900, at(0.30)};
    const QVector<double> words{w - 3600, 300, 1500, at(0.43)};
    const QVector<double> amt{2300, 400, w - 2700, at(0.52)};
    const QVector<double> words2{w - 4200, 300, 400, at(0.55)};

    // This order must match the design columns from the fourth on: the size (2 values), five
    // fields (20), a flag, the second words line (4), five font sizes, a number, the stamp (2),
    // the logo (4) and the name. That makes 40 values.
    QVector<QVariant> v{w, h};
    for (const QVector<double>* field : {&ref, &date, &pay, &words, &amt})
        for (double d : *field)
            v << d;
    v << QStringLiteral("No");
    for (double d : words2)
        v << d;
    // Font sizes: date, payee, words, figures, reference.
    for (int size : {11, 11, 10, 12, 9})
        v << size;
    v << 1;                          // first cheque number
    v << 2100.0 << 200.0;            // stamp
    v << 300.0 << 120.0 << 1500.0 << 600.0;   // logo
    v << t.name;
    return v;
}

QVector<QVariant> settingsValues()
{
    return {QStringLiteral("Arial"), QStringLiteral("Bold"), QString(QLatin1String("")), QStringLiteral("dd-MM-yyyy"),
            QString(QLatin1String("")), QStringLiteral("Cents"), QStringLiteral("No"), QStringLiteral("Left"),
            QStringLiteral("E"), QStringLiteral("100"), QString(QLatin1String(""))};
}

bool seed(db::Connection& con, QString& error)
{
    // A single series or a single design counts as an existing catalogue, and nothing is added.
    const int held = db::scalar(con, QStringLiteral("SELECT count(*) FROM tblPrinter")).toInt()
        + db::scalar(con, QStringLiteral("SELECT count(*) FROM tblPBankDet")).toInt();
    if (held > 0)
        return true;
    const std::optional<QStringList> designRead = schema::storedColumns(con, QStringLiteral("tblPBankDet"));
    const std::optional<QStringList> settingsRead =
        designRead ? schema::storedColumns(con, QStringLiteral("tblPBankSettings")) : std::nullopt;
    if (!settingsRead) {
        error = con.lastErrorInWords();
        return false;
    }
    const QStringList& designColumns = *designRead;
    const QStringList& settingsColumns = *settingsRead;
    // Column 0 of each table is its key and column 1 its link, so 3 + 40 design values need 43
    // columns and 2 + 11 settings need 13; with fewer, the indexing below would run past the
    // lists.
    if (designColumns.size() < 43 || settingsColumns.size() < 13) {
        error = QStringLiteral("The catalogue tables lack columns.");
        return false;
    }
    auto failed = [&] {
        error = con.lastErrorInWords();
        return false;
    };
    for (const SeedSeries& s : seedSeries()) {
        const QVariant series = db::insert(con, QStringLiteral("tblPrinter"),
                                           {{QStringLiteral("series"), s.series}, {QStringLiteral("descr"), s.descr}},
                                           QStringLiteral("PSAuotkey"));
        // An invalid value means the row was not written; otherwise it is the new key that the
        // templates link to.
        if (!series.isValid())
            return failed();
        for (const SeedTemplate& t : s.templates) {
            db::Values d{{designColumns[1], series}, {designColumns[2], t.name}};
            const QVector<QVariant> values = designValues(t);
            for (int i = 0; i < values.size(); ++i)
                d.append({designColumns[3 + i], values[i]});
            const QVariant key = db::insert(con, QStringLiteral("tblPBankDet"), d, designColumns[0]);
            if (!key.isValid())
                return failed();
            db::Values st{{settingsColumns[1], key}};
            const QVector<QVariant> settings = settingsValues();
            for (int j = 0; j < settings.size(); ++j)
                st.append({settingsColumns[2 + j], settings[j]});
            if (!db::insert(con, QStringLiteral("tblPBankSettings"), st).isValid())
                return failed();
        }
    }
    return true;
}

} // namespace pv::catalogueseed
