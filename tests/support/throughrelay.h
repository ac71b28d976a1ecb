#pragma once
// The program's connections to the test's PostgreSQL server passed through
// a relay that can fall silent (freezing_relay.h): a server whose processes
// are frozen, as the program sees it.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <functional>
#include <gtest/gtest.h>
#include <string>

#include "core/config.h"
#include "core/programfolder.h"
#include "data/connection.h"
#include "platform/db.h"
#include "platform/serverwatch.h"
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

// While one lives, a statement that waits is asked after soon whether its
// server works (serverwatch.h), so that a test of a silent server need not
// wait long for the program to give it up.
class AskedSoon {
public:
    explicit AskedSoon(int ms = 200) : was_(pv::db::silenceTimes().probeAfterMs.exchange(ms)) {}
    ~AskedSoon() { pv::db::silenceTimes().probeAfterMs.store(was_); }
    AskedSoon(const AskedSoon&) = delete;
    AskedSoon& operator=(const AskedSoon&) = delete;

private:
    int was_;
};

// The steps by which a store of several cheques keeps the register's totals
// (pauseKeptTotals, addToKeptTotals in data/schema.h), each with the text
// the relay falls silent at, its count, and whether just after the server
// has it (else before); inside the store's transaction either is "not
// carried out".
struct KeptTotalsStep {
    const char* text;
    int nth;
    bool after;
    std::string name() const
    {
        return std::string(text) + " #" + std::to_string(nth) + (after ? ", silent after" : ", silent before");
    }
};
inline constexpr KeptTotalsStep keptTotalsSteps[] = {
    {"set_config('pv.kept_totals'", 1, false},   // paused
    {"INSERT INTO tblChequeTotals", 1, true},    // by cheque date
    {"INSERT INTO tblChequeTotals", 2, false},   // by entry date
    {"set_config('pv.kept_totals'", 2, true},    // resumed
};

// Runs a road once for each point at which the server may fall silent, in
// turn: `road(point)` falls silent at its `point`th such point and answers
// whether it did; the runs stop at the first that did not (the road has no
// more points), after at most `most` runs. The main connection is opened
// anew after each. Answers how many points the road had.
inline int atEachPoint(int most, const std::function<bool(int point)>& road)
{
    for (int point = 1; point <= most; ++point) {
        SCOPED_TRACE(point);
        const bool silent = road(point);
        EXPECT_TRUE(pv::openMainConnection()) << pv::db::mainCon().lastError().toStdString();
        if (!silent || testing::Test::HasFatalFailure())
            return point - 1;
    }
    ADD_FAILURE() << "the road ends within " << most << " points";
    return most;
}

} // namespace pvtest
