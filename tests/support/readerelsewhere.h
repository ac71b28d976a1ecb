#pragma once
// Another program reading the database (a reporting tool or a database
// browser left in a read transaction, a backup reading a large file): a
// process of its own that opens the test's database, begins a transaction
// and reads, and keeps that transaction open until the test lets it go. On
// SQLite its shared lock on the file keeps every other connection's commit
// waiting; on a server it blocks no writer. The process ends, and its lock
// with it, when the test lets it go or ends however it ends (its end of the
// pipe closes), or at the latest after the test's patience.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/db.h"
#include "testenv.h"

namespace pvtest {

class ReaderElsewhere {
public:
    // Call inside ASSERT_TRUE(reader.reads()): the reading transaction is
    // open once the constructor has returned true there.
    explicit ReaderElsewhere(const pv::db::ConnectionInfo& database)
    {
        int ready[2], stop[2];
        if (::pipe(ready) != 0)
            return;
        if (::pipe(stop) != 0) {
            ::close(ready[0]);
            ::close(ready[1]);
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(stop[1]);
            pv::db::Connection c(QStringLiteral("pvTestReaderElsewhere"));
            char reading = c.open(database) && pv::db::exec(c, QStringLiteral("BEGIN"))
                    && pv::db::scalar(c, QStringLiteral("SELECT count(*) FROM tblCompMain")).isValid()
                ? 1
                : 0;
            (void)!::write(ready[1], &reading, 1);
            pollfd letGo{stop[0], POLLIN, 0};
            ::poll(&letGo, 1, patienceMs);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(stop[0]);
        stop_ = stop[1];
        char reading = 0;
        reading_ = pid_ > 0 && ::read(ready[0], &reading, 1) == 1 && reading == 1;
        ::close(ready[0]);
    }
    ~ReaderElsewhere() { letGo(); }
    ReaderElsewhere(const ReaderElsewhere&) = delete;
    ReaderElsewhere& operator=(const ReaderElsewhere&) = delete;

    bool reads() const { return reading_; }
    // The other program ends its transaction and closes the database.
    void letGo()
    {
        if (stop_ >= 0)
            ::close(stop_);
        stop_ = -1;
        if (pid_ > 0)
            ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        reading_ = false;
    }

private:
    pid_t pid_ = -1;
    int stop_ = -1;
    bool reading_ = false;
};

} // namespace pvtest
