#pragma once
// Memory for buffers that grow to megabytes while a window fills (a grid's
// column texts and cell places at hundreds of thousands of rows). Filling
// such buffers into fresh memory cost more than the filling itself: every
// new 4 KB page is a page fault and a page the system clears, and a buffer
// grown by doubling copies itself and touches twice its size. So:
// - a buffer of 256 KB or more is mapped on its own, in whole 2 MB units
//   aligned to them and marked for the system's large pages where it has
//   them (one fault for 2 MB instead of 512; a grid of fewer than some ten
//   thousand rows never comes here);
// - such a buffer grows by moving its pages into the larger mapping, not by
//   copying them;
// - a released one is kept (up to 256 MB in all) for the next such buffer
//   and handed back to the system once none has been released or taken for
//   two minutes: a grid filled again soon after its window was closed and
//   opened reuses the memory of the last fill as it is (so does a window's
//   first fill after a login, whose grid was filled once in the background
//   for it).
// Smaller buffers come from the heap as usual.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace pv::largebuffer {

// Buffers of this size or more are mapped on their own, in whole large
// pages, and kept for reuse.
inline constexpr std::size_t threshold = std::size_t(256) << 10;
inline constexpr std::size_t largePage = std::size_t(2) << 20;

// Memory handed out: `bytes` is at least what was asked for (a kept block
// may be larger) and is what the block is released with.
struct Block {
    void* p = nullptr;
    std::size_t bytes = 0;
};

// Throw std::bad_alloc when the memory is not there.
Block allocate(std::size_t bytes);
// A block of at least `bytes` holding the first `used` bytes of `old`,
// which is released (or moved) by it.
Block grow(Block old, std::size_t used, std::size_t bytes);
void release(Block b) noexcept;

// What released blocks hold for reuse, in bytes.
std::size_t spareBytes();
// Hands every kept block back to the system.
void trim() noexcept;
// How long kept blocks stay after the last release or reuse (two minutes
// unless set).
void setSpareKept(int ms);

// A growable array of plain values (copied as bytes) in such memory.
template <class T>
class Buffer {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>, "plain values only");
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "a type of ordinary alignment");

public:
    Buffer() noexcept = default;
    Buffer(const Buffer& o) { append(o.data(), o.size_); }
    Buffer(Buffer&& o) noexcept { swap(o); }
    Buffer& operator=(Buffer o) noexcept
    {
        swap(o);
        return *this;
    }
    ~Buffer() { largebuffer::release(block_); }
    void swap(Buffer& o) noexcept
    {
        std::swap(block_, o.block_);
        std::swap(size_, o.size_);
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::size_t capacity() const { return block_.bytes / sizeof(T); }
    T* data() { return static_cast<T*>(block_.p); }
    const T* data() const { return static_cast<const T*>(block_.p); }
    T& operator[](std::size_t i) { return data()[i]; }
    const T& operator[](std::size_t i) const { return data()[i]; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size_; }

    // Emptied; the room stays for the next fill.
    void clear() { size_ = 0; }
    void reserve(std::size_t n)
    {
        if (n <= capacity())
            return;
        if (n > std::size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        block_ = block_.p ? largebuffer::grow(block_, size_ * sizeof(T), n * sizeof(T))
                          : largebuffer::allocate(n * sizeof(T));
    }
    // New places take `fill`.
    void resize(std::size_t n, const T& fill = T{})
    {
        if (n > size_) {
            const T value = fill;   // `fill` may lie in the room that moves
            room(n);
            std::fill(data() + size_, data() + n, value);
        }
        size_ = n;
    }
    void assign(std::size_t n, const T& fill)
    {
        size_ = 0;
        resize(n, fill);
    }
    // `from` must not lie in this buffer.
    void append(const T* from, std::size_t n)
    {
        if (n == 0)
            return;
        room(size_ + n);
        std::memcpy(static_cast<void*>(data() + size_), from, n * sizeof(T));
        size_ += n;
    }
    void insert(std::size_t at, const T& v)
    {
        const T copy = v;
        room(size_ + 1);
        std::memmove(static_cast<void*>(data() + at + 1), data() + at, (size_ - at) * sizeof(T));
        data()[at] = copy;
        ++size_;
    }
    void erase(std::size_t at)
    {
        std::memmove(static_cast<void*>(data() + at), data() + at + 1, (size_ - at - 1) * sizeof(T));
        --size_;
    }

private:
    // Room for n, doubling, so that a buffer filled a value at a time grows
    // a bounded number of times.
    void room(std::size_t n)
    {
        if (n > capacity())
            reserve(std::max(n, capacity() * 2));
    }
    Block block_;
    std::size_t size_ = 0;
};

} // namespace pv::largebuffer
