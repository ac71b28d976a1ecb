#pragma once
// A layout's query as it runs: its named parameters (:name) become bound
// values, and a selection (a condition on the query's rows) filters it.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

#include "data/readonlyconnection.h"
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

// The statement that runs on PostgreSQL in place of `sql`, whose columns
// are `columns`: its rows as they are, but every value NULL in a row whose
// values, each measured as the server sends it (a char(n) with its
// blanks), come to more than `rowBytes` as the program counts them (two
// bytes a character of text), and after its columns one more, true for
// such a row. The server hands a row over
// whole: so it measures each row first, and no row larger than the bound
// reaches the program, which counts the rows it takes against the bound.
QString sizedQuery(const QString& sql, const std::vector<ReadOnlyConnection::Column>& columns, qint64 rowBytes);

} // namespace pv::report
