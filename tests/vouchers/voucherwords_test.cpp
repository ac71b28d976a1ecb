// The amount of a printed voucher in figures and in words.
#include <gtest/gtest.h>

#include "vouchers/voucherwords.h"

using namespace pv;
using namespace pv::vouchers;

namespace {

// Dereferences the parse result without checking it, so every amount in these tables must parse; a
// bad entry gets no readable failure report, unlike wordstest::money.
Currency money(const char* text)
{
    return *Currency::parse(QString::fromLatin1(text));
}

// The flag chooses three decimals instead of two, and the whole part always gets comma separators:
// "1234.5" becomes "1,234.50", or "1,234.500" with the flag set.
TEST(VoucherWords, Figures)
{
    struct Case {
        const char* amount;
        bool thousand;
        const char* figures;
    };
    const Case cases[] = {
        {"0", false, "0.00"},          {"999.99", false, "999.99"},      {"1000", false, "1,000.00"},
        {"1234.5", false, "1,234.50"}, {"12.5", true, "12.500"},         {"1234.5", true, "1,234.500"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(voucherFigures(money(c.amount), c.thousand), c.figures) << c.amount;
}

// English puts one blank before the words and " ***" at the end, and adds " - NN/100" only for a
// non-zero fraction, so "1000" gives " One Thousand ***". With the flag the fraction becomes
// 500/1000. A language name that does not match exactly gives no whole-unit words, so "12.75" in
// "Klingon" keeps only its fraction part.
TEST(VoucherWords, WordsOfAVoucherByLanguage)
{
    struct Case {
        const char* amount;
        bool thousand;
        const char* language;
        QString words;
    };
    const Case cases[] = {
        {"123.50", false, "English", " One Hundred Twenty Three - 50/100 ***"},
        {"1000", false, "English", " One Thousand ***"},
        {"0", false, "English", " Zero ***"},
        {"12.5", true, "English", " Twelve - 500/1000 ***"},
        {"12.75", false, "Klingon", "- 75/100 ***"},
        {"12", false, "english", "***"},   // the language is compared exactly
        // the words of the whole units only: the sub-units follow once
        {"123.50", false, "Russian", "Сто двадцать три - 50/100 ***"},
        {"2000", false, "Russian", "Две тысячи ***"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(voucherWords(money(c.amount), c.thousand, QString::fromLatin1(c.language)).words(), c.words)
            << c.amount;
    // Arabic: the converter's whole text, nothing added.
    const QString arabic = voucherWords(money("12.5"), false, QStringLiteral("Arabic")).words();
    // Arabic is only checked as non-empty and without the stars, because its whole text comes from
    // the Arabic converter.
    EXPECT_FALSE(arabic.isEmpty());
    EXPECT_FALSE(arabic.contains(QStringLiteral("***")));
}

// Under code "E" the fraction is always written, even as 00/100, after two blanks and before
// "Only". Code "A" uses Indian numbering and has no "/100" part.
TEST(VoucherWords, WordsOfAChequeAndVoucher)
{
    EXPECT_EQ(chequeVoucherWords(money("123.50"), false, QStringLiteral("E")).words(),
              " One Hundred Twenty Three  50/100 Only");
    EXPECT_EQ(chequeVoucherWords(money("0"), false, QStringLiteral("E")).words(), " Zero  00/100 Only");
    const QString rupees = chequeVoucherWords(money("150000"), false, QStringLiteral("A")).words();
    EXPECT_TRUE(rupees.contains(QStringLiteral("Lakh"))) << rupees.toStdString();
    EXPECT_FALSE(rupees.contains(QStringLiteral("/100")));
}

// An amount the words language cannot name gives no words at all, never
// the sub-units alone: the print is refused with the reason.
TEST(VoucherWords, AnAmountTheLanguageCannotNameIsRefused)
{
    // Spanish, French, German and Russian all give this same sentence when the amount is above
    // their limit.
    const QString tooLarge = "The amount is too large to be written in words.";
    struct Case {
        const char* amount;
        const char* language;
        QString reason;   // empty: the converter's own
    };
    // The Spanish limit is lower than the others: 1,500,000,000 is refused while 999,999,999
    // passes. The Arabic row expects only some non-empty reason from the converter.
    const Case cases[] = {
        {"1500000000", "Spanish", tooLarge},
        {"99999999999999.99", "French", tooLarge},
        {"99999999999999.99", "German", tooLarge},
        {"99999999999999.99", "Russian", tooLarge},
        {"99999999999999.99", "Arabic", {}},
        {"-5", "English", "A negative amount cannot be written in words."},
    };
    for (const Case& c : cases) {
        // The checks in the loop stream no case label, so this trace names the language and amount
        // on every failure.
        SCOPED_TRACE(std::string(c.language) + " " + c.amount);
        const words::WordsResult r = voucherWords(money(c.amount), false, QString::fromLatin1(c.language));
        EXPECT_FALSE(r.ok()) << r.words().toStdString();
        EXPECT_TRUE(r.words().isEmpty());
        // An empty reason in the table accepts any non-empty reason. Otherwise the reason text
        // must match exactly.
        if (c.reason.isEmpty())
            EXPECT_FALSE(r.reason().isEmpty());
        else
            EXPECT_EQ(r.reason(), c.reason);
    }
    // Spanish names up to 999,999,999 units.
    EXPECT_TRUE(voucherWords(money("999999999"), false, QStringLiteral("Spanish")).ok());
    // The cheque-and-voucher path refuses a negative amount just as the voucher path does.
    EXPECT_FALSE(chequeVoucherWords(money("-5"), false, QStringLiteral("E")).ok());
}

} // namespace
