/*
 * Supplies the German word tables to the shared group algorithm; wordsInGerman and germanSmallWord
 * share one GroupLanguage built on first call.
 */
#include "words/frenchgerman.h"
#include "words/groupwords.h"

namespace pv::words {

namespace {

// Lower-case entries such as "tausend " are capitalised when the tables are built, but
// germanSmallWord returns them as stored ("eins ").
constexpr detail::GroupVocabulary vocabulary{
    {{}, u"eins ", u"zwei ", u"drei ", u"vier ", u"fünf ", u"sechs ", u"sieben ", u"acht ",
     u"neun ", u"zehn ", u"elf ", u"zwölf ", u"dreizehn ", u"vierzehn ", u"fünfzehn ",
     u"sechzehn ", u"siebzehn ", u"achtzehn ", u"neunzehn "},
    {{}, {}, u"zwanzig ", u"dreißig ", u"vierzig ", u"fünfzig ", u"sechzig ", u"siebzig ",
     u"achtzig ", u"neunzig "},
    {u"Milliarde ", u"Million ", u"tausend ", u" "},
    u"hundert ",
    u"And ",
    u"Cents ",
};

const detail::GroupLanguage& language()
{
    static const detail::GroupLanguage l(vocabulary);
    return l;
}

} // namespace

WordsResult wordsInGerman(const QString& digits)
{
    return language().words(digits);
}

QString germanSmallWord(const QString& number)
{
    return language().smallWord(number);
}

} // namespace pv::words
