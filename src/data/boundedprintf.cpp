#include "data/boundedprintf.h"

#include <QByteArray>
#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <sqlite3.h>

namespace pv {

namespace {

// The engine's own printf, run on a database in memory of its own (on the
// connection the program's functions stand in its place).
struct Formatter {
    sqlite3* engine = nullptr;
    // By the number of arguments and whether a letter goes before the format.
    std::map<std::pair<int, bool>, sqlite3_stmt*> statements;

    ~Formatter()
    {
        for (const auto& s : statements)
            sqlite3_finalize(s.second);
        sqlite3_close(engine);
    }

    sqlite3_stmt* statement(int arguments, bool marked)
    {
        sqlite3_stmt*& stmt = statements[{arguments, marked}];
        if (!stmt) {
            QByteArray sql("SELECT printf(");
            for (int i = 1; i <= arguments; ++i)
                sql += (i > 1 ? ", ?" : marked ? "'x' || ?" : "?") + QByteArray::number(i);
            sql += ')';
            sqlite3_prepare_v2(engine, sql.constData(), int(sql.size()), &stmt, nullptr);
        }
        return stmt;
    }

    // The statement run on `argv` with the engine's length limit at
    // `limit`, on its row; nothing (and the engine's error on `ctx`) when
    // it failed.
    sqlite3_stmt* run(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool marked, qint64 limit)
    {
        sqlite3_limit(engine, SQLITE_LIMIT_LENGTH, int(std::clamp<qint64>(limit, 1, INT_MAX)));
        sqlite3_stmt* stmt = statement(argc, marked);
        if (!stmt) {
            sqlite3_result_error(ctx, sqlite3_errmsg(engine), -1);
            return nullptr;
        }
        for (int i = 0; i < argc; ++i)
            sqlite3_bind_value(stmt, i + 1, argv[i]);
        if (sqlite3_step(stmt) != SQLITE_ROW) {
            sqlite3_result_error(ctx, sqlite3_errmsg(engine), -1);
            sqlite3_result_error_code(ctx, sqlite3_errcode(engine));
            done(stmt);
            return nullptr;
        }
        return stmt;
    }

    static void done(sqlite3_stmt* stmt)
    {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

void formatted(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    Formatter& f = **static_cast<std::shared_ptr<Formatter>*>(sqlite3_user_data(ctx));
    const qint64 limit = sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LENGTH, -1);
    // As the engine makes it: a text of fewer bytes than the limit.
    sqlite3_stmt* stmt = f.run(ctx, argc, argv, false, limit);
    if (!stmt)
        return;
    if (sqlite3_column_type(stmt, 0) != SQLITE_NULL || argc == 0 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_value(ctx, sqlite3_column_value(stmt, 0));
        Formatter::done(stmt);
        return;
    }
    Formatter::done(stmt);
    // A format gives NULL both when it made no text at all (printf(''),
    // though printf('%s', '') gives '') and when its text reached the
    // limit. Made again with a letter before it and room for a text of the
    // limit itself, it gives the letter alone for the first, the letter and
    // the text for the second within the limit, and NULL only beyond it.
    stmt = f.run(ctx, argc, argv, true, limit + 2);
    if (!stmt)
        return;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    const int bytes = sqlite3_column_bytes(stmt, 0);
    if (!text)
        sqlite3_result_error_toobig(ctx);
    else if (bytes <= 1)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_text(ctx, text + 1, bytes - 1, SQLITE_TRANSIENT);
    Formatter::done(stmt);
}

} // namespace

bool boundPrintf(sqlite3* db)
{
    auto f = std::make_shared<Formatter>();
    if (sqlite3_open_v2(":memory:", &f->engine, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr) != SQLITE_OK)
        return false;
    // format() is printf() under its later name.
    for (const char* name : {"printf", "format"}) {
        if (qstrcmp(name, "format") == 0 && sqlite3_libversion_number() < 3038000)
            continue;
        const int rc = sqlite3_create_function_v2(
            db, name, -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, new std::shared_ptr<Formatter>(f), formatted, nullptr,
            nullptr, [](void* p) { delete static_cast<std::shared_ptr<Formatter>*>(p); });
        if (rc != SQLITE_OK)
            return false;
    }
    return true;
}

} // namespace pv
