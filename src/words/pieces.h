#pragma once
// Building a text from word pieces with a single allocation: the converters
// collect views of constant words (and of the caller's names) and make the
// finished text once. Internal to the words library.
#include <QString>
#include <QStringView>
#include <cstring>
#include <vector>

namespace pv::words::detail {

class Pieces {
public:
    static constexpr int Capacity = 64;

    void add(QStringView piece)
    {
        Q_ASSERT(count_ < Capacity);
        pieces_[count_++] = {piece.utf16(), piece.size()};
        size_ += piece.size();
    }
    bool isEmpty() const { return size_ == 0; }
    int count() const { return count_; }
    // Drops the pieces added after the first `count`.
    void truncate(int count)
    {
        while (count_ > count)
            size_ -= pieces_[--count_].size;
    }
    QString text() const
    {
        QString out(size_, Qt::Uninitialized);
        char16_t* at = reinterpret_cast<char16_t*>(out.data());
        for (int i = 0; i < count_; ++i) {
            copyShort(at, pieces_[i].data, pieces_[i].size);
            at += pieces_[i].size;
        }
        return out;
    }

private:
    // Words are a few characters long, where a library call costs more than
    // the copy: copy in blocks, the last block overlapping the one before.
    static void copyShort(char16_t* to, const char16_t* from, qsizetype n)
    {
        if (n >= 8) {
            qsizetype i = 0;
            for (; i + 8 <= n; i += 8)
                std::memcpy(to + i, from + i, 16);
            if (i < n)
                std::memcpy(to + n - 8, from + n - 8, 16);
        } else if (n >= 4) {
            std::memcpy(to, from, 8);
            std::memcpy(to + n - 4, from + n - 4, 8);
        } else if (n >= 2) {
            std::memcpy(to, from, 4);
            std::memcpy(to + n - 2, from + n - 2, 4);
        } else if (n == 1) {
            *to = *from;
        }
    }

    struct Piece {
        const char16_t* data;
        qsizetype size;
    };
    Piece pieces_[Capacity];   // only the first count_ are set
    int count_ = 0;
    qsizetype size_ = 0;
};

// A table of texts built once, such as the words of every number below a
// thousand, kept in one string.
class TextTable {
public:
    // write(out, i) appends the text of entry i to out.
    template <typename Write>
    TextTable(int count, Write&& write)
    {
        starts_.reserve(size_t(count) + 1);
        for (int i = 0; i < count; ++i) {
            starts_.push_back(text_.size());
            write(text_, i);
        }
        starts_.push_back(text_.size());
    }
    QStringView operator[](int i) const
    {
        return QStringView(text_).sliced(starts_[size_t(i)], starts_[size_t(i) + 1] - starts_[size_t(i)]);
    }

private:
    QString text_;
    std::vector<qsizetype> starts_;
};

} // namespace pv::words::detail
