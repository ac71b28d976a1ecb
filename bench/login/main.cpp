// The login's answer for a known name with a wrong password against the
// answer for an unknown name, interleaved in one run so that the machine's
// load falls on both alike. The two should take the same time: a name that
// answers faster tells that it does not exist.
//
//   bench_login [rounds (default 30)]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "../support/measure.h"
#include "data/login.h"
#include "data/password.h"
#include "data/schema.h"
#include "platform/db.h"
#include "platform/settings.h"

namespace db = pv::db;

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(3, atoi(argv[1])) : 30;
    QTemporaryDir dir;
    pv::settings::setRoot(dir.filePath(QStringLiteral("settings")));
    db::ConnectionInfo ci;
    ci.engine = db::Engine::Sqlite;
    ci.database = dir.filePath(QStringLiteral("login.db"));
    if (!db::mainCon().open(ci) || !pv::schema::ensure(db::mainCon()).ok) {
        std::printf("the database could not be made: %s\n", qPrintable(db::mainCon().lastError()));
        return 2;
    }
    db::insert(db::mainCon(), QStringLiteral("tblLogin"),
               {{QStringLiteral("compAutokey"), 1}, {QStringLiteral("username1"), QStringLiteral("CLERK")},
                {QStringLiteral("password1"), pv::hashPassword(QStringLiteral("right one"))},
                {QStringLiteral("usertype"), QStringLiteral("User")}, {QStringLiteral("active"), QStringLiteral("Yes")}});

    std::vector<double> known, unknown;
    auto once = [](const QString& name, std::vector<double>& into) {
        QElapsedTimer t;
        t.start();
        const bool found = pv::login::findUser(name, QStringLiteral("wrong one"), 1).user.has_value();
        into.push_back(double(t.nsecsElapsed()) / 1e6);
        bench::check(!found, "a wrong password was accepted");
    };
    for (int r = 0; r < rounds; ++r) {
        // Alternate which goes first, so that neither always follows the other.
        if (r % 2) {
            once(QStringLiteral("clerk"), known);
            once(QStringLiteral("nobody"), unknown);
        } else {
            once(QStringLiteral("nobody"), unknown);
            once(QStringLiteral("clerk"), known);
        }
    }
    const double k = bench::median(known), u = bench::median(unknown);
    std::printf("median ms of %d interleaved rounds\n%-34s %8.2f\n%-34s %8.2f\n%-34s %8.2f\n", rounds,
                "known name, wrong password", k, "unknown name", u, "ratio unknown / known", u / k);
    bench::check(u > k * 0.67 && u < k * 1.5, "an unknown name does not take as long as a wrong password");
    std::printf(bench::failed() ? "RESULT: CHECKS FAILED\n" : "RESULT: all checks passed\n");
    return bench::failed() ? 1 : 0;
}
