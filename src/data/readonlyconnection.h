#pragma once
// The private read-only connection on which a report layout's query runs.
#include <QDeadlineTimer>
#include <QString>
#include <optional>
#include <vector>

#include "platform/db.h"

namespace pv {

// A private connection to the database of `like` on which the engine itself
// refuses every write, whatever a statement holds: the report layer's text
// checks (reports/reportquery.h) only catch what is plainly not a SELECT.
// PostgreSQL: a read-only transaction, rolled back at the end; SQLite: the connection's query-only mode. What a
// statement leaves on its session goes with the connection, which closes
// with this object.
//
// A statement on it runs at most `milliseconds` (PostgreSQL's
// statement_timeout; on SQLite a progress handler interrupts it) and makes
// no value longer than `valueBytes` on SQLite (the engine's length limit,
// narrowed by limitValueBytes; its printf() and format() fail beyond it
// rather than give NULL, see boundedprintf.h):
// the program waits on the query, and a layout's query that recurses
// without end or builds a huge value must end with a message.
class ReadOnlyConnection {
public:
    ReadOnlyConnection(const db::Connection& like, int milliseconds, qint64 valueBytes);
    ~ReadOnlyConnection();
    ReadOnlyConnection(const ReadOnlyConnection&) = delete;
    ReadOnlyConnection& operator=(const ReadOnlyConnection&) = delete;

    bool ok() const { return ok_; }
    QString error() const { return error_; }
    db::Connection& connection() { return con_; }

    // Whether the server takes the statement (with ? for `bound` values) as
    // one statement, parsed and not run. A second statement the text check
    // missed (behind quoting it does not know, such as $$…$$ or E'\'')
    // could end the read-only transaction and write after it; SQLite's
    // driver refuses a second statement by itself. False with the reason.
    bool isOneStatement(const QString& sql, bool bound, QString* error);

    // The columns the statement gives (with ? for `bound` values), parsed
    // and not run: each one's name and, where the engine tells it before
    // the statement runs (PostgreSQL), the form its values are sent in.
    // Nothing with the reason.
    struct Column {
        enum class Form {
            Text,     // text as it is held (text, varchar; every value on SQLite)
            Bytes,    // bytes (bytea)
            Padded,   // text padded with blanks to its length (char(n)), which a cast to text drops
            Shown,    // any other type: the text the type shows it by, which a cast to text may not give
        };
        QString name;
        Form form = Form::Text;
    };
    std::optional<std::vector<Column>> columns(const QString& sql, bool bound, QString* error);

    // SQLite computes a row's values inside the program, all of them before
    // the row is handed over: each value is bounded to this many bytes
    // (the engine's length limit). Nothing on PostgreSQL.
    void limitValueBytes(qint64 valueBytes);
    // Whether the last statement failed on a value longer than that bound.
    bool valueTooLong();

    // Whether the server no longer serves this connection (it went away, or
    // was given up as silent): a statement's failure is then the server's,
    // not the layout's query's, and is said as such (lostServerText).
    bool lost() const;

    // Whether the time of the statement has run out.
    bool timedOut() const { return deadline_.hasExpired(); }
    // Ends the statement running on the server (PostgreSQL sends its rows
    // as they come: a reader that stops early would otherwise wait for the
    // rest); nothing on SQLite, whose statement stops with its reader.
    void cancel();

private:
    db::Connection con_;
    QDeadlineTimer deadline_;
    std::optional<db::Transaction> tx_;
    bool ok_ = false;
    QString error_;
};

} // namespace pv
