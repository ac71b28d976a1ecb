/*
 * Reads older database files through libmdb and turns either the list of table names or one whole
 * table into a serialized answer. open loads the file and its table catalogue into an Mdb, whose
 * destructor closes the handle on every exit, and tables keeps only the table entries. writeTable
 * binds every column and walks the rows with mdb_fetch_row. It takes each value from the current
 * page's bytes at the offset libmdb recorded and decodes it by column type. Failures are thrown as
 * a QString reason, which the two answer functions catch and hand back beside an empty answer.
 */
#include "reader/jet.h"

#include <glib.h>
#include <mdbtools.h>

#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/jetfile.h"
#include "platform/readerprocess.h"

namespace pv::reader {

namespace {

// Jet 4 text: UCS-2, or "compressed" (FF FE, then runs of one-byte characters
// and UCS-2 switched by a zero byte).
QString decodeJet4Text(const unsigned char* p, int len)
{
    // After the FF FE mark the text starts in one-byte mode, and each zero byte flips the mode.
    // For example, FF FE 41 42 00 43 00 gives "AB" and then 0x0043 as one two-byte unit. A
    // two-byte unit cut off by the end stops decoding with what was read so far.
    if (len >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
        QString out;
        bool compressed = true;
        int i = 2;
        while (i < len) {
            if (p[i] == 0) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                out += QChar(p[i]);
                ++i;
            } else if (i + 1 < len) {
                out += QChar(char16_t(p[i] | (p[i + 1] << 8)));
                i += 2;
            } else {
                break;
            }
        }
        return out;
    }
    // Without the mark the bytes are taken as len / 2 UTF-16 code units, so an odd last byte is
    // dropped.
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(p), len / 2);
}

// Copies sizeof(T) bytes through memcpy, so p need not be aligned for T; each caller first checks
// that the value's length covers them.
template <class T>
T readLE(const unsigned char* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Days since 30 December 1899, the fraction the time of day; nothing outside
// the years 100 to 9999 that a date of the file can hold.
std::optional<QDateTime> oleDate(double days)
{
    if (!std::isfinite(days) || days < -657435.0 || days >= 2958466.0)
        return std::nullopt;
    const QDateTime base(QDate(1899, 12, 30), QTime(0, 0));
    // A negative value counts whole days backwards while its fraction still runs forward from
    // midnight. For example, -1.25 gives whole -1 and fraction 0.25, which is 29 December 1899 at
    // 06:00 (21,600,000 ms).
    const double whole = days < 0 ? std::ceil(days) : std::floor(days);
    const double fraction = std::fabs(days - whole);
    const qint64 ms = qint64(std::llround(fraction * 86400.0 * 1000.0));
    return base.addDays(qint64(whole)).addMSecs(ms);
}

// Owns the libmdb handle, so a reason thrown anywhere after open still closes the file.
struct Mdb {
    MdbHandle* h = nullptr;
    ~Mdb()
    {
        if (h)
            mdb_close(h);
    }
};

void open(Mdb& mdb, const QString& path)
{
    mdb.h = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!mdb.h)
        throw QStringLiteral("it cannot be opened");
    // Asks libmdb for booleans as numbers in their bound text, which writeTable compares with "1".
    mdb_set_boolean_fmt_numbers(mdb.h);
    if (!mdb_read_catalog(mdb.h, MDB_TABLE) || !mdb.h->catalog)
        throw QStringLiteral("its catalogue cannot be read");
}

QByteArray body(const std::function<void(QDataStream&)>& write)
{
    QByteArray b;
    QDataStream out(&b, QIODevice::WriteOnly);
    out.setVersion(streamVersion);
    write(out);
    return b;
}

std::vector<MdbCatalogEntry*> tables(Mdb& mdb)
{
    std::vector<MdbCatalogEntry*> out;
    // Bounded by both the declared count and the array's real length, so a count that runs past
    // the array is read only as far as the array goes.
    for (unsigned i = 0; i < mdb.h->num_catalog && i < mdb.h->catalog->len; ++i) {
        auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb.h->catalog, i));
        if (e && e->object_type == MDB_TABLE)
            out.push_back(e);
    }
    return out;
}

