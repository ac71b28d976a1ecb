#include "data/boundedprintf.h"

#include <QByteArray>
#include <map>
#include <memory>
#include <sqlite3.h>

namespace pv {

namespace {

// The engine's own printf, run on a database in memory of its own (on the
// connection the program's functions stand in its place), with the
// connection's length limit.
struct Formatter {
    sqlite3* engine = nullptr;
    std::map<int, sqlite3_stmt*> statements;   // by the number of arguments

    ~Formatter()
    {
        for (const auto& s : statements)
            sqlite3_finalize(s.second);
        sqlite3_close(engine);
    }

    sqlite3_stmt* statement(int arguments)
    {
        sqlite3_stmt*& stmt = statements[arguments];
        if (!stmt) {
            QByteArray sql("SELECT printf(");
            for (int i = 1; i <= arguments; ++i)
                sql += (i > 1 ? ", ?" : "?") + QByteArray::number(i);
            sql += ')';
            sqlite3_prepare_v2(engine, sql.constData(), int(sql.size()), &stmt, nullptr);
        }
        return stmt;
    }
};

void formatted(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    Formatter& f = **static_cast<std::shared_ptr<Formatter>*>(sqlite3_user_data(ctx));
    sqlite3_limit(f.engine, SQLITE_LIMIT_LENGTH, sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LENGTH, -1));
    sqlite3_stmt* stmt = f.statement(argc);
    if (!stmt) {
        sqlite3_result_error(ctx, sqlite3_errmsg(f.engine), -1);
        return;
    }
    for (int i = 0; i < argc; ++i)
        sqlite3_bind_value(stmt, i + 1, argv[i]);
    if (sqlite3_step(stmt) != SQLITE_ROW) {
        sqlite3_result_error(ctx, sqlite3_errmsg(f.engine), -1);
        sqlite3_result_error_code(ctx, sqlite3_errcode(f.engine));
    } else if (sqlite3_column_type(stmt, 0) == SQLITE_NULL && argc > 0 && sqlite3_value_text(argv[0])) {
        // A format gives NULL only when its text went beyond the limit.
        sqlite3_result_error_toobig(ctx);
    } else {
        sqlite3_result_value(ctx, sqlite3_column_value(stmt, 0));
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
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
