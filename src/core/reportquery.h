#pragma once
// A layout's query as it runs: its named parameters (:name) become bound
// values, and a selection (a condition on the query's rows) filters it.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

#include "platform/db.h"

namespace pv::report {

struct Layout;
struct Parameter;

// The query is one SELECT (or WITH … SELECT) whose :names are parameters of
// the layout, and so is the layout's selection. False with the reason.
bool checkQuery(const Layout& layout, QString* error);

// A value given for a parameter, in the parameter's type: a whole number, an
// exact decimal, a date or a text. Nothing (and the reason) when the value
// does not read as that type.
std::optional<QVariant> parameterValue(const Parameter& p, const QVariant& value, QString* error);

struct BoundQuery {
    QString sql;          // with ? in place of each :name
    QVariantList values;  // one per ?, in order
};

// The statement that runs: the layout's query filtered by `selection` (when
// not blank), with the parameters' values bound where their names stand.
// `values` holds one converted value per parameter of the layout.
std::optional<BoundQuery> bindQuery(const Layout& layout, const QString& selection, const std::vector<QVariant>& values,
                                    db::Engine engine, QString* error);

// A private connection to the database of `like` on which the engine itself
// refuses every write, whatever a statement holds: the text checks above only
// catch what is plainly not a SELECT. PostgreSQL: a read-only transaction,
// rolled back at the end; SQLite: the connection's query-only mode. What a
// statement leaves on its session goes with the connection, which closes
// with this object.
class ReadOnlyConnection {
public:
    explicit ReadOnlyConnection(const db::Connection& like);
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

private:
    db::Connection con_;
    std::optional<db::Transaction> tx_;
    bool ok_ = false;
    QString error_;
};

} // namespace pv::report
