#pragma once
// The program's connections to the test's PostgreSQL server passed through
// a relay that can fall silent (freezing_relay.h): a server whose processes
// are frozen, as the program sees it.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <gtest/gtest.h>

#include "core/config.h"
#include "core/programfolder.h"
#include "data/connection.h"
#include "platform/db.h"
#include "freezing_relay.h"

namespace pvtest {

// The program's connections reach the test's PostgreSQL server through a
// relay (freezing_relay.h) while one lives: path.txt names the relay, and
// the main connection is opened anew through it. Back to the server
// itself when it goes.
class ThroughRelay {
public:
    ThroughRelay() : relay_(pv::db::mainCon().connInfo().port), path_(pv::programFolder() + QStringLiteral("/path.txt"))
    {
        QFile file(path_);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        line_ = file.readAll();
        file.close();
        QList<QByteArray> fields = line_.split(';');
        fields[0] = "127.0.0.1:" + QByteArray::number(relay_.port());
        write(fields.join(';'));
        EXPECT_TRUE(pv::openMainConnection()) << pv::db::mainCon().lastError().toStdString();
    }
    ~ThroughRelay()
    {
        write(line_);
        pv::db::mainCon().close();
    }
    ThroughRelay(const ThroughRelay&) = delete;
    ThroughRelay& operator=(const ThroughRelay&) = delete;
    fitest::FreezingRelay& relay() { return relay_; }

private:
    void write(const QByteArray& line)
    {
        QFile file(path_);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(line);
        file.close();
        EXPECT_TRUE(pv::readPathFile());
    }
    fitest::FreezingRelay relay_;
    QString path_;
    QByteArray line_;
};

} // namespace pvtest
