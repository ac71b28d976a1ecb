#include "reports/reportquery.h"

#include <QDate>
#include <QRegularExpression>

#include "platform/currency.h"
#include "reports/reportlayout.h"

namespace pv::report {

namespace {

bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// What a statement holds outside its quoted texts and comments: each :name,
// each bare ? and each ; with its place.
struct Placeholder {
    int at = 0;
    int length = 0;
    QChar mark;     // ':', '?' or ';'
    QString name;   // of a :name
};

std::vector<Placeholder> placeholders(const QString& sql)
{
    std::vector<Placeholder> found;
    const int n = int(sql.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A quoted text or name; a doubled quote stays inside it.
            for (++i; i < n; ++i) {
                if (sql[i] == c) {
                    if (i + 1 < n && sql[i + 1] == c)
                        ++i;
                    else
                        break;
                }
            }
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const int end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 1;
        } else if (c == QLatin1Char('?') || c == QLatin1Char(';')) {
            found.push_back({i, 1, c, {}});
        } else if (c == QLatin1Char(':')) {
            // "::" is a cast, not a parameter.
            if (i + 1 < n && sql[i + 1] == QLatin1Char(':')) {
                ++i;
                continue;
            }
            if (i + 1 < n && isNameStart(sql[i + 1])) {
                int end = i + 2;
                while (end < n && isNameChar(sql[end]))
                    ++end;
                found.push_back({i, end - i, c, sql.mid(i + 1, end - i - 1)});
                i = end - 1;
            }
        }
    }
    return found;
}

bool checkNames(const Layout& layout, const QString& sql, const QString& what, QString* error)
{
    for (const Placeholder& p : placeholders(sql)) {
        if (p.mark == QLatin1Char(';')) {
            // Only one statement runs; a second one would be silently left out.
            *error = QStringLiteral("the %1 holds more than one statement").arg(what);
            return false;
        }
        if (p.mark == QLatin1Char('?')) {
            *error = QStringLiteral("the %1 uses ?; a value comes in by the name of a parameter, as :name").arg(what);
            return false;
        }
        if (layout.parameterIndex(p.name) < 0) {
            *error = QStringLiteral("the %1 uses :%2, which is not one of the layout's [Parameters]").arg(what, p.name);
            return false;
        }
    }
    return true;
}

QString withoutTrailingSemicolons(QString sql)
{
    sql = sql.trimmed();
    while (sql.endsWith(QLatin1Char(';')))
        sql = sql.chopped(1).trimmed();
    return sql;
}

// The first word of a statement, comments skipped.
QString firstWord(const QString& sql)
{
    static const QRegularExpression lead(QStringLiteral("^(\\s+|--[^\\n]*(\\n|$)|/\\*.*?\\*/)*"),
                                         QRegularExpression::DotMatchesEverythingOption);
    const QString rest = sql.mid(int(lead.match(sql).capturedLength()));
    static const QRegularExpression word(QStringLiteral("^[A-Za-z]+"));
    return word.match(rest).captured(0).toUpper();
}

} // namespace

bool checkQuery(const Layout& layout, QString* error)
{
    const QString sql = withoutTrailingSemicolons(layout.query);
    const QString first = firstWord(sql);
    if (first != QLatin1String("SELECT") && first != QLatin1String("WITH")) {
        *error = QStringLiteral("the query of a report reads rows: it begins with SELECT or WITH");
        return false;
    }
    return checkNames(layout, sql, QStringLiteral("query"), error)
           && checkNames(layout, layout.selection, QStringLiteral("Selection"), error);
}

std::optional<QVariant> parameterValue(const Parameter& p, const QVariant& value, QString* error)
{
    const QString text = value.typeId() == QMetaType::Bool ? QString::number(value.toBool() ? 1 : 0)
                                                          : db::RecordSet::toText(value).trimmed();
    auto refuse = [&](const char* kind) {
        *error = QStringLiteral("The value \"%1\" of the parameter %2 is not %3.").arg(text, p.name, QLatin1String(kind));
        return std::nullopt;
    };
    switch (p.type) {
    case ParamType::Text:
        return QVariant(value.isNull() ? QString() : db::RecordSet::toText(value));
    case ParamType::Number: {
        bool ok = false;
        const qint64 n = text.toLongLong(&ok);
        if (ok)
            return QVariant(n);
        // A decimal without a fraction ("42.00") is a whole number too.
        const auto c = Currency::parse(text);
        if (c && c->fractionUnits() == 0)
            return QVariant(qint64(c->wholePart()));
        return refuse("a whole number");
    }
    case ParamType::Decimal: {
        const auto c = Currency::parse(text);
        if (!c)
            return refuse("a number");
        // Exact decimal text: shown as it is, and never a binary double.
        return QVariant(c->toString(4));
    }
    case ParamType::Date: {
        QDate d = value.typeId() == QMetaType::QDate       ? value.toDate()
                  : value.typeId() == QMetaType::QDateTime ? value.toDateTime().date()
                                                           : QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid())
            d = QDate::fromString(text, QStringLiteral("dd-MM-yyyy"));
        if (!d.isValid())
            return refuse("a date (yyyy-MM-dd or dd-MM-yyyy)");
        return QVariant(d.toString(QStringLiteral("yyyy-MM-dd")));
    }
    }
    return std::nullopt;
}

