#pragma once
// Helpers shared by the words tests: results shown as plain text so that a
// failing case prints its words with every blank, amounts from their text.
#include <gtest/gtest.h>
#include <ostream>
#include <string>

#include "platform/currency.h"
#include "words/result.h"

namespace pv::words {

inline void PrintTo(Refusal r, std::ostream* os)
{
    static const char* const names[] = {"None", "NotANumber", "Negative", "TooLarge", "NotWhole",
                                        "FractionCarries"};
    *os << names[int(r)];
}

} // namespace pv::words

namespace wordstest {

// The words in quotes, or the refusal, so that blanks show in a failure.
inline std::string shown(const pv::words::WordsResult& r)
{
    if (!r)
        return "refused: " + r.reason().toStdString();
    return "\"" + r.words().toStdString() + "\"";
}

inline std::string quoted(const std::string& words)
{
    return "\"" + words + "\"";
}

// Blanks written as '·' in a case table, for rows full of blanks.
inline std::string dots(std::string s)
{
    const std::string dot = "\u00B7";
    for (size_t at = s.find(dot); at != std::string::npos; at = s.find(dot, at + 1))
        s.replace(at, dot.size(), " ");
    return s;
}

inline pv::Currency money(const char* text)
{
    auto c = pv::Currency::parse(QString::fromUtf8(text));
    if (!c)
        ADD_FAILURE() << "bad amount in the test table: " << text;
    return c.value_or(pv::Currency());
}

} // namespace wordstest
