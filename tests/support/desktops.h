#pragma once
// Several desktops writing one database at once: `work` runs on `desks`
// threads together, each with its own connection to the test database.
#include <QThread>
#include <QVector>
#include <functional>
#include <gtest/gtest.h>

#include "platform/db.h"

namespace pvtest {

inline void onDesktops(const pv::db::ConnectionInfo& database, int desks,
                       const std::function<void(pv::db::Connection&, int)>& work)
{
    QVector<QThread*> threads;
    for (int d = 0; d < desks; ++d) {
        threads << QThread::create([&database, d, &work] {
            pv::db::Connection own(QStringLiteral("desktop%1").arg(d));
            if (!own.open(database)) {
                ADD_FAILURE() << own.lastError().toStdString();
                return;
            }
            work(own, d);
        });
    }
    for (QThread* t : threads)
        t->start();
    for (QThread* t : threads) {
        t->wait();
        delete t;
    }
}

} // namespace pvtest
