// The stored records behind the cheque window: the design row, the account
// settings row of a new account and the accounts the bank menu offers.
#include <gtest/gtest.h>

#include "chequewindow/accountsettings.h"
#include "chequewindow/bankmenu.h"
#include "chequewindow/designrecord.h"
#include "data/schema.h"
#include "fixtures.h"
#include "testenv.h"

using namespace pv;
using namespace pv::cheque;

namespace {

// Each test gets a fresh temporary database, opened on its own connection named "records_test"
// rather than the session's shared one. The schema is ensured first, so the tables and the
// settings template row that later tests update or delete are in place.
class RecordsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs against a closed or
        // schema-less database.
        ASSERT_TRUE(con.open(tdb.connInfo())) << con.lastError().toStdString();
        const schema::Result r = schema::ensure(con);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
    }

    // addAccount splits the label at its first '-', so "ENBD-0123" stores bank code "ENBD" and
    // account number "0123" under the bank name "Bank ENBD-0123". Passing active "0" gives the
    // inactive account the bank menu must skip.
    qint64 account(qint64 comp, const QString& label, const QString& active = QStringLiteral("1"))
    {
        return cwtest::addAccount(con, comp, label, "Bank " + label, active);
    }

    // A fractional height and a number with leading zeros, as a design may hold.
    static DesignLayout sampleLayout()
    {
        DesignLayout l = cwtest::chequeLayout();
        // A half twip checks that a fractional height survives the round trip (read back as
        // 5010.5).
        l.chqHeight = 5010.5;
        // Read back as the number 42, so leading zeros are not kept.
        l.cno = "000042";
        return l;
    }

    // Each side is checked with its own EXPECT, so every mismatched side is reported, not just the
    // first.
    static void expectRect(const StoredRect& s, const TwipsRect& r)
    {
        EXPECT_EQ(s.left, r.left);
        EXPECT_EQ(s.top, r.top);
        EXPECT_EQ(s.width, r.width);
        EXPECT_EQ(s.height, r.height);
    }

    // The column name is spliced into the SQL text while the account key is bound as a parameter,
    // so callers pass only column names the test itself chooses.
    QVariant designValue(qint64 acc, const QString& column)
    {
        return db::scalar(con, "SELECT " + column + " FROM tblBankDetails WHERE AccAutokey = ?", {acc});
    }

    pvtest::TempDatabase tdb;
    db::Connection con{"records_test"};
};

TEST_F(RecordsTest, FirstStoreWritesTheLayoutWithTwelvePointFontsAndReadsBackAsStored)
{
    const qint64 acc = account(1, "ENBD-0123");
    // Comparing against optional(false) rather than testing falsiness keeps an empty optional from
    // passing as "no design".
    ASSERT_EQ(hasDesign(con, acc), std::optional<bool>(false));
    ASSERT_TRUE(insertDesign(con, acc, sampleLayout()));
    ASSERT_EQ(hasDesign(con, acc), std::optional<bool>(true));

    const auto d = readDesign(con, acc);
    ASSERT_TRUE(d);
    const DesignLayout l = sampleLayout();
    EXPECT_EQ(d->accAutokey, acc);
    EXPECT_EQ(d->chqWidth, 11520);
    EXPECT_EQ(d->chqHeight, 5010.5);
    expectRect(d->ref, l.ref);
    expectRect(d->date, l.date);
    expectRect(d->pay, l.pay);
    expectRect(d->words, l.words);
    expectRect(d->amt, l.amt);
    expectRect(d->words2, l.words2);
    EXPECT_EQ(d->cno, 42);
    EXPECT_EQ(d->apl, l.apl);
    EXPECT_EQ(d->apt, l.apt);
    EXPECT_EQ(d->lgl, l.logo.left);
    EXPECT_EQ(d->lgt, l.logo.top);
    EXPECT_EQ(d->lgw, l.logo.width);
    EXPECT_EQ(d->lgh, l.logo.height);
    // A first insert gives all five font columns 12 and leaves picture and bname empty.
    for (auto size : {d->fontDate, d->fontPay, d->fontFigurs, d->fontAmount, d->fontRef})
        EXPECT_EQ(size, 12);
    EXPECT_EQ(designValue(acc, "picture").toString(), "");
    EXPECT_EQ(designValue(acc, "bname").toString(), "");
}

