#pragma once
// What every amount-in-words converter answers: the finished words, or a
// refusal saying why the amount could not be written.
//
// A refused conversion carries no words at all. The caller keeps the words it
// had before (wordsOr() does exactly that) and may show reason() to the user;
// it never puts a refusal on a cheque. Words are returned exactly as they are
// to be printed, blanks included, because callers glue their own texts (the
// currency name, "and ", the fraction) directly onto them.
#include <QString>

namespace pv::words {

enum class Refusal {
    None,             // not refused
    NotANumber,       // the text holds no number where one is expected
    Negative,         // a negative amount where the words cannot say so
    TooLarge,         // beyond the largest amount the converter can name
    NotWhole,         // a fraction given to a converter of whole numbers
    FractionCarries,  // the sub-units round up to a whole unit
};

class WordsResult {
public:
    static WordsResult success(QString words);
    // reason defaults to a standard English sentence for the kind.
    static WordsResult refused(Refusal why, QString reason = QString());

    bool ok() const noexcept { return why_ == Refusal::None; }
    explicit operator bool() const noexcept { return ok(); }
    Refusal refusal() const noexcept { return why_; }

    // The words; empty when refused.
    const QString& words() const noexcept { return text_; }
    // Why the amount was refused; empty when ok.
    const QString& reason() const noexcept { return reason_; }
    // The words, or `kept` (the caller's previous words) when refused.
    QString wordsOr(const QString& kept) const { return ok() ? text_ : kept; }

private:
    WordsResult(Refusal why, QString text, QString reason)
        : why_(why), text_(std::move(text)), reason_(std::move(reason)) {}

    Refusal why_ = Refusal::None;
    QString text_;
    QString reason_;
};

} // namespace pv::words
