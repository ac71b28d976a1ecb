/*
 * Supplies the French word tables to the shared group algorithm: wordsInFrench and frenchSmallWord
 * both use one GroupLanguage built on first call, whose tables get proper case when built, while
 * smallWord returns the stored lower-case word.
 */
#include "words/frenchgerman.h"
#include "words/groupwords.h"

namespace pv::words {

namespace {

// The units group word is one blank, which gives the two trailing blanks after the units words.
constexpr detail::GroupVocabulary vocabulary{
    {{}, u"un ", u"deux ", u"trois ", u"quatre ", u"cinq ", u"six ", u"sept ", u"huit ",
     u"neuf ", u"dix ", u"onze ", u"douze ", u"treize ", u"quatorze ", u"quinze ", u"seize ",
     u"dix-sept ", u"dix-huit ", u"dix-neuf "},
    {{}, {}, u"vingt ", u"trente ", u"quarante ", u"cinquante ", u"soixante ",
     u"soixante-dix ", u"quatre-vingts ", u"quatre-vingt-dix "},
    {u"Milliard ", u"Million ", u"Mille ", u" "},
    u"Cent ",
    u"And ",
    u"Cents ",
};

const detail::GroupLanguage& language()
{
    static const detail::GroupLanguage l(vocabulary);
    return l;
}

} // namespace

WordsResult wordsInFrench(const QString& digits)
{
    return language().words(digits);
}

QString frenchSmallWord(const QString& number)
{
    return language().smallWord(number);
}

} // namespace pv::words