// The fonts, picture and bname are written directly with db::update. updateDesign must then change
// only the layout columns, and must update the one row rather than add a second (checked by the
// count of 1).
TEST_F(RecordsTest, LaterStoreKeepsFontSizesBankNameAndPicture)
{
    const qint64 acc = account(1, "ENBD-0123");
    ASSERT_TRUE(insertDesign(con, acc, sampleLayout()));
    ASSERT_TRUE(db::update(con, "tblBankDetails",
                           {{"fontDate", 9}, {"fontPay", 10}, {"fontFigurs", 11}, {"fontAmount", 14}, {"fontRef", 8},
                            {"picture", "Yes"}, {"bname", "ENBD-0123"}},
                           "AccAutokey = ?", {acc}));

    DesignLayout moved = sampleLayout();
    moved.chqWidth = 9000;
    moved.words = {100, 200, 300, 400};
    moved.cno = "123456";
    moved.apl = 15;
    ASSERT_TRUE(updateDesign(con, acc, moved));

    const auto d = readDesign(con, acc);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->chqWidth, 9000);
    expectRect(d->words, moved.words);
    EXPECT_EQ(d->cno, 123456);
    EXPECT_EQ(d->apl, 15);
    EXPECT_EQ(d->fontDate, 9);
    EXPECT_EQ(d->fontPay, 10);
    EXPECT_EQ(d->fontFigurs, 11);
    EXPECT_EQ(d->fontAmount, 14);
    EXPECT_EQ(d->fontRef, 8);
    EXPECT_EQ(designValue(acc, "picture").toString(), "Yes");
    EXPECT_EQ(designValue(acc, "bname").toString(), "ENBD-0123");
    EXPECT_EQ(db::scalar(con, "SELECT COUNT(*) FROM tblBankDetails").toInt(), 1);
}

// The cheque number must be numeric. "12a" is refused, the error names the value, and no row is
// left behind.
TEST_F(RecordsTest, AStoreWithANonNumericChequeNumberIsRefusedAndWritesNothing)
{
    const qint64 acc = account(1, "ENBD-0123");
    DesignLayout l = sampleLayout();
    l.cno = "12a";
    QString error;
    EXPECT_FALSE(insertDesign(con, acc, l, &error));
    EXPECT_TRUE(error.contains("12a"));
    EXPECT_EQ(hasDesign(con, acc), std::optional<bool>(false));
}

TEST_F(RecordsTest, MissingAndNonNumericValuesReadAsMissing)
{
    const qint64 acc = account(1, "ENBD-0123");
    // The row is inserted by hand with only two values, so every other column is null.
    ASSERT_TRUE(db::insert(con, "tblBankDetails", {{"AccAutokey", acc}, {"chqWidth", 9000}, {"refLeft", 30}}).isValid());
    const auto d = readDesign(con, acc);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->chqWidth, 9000);
    EXPECT_FALSE(d->chqHeight);
    EXPECT_EQ(d->ref.left, 30);
    EXPECT_FALSE(d->ref.top);
    EXPECT_FALSE(d->cno);
    EXPECT_FALSE(d->fontFigurs);
    EXPECT_FALSE(d->lgh);
    // An account with no design row reads as an empty optional, not as a record of empty fields.
    EXPECT_FALSE(readDesign(con, acc + 1));
}

// storeFontSize matches the column name case-insensitively against the five font columns only;
// "FONTREF" lands in fontRef. The size is trimmed and rounded, so "7.6" is stored as 8.
TEST_F(RecordsTest, StoringOneFontSize)
{
    const qint64 acc = account(1, "ENBD-0123");
    const qint64 bare = account(1, "ADCB-9");
    ASSERT_TRUE(insertDesign(con, acc, sampleLayout()));

    struct Case {
        qint64 account;
        QString column;
        QString size;
        QString storedIn;   // empty: refused
    };
    // A non-font column, a column list with extra text, an empty name, a non-numeric or empty
    // size, and an account without a design row are all refused with an error.
    const Case cases[] = {
        {acc, "fontamount", "14", "fontAmount"},
        {acc, "fontfigurs", "10", "fontFigurs"},
        {acc, "FONTREF", " 9 ", "fontRef"},
        {acc, "fontDate", "7.6", "fontDate"},
        {acc, "fontPay", "16", "fontPay"},
        {acc, "cno", "5", ""},
        {acc, "fontPay = 1, cno", "5", ""},
        {acc, "", "5", ""},
        {acc, "fontPay", "big", ""},
        {acc, "fontPay", "", ""},
        {bare, "fontPay", "10", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column.toStdString() + " / " + c.size.toStdString());
        QString error;
        const bool stored = storeFontSize(con, c.account, c.column, c.size, &error);
        EXPECT_EQ(stored, !c.storedIn.isEmpty());
        EXPECT_EQ(error.isEmpty(), stored);
        if (stored) {
            EXPECT_EQ(designValue(acc, c.storedIn).toDouble(), std::round(c.size.trimmed().toDouble()));
        }
    }
    // cno still holding 42 shows the "fontPay = 1, cno" name wrote nothing.
    EXPECT_EQ(designValue(acc, "cno").toInt(), 42);
    // A refused store on an account without a design does not create one.
    EXPECT_EQ(hasDesign(con, bare), std::optional<bool>(false));
}

