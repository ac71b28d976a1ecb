// The amount of a printed voucher in figures and in words.
#include <gtest/gtest.h>

#include "vouchers/voucherwords.h"

using namespace pv;
using namespace pv::vouchers;

namespace {

Currency money(const char* text)
{
    return *Currency::parse(QString::fromLatin1(text));
}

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
        EXPECT_EQ(voucherWords(money(c.amount), c.thousand, QString::fromLatin1(c.language)), c.words) << c.amount;
    // Arabic: the converter's whole text, nothing added.
    const QString arabic = voucherWords(money("12.5"), false, QStringLiteral("Arabic"));
    EXPECT_FALSE(arabic.isEmpty());
    EXPECT_FALSE(arabic.contains(QStringLiteral("***")));
}

TEST(VoucherWords, WordsOfAChequeAndVoucher)
{
    EXPECT_EQ(chequeVoucherWords(money("123.50"), false, QStringLiteral("E")), " One Hundred Twenty Three  50/100 Only");
    EXPECT_EQ(chequeVoucherWords(money("0"), false, QStringLiteral("E")), " Zero  00/100 Only");
    const QString rupees = chequeVoucherWords(money("150000"), false, QStringLiteral("A"));
    EXPECT_TRUE(rupees.contains(QStringLiteral("Lakh"))) << rupees.toStdString();
    EXPECT_FALSE(rupees.contains(QStringLiteral("/100")));
}

} // namespace