std::optional<BoundQuery> bindQuery(const Layout& layout, const QString& selection, const std::vector<QVariant>& values,
                                    db::Engine engine, QString* error)
{
    QString sql = withoutTrailingSemicolons(layout.query);
    const QString where = selection.trimmed();
    if (!where.isEmpty()) {
        if (!checkNames(layout, where, QStringLiteral("selection"), error))
            return std::nullopt;
        // On lines of their own: either may end in a -- comment.
        sql = QStringLiteral("SELECT * FROM (\n%1\n) AS selected WHERE (\n%2\n)").arg(sql, where);
    }
    // A value that stands alone in the statement gets its type from here:
    // PostgreSQL cannot prepare a statement with a parameter of no type.
    // Texts take theirs from where they stand, so that a comparison with a
    // text column keeps that column's way of comparing.
    auto cast = [engine](ParamType t) -> QString {
        switch (t) {
        case ParamType::Number:
            return QStringLiteral("CAST(? AS BIGINT)");
        case ParamType::Decimal:
            return QStringLiteral("CAST(? AS NUMERIC)");
        case ParamType::Date:
            return engine == db::Engine::Postgres ? QStringLiteral("CAST(? AS DATE)") : QStringLiteral("?");
        case ParamType::Text:
            break;
        }
        return QStringLiteral("?");
    };
    BoundQuery bound;
    const std::vector<Placeholder> found = placeholders(sql);
    int from = 0;
    for (const Placeholder& p : found) {
        if (p.name.isEmpty())
            continue;
        const int i = layout.parameterIndex(p.name);
        bound.sql += sql.mid(from, p.at - from);
        bound.sql += cast(layout.parameters[size_t(i)].type);
        bound.values << values[size_t(i)];
        from = p.at + p.length;
    }
    bound.sql += sql.mid(from);
    return bound;
}

QString sizedQuery(const QString& sql, const std::vector<ReadOnlyConnection::Column>& columns, qint64 rowBytes)
{
    using Form = ReadOnlyConnection::Column::Form;
    QStringList inner, textOctets, binaryOctets, characters, values;
    for (size_t i = 0; i < columns.size(); ++i) {
        const QString c = QStringLiteral("pv_c%1").arg(i + 1);
        inner << c;
        // Each value is measured as the server sends it; a NULL as nothing.
        switch (columns[i].form) {
        case Form::Bytes:
            binaryOctets << QStringLiteral("coalesce(octet_length(%1), 0)").arg(c);
            break;
        case Form::Text:
            textOctets << QStringLiteral("coalesce(octet_length(%1::text), 0)").arg(c);
            characters << QStringLiteral("coalesce(char_length(%1::text), 0)").arg(c);
            break;
        case Form::Padded:
            // Sent with its blanks, which char_length and a cast to text
            // leave out: one byte and one character each.
            textOctets << QStringLiteral("coalesce(octet_length(%1), 0)").arg(c);
            characters << QStringLiteral("coalesce(char_length(%1) + octet_length(%1) - octet_length(%1::text), 0)")
                              .arg(c);
            break;
        case Form::Shown:
            // format's %s gives the very text the type sends.
            textOctets << QStringLiteral("coalesce(octet_length(format('%s', %1)), 0)").arg(c);
            characters << QStringLiteral("coalesce(char_length(format('%s', %1)), 0)").arg(c);
            break;
        }
        QString name = columns[i].name;
        values << QStringLiteral("CASE WHEN pv_beyond THEN NULL ELSE %1 END AS \"%2\"")
                      .arg(c, name.replace(QLatin1Char('"'), QLatin1String("\"\"")));
    }
    // Summed as bigint from the start: twenty values of a gigabyte pass an integer.
    const auto sum = [](const QStringList& terms) {
        return QStringLiteral("(%1)").arg((QStringList{QStringLiteral("0::bigint")} + terms).join(QStringLiteral(" + ")));
    };
    // A text's length in bytes is known without reading it, its count of
    // characters only by reading it all. The program holds two bytes a
    // character, which is between two thirds of its UTF-8 bytes and twice
    // them: so twice the bytes, or a third of that, settle nearly every row,
    // and the characters are counted only for a row they leave open.
    const QString most = QStringLiteral("2 * %1 + %2").arg(sum(textOctets), sum(binaryOctets));
    const QString exact = QStringLiteral("2 * %1 + %2").arg(sum(characters), sum(binaryOctets));
    const QString beyond = QStringLiteral("CASE WHEN %1 <= %3 THEN false WHEN %1 > 3 * %3::bigint THEN true "
                                          "ELSE %2 > %3 END")
                               .arg(most, exact, QString::number(rowBytes));
    // Each step is a sub-select with OFFSET 0, which the planner keeps as a
    // step of its own instead of folding it into the one around it: folded,
    // each column's CASE would measure the row again, and the measure
    // compute each of the query's values again. So the query's values are
    // computed once a row, measured once a row, and the rows still pass one
    // by one. On lines of their own: the query may end in a -- comment.
    return QStringLiteral("SELECT %4, pv_beyond FROM (\n"
                          "SELECT *, %3 AS pv_beyond FROM (\n"
                          "SELECT * FROM (\n%2\n) AS pv_layout(%1) OFFSET 0\n"
                          ") AS pv_values OFFSET 0\n"
                          ") AS pv_sized")
        .arg(inner.join(QStringLiteral(", ")), sql, beyond, values.join(QStringLiteral(", ")));
}

} // namespace pv::report
