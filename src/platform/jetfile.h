#pragma once
// Read-only access to a Jet (Access-format) database file of version 3 or 4,
// the format of the older version's database. Tables are found by name
// without regard to case and read whole: their columns in stored order and
// every row, so callers select rows in code and address columns by position.
// Nothing is ever written to the file.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>
#include <optional>

#include "platform/currency.h"

namespace pv::jet {

using Row = QVector<QVariant>;

// What a value read from the file holds: null (invalid QVariant), QString
// (text), qlonglong (whole numbers), pv::Currency (currency, exact), double
// (single and double), QDateTime (date/time), bool (yes/no); other kinds come
// as the reader library's text.
struct Table {
    QString name;
    QStringList columns;          // stored order
    QVector<Row> rows;            // file order

    int columnCount() const { return int(columns.size()); }
    // Column position by name without regard to case; -1 when missing.
    int columnIndex(const QString& column) const;
    // The rows whose column holds this text, compared without regard to case
    // as the older program's own database compared it; file order.
    QVector<Row> rowsWhere(const QString& column, const QString& text) const;
};

// Text of a value for display: dates in the system's short date form, a
// currency with its four decimals, numbers in the shortest form.
QString displayText(const QVariant& v);
// A value as money, exactly: a currency as stored, numbers rounded to four
// decimals; nothing for a null, a text that is no number or a number beyond
// what a Currency holds.
std::optional<Currency> moneyOf(const QVariant& v);
// A value's date; an invalid date for a null or a value that is no date.
QDate dateOf(const QVariant& v);

struct Header {
    int version = 0;          // 3 or 4
    QString password;         // empty when the file has none
    int codePage = 0;         // the code page the header names (0: none)
};
// Reads the header page of a Jet 3 or 4 file and unmasks its database
// password (Jet 3 passwords are in the code page given). Nothing when the
// file cannot be read or is not such a file.
std::optional<Header> readHeader(const QString& path, const QByteArray& jet3CodePage);

// Jet 3 text in a code page (an iconv name); a byte the code page does not
// define becomes U+FFFD.
QString decodeCodePage(const QByteArray& bytes, const QByteArray& codePage);
// The code page of Jet 3 text: the chosen one, else the one the header names,
// else windows-1252.
QByteArray textCodePage(const QByteArray& chosen, int headerCodePage);

// The catalogue and the tables are read by the reader program in a process
// of its own (platform/readerprocess.h): a damaged or hostile file ends only
// that process, and lastError names the file and says why.
class File {
public:
    File();
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens the file read-only. Fails (false, lastError) when it is missing,
    // is not a Jet 3 or 4 database, or the password is not the file's own;
    // a file without a password opens with any. Jet 3 text is read in
    // jet3CodePage (an iconv name such as "windows-1256"); when it is empty,
    // in the code page the file's header names, else windows-1252.
    bool open(const QString& path, const QString& password, const QByteArray& jet3CodePage = {});
    void close();
    bool isOpen() const;
    int version() const;
    QString lastError() const { return error_; }
    // Whether the last open or table failed in the reader: the file or the
    // table is damaged or too large (lastError names the file and says why).
    bool unreadable() const { return unreadable_; }

    QStringList tableNames() const;
    // The table whose name matches without regard to case; nothing when the
    // file has none (or the file is not open), or when the table cannot be
    // read (lastError then says why).
    std::optional<Table> table(const QString& name);

private:
    void setUnreadable(const QString& path, const QString& reason);
    struct Impl;
    std::unique_ptr<Impl> d_;
    QString error_;
    bool unreadable_ = false;
};

} // namespace pv::jet
