// The words and figures of a cheque, composed without a window: every words
// language, the symbol, the fraction word, two and three decimals, capitals,
// block style, the numbering style without separators, the refusals, and the
// measured fittings with a fixed width per character.
#include <gtest/gtest.h>

#include "chequewindow/chequewords.h"
#include "core/session.h"
#include "qstringprint.h"

using namespace pv;
using namespace pv::cheque;

namespace {

// Renders an outcome as one string, so a failure shows the figures and words, or the refusal, in a
// single message.
std::string shown(const WordsOutcome& o)
{
    if (!o.words)
        return "refused: " + o.refusal.toStdString();
    // Figures in brackets, then the words in quotes. expected() builds the same shape.
    return "[" + o.words->figures.toStdString() + "] \"" + o.words->text.toStdString() + "\"";
}

std::string expected(const char* figures, const char* text)
{
    return std::string("[") + figures + "] \"" + text + "\"";
}

// An account of the Emirates: symbol "#", currency name "Dirhams", "Fils".
WordsStyle dirhams()
{
    // Only symbol, currency name and fraction word are set. The language keeps its default, and
    // the English test relies on that default giving English words.
    WordsStyle s;
    s.symbol = QStringLiteral("#");
    s.currencyName = QStringLiteral("Dirhams");
    s.fractionWord = QStringLiteral("Fils");
    return s;
}

// A hundred twips per character.
double perChar(const QString& s)
{
    // A fixed width per character makes the fitting arithmetic exact: "ACME" measures 400.
    return 100.0 * double(s.size());
}

} // namespace

TEST(ChequeWords, EnglishWordsAndFigures)
{
    struct Case {
        const char* amount;
        const char* subUnits;
        const char* fraction;
        bool capitals;
        const char* figures;
        const char* text;
    };
    // The English text puts two blanks after "and". It ends " Only *******", but "Only*******"
    // with no blank when a fraction of thousandths is named, as in 12.5 with sub-units 1000.
    const Case cases[] = {
        {"1234.5", "100", "Fils", false, "#1,234.50",
         "Dirhams One Thousand Two Hundred Thirty Four and  Fifty Fils Only *******"},
        {"1234", "100", "Fils", false, "#1,234.00", "Dirhams One Thousand Two Hundred Thirty Four Only *******"},
        {"999.99", "100", "Fils", false, "#999.99",
         "Dirhams Nine Hundred Ninety Nine and  Ninety Nine Fils Only *******"},
        {"1000", "100", "Fils", false, "#1,000.00", "Dirhams One Thousand Only *******"},
        {"0.05", "100", "Fils", false, "#0.05", "Dirhams Zero and  Five Fils Only *******"},
        {"#1,234.5", "100", "Fils", true, "#1,234.50",
         "DIRHAMS ONE THOUSAND TWO HUNDRED THIRTY FOUR AND  FIFTY FILS ONLY *******"},
        // three decimals: sub-units of a thousandth, " Only***"
        {"12.5", "1000", "Fils", false, "#12.500", "Dirhams Twelve and  Five Hundred Fils Only*******"},
        {"1234", "1000", "Fils", false, "#1,234.000", "Dirhams One Thousand Two Hundred Thirty Four Only *******"},
        {"7.005", "1000", "Fils", false, "#7.005", "Dirhams Seven and  Five Fils Only*******"},
        // "Automatic" and "00/100" read as "Fils"
        {"3.25", "100", "Automatic", false, "#3.25", "Dirhams Three and  Twenty Five Fils Only *******"},
        {"3.25", "100", "00/100", false, "#3.25", "Dirhams Three and  Twenty Five Fils Only *******"},
        // rounded half away from zero: figures and words name the same amount
        {"1.005", "100", "Fils", false, "#1.01", "Dirhams One and  One Fils Only *******"},
        {"2.675", "100", "Fils", false, "#2.68", "Dirhams Two and  Sixty Eight Fils Only *******"},
        {"1.995", "100", "Fils", false, "#2.00", "Dirhams Two Only *******"},
        {"12.3456", "1000", "Fils", false, "#12.346", "Dirhams Twelve and  Three Hundred Forty Six Fils Only*******"},
        // figures left by an earlier conversion read as their amount
        {"   #1,234 .      50", "100", "Fils", false, "#1,234.50",
         "Dirhams One Thousand Two Hundred Thirty Four and  Fifty Fils Only *******"},
        {"#1,234#", "100", "Fils", false, "#1,234.00", "Dirhams One Thousand Two Hundred Thirty Four Only *******"},
    };
    for (const Case& c : cases) {
        WordsStyle s = dirhams();
        s.subUnits = c.subUnits;
        s.fractionWord = c.fraction;
        s.capitals = c.capitals;
        const WordsOutcome o = composeWords(c.amount, s);
        EXPECT_EQ(shown(o), expected(c.figures, c.text)) << c.amount;
        if (o.words) {
            // Whatever the style asked for, "Automatic" and "00/100" included, the outcome's
            // fraction word is "Fils".
            EXPECT_EQ(o.words->fractionWord, "Fils") << c.amount;
        }
    }
}

