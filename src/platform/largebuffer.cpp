#include "platform/largebuffer.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace pv::largebuffer {

namespace {

#if defined(__linux__) && defined(MREMAP_FIXED)
constexpr bool mapped = true;
#else
constexpr bool mapped = false;
#endif

constexpr std::size_t spareLimit = std::size_t(256) << 20;
std::atomic<int> spareKeptMs{120 * 1000};

bool isMapped(std::size_t bytes)
{
    return mapped && bytes >= threshold;
}

std::size_t rounded(std::size_t bytes)
{
    const std::size_t r = (bytes + largePage - 1) & ~(largePage - 1);
    if (r < bytes)
        throw std::bad_alloc();
    return r;
}

struct Spare {
    std::mutex lock;
    std::multimap<std::size_t, void*> blocks;   // by size
    std::size_t held = 0;
};

Spare& spare()
{
    // Never destroyed: a buffer may be released while statics are torn down.
    static Spare* s = new Spare;
    return *s;
}

#if defined(__linux__) && defined(MREMAP_FIXED)

void* map(std::size_t size)
{
    // Mapped one large page more than asked, then trimmed to a page boundary
    // on both sides: a large page needs an aligned address.
    void* raw = mmap(nullptr, size + largePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + largePage - 1) & ~std::uintptr_t(largePage - 1);
    if (aligned > start)
        munmap(raw, aligned - start);
    const std::size_t tail = start + largePage - aligned;
    if (tail > 0)
        munmap(reinterpret_cast<void*>(aligned + size), tail);
    void* p = reinterpret_cast<void*>(aligned);
    // Only a wish: a system without large pages keeps ordinary ones.
    madvise(p, size, MADV_HUGEPAGE);
    return p;
}

void unmap(void* p, std::size_t size) noexcept
{
    munmap(p, size);
}

// Moves the pages of [from, from + bytes) to the start of `to`, whose own
// pages there are replaced; nothing is copied.
bool movePages(void* from, std::size_t bytes, void* to) noexcept
{
    return mremap(from, bytes, bytes, MREMAP_MAYMOVE | MREMAP_FIXED, to) != MAP_FAILED;
}

#else

void* map(std::size_t)
{
    throw std::bad_alloc();
}
void unmap(void*, std::size_t) noexcept {}
bool movePages(void*, std::size_t, void*) noexcept
{
    return false;
}

#endif

// The kept blocks are handed back once the program has neither released nor
// taken one for a while: a timer on the program's own thread, restarted at
// each (from another thread, through the program's event loop). Without an
// application nothing is timed; the limit still bounds what is kept.
void touchSpareTimer()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QCoreApplication::closingDown())
        return;
    if (QThread::currentThread() != app->thread()) {
        QMetaObject::invokeMethod(app, [] { touchSpareTimer(); }, Qt::QueuedConnection);
        return;
    }
    static QPointer<QTimer> timer;
    if (!timer) {
        timer = new QTimer(app);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, [] { trim(); });
    }
    timer->start(spareKeptMs.load());
}

// The smallest kept block of at least `size` and at most twice it, taken
// whole.
Block takeSpare(std::size_t size)
{
    Spare& s = spare();
    Block b;
    {
        const std::lock_guard<std::mutex> hold(s.lock);
        const auto it = s.blocks.lower_bound(size);
        // A much larger block is left for a buffer that needs it.
        if (it == s.blocks.end() || it->first / 2 > size)
            return {};
        b = Block{it->second, it->first};
        s.blocks.erase(it);
        s.held -= b.bytes;
    }
    touchSpareTimer();
    return b;
}

} // namespace

Block allocate(std::size_t bytes)
{
    if (!isMapped(bytes))
        return Block{::operator new(bytes), bytes};
    const std::size_t size = rounded(bytes);
    if (Block b = takeSpare(size); b.p)
        return b;
    return Block{map(size), size};
}

Block grow(Block old, std::size_t used, std::size_t bytes)
{
    if (isMapped(old.bytes) && isMapped(bytes)) {
        const std::size_t size = rounded(bytes);
        // Memory kept from an earlier fill is already there: the contents
        // are copied into it.
        if (Block b = takeSpare(size); b.p) {
            std::memcpy(b.p, old.p, used);
            release(old);
            return b;
        }
        // Otherwise the pages move into the new mapping as they are.
        void* to = map(size);
        if (movePages(old.p, old.bytes, to))
            return Block{to, size};
        unmap(to, size);
    }
    const Block b = allocate(bytes);
    if (used > 0)
        std::memcpy(b.p, old.p, used);
    release(old);
    return b;
}

void release(Block b) noexcept
{
    if (!b.p)
        return;
    if (!isMapped(b.bytes)) {
        ::operator delete(b.p, b.bytes);
        return;
    }
    Spare& s = spare();
    {
        const std::lock_guard<std::mutex> hold(s.lock);
        bool kept = false;
        if (s.held + b.bytes <= spareLimit) {
            try {
                s.blocks.emplace(b.bytes, b.p);
                s.held += b.bytes;
                kept = true;
            } catch (...) {
                // No room to note it: it goes back at once.
            }
        }
        if (!kept) {
            unmap(b.p, b.bytes);
            return;
        }
    }
    try {
        touchSpareTimer();
    } catch (...) {
        // Kept untimed: the limit still bounds it.
    }
}

void setSpareKept(int ms)
{
    spareKeptMs = ms;
}

std::size_t spareBytes()
{
    Spare& s = spare();
    const std::lock_guard<std::mutex> hold(s.lock);
    return s.held;
}

void trim() noexcept
{
    std::multimap<std::size_t, void*> blocks;
    {
        Spare& s = spare();
        const std::lock_guard<std::mutex> hold(s.lock);
        blocks.swap(s.blocks);
        s.held = 0;
    }
    for (const auto& [bytes, p] : blocks)
        unmap(p, bytes);
}

} // namespace pv::largebuffer
