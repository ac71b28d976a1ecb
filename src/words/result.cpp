/*
 * Maps each refusal kind to a standard English sentence and builds the two kinds of WordsResult: a
 * success carries its words and an empty reason, a refusal carries no words and a reason.
 */
#include "words/result.h"

namespace pv::words {

namespace {

QString standardReason(Refusal why)
{
    switch (why) {
    case Refusal::None:
        break;
    case Refusal::NotANumber:
        return QStringLiteral("The amount is not a number.");
    case Refusal::Negative:
        return QStringLiteral("A negative amount cannot be written in words.");
    case Refusal::TooLarge:
        return QStringLiteral("The amount is too large to be written in words.");
    case Refusal::NotWhole:
        return QStringLiteral("Only a whole number can be written in these words.");
    case Refusal::FractionCarries:
        return QStringLiteral("The fraction rounds up to a whole unit; round the amount first.");
    }
    // Reached for Refusal::None, whose case breaks out of the switch, so an ok result gets no
    // reason text.
    return QString();
}

} // namespace

WordsResult WordsResult::success(QString words)
{
    return WordsResult(Refusal::None, std::move(words), QString());
}

WordsResult WordsResult::refused(Refusal why, QString reason)
{
    Q_ASSERT(why != Refusal::None);
    // Only an empty reason is replaced; a caller's own text, such as the Spanish converter's
    // sentence, is kept as given.
    if (reason.isEmpty())
        reason = standardReason(why);
    return WordsResult(why, QString(), std::move(reason));
}

} // namespace pv::words