TEST(ChequeWords, IndianAccountWithoutSeparators)
{
    WordsStyle s;
    s.symbol = QStringLiteral("Rs.");
    s.currencyName = QStringLiteral("Rupees");
    s.fractionWord = QStringLiteral("Paisa");
    // Style "A" writes the figures without separators and still reads the grouping typed in,
    // 1,23,456.75 here.
    s.numberStyle = QStringLiteral("A");
    EXPECT_EQ(shown(composeWords("1,23,456.75", s)),
              expected("Rs.123456.75",
                       "Rupees One Hundred Twenty Three Thousand Four Hundred Fifty Six and  Seventy Five Paisa Only "
                       "*******"));
    // The symbol before the amount is ignored when reading. The words count in millions, not in
    // the grouping typed.
    EXPECT_EQ(shown(composeWords("Rs.12,00,000", s)), expected("Rs.1200000.00", "Rupees One Million Two Hundred Thousand Only *******"));
    s.numberStyle = QStringLiteral("E");
    // Style "E" groups the same amount in threes.
    EXPECT_EQ(composeWords("1200000", s).words->figures, "Rs.1,200,000.00");
}

TEST(ChequeWords, BlockStyleEndsWithTheSymbol)
{
    struct Case { const char* amount; const char* subUnits; const char* numberStyle; const char* figures; };
    const Case cases[] = {
        {"1234", "100", "E", "#1,234#"},
        {"1234.5", "100", "E", "#1,234.50#"},
        {"1234", "1000", "E", "#1,234#"},
        {"1234.25", "1000", "E", "#1,234.250#"},
        {"999", "100", "E", "#999#"},
        {"1234.5", "100", "A", "#1234.50#"},
        {"1234567", "100", "A", "#1234567#"},
    };
    for (const Case& c : cases) {
        WordsStyle s = dirhams();
        s.block = QStringLiteral("1");
        s.subUnits = c.subUnits;
        s.numberStyle = c.numberStyle;
        const WordsOutcome o = composeWords(c.amount, s);
        ASSERT_TRUE(o.words) << c.amount;
        EXPECT_EQ(o.words->figures, c.figures) << c.amount;
        // and the figures read back as the amount the words name
        EXPECT_EQ(figuresAmount(o.words->figures, s.symbol), o.words->amount) << c.amount;
    }
}

