#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/griddata.h"
#include "platform/largebuffer.h"
#include "testenv.h"

namespace lb = pv::largebuffer;
using lb::Buffer;

namespace {

// Values that tell every place apart.
std::uint32_t valueAt(std::size_t i)
{
    return std::uint32_t(i * 2654435761u + 17);
}

// Fills a buffer from nothing to `n` values in pieces of changing sizes (so it
// grows on the heap, into mapped memory and from one mapping to a larger
// one), and checks every value.
void fillAndCheck(Buffer<std::uint32_t>& b, std::size_t n)
{
    std::vector<std::uint32_t> piece;
    std::size_t step = 1;
    while (b.size() < n) {
        const std::size_t take = std::min(step, n - b.size());
        piece.resize(take);
        for (std::size_t k = 0; k < take; ++k)
            piece[k] = valueAt(b.size() + k);
        b.append(piece.data(), take);
        step = step * 3 % 40000 + 1;
    }
    ASSERT_EQ(b.size(), n);
    for (std::size_t i = 0; i < n; ++i)
        ASSERT_EQ(b[i], valueAt(i)) << "at " << i;
}

} // namespace

// Growth keeps every value whichever road it takes: pages moved into a
// larger mapping (nothing kept), or copied into a kept block of an earlier
// buffer (whose old values must not show through).
TEST(LargeBuffer, ValuesSurviveEveryWayOfGrowing)
{
    constexpr std::size_t n = 6'000'000;   // 24 MB
    lb::trim();
    {
        Buffer<std::uint32_t> fresh;
        fillAndCheck(fresh, n);
    }
    EXPECT_GT(lb::spareBytes(), 0u) << "the released buffer is kept";
    {
        // Grows through the kept block.
        Buffer<std::uint32_t> reused;
        reused.resize(n / 2, 7);
        for (std::size_t i = 0; i < n / 2; ++i)
            ASSERT_EQ(reused[i], 7u) << "a kept block's old values show at " << i;
        reused.clear();
        fillAndCheck(reused, n);

        // Inserting and erasing near the front of a mapped buffer.
        reused.insert(1, 99);
        reused.insert(0, 98);
        ASSERT_EQ(reused.size(), n + 2);
        EXPECT_EQ(reused[0], 98u);
        EXPECT_EQ(reused[1], valueAt(0));
        EXPECT_EQ(reused[2], 99u);
        EXPECT_EQ(reused[n + 1], valueAt(n - 1));
        reused.erase(2);
        reused.erase(0);
        for (std::size_t i = 0; i < n; ++i)
            ASSERT_EQ(reused[i], valueAt(i)) << "at " << i;

        const Buffer<std::uint32_t> copy = reused;
        ASSERT_EQ(copy.size(), n);
        EXPECT_NE(copy.data(), reused.data());
        EXPECT_EQ(copy[n - 1], valueAt(n - 1));

        const std::size_t room = reused.capacity();
        reused.clear();
        EXPECT_EQ(reused.capacity(), room) << "clearing keeps the room for the next fill";
        reused.resize(3, 5);
        EXPECT_EQ(reused[2], 5u);
    }
    {
        // Small buffers stay on the heap and behave alike.
        Buffer<std::uint32_t> small;
        fillAndCheck(small, 1000);
        small.insert(1000, 1);
        EXPECT_EQ(small[1000], 1u);
        small.erase(0);
        EXPECT_EQ(small[0], valueAt(1));
    }
}

// A released block is what the next buffer of its size gets; what is kept is
// bounded, and handed back to the system a while after the last release.
TEST(LargeBuffer, KeptBlocksAreReusedBoundedAndHandedBack)
{
    lb::trim();
    ASSERT_EQ(lb::spareBytes(), 0u);
    const void* first = nullptr;
    {
        Buffer<char> b;
        b.resize(3 << 20);
        first = b.data();
    }
    EXPECT_EQ(lb::spareBytes(), std::size_t(4) << 20) << "3 MB is kept as two whole large pages";
    {
        Buffer<char> b;
        b.resize(3 << 20);
        EXPECT_EQ(b.data(), first) << "the kept block is taken again";
        EXPECT_EQ(lb::spareBytes(), 0u);
    }
    {
        // Reserved, not touched: 40 blocks of 16 MB, more than is ever kept.
        std::vector<std::unique_ptr<Buffer<char>>> many;
        for (int i = 0; i < 40; ++i) {
            many.push_back(std::make_unique<Buffer<char>>());
            many.back()->reserve(std::size_t(16) << 20);
        }
    }
    EXPECT_LE(lb::spareBytes(), std::size_t(256) << 20);
    EXPECT_GE(lb::spareBytes(), std::size_t(240) << 20);
    lb::trim();
    {
        // A much larger kept block is not spent on a small buffer.
        { Buffer<char> big; big.reserve(std::size_t(16) << 20); }
        Buffer<char> b;
        b.resize(lb::threshold);
        EXPECT_EQ(b.capacity(), lb::largePage);
        EXPECT_EQ(lb::spareBytes(), std::size_t(16) << 20);
    }

    lb::setSpareKept(50);
    { Buffer<char> b; b.resize(lb::threshold); }
    EXPECT_TRUE(QTest::qWaitFor([] { return lb::spareBytes() == 0; }, pvtest::patienceMs))
        << "kept blocks are handed back once the program stops using them";
    lb::setSpareKept(120 * 1000);
}

// A grid of hundreds of thousands of rows (its buffers mapped) keeps every
// text through a fill, a refill with other lengths after clearing, rows
// inserted and removed in the middle, and a shrink and regrowth.
TEST(LargeBuffer, LargeGridsKeepTheirTexts)
{
    constexpr int n = 300'000;
    auto text = [](int r, int c, int round) {
        return QString::number(r) + QString(c + round, QLatin1Char('x'));
    };
    pv::GridData d;
    d.setCols(3);
    std::vector<int> rowOf;   // which filled row each grid row shows
    for (int round = 0; round < 2; ++round) {
        d.clear();
        d.setRows(1);
        for (int r = 1; r <= n; ++r) {
            if (r >= d.rows())
                d.setRows(d.rows() * 2);
            for (int c = 0; c < 3; ++c)
                d.setText(r, c, text(r, c, round * 5));
        }
        d.setRows(n + 1);
        rowOf.assign(size_t(n) + 1, 0);
        for (int r = 0; r <= n; ++r)
            rowOf[size_t(r)] = r;
        for (int r = 1; r <= n; r += 997)
            ASSERT_EQ(d.text(r, 2), text(r, 2, round * 5)) << "round " << round << " row " << r;
    }
    ASSERT_TRUE(d.addItem(QStringLiteral("a\tb\tc"), n / 2));
    rowOf.insert(rowOf.begin() + n / 2, -1);
    ASSERT_TRUE(d.removeItem(10));
    rowOf.erase(rowOf.begin() + 10);
    d.setRows(n / 3);
    rowOf.resize(size_t(n / 3));
    d.setRows(n);
    rowOf.resize(size_t(n), -2);
    ASSERT_EQ(d.rows(), int(rowOf.size()));
    for (int r = 1; r < d.rows(); ++r) {
        const int was = rowOf[size_t(r)];
        const QString want = was == -1 ? QStringLiteral("c") : was == -2 ? QString() : text(was, 2, 5);
        ASSERT_EQ(d.text(r, 2), want) << "row " << r;
    }
}
