#pragma once
// The one algorithm behind the French and German words: four groups of three
// digits, each written word by word from a small table, followed by its group
// word, and the whole text put into proper case. Internal to the words
// library; each language supplies its vocabulary.
#include <QString>
#include <QStringView>

#include "words/pieces.h"
#include "words/result.h"

namespace pv::words::detail {

struct GroupVocabulary {
    // Words of 1..19 and of the tens 20..90 (index 2..9), each with a
    // trailing blank, in the case the tables are kept in.
    QStringView small[20];
    QStringView tens[10];
    QStringView groupWords[4];   // billions, millions, thousands, units
    QStringView hundred;
    QStringView beforeFraction;
    QStringView afterFraction;
};

class GroupLanguage {
public:
    explicit GroupLanguage(const GroupVocabulary& vocabulary);

    WordsResult words(QStringView digits) const;
    // The small word of the value a text holds, in its stored case, or the
    // empty text.
    QString smallWord(const QString& number) const;

private:
    const GroupVocabulary& vocabulary_;
    // Every word begins a new word of the text, so proper case can be given
    // to each piece once, when the tables are built.
    TextTable groups_;   // 0..999: the words of a group, hundreds and tens
    TextTable fixed_;    // the four group words, then the words around a fraction
};

} // namespace pv::words::detail