TEST(ChequeWords, EveryOtherLanguage)
{
    struct Case {
        const char* language;
        const char* amount;
        const char* subUnits;
        bool capitals;
        const char* text;
    };
    // These languages write no currency name of their own and show the sub-units as -NN/100 or
    // -NNN/1000. Russian names rubles and kopecks itself, always with two kopeck digits: 1.125
    // rounds to 13 kopecks, and 5.250 at thousandths gives 25.
    const Case cases[] = {
        {"French", "1234.50", "100", false, "Un Mille Deux Cent Trente Quatre  -50/100 *******"},
        {"French", "1234", "100", false, "Un Mille Deux Cent Trente Quatre  *******"},
        {"French", "12.5", "1000", false, "Douze  -500/1000 *******"},
        {"French", "0.75", "100", false, "-75/100 *******"},
        {"German", "1234.50", "100", false, "Eins Tausend Zwei Hundert Dreißig Vier  -50/100 *******"},
        {"German", "12", "100", true, "ZWÖLF  *******"},
        {"Portuguese", "2.75", "100", false, "Dois -75/100 *******"},
        {"Portuguese", "1001", "100", false, " Mil e Um *******"},
        {"Spanish", "1234.50", "100", false, "Mil Doscientos Treinta y Cuatro   -50/100 *******"},
        {"Spanish", "2500", "1000", false, "Dos Mil Quinientos    *******"},
        {"Russian", "1234.56", "100", false, "Одна тысяча двести тридцать четыре рубля 56 копеек****"},
        {"Russian", "1234", "100", false, "Одна тысяча двести тридцать четыре рубля 00 копеек*******"},
        {"Russian", "21.01", "100", true, "ДВАДЦАТЬ ОДИН РУБЛЬ 01 КОПЕЙКА****"},
        {"Russian", "1.125", "100", false, "Один рубль 13 копеек****"},
        {"Russian", "5.250", "1000", false, "Пять рублей 25 копеек****"},
        // a language without a converter: the sub-units alone
        {"Klingon", "12.50", "100", false, "-50/100 *******"},
    };
    for (const Case& c : cases) {
        WordsStyle s;
        s.language = c.language;
        s.subUnits = c.subUnits;
        s.symbol = QStringLiteral("#");
        s.capitals = c.capitals;
        // The Russian cases rely on this keyword for the ruble and kopeck wording.
        s.russianKeyword = QStringLiteral("руб");
        const WordsOutcome o = composeWords(c.amount, s);
        ASSERT_TRUE(o.words) << c.language << " " << c.amount << ": " << o.refusal.toStdString();
        EXPECT_EQ(o.words->text.toStdString(), c.text) << c.language << " " << c.amount;
        // Only the Arabic converter sets the arabic flag.
        EXPECT_FALSE(o.words->arabic);
    }
    // the currency name stands directly before the words
    WordsStyle s;
    s.language = QStringLiteral("French");
    s.currencyName = QStringLiteral("Euros ");
    // The name is put in front as given, its own trailing blank included.
    EXPECT_EQ(composeWords("12", s).words->text, "Euros Douze  *******");
}

TEST(ChequeWords, ArabicWordsComeFromTheArabicConverterAlone)
{
    // With the two session unit words empty, the converter uses its own words for dirhams and
    // fils.
    session().acctAr1.clear();
    session().acctAr2.clear();
    WordsStyle s = dirhams();
    s.language = QStringLiteral("Arabic");
    // Capitals are asked for; the expected Arabic texts are what the converter writes anyway.
    s.capitals = true;
    struct Case { const char* amount; const char* subUnits; const char* figures; const char* text; };
    const Case cases[] = {
        {"1234.5", "100", "#1,234.50", "الف ومئتان واربعة وثلاثون درهم وخمسون فلس فقط لا غير "},
        {"1234", "100", "#1,234.00", "الف ومئتان واربعة وثلاثون درهم فقط لا غير"},
        {"1234.5", "1000", "#1,234.500", "الف ومئتان واربعة وثلاثون درهم وخمسمائة فلس فقط لا غير "},
        {"#2,000,000.25", "100", "#2,000,000.25", "مليونان درهم وخمسة وعشرون فلس فقط لا غير "},
    };
    for (const Case& c : cases) {
        s.subUnits = c.subUnits;
        const WordsOutcome o = composeWords(c.amount, s);
        EXPECT_EQ(shown(o), expected(c.figures, c.text)) << c.amount;
        ASSERT_TRUE(o.words);
        EXPECT_TRUE(o.words->arabic);
    }
    // Once set, the session's unit words replace the converter's own, leading blank included.
    session().acctAr1 = QStringLiteral(" ريال");
    session().acctAr2 = QStringLiteral(" هللة");
    s.subUnits = QStringLiteral("100");
    EXPECT_EQ(composeWords("1001.05", s).words->text, "الف وواحد ريال وخمسة هللة فقط لا غير ");
}

