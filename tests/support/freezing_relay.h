#pragma once
// A database server seen through a relay on a loopback port, for a server
// that stops answering as a whole: until freeze() the relay passes every
// byte both ways; from then on it passes nothing, on the connections it
// holds and on those it accepts later (a driver's cancel opens one), as a
// server whose every process has stopped; or it falls silent by itself
// when the program sends a given text, before the server has it (freezeOn)
// or just after (freezeAfter); or it ends every connection there, as a
// server stopped at that statement (cutOn).
// Everything closes with the relay, and every connection it holds after the
// test's patience.
#include <QByteArray>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "testenv.h"

namespace fitest {

class FreezingRelay {
public:
    // The server at 127.0.0.1:`port`.
    explicit FreezingRelay(int port)
    {
        target_.sin_family = AF_INET;
        target_.sin_port = htons(quint16(port));
        target_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in here{};
        here.sin_family = AF_INET;
        here.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof here;
        if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&here), size) != 0 || ::listen(listen_, 16) != 0
            || ::getsockname(listen_, reinterpret_cast<sockaddr*>(&here), &size) != 0)
            return;
        port_ = ntohs(here.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~FreezingRelay()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        for (const auto& [a, b] : pairs_) {
            ::close(a);
            ::close(b);
        }
        for (int fd : held_)
            ::close(fd);
        if (listen_ >= 0)
            ::close(listen_);
    }
    FreezingRelay(const FreezingRelay&) = delete;
    FreezingRelay& operator=(const FreezingRelay&) = delete;

    // The relay ended connections at the test's patience: the program
    // itself had not given the silent server up.
    bool gaveUp() const { return gaveUp_; }
    // 0 when the relay could not listen.
    int port() const { return port_; }
    // From now on the relay falls silent when the program sends `text` for
    // the `nth` time, before the server has it: from the statement that
    // carries it on, nothing reaches the server. frozen() tells whether it
    // came.
    void freezeOn(const QByteArray& text, int nth = 1) { setTrigger(text, nth, false); }
    // The same, falling silent just after the server has the statement that
    // carries `text`: the server carries it out, its answer never comes.
    void freezeAfter(const QByteArray& text, int nth = 1) { setTrigger(text, nth, true); }
    bool frozen() const { return frozen_; }
    // From now on the relay ends every connection when the program sends
    // `text` for the `nth` time, before the server has it, and takes no new
    // one: a server stopped at that statement. cut() tells whether it came.
    void cutOn(const QByteArray& text, int nth = 1)
    {
        setTrigger(text, nth, false);
        cutOnTrigger_ = true;
    }
    bool cut() const { return cut_; }
    // From now on a connection the program opens is taken and never
    // answered, while those open pass on: a server that takes no new
    // session (its listener silent).
    void holdNew() { holdNew_ = true; }
    // Returns once the relay passes nothing more: bytes sent from then on
    // never reach the server.
    void freeze()
    {
        frozen_ = true;
        while (thread_.joinable() && !frozenSeen_)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

private:
    void setTrigger(const QByteArray& text, int nth, bool after)
    {
        std::lock_guard lock(triggerLock_);
        trigger_ = text;
        triggerCount_ = nth;
        triggerAfter_ = after;
    }
    void run()
    {
        std::chrono::steady_clock::time_point frozenAt;
        std::chrono::steady_clock::time_point heldAt;
        while (!stop_) {
            const bool frozen = frozen_;
            // A connection held unanswered past the test's patience: the
            // program did not give it up by itself.
            if (held_.empty())
                heldAt = std::chrono::steady_clock::now();
            else if (!frozen && std::chrono::steady_clock::now() - heldAt > std::chrono::milliseconds(pvtest::patienceMs)) {
                gaveUp_ = true;
                for (int fd : held_)
                    ::close(fd);
                held_.clear();
            }
            if (cut_)
                closePairs();
            if (frozen && !frozenSeen_)
                frozenAt = std::chrono::steady_clock::now();
            frozenSeen_ = frozen;
            // A test whose program would wait on the silence without end
            // ends it, after the test's patience, as a connection that broke.
            if (frozen && !(pairs_.empty() && held_.empty())
                && std::chrono::steady_clock::now() - frozenAt > std::chrono::milliseconds(pvtest::patienceMs)) {
                gaveUp_ = true;   // before the program can hear of it
                closePairs();
                for (int fd : held_)
                    ::close(fd);
                held_.clear();
            }
            std::vector<pollfd> fds{{listen_, POLLIN, 0}};
            if (!frozen)
                for (const auto& [a, b] : pairs_)
                    fds.insert(fds.end(), {{a, POLLIN, 0}, {b, POLLIN, 0}});
            if (::poll(fds.data(), fds.size(), 50) <= 0)
                continue;
            // The pairs first, while they are still the ones polled: a pair
            // accepted now has no answer in `fds` yet, and a read on a
            // socket that has nothing would stop the relay.
            if (!frozen) {
                std::vector<std::pair<int, int>> open;
                for (std::size_t i = 0; i < pairs_.size(); ++i) {
                    const auto [a, b] = pairs_[i];
                    // Fallen silent at a text the program sent: the rest
                    // stays unread.
                    const bool ok = frozen_
                                    || (pass(fds[1 + 2 * i].revents, a, b, true)
                                        && pass(fds[2 + 2 * i].revents, b, a, false));
                    if (ok) {
                        open.emplace_back(a, b);
                    } else {
                        ::close(a);
                        ::close(b);
                    }
                }
                pairs_ = open;
            }
            if (fds[0].revents & POLLIN)
                accept(frozen);
        }
    }
    void closePairs()
    {
        for (const auto& [a, b] : pairs_) {
            ::close(a);
            ::close(b);
        }
        pairs_.clear();
    }
    void accept(bool frozen)
    {
        const int client = ::accept(listen_, nullptr, nullptr);
        if (client < 0)
            return;
        if (cut_) {
            ::close(client);
            return;
        }
        if (frozen || holdNew_) {
            held_.push_back(client);
            return;
        }
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        if (server < 0 || ::connect(server, reinterpret_cast<const sockaddr*>(&target_), sizeof target_) != 0) {
            ::close(client);
            if (server >= 0)
                ::close(server);
            return;
        }
        pairs_.emplace_back(client, server);
    }
    // Passes what `from` has for `to`; false once `from` has closed.
    bool pass(short revents, int from, int to, bool toServer)
    {
        if (!(revents & (POLLIN | POLLHUP | POLLERR)))
            return true;
        char buffer[65536];
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        bool silentAfter = false;
        if (toServer) {
            std::lock_guard lock(triggerLock_);
            if (!trigger_.isEmpty() && QByteArray::fromRawData(buffer, n).contains(trigger_) && --triggerCount_ == 0) {
                trigger_.clear();
                if (cutOnTrigger_) {
                    cut_ = true;
                    return false;
                }
                if (!triggerAfter_) {
                    frozen_ = true;
                    return true;
                }
                silentAfter = true;
            }
        }
        for (ssize_t sent = 0; sent < n;) {
            const ssize_t w = ::write(to, buffer + sent, std::size_t(n - sent));
            if (w <= 0)
                return false;
            sent += w;
        }
        if (silentAfter)
            frozen_ = true;
        return true;
    }

    sockaddr_in target_{};
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> frozen_{false};
    std::atomic<bool> frozenSeen_{false};   // the relay's loop has seen the freeze
    std::atomic<bool> gaveUp_{false};
    std::atomic<bool> holdNew_{false};
    std::atomic<bool> cutOnTrigger_{false};
    std::atomic<bool> cut_{false};
    std::atomic<bool> stop_{false};
    std::mutex triggerLock_;
    QByteArray trigger_;   // guarded by triggerLock_
    int triggerCount_ = 0;
    bool triggerAfter_ = false;   // guarded by triggerLock_
    std::vector<std::pair<int, int>> pairs_;   // (client, server), relay thread only
    std::vector<int> held_;                    // accepted after the freeze, relay thread only
    std::thread thread_;
};

} // namespace fitest