TEST_F(RecordsTest, NewAccountSettingsCopyTheTemplateAndForceTheirOwnValues)
{
    // A template that holds other values where a new row has forced ones.
    ASSERT_TRUE(db::update(con, "tblBankSettings",
                           {{"fontName", "Tahoma"}, {"fontStyle", "Italic"}, {"printer", "Cheques-1"},
                            {"orient", "yyyy/MM/dd"}, {"reserved", "r"}, {"decName", "Cents"}, {"logo", "Yes"},
                            {"align", "Right"}, {"lng", "A"}, {"ar", "1000"}, {"arr", "x"}, {"symbol", "$"},
                            {"curname", "Dollars"}, {"block", "1"}, {"ar1", "a1"}, {"Ar2", "a2"}},
                           "BSAutokey = 1"));
    const qint64 acc = account(1, "ENBD-0123");
    // The new row copies the template (BSAutokey 1) but forces its own values: orient dd-MM-yyyy,
    // lng E, ar 100, block 0, symbol #, curname empty. arr, ar1 and Ar2 stay null.
    ASSERT_EQ(createAccountSettings(con, acc), NewSettingsRow::Created);

    db::RecordSet rs(con);
    ASSERT_TRUE(rs.open("SELECT * FROM tblBankSettings WHERE AccAutokey = ?", {acc}));
    ASSERT_EQ(rs.recordCount(), 1);
    const std::pair<const char*, const char*> expected[] = {
        {"fontName", "Tahoma"}, {"fontStyle", "Italic"}, {"printer", "Cheques-1"}, {"reserved", "r"},
        {"decName", "Cents"},   {"logo", "Yes"},         {"align", "Right"},       {"orient", "dd-MM-yyyy"},
        {"lng", "E"},           {"ar", "100"},           {"block", "0"},           {"symbol", "#"},
        {"curname", ""},
    };
    for (const auto& [column, value] : expected)
        EXPECT_EQ(rs.text(column), value) << column;
    for (const char* unset : {"arr", "ar1", "Ar2"})
        EXPECT_TRUE(rs.field(unset).isNull()) << unset;

    // The settings load sees the same row.
    const auto s = readAccountSettings(con, acc);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->fontName, "Tahoma");
    EXPECT_EQ(s->align, "Right");
    EXPECT_EQ(s->ar, "100");
    EXPECT_EQ(s->symbol, "#");
    EXPECT_FALSE(s->ar1);
    EXPECT_FALSE(s->ar2);

    // An account has one settings row: a second call keeps it.
    EXPECT_EQ(createAccountSettings(con, acc), NewSettingsRow::Exists);
    EXPECT_EQ(addAccountSettings(con, acc), NewSettingsRow::Exists);
    EXPECT_EQ(db::scalar(con, "SELECT COUNT(*) FROM tblBankSettings WHERE AccAutokey = ?", {acc}).toInt(), 1);
}

TEST_F(RecordsTest, WithoutATemplateRowANewAccountGetsNoSettings)
{
    // Removing the template row leaves nothing to copy.
    ASSERT_TRUE(db::exec(con, "DELETE FROM tblBankSettings WHERE BSAutokey = 1"));
    const qint64 acc = account(1, "ENBD-0123");
    EXPECT_EQ(createAccountSettings(con, acc), NewSettingsRow::NoTemplate);
    EXPECT_FALSE(readAccountSettings(con, acc));
    EXPECT_TRUE(readAccountSettings(con, 0));   // the default row is still there
}

// Label order is case-insensitive. "adcb-10" comes first, although byte order would put a
// lowercase 'a' after 'E' and 'N'.
TEST_F(RecordsTest, BankMenuOffersTheCompanysActiveAccountsWithADesignInLabelOrder)
{
    const qint64 b = account(1, "NBAD-77");
    const qint64 a = account(1, "adcb-10");
    const qint64 c = account(1, "ENBD-0123");
    const qint64 inactive = account(1, "CBD-5", "0");
    const qint64 noDesign = account(1, "FAB-1");
    const qint64 other = account(2, "HSBC-3");
    for (qint64 acc : {a, b, c, inactive, other})
        ASSERT_TRUE(insertDesign(con, acc, sampleLayout()));
    (void)noDesign;

    EXPECT_EQ(bankMenuAccounts(con, 1), QStringList({"adcb-10", "ENBD-0123", "NBAD-77"}));
    EXPECT_EQ(bankMenuAccounts(con, 2), QStringList({"HSBC-3"}));
    // A company with no accounts yields an empty list, which is distinct from the failure result
    // below.
    EXPECT_EQ(bankMenuAccounts(con, 3), QStringList());

    // With the connection closed, the query cannot run. The result is an empty optional plus an
    // error text, not an empty list.
    con.close();
    QString error;
    EXPECT_FALSE(bankMenuAccounts(con, 1, &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