TEST(ChequeWords, RefusedAmounts)
{
    struct Case { const char* language; const char* amount; const char* subUnits; QString refusal; };
    // The checks apply to every language: only digits, one point, a leading symbol and blanks
    // around the number. Commas must stand between groups of exactly three digits, so 1,50, 12,5
    // and the Indian 12,34,56 are all refused.
    const Case cases[] = {
        {"English", "", "100", amountNotNumeric()},
        {"English", "abc", "100", amountNotNumeric()},
        {"English", "12a", "100", amountNotNumeric()},
        {"English", "1.2.3", "100", amountNotNumeric()},
        // separators only between groups of three, blanks only around the number
        {"English", "1,50", "100", amountNotNumeric()},
        {"English", "1,2,3", "100", amountNotNumeric()},
        {"English", "12,34,56", "100", amountNotNumeric()},
        {"English", "1,2345", "100", amountNotNumeric()},
        {"English", "12,5", "100", amountNotNumeric()},
        {"English", "1.234,56", "100", amountNotNumeric()},
        // a comma beside a grouping space: no keyboard groups with both
        {"English", "1\u00A0234,567", "100", amountNotNumeric()},
        {"English", "1\u202F234,567", "100", amountNotNumeric()},
        {"English", ",123", "100", amountNotNumeric()},
        {"English", "1 2 3", "100", amountNotNumeric()},
        {"English", "1\t2", "100", amountNotNumeric()},
        {"English", "#1 #2", "100", amountNotNumeric()},
        {"English", "0", "100", amountNotPositive()},
        {"English", "#0.00", "100", amountNotPositive()},
        {"English", "0.004", "100", amountNotPositive()},
        {"English", "0.0004", "1000", amountNotPositive()},
        {"English", "-5", "100", amountNotPositive()},
        {"English", "#-1,234.50", "100", amountNotPositive()},
        // beyond what the amount can hold, or what the words can name
        {"English", "123456789012345", "100", amountTooLarge()},
        {"English", "99,999,999,999,999.995", "100", amountTooLarge()},   // rounds past fourteen digits
        {"French", "1000000000000", "100", "The amount is too large to be written in words."},
        {"German", "9999999999999", "100", "The amount is too large to be written in words."},
        {"Spanish", "1000000000", "100", "La cantidad es muy grande (>999999999.xx)"},
        {"Arabic", "1000000000000", "100", "The amount is too large to be written in words."},
        {"Russian", "1000000000000", "100", "The amount is too large to be written in words."},
        // Russian words end in kopecks: a third decimal would be lost
        {"Russian", "1.235", "1000", amountBeyondKopecks()},
    };
    for (const Case& c : cases) {
        WordsStyle s = dirhams();
        s.language = c.language;
        s.subUnits = c.subUnits;
        const WordsOutcome o = composeWords(c.amount, s);
        EXPECT_FALSE(o.words) << c.language << " " << c.amount << " gave " << shown(o);
        EXPECT_EQ(o.refusal, c.refusal) << c.language << " " << c.amount;
    }
    // the largest amounts each language names are written
    for (const auto& [language, amount] : {std::pair{"English", "99,999,999,999,999.99"}, {"French", "999999999999.99"},
                                           {"Spanish", "999999999.99"}, {"Arabic", "999999999999.99"},
                                           {"Russian", "999999999999.99"}, {"Portuguese", "99999999999999.99"}}) {
        WordsStyle s = dirhams();
        s.language = language;
        EXPECT_TRUE(composeWords(amount, s).words) << language << " " << amount;
    }
}