void writeTable(QDataStream& out, MdbCatalogEntry* entry, const QByteArray& codePage, int version)
{
    const QString tableName = QString::fromUtf8(entry->object_name);
    MdbTableDef* def = mdb_read_table(entry);
    if (!def)
        throw QStringLiteral("its table %1 cannot be read").arg(tableName);
    // Frees the table definition on every exit, each throw below included.
    std::unique_ptr<MdbTableDef, void (*)(MdbTableDef*)> keep(def, mdb_free_tabledef);
    // A table has at most 255 columns; a larger count is a damaged definition.
    if (def->num_cols > 255 || !mdb_read_columns(def) || !def->columns || def->columns->len != def->num_cols)
        throw QStringLiteral("the columns of its table %1 are damaged").arg(tableName);
    const unsigned count = def->num_cols;
    QStringList columns;
    // Every column is bound, so that each fetch records where each value lies.
    std::vector<std::vector<char>> buffers(count, std::vector<char>(MDB_BIND_SIZE));
    std::vector<int> lengths(count, 0);
    for (unsigned i = 0; i < count; ++i) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, i));
        columns << QString::fromUtf8(col->name);
        mdb_bind_column(def, int(i) + 1, buffers[i].data(), &lengths[i]);
    }
    const bool jet3 = version == 3;
    const size_t pageSize = entry->mdb->fmt->pg_size;
    QVector<jet::Row> rows;
    mdb_rewind_table(def);
    while (mdb_fetch_row(def)) {
        if (rows.size() >= maxTableRows)
            throw QStringLiteral("its table %1 holds more rows than can be read").arg(tableName);
        jet::Row row(static_cast<qsizetype>(count));
        // pg_buf holds the page the row was fetched from. Each column's cur_value_start and
        // cur_value_len locate its value there and are checked against the page size before any
        // byte is read.
        const unsigned char* page = def->entry->mdb->pg_buf;
        for (unsigned i = 0; i < count; ++i) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, i));
            const int len = col->cur_value_len;
            if (len < 0 || size_t(col->cur_value_start) + size_t(len) > pageSize)
                throw QStringLiteral("a row of its table %1 is damaged").arg(tableName);
            const unsigned char* p = page + col->cur_value_start;
            // Forcing the last byte to zero keeps the bound text ending inside its buffer.
            buffers[i].back() = '\0';
            // The bound text serves only booleans and types without a case of their own; the
            // others are read from the page bytes.
            const QString bound = QString::fromUtf8(buffers[i].data());
            switch (col->col_type) {
            case MDB_BOOL:
                row[i] = bound == QLatin1String("1");
                break;
            case MDB_BYTE:
                // A value shorter than its type, a null one of length 0 included, leaves row[i] an
                // invalid QVariant.
                if (len >= 1) row[i] = qlonglong(p[0]);
                break;
            case MDB_INT:
                if (len >= 2) row[i] = qlonglong(readLE<qint16>(p));
                break;
            case MDB_LONGINT:
                if (len >= 4) row[i] = qlonglong(readLE<qint32>(p));
                break;
            case MDB_MONEY:
                // A scaled 64-bit integer: exact as it stands.
                if (len >= 8) row[i] = QVariant::fromValue(Currency::fromUnits(readLE<qint64>(p)));
                break;
            case MDB_FLOAT:
                if (len >= 4) row[i] = double(readLE<float>(p));
                break;
            case MDB_DOUBLE:
                if (len >= 8) row[i] = readLE<double>(p);
                break;
            case MDB_DATETIME:
                if (len >= 8) {
                    // One date outside the years oleDate accepts fails the whole table, not just
                    // the cell.
                    const std::optional<QDateTime> d = oleDate(readLE<double>(p));
                    if (!d)
                        throw QStringLiteral("a date in its table %1 is out of range").arg(tableName);
                    row[i] = *d;
                }
                break;
            case MDB_TEXT:
                if (len > 0)
                    row[i] = jet3 ? jet::decodeCodePage(QByteArray(reinterpret_cast<const char*>(p), len), codePage)
                                  : decodeJet4Text(p, len);
                break;
            default:
                if (len > 0)
                    row[i] = bound;
                break;
            }
        }
        rows.append(row);
    }
    // Written as the name, the column names and the row count, then every value row by row in
    // column order, with no separators.
    out << tableName << columns << quint32(rows.size());
    for (const jet::Row& row : rows)
        for (const QVariant& v : row)
            writeValue(out, v);
}

} // namespace

QByteArray jetTablesAnswer(const QString& path, QString* reason)
{
    try {
        Mdb mdb;
        open(mdb, path);
        QStringList names;
        for (MdbCatalogEntry* e : tables(mdb))
            names << QString::fromUtf8(e->object_name);
        return body([&](QDataStream& out) { out << names; });
    } catch (const QString& r) {
        *reason = r;
        return {};
    }
}

// The first table whose name matches, ignoring case, is answered, led by true; an answer led by
// false says no table has that name.
QByteArray jetTableAnswer(const QString& path, const QByteArray& codePage, const QString& name, int version,
                          QString* reason)
{
    try {
        Mdb mdb;
        open(mdb, path);
        for (MdbCatalogEntry* e : tables(mdb))
            if (QString::fromUtf8(e->object_name).compare(name, Qt::CaseInsensitive) == 0)
                return body([&](QDataStream& out) {
                    out << true;
                    writeTable(out, e, codePage, version);
                });
        return body([](QDataStream& out) { out << false; });
    } catch (const QString& r) {
        *reason = r;
        return {};
    }
}

} // namespace pv::reader
