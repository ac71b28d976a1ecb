#pragma once
// Designs of an older database held in memory as the older file stores them,
// with values that differ per design and per position.
#include <QString>
#include <QVariant>

#include "designs/designcopy.h"
#include "platform/db.h"

namespace dstest {

using pv::designs::RowLookup;
using pv::designs::StoredRow;

// The kind of each of the 40 design values (text, whole number, else twips).
inline bool isTextValue(int i) { return i == 22 || i == 39; }
inline bool isWholeValue(int i) { return i >= 27 && i <= 32; }

// Design value i of a source named `tag`: distinct per source and value.
inline QVariant designValue(int base, int i, const QString& tag)
{
    if (isTextValue(i))
        return tag + QStringLiteral("-d") + QString::number(i);
    return isWholeValue(i) ? QVariant(qint64(base + i)) : QVariant(base + i + 0.5);
}
inline QString designText(int base, int i, const QString& tag)
{
    return pv::db::RecordSet::toText(designValue(base, i, tag));
}
inline QString settingsValue(int j, const QString& tag) { return tag + QStringLiteral("-s") + QString::number(j); }

// The designs of an older database, held in memory as the older file stores
// them: [0] the name, then the values.
class OlderDesigns : public pv::designs::DesignSource {
public:
    QVector<StoredRow> details, settingsRows;
    QString settingsError;

    pv::designs::RowLayout layout() const override { return pv::designs::olderRows; }
    QStringList designNames(QString* = nullptr) override
    {
        QStringList out;
        for (const StoredRow& r : details)
            out << r.value(0).toString();
        return out;
    }
    RowLookup design(const QString& name) override { return find(details, name); }
    RowLookup settings(const QString& name) override
    {
        if (!settingsError.isEmpty())
            return {std::nullopt, settingsError};
        return find(settingsRows, name);
    }

    // A design of `valueCount` values and a settings row of `settingsCount`.
    void add(const QString& name, int base, int valueCount, int settingsCount)
    {
        StoredRow d{name};
        for (int i = 0; i < valueCount; ++i)
            d << designValue(base, i, name);
        details << d;
        StoredRow s{name};
        for (int j = 0; j < settingsCount; ++j)
            s << settingsValue(j, name);
        settingsRows << s;
    }

private:
    static RowLookup find(const QVector<StoredRow>& rows, const QString& name)
    {
        for (const StoredRow& r : rows)
            if (r.value(0).toString() == name)
                return {r, {}};
        return {};
    }
};

} // namespace dstest