TEST(ChequeWords, FiguresReadBack)
{
    // strict is figuresAmount, which gives nullopt for anything it cannot read in full. leading is
    // leadingAmount, which reads as much as it can and gives 0 when nothing reads.
    struct Case { const char* figures; const char* symbol; std::optional<const char*> strict; const char* leading; };
    const Case cases[] = {
        {"#1,234.50", "#", "1234.50", "1234.50"},
        {"   #1,234 .      50", "#", "1234.50", "1234.50"},
        {"#1,234#", "#", "1234", "1234"},
        {"Rs.1234.50", "Rs.", "1234.50", "1234.50"},
        {" 12 ", "", "12", "12"},
        {"12abc", "#", std::nullopt, "12"},
        {"abc", "#", std::nullopt, "0"},
        {"", "#", std::nullopt, "0"},
        {"-3.5", "#", "-3.5", "-3.5"},
        {"\t1,234,567.5 ", "", "1234567.5", "1234567.5"},
        {"1,50", "", std::nullopt, "150"},
        {"1 2 3", "", std::nullopt, "123"},
        // the digits and separators of other scripts, as they read
        {"#١٬٢٣٤٫٥", "#", "1234.5", "1234.5"},
        {"１２３．４５", "", "123.45", "123.45"},
        {"𝟙𝟚", "", "12", "12"},
        {"١٬٥", "", std::nullopt, "0"},   // a separator where it means nothing
    };
    for (const Case& c : cases) {
        const auto strict = figuresAmount(c.figures, c.symbol);
        if (c.strict) {
            ASSERT_TRUE(strict) << c.figures;
            EXPECT_EQ(*strict, *Currency::parse(*c.strict)) << c.figures;
        } else {
            EXPECT_FALSE(strict) << c.figures;
        }
        EXPECT_EQ(leadingAmount(c.figures, c.symbol), *Currency::parse(c.leading)) << c.figures;
    }
}

TEST(ChequeWords, WordsLinesFromWrappedLines)
{
    // The first wrapped line gets a trailing blank. With one line the second is empty.
    EXPECT_EQ(fillWordsLines({"One line"}).line1, "One line ");
    EXPECT_EQ(fillWordsLines({"One line"}).line2, "");
    const WordsLines three = fillWordsLines({"First", "Second", "Third"});
    EXPECT_EQ(three.line1, "First ");
    // Every later line is written as blank, line, blank, and they are joined: " Second " + " Third
    // ".
    EXPECT_EQ(three.line2, " Second  Third ");
}

TEST(ChequeWords, RightAlignedFigures)
{
    struct Case { const char* figures; double box; const char* text; std::optional<double> separator; };
    // At 100 twips per character, separatorOffset is the width up to and including the point. "
    // #1,234 ." is 10 characters, so 1000. In the box of 1000 the text is wider than the box and
    // gets no leading blanks, so the offset is 800.
    const Case cases[] = {
        {"#1,234.50", 2000, "  #1,234 .      50", 1000},
        {"#1,234.50", 1000, "#1,234 .      50", 800},
        {"#1,234.500", 2100, "  #1,234 .      500", 1000},
        // block style without sub-units: no point, no separator, no blanks
        {"#1,234#", 2000, "#1,234#", std::nullopt},
    };
    for (const Case& c : cases) {
        const AlignedFigures a = rightAlignFigures(c.figures, c.box, perChar);
        EXPECT_EQ(a.text, c.text) << c.figures;
        EXPECT_EQ(a.separatorOffset, c.separator) << c.figures;
    }
}

TEST(ChequeWords, FillInFrontAndFittedPayee)
{
    // Blanks go in front while the width plus the 600 reserved still fits 1500. Five blanks give
    // 900 + 600 = 1500, and a sixth would make 1600.
    EXPECT_EQ(fillInFront("ACME", ' ', 600, 1500, perChar), "     ACME");
    // Already 400 + 600 = 1000, so one blank more would pass the box.
    EXPECT_EQ(fillInFront("ACME", ' ', 600, 1000, perChar), "ACME");
    // Three stars make 800 + 400 = 1200. A fourth would make 1300.
    EXPECT_EQ(fillInFront("words", '*', 400, 1200, perChar), "***words");
    // a fill that does not widen the text ends the filling
    EXPECT_EQ(fillInFront("ACME", ' ', 0, 5000, [](const QString& s) { return 100.0 * s.trimmed().size(); }), "ACME");

    auto at = [](double points) { return points * 100; };
    // The width at p points is p * 100, so a 12-point text fits 1200 as it is and fits 800 at 8
    // points.
    EXPECT_EQ(fittedPoints(12, 1200, at), 12);
    EXPECT_EQ(fittedPoints(12, 800, at), 8);
    // Nothing fits 100 twips. From 12 the size stops at 6, while starting at 6 or 5 it goes one
    // point lower.
    EXPECT_EQ(fittedPoints(12, 100, at), 6);
    EXPECT_EQ(fittedPoints(6, 100, at), 5);
    EXPECT_EQ(fittedPoints(5, 100, at), 4);
}
