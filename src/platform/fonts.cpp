/*
 * Maps font names used in designs onto installed families through one fixed table keyed by
 * lower-case name. installSubstitutions registers every table entry with QFont under its
 * lower-case key and a title-cased spelling, each with two fallback families after it. mapFamily
 * and makeFont read the same table directly to choose a family when a font is built.
 */
#include "platform/fonts.h"

#include <QHash>

namespace pv::fonts {

namespace {

// Built on the first call and never changed after that. Keys must stay lower-case because
// mapFamily lower-cases a name before the lookup.
const QHash<QString, QString>& table()
{
    // Lower-case design name -> free family with the same metrics (or the
    // closest the distribution ships).
    static const QHash<QString, QString> t = {
        {QStringLiteral("arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("helvetica"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("arial narrow"), QStringLiteral("Liberation Sans Narrow")},
        {QStringLiteral("times new roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("courier new"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("tahoma"), QStringLiteral("Tahoma")},
        {QStringLiteral("ms sans serif"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("microsoft sans serif"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("century gothic"), QStringLiteral("URW Gothic")},
        {QStringLiteral("arabic transparent"), QStringLiteral("Noto Naskh Arabic")},
        {QStringLiteral("simplified arabic"), QStringLiteral("Noto Naskh Arabic")},
        {QStringLiteral("traditional arabic"), QStringLiteral("Noto Naskh Arabic")},
        {QStringLiteral("verdana"), QStringLiteral("DejaVu Sans")},
    };
    return t;
}

} // namespace

void installSubstitutions()
{
    for (auto it = table().cbegin(); it != table().cend(); ++it) {
        // Qt looks substitutes up by the name as given; register both spellings.
        QString name = it.key();
        // The loop title-cases the key, so "times new roman" becomes "Times New Roman". up turns
        // true after each space.
        QString title = name;
        bool up = true;
        for (QChar& c : title) {
            if (up)
                c = c.toUpper();
            up = c == QLatin1Char(' ');
        }
        // If the mapped family is missing, the substitutes are tried in this order: DejaVu Sans
        // for Latin text, then Noto Sans Arabic for Arabic script.
        QStringList subs{it.value(), QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans Arabic")};
        QFont::insertSubstitutions(title, subs);
        QFont::insertSubstitutions(name, subs);
    }
    // Title-casing turns "ms sans serif" into "Ms Sans Serif", so the all-capitals spelling gets
    // its own list here.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
}

QString mapFamily(const QString& designName)
{
    // A name that is not in the table comes back trimmed but otherwise unchanged. " ARIAL " looks
    // up "arial" and gives "Liberation Sans", while "Calibri" gives "Calibri".
    return table().value(designName.trimmed().toLower(), designName.trimmed());
}

QFont makeFont(const QString& designName, double points, bool bold, bool italic)
{
    QFont f(mapFamily(designName));
    // A size of zero or less keeps QFont's default point size.
    if (points > 0)
        f.setPointSizeF(points);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

} // namespace pv::fonts
