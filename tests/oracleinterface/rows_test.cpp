// orpath.txt and the finance connection, and the instalments of the finance
// interface below the windows: what a listing offers, and what drafts and
// confirms store.
#include <QSqlDatabase>

#include "finance_fixture.h"
#include "oracleinterface/financecall.h"
#include "oracleinterface/interfacerows.h"
#include "plannercheck.h"

namespace fi = pv::finance;
using fitest::FinanceTest;

namespace {

// The same text the fixture writes as the third field of orpath.txt, so every message can be
// checked for it.
const QString password = QStringLiteral("Zq9={x}pw");

// Looks at both the title and the text of each message the scripted dialogs recorded. An empty
// list of messages passes.
void expectNoPassword(const pvtest::ScriptedDialogs& d)
{
    for (const pv::dlg::Message& m : d.messages) {
        EXPECT_FALSE(m.text.contains(password)) << m.text.toStdString();
        EXPECT_FALSE(m.title.contains(password));
    }
}

} // namespace

// Each case rewrites orpath.txt, or removes it, and lets checkFinanceConnection parse it into
// oraPath and try to connect. Before writing and before comparing, "@" is replaced by this test's
// data source and "%U" by the finance user. In the comma case, the expected source is the text
// after the comma and the expected user is empty: the file is refused and nothing opens.
TEST_F(FinanceTest, OrPathFileCases)
{
    struct Case {
        const char* name;
        const char* text;    // nullptr: no file
        const char* source;
        const char* user;
        bool fileMessage;
        bool opens;
    };
    // Only the last line and the first three fields matter. The first case's "Nowhere" line is
    // ignored, so its unknown source never gets a message.
    const Case cases[] = {
        {"two lines: the last counts", "Nowhere;a;b\r\n@;%U;Zq9={x}pw\r\n", "@", "%U", false, true},
        {"four fields: the fourth is ignored", "@;%U;Zq9={x}pw;extra\r\n", "@", "%U", false, true},
        {"a comma ends the item", "@;%U;Zq9,={x}pw\r\n", "={x}pw", "", true, false},
        {"missing file", nullptr, "", "", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // oraPath is process-wide, so it is reset here; otherwise a case could pass on the source
        // the previous case parsed.
        fi::oraPath() = {};
        dialogs().clear();
        // The file is removed in every case, so the missing-file case really has none, and the
        // other cases write theirs anew.
        QFile::remove(prog + "/orpath.txt");
        if (c.text)
            writeOrPath(QString::fromLatin1(c.text).replace("@", dsn).replace("%U", financeUser()));
        // The result says whether the connection opened; the parsed fields are checked apart from
        // it below.
        EXPECT_EQ(fi::checkFinanceConnection(nullptr), c.opens);
        EXPECT_EQ(fi::oraPath().source, QString::fromLatin1(c.source).replace("@", dsn));
        EXPECT_EQ(fi::oraPath().user, QString::fromLatin1(c.user).replace("%U", financeUser()));
        // A file that cannot be read is one message, not a second about the connection.
        const int expected = c.fileMessage ? 1 : (c.opens ? 0 : 1);
        ASSERT_EQ(dialogs().messages.size(), expected) << dialogs().texts().join("|").toStdString();
        // A file problem has a fixed title, a critical icon, and a text that ends with that title
        // in brackets.
        if (c.fileMessage) {
            EXPECT_EQ(dialogs().messages[0].title, "Check the orpath.txt file");
            EXPECT_TRUE(dialogs().messages[0].text.endsWith("[Check the orpath.txt file]"));
            EXPECT_EQ(dialogs().messages[0].icon, pv::dlg::Icon::Critical);
        }
        // Checked in every case, including the successful ones that show no message.
        expectNoPassword(dialogs());
    }
}

TEST_F(FinanceTest, AWrongDataSourceIsReportedWithoutThePassword)
{
    // No data source named NoSuchSource exists in the private odbc.ini, so the driver manager
    // fails. The password is in the file only to prove it never reaches a message.
    writeOrPath(QStringLiteral("NoSuchSource;fin;") + password + QStringLiteral("\r\n"));
    EXPECT_FALSE(fi::checkFinanceConnection(nullptr));
    ASSERT_EQ(dialogs().messages.size(), 1);
    EXPECT_FALSE(dialogs().messages[0].text.isEmpty());
    expectNoPassword(dialogs());
    // openFinance returns the error text rather than a flag, so that text is also checked for the
    // password.
    const std::optional<QString> error = fi::openFinance(pv::db::oraCon(), fi::oraPath());
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->contains(password));
    // A listing read through the connection that failed to open comes back not ok, with no error
    // thrown to the caller.
    const fi::Listing l = fi::withoutLocalRows(con(), fi::financeRows(pv::db::oraCon(), QStringLiteral("5001")));
    EXPECT_FALSE(l.ok);

    // Said in words, once: the driver's text means nothing to the user.
    writeOrPath(QStringLiteral("NoSuchSource;fin;e\r\n"));
    // Cleared so that only the second attempt's messages are compared.
    dialogs().clear();
    EXPECT_FALSE(fi::checkFinanceConnection(nullptr));
    // Comparing against a one-element list also proves that no second message follows.
    EXPECT_EQ(dialogs().texts(),
              QStringList{"The finance system could not be reached through the data source named in orpath.txt: it did "
                          "not answer within 10 seconds, refused the user or password, or the data source is not set up "
                          "on this desktop."});
}

TEST_F(FinanceTest, TheListingOffersUnprintedInstalmentsNotYetLocalByInstalment)
{
    // Registration 5001 gets six rows, inserted out of order. Instalment 4 (flag Y) and 5 (flag X)
    // are printed or unknown, so they drop out. 6 is held locally. 5002 is another registration.
    // That leaves 1 (null flag), 2 (empty flag) and 3 (N): a null and an empty flag both count as
    // unprinted.
    addFinanceRows({{5001, "3", "300.5", "2026-07-01", "N"},
                    {5001, "1", "100", "2026-05-01", "", true},
                    {5001, "2", "200.25", "2026-06-01", ""},
                    {5001, "4", "400", "2026-08-01", "Y"},
                    {5001, "5", "500", "2026-09-01", "X"},
                    {5001, "6", "600", "2026-10-01", "N"},
                    {5002, "1", "999", "2026-05-01", "N"}});
    // Even a rejected local row keeps its instalment off the listing.
    addLocalRow(5001, "6", fi::Rejected);
    openFinanceHere();

    const fi::Listing l = fi::withoutLocalRows(con(), fi::financeRows(pv::db::oraCon(), QStringLiteral("5001")));
    ASSERT_TRUE(l.ok) << l.error.toStdString();
    // 4 = the three listed instalments plus the local instalment 6; instalments 4 and 5 are not
    // counted at all.
    EXPECT_EQ(l.total, 4) << "the local instalment counts, but is not listed";
    ASSERT_EQ(l.rows.size(), 3);
    const char* instalments[] = {"1", "2", "3"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(l.rows[i].instalment, instalments[i]);
        EXPECT_EQ(l.rows[i].registration, 5001);
        // A row read from the finance system is not stored locally yet, so it carries key 0.
        EXPECT_EQ(l.rows[i].key, 0);
    }
    // The finance system's 300.5 is shown to the cent.
    EXPECT_EQ(l.rows[2].amount.toString(2), "300.50");
    EXPECT_EQ(l.rows[1].date, QDate(2026, 6, 1));

    // A registration that is not a number, or an empty one, lists nothing; only the emptiness of
    // the rows is checked here.
    EXPECT_TRUE(fi::withoutLocalRows(con(), fi::financeRows(pv::db::oraCon(), QStringLiteral("50x1"))).rows.isEmpty());
    EXPECT_TRUE(fi::withoutLocalRows(con(), fi::financeRows(pv::db::oraCon(), QStringLiteral(""))).rows.isEmpty());
}

TEST_F(FinanceTest, ADraftNeverDoublesNorReplacesAnInstalmentHeldMeanwhile)
{
    // Instalment 2 arrives already printed and with a cheque number. The copy below differs only
    // in being instalment 1, which nobody holds.
    fi::Instalment row;
    row.registration = 5001;
    row.instalment = "2";
    row.amount = *pv::Currency::parse("250.00");
    row.date = QDate(2026, 6, 1);
    row.chequeNo = "000010";
    row.bank = "Bank A";
    row.payee = "Payee";
    row.printed = true;
    fi::Instalment first = row;
    first.instalment = "1";
    // A fixed day, so the stored dates do not depend on when the test runs.
    const QDate today(2026, 12, 14);

    // Whatever another desktop made of instalment 2 since the listing, it
    // keeps it; instalment 1 is drafted all the same.
    struct Case {
        const char* name;
        int status;
        int interfaceFlag;
        QString flag;
    };
    // Four ways another desktop may hold instalment 2: drafted, printed, confirmed, and posted
    // (confirmed with INTERFACE_FLAG 1).
    for (const Case& c : {Case{"drafted, not printed", fi::Draft, 0, "N"}, Case{"printed and drafted", fi::Draft, 0, "Y"},
                          Case{"confirmed", fi::Confirmed, 0, "Y"}, Case{"posted", fi::Confirmed, 1, "Y"}}) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty local table, so the other desktop's row is the only one
        // before drafting.
        ASSERT_TRUE(pv::db::exec(con(), "DELETE FROM XX_CHEQUE_INTERFACE"));
        const qint64 other = addLocalRow(5001, "2", c.status, "000001", c.flag);
        // The update has no WHERE because the other desktop's row is the only row at this point.
        ASSERT_TRUE(pv::db::exec(con(), "UPDATE XX_CHEQUE_INTERFACE SET INTERFACE_FLAG = ?", {c.interfaceFlag}));
        // The expected result is 1 saved (instalment 1) and "2" reported back as changed. The
        // table then holds 2 rows: the other desktop's and the new instalment 1.
        const fi::SaveResult r = fi::draftFinanceRows(con(), {first, row}, 7, today);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.saved, 1);
        EXPECT_EQ(r.changed, QStringList{"2"});
        EXPECT_EQ(pv::db::scalar(con(), "SELECT count(*) FROM XX_CHEQUE_INTERFACE").toInt(), 2);
        pv::db::RecordSet rs(con());
        // The other desktop's row must keep its own cheque number, status and flag, not take those
        // of the draft.
        ASSERT_TRUE(rs.open("SELECT CHEQUE_NUMBER, STATUS, CHQ_PRINTED_FLAG FROM XX_CHEQUE_INTERFACE WHERE ID = ?", {other}));
        EXPECT_EQ(rs.text(0), "000001");
        EXPECT_EQ(rs.integer(1), c.status);
        EXPECT_EQ(rs.text(2), c.flag);
    }

    // The unique key holds even against a statement that skips the check.
    EXPECT_FALSE(pv::db::exec(con(), "INSERT INTO XX_CHEQUE_INTERFACE (REGISTRATION_NO, INSTALLMENT_NO, STATUS) "
                                     "VALUES (5001, '2', 0)"));
}

TEST_F(FinanceTest, TheReviewsQueriesUseAnIndex)
{
    // Each entry gives a label, the query, sample values for its parameters, and the table the
    // query plan must reach through an index.
    pvtest::expectIndexed(
        con(),
        {{"a registration's rows in a view, and those posting reads",
          "SELECT * FROM XX_CHEQUE_INTERFACE WHERE REGISTRATION_NO = ? AND STATUS = ? AND INTERFACE_FLAG = ?", {6001, 1, 0},
          "XX_CHEQUE_INTERFACE"},
         {"the row a review is saved on",
          "SELECT count(*) FROM XX_CHEQUE_INTERFACE WHERE REGISTRATION_ID = ? AND INSTALLMENT_NO = ?", {17, "1"},
          "XX_CHEQUE_INTERFACE"},
         {"the pending counter",
          "SELECT count(DISTINCT REGISTRATION_NO) FROM XX_CHEQUE_INTERFACE WHERE INTERFACE_FLAG = ? AND STATUS = ?", {0, 1},
          "XX_CHEQUE_INTERFACE"},
         {"the pending list",
          "SELECT REGISTRATION_NO, count(*) FROM XX_CHEQUE_INTERFACE WHERE INTERFACE_FLAG = ? GROUP BY REGISTRATION_NO "
          "ORDER BY REGISTRATION_NO",
          {0}, "XX_CHEQUE_INTERFACE"}});
}

TEST_F(FinanceTest, TheListingReadsAmountsExactlyAndStopsAtAMissingValue)
{
    struct Case {
        const char* name;
        QVariant instalment, amount, date;
        const char* amountShown;   // nullptr: the listing stops with `error`
        const char* error;
        // SQLite keeps a NUMERIC that is no whole number as a binary one, to
        // 15 significant digits: there the listing stops with this instead.
        const char* sqliteError = nullptr;
    };
    // The shared start of the SQLite refusal; each case's message must contain it.
    const char* binary = "instalment 2: the finance system keeps the amount as a binary number of about 15 "
                         "significant digits and shows it as ";
    // A null string value, bound so the column receives SQL NULL.
    const QVariant none(QMetaType(QMetaType::QString));
    const QVariant day = QDate(2026, 6, 1);
    // The cap is 14 whole digits and two decimals. 123456789012345 has 15 whole digits and is
    // refused. On SQLite, 99999999999999.99 is stored as a double and comes back as
    // 100000000000000, which is refused too.
    const Case cases[] = {
        {"a 15-digit amount, to the cent", "2", "1234567890123.45", day, "1234567890123.45", nullptr},
        {"16 digits, which a double does not keep", "2", "98765432109876.54", day, "98765432109876.54", nullptr, binary},
        {"16 digits whose rounding looks like cents", "2", "12345678901234.56", day, "12345678901234.56", nullptr, binary},
        {"the largest amount a cheque carries", "2", "99999999999999.99", day, "99999999999999.99", nullptr,
         "the finance system gives the amount as 100000000000000"},
        // A binary number's text cannot show whether cents were rounded away.
        {"14 whole digits without cents", "2", "12345678901234", day, "12345678901234.00", nullptr, binary},
        {"15 digits to the cent, which a double keeps", "2", "9999999999999.99", day, "9999999999999.99", nullptr},
        {"one whole digit more than a cheque carries", "2", "123456789012345", day, nullptr,
         "Registration 5001, instalment 2: the finance system gives the amount as 123456789012345"},
        {"beyond what an amount holds", "2", "1234567890123456.78", day, nullptr,
         "is not an amount a cheque can carry (at most 99,999,999,999,999.99, with two decimals)."},
        {"no instalment number", none, "200", day, nullptr, "an instalment has no instalment number in the finance system"},
        {"no amount", "2", none, day, nullptr, "instalment 2: the amount is empty in the finance system."},
        {"no date", "2", "200", QVariant(QMetaType(QMetaType::QDate)), nullptr,
         "instalment 2: the cheque date is empty in the finance system."},
    };
    openFinanceHere();
    pv::db::Connection setup(QStringLiteral("finance_cases"));
    ASSERT_TRUE(setup.open(finance.connInfo()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(pv::db::exec(setup, "DELETE FROM XX_CHEQUE_INTERFACE"));
        // A valid instalment 1 first, so a listing that stops at the case's row can still hold at
        // most the row read before it.
        addFinanceRows({{5001, "1", "100", "2026-05-01", "N"}});
        ASSERT_TRUE(pv::db::exec(setup,
                                 "INSERT INTO XX_CHEQUE_INTERFACE (REGISTRATION_NO, INSTALLMENT_NO, CHEQUE_AMOUNT, "
                                 "CHEQUE_DATE, CHQ_PRINTED_FLAG) VALUES (5001, ?, ?, ?, 'N')",
                                 {c.instalment, c.amount, c.date}))
            << setup.lastError().toStdString();
        const fi::Listing l = fi::withoutLocalRows(con(), fi::financeRows(pv::db::oraCon(), QStringLiteral("5001")));
        // The SQLite text applies only when the case has one and the suite is not on PostgreSQL.
        const char* error = c.sqliteError && !pvtest::onPostgres() ? c.sqliteError : c.error;
        if (!error) {
            ASSERT_TRUE(l.ok) << l.error.toStdString();
            ASSERT_EQ(l.rows.size(), 2);
            // Instalment 1 sorts first, so rows[1] is the case's instalment 2.
            EXPECT_EQ(l.rows[1].amount.toString(2), c.amountShown);
            continue;
        }
        EXPECT_FALSE(l.ok);
        EXPECT_TRUE(l.error.contains(error)) << l.error.toStdString();
        // An empty instalment name would leave a space before the colon; the message must name the
        // instalment by its number or its place.
        EXPECT_FALSE(l.error.contains(" :")) << "an instalment is named by its number or its place";
        // The rows read before the one that stops it stay listed (a null
        // instalment number sorts first on one engine and last on the other).
        EXPECT_LE(l.rows.size(), 1);
    }
}

// A finance table whose amounts are binary floating numbers, of 8 bytes
// (double precision) or of 4 (real): an amount is what the finance system
// shows, the number to the digits its type holds, then to the cent; ordinary
// sums made in binary numbers list as their cents. Refused, naming
// registration and instalment, is only an amount whose cents the type does
// not hold.
TEST_F(FinanceTest, AnAmountKeptAsABinaryNumberIsListedAsTheFinanceSystemShowsIt)
{
    struct Case {
        const char* type;   // the amount column's type
        const char* value;  // an SQL expression
        const char* shown;  // nullptr: refused
        const char* said = nullptr;   // the refusal's number as shown
        // The SQLite stand-in keeps every binary number in 8 bytes: its REAL
        // is listed so.
        const char* sqliteShown = nullptr;
    };
    // Wraps one literal as CAST('v' AS type). For example, "0.1 + 0.2" on REAL becomes the sum of
    // two REAL casts, so the arithmetic happens in the column's own binary type.
    const auto num = [](const char* type, const char* v) {
        return QStringLiteral("CAST('%1' AS %2)").arg(QLatin1String(v), QLatin1String(type));
    };
    const char* const dbl = "DOUBLE PRECISION";
    const char* const flt = "REAL";
    // On double (15 digits), 12345678901234.56 shows as 12345678901234.6, so its cents are lost
    // and it is refused. 10000000000000 shows with a single decimal and is refused as well. On
    // REAL (7 digits), 654321.87 shows as 654321.9 and is refused, but SQLite keeps 8 bytes and
    // lists 654321.87.
    const Case cases[] = {
        {dbl, "0.1 + 0.2", "0.30"},
        {dbl, "1.1 + 2.2", "3.30"},
        {dbl, "100.1 * 3", "300.30"},
        {dbl, "0.07 * 100", "7.00"},
        {dbl, "0.1", "0.10"},
        {dbl, "-9999999999999.99", "-9999999999999.99"},
        {dbl, "99999999999.99", "99999999999.99"},
        {dbl, "12345678901234.56", nullptr, "12345678901234.6"},
        {dbl, "10000000000000", nullptr, "10000000000000.0"},
        {flt, "12345.67", "12345.67"},
        {flt, "0.1 + 0.2", "0.30"},
        {flt, "654321.87", nullptr, "654321.9", "654321.87"},
        {flt, "100000", nullptr, "100000.0", "100000.00"},
    };
    openFinanceHere();
    pv::db::Connection setup(QStringLiteral("finance_binary"));
    ASSERT_TRUE(setup.open(finance.connInfo()));
    QString columnType;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.value);
        // The cases are grouped by type, so the table changes only when the type differs from the
        // previous case's: twice in all.
        if (columnType != QLatin1String(c.type)) {
            columnType = QLatin1String(c.type);
            // SQLite changes no column's type: the table is made anew.
            const QStringList sql = pvtest::onPostgres()
                ? QStringList{"ALTER TABLE XX_CHEQUE_INTERFACE ALTER COLUMN CHEQUE_AMOUNT TYPE " + columnType}
                : QStringList{"DROP TABLE XX_CHEQUE_INTERFACE",
                              "CREATE TABLE XX_CHEQUE_INTERFACE (REGISTRATION_NO INTEGER, INSTALLMENT_NO VARCHAR(20), "
                              "CHEQUE_AMOUNT " + columnType + ", CHEQUE_DATE DATE, CHQ_PRINTED_FLAG VARCHAR(1), "
                              "CHEQUE_NUMBER VARCHAR(20), CUSTOMER_BANK VARCHAR(100), PAID_BY VARCHAR(100))"};
            for (const QString& q : sql)
                ASSERT_TRUE(pv::db::exec(setup, q)) << setup.lastError().toStdString();
            openFinanceHere();
        }
        // Each number of the expression as the column's type holds it.
        QString sqlValue;
        // The expression's parts are separated by single spaces, so numbers and operators
        // alternate; a leading minus stays part of its number.
        for (const QString& part : QString::fromLatin1(c.value).split(' ')) {
            const bool op = part == QLatin1String("+") || part == QLatin1String("*");
            sqlValue += op ? QStringLiteral(" %1 ").arg(part) : num(c.type, part.toLatin1().constData());
        }
        ASSERT_TRUE(pv::db::exec(setup, "DELETE FROM XX_CHEQUE_INTERFACE"));
        ASSERT_TRUE(pv::db::exec(setup,
                                 "INSERT INTO XX_CHEQUE_INTERFACE (REGISTRATION_NO, INSTALLMENT_NO, CHEQUE_AMOUNT, "
                                 "CHEQUE_DATE, CHQ_PRINTED_FLAG) VALUES (5001, '1', CAST(" + sqlValue + " AS " + columnType
                                     + "), ?, 'N')",
                                 {QDate(2026, 5, 1)}))
            << setup.lastError().toStdString();
        // financeRows alone, without comparing against local rows, since the local table plays no
        // part here.
        const fi::Listing l = fi::financeRows(pv::db::oraCon(), QStringLiteral("5001"));
        const char* shown = c.sqliteShown && !pvtest::onPostgres() ? c.sqliteShown : c.shown;
        if (shown) {
            ASSERT_TRUE(l.ok) << l.error.toStdString();
            ASSERT_EQ(l.rows.size(), 1);
            EXPECT_EQ(l.rows[0].amount.toString(2), shown);
            continue;
        }
        EXPECT_FALSE(l.ok);
        // The digit count named in the message is 7 for REAL and 15 for double precision.
        EXPECT_EQ(l.error, QStringLiteral("Registration 5001, instalment 1: the finance system keeps the amount as a "
                                          "binary number of about %1 significant digits and shows it as %2; an amount "
                                          "this large needs more digits to the cent, so the amount of the cheque is "
                                          "not known.")
                               .arg(columnType == QLatin1String(flt) ? 7 : 15)
                               .arg(QLatin1String(c.said)));
        // A refused amount leaves nothing listed, even though it is the only row.
        EXPECT_TRUE(l.rows.isEmpty());
    }
}

// The amount of a binary number, whatever text its driver gives for it.
TEST(BinaryAmount, IsTheNumberAsItsTypeShowsItToTheCent)
{
    struct Case {
        const char* text;
        int digits;
        const char* amount;   // nullptr: not a number
        bool centsHeld;
        const char* shown;
    };
    // Rounding to the cent goes half away from zero: 0.125 gives 0.13 and -2.675 gives -2.68. At 7
    // digits, 654321.87 shows as 654321.9, so the amount is 654321.90 with the cents not held.
    // 1e-05 becomes 0.00. A number near 1.2e19, "abc" and "inf" give no amount.
    const Case cases[] = {
        {"0.30000000000000004", 15, "0.30", true, "0.300000000000000"},
        {"300.29999999999995", 15, "300.30", true, "300.300000000000"},
        {"7.000000000000001", 15, "7.00", true, "7.00000000000000"},
        {"0.125", 15, "0.13", true, "0.125000000000000"},
        {"-2.675", 15, "-2.68", true, "-2.67500000000000"},
        {"12345678901234.56", 15, "12345678901234.60", false, "12345678901234.6"},
        {"1e-05", 15, "0.00", true, "0.0000100000000000000"},
        {"1.2345678901234568e+19", 15, nullptr, false, "12345678901234600000"},
        {"654321.9", 7, "654321.90", false, "654321.9"},
        {"654321.87", 7, "654321.90", false, "654321.9"},
        {"100000", 7, "100000.00", false, "100000.0"},
        {"12345.67", 7, "12345.67", true, "12345.67"},
        {"abc", 15, nullptr, false, ""},
        {"inf", 15, nullptr, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const fi::BinaryAmount b = fi::binaryAmount(c.text, c.digits);
        // When no amount results, only its absence is checked; centsHeld and shown are not
        // compared.
        ASSERT_EQ(b.amount.has_value(), c.amount != nullptr);
        if (!c.amount)
            continue;
        EXPECT_EQ(b.amount->toString(2), c.amount);
        EXPECT_EQ(b.centsHeld, c.centsHeld);
        EXPECT_EQ(b.shown, c.shown);
    }
}

TEST_F(FinanceTest, HardPasswordsReachTheDriverAsTheyStand)
{
    // On PostgreSQL the role must log in with its password; the SQLite driver
    // takes any.
    QString user = financeUser();
    pv::db::Connection admin(QStringLiteral("finance_admin"));
    ASSERT_TRUE(admin.open(finance.connInfo()));
    // Passwords are checked only on PostgreSQL; on SQLite each case only proves the text passes
    // through without breaking the connection string.
    const bool checked = pvtest::onPostgres();
    if (checked) {
        // The process id in the role name keeps concurrent runs apart.
        user = QStringLiteral("pvpw_%1").arg(QCoreApplication::applicationPid());
        // Its result is ignored, since the role may already exist.
        pv::db::exec(admin, "CREATE ROLE pvpassword NOLOGIN");   // there already when another run made it
        ASSERT_TRUE(pv::db::exec(admin, QStringLiteral("DROP ROLE IF EXISTS %1").arg(user)));
        ASSERT_TRUE(pv::db::exec(admin, QStringLiteral("CREATE ROLE %1 LOGIN IN ROLE pvpassword").arg(user)))
            << admin.lastError().toStdString();
    }
    const auto setPassword = [&](const QString& pw) {
        if (checked) {
            ASSERT_TRUE(pv::db::exec(admin, QStringLiteral("ALTER ROLE %1 PASSWORD '%2'").arg(user, pw)));
        }
    };
    // Percent signs, a plus, spaces, braces, and leading and trailing blanks: each password must
    // open the connection exactly as it is written in orpath.txt.
    for (const char* pw : {"p%41ss", "100%", "%zz%", "a+b c", "={x}}pw", "{braced}", " spaced "}) {
        SCOPED_TRACE(pw);
        setPassword(QString::fromLatin1(pw));
        writeOrPath(QStringLiteral("%1;%2;%3\r\n").arg(dsn, user, QString::fromLatin1(pw)));
        dialogs().clear();
        EXPECT_TRUE(fi::checkFinanceConnection(nullptr)) << dialogs().texts().join("|").toStdString();
    }
    if (checked) {
        // The passwords above were checked: a wrong one is refused.
        setPassword(QStringLiteral("p%41ss"));
        writeOrPath(QStringLiteral("%1;%2;pAss\r\n").arg(dsn, user));
        dialogs().clear();
        EXPECT_FALSE(fi::checkFinanceConnection(nullptr));
        EXPECT_EQ(dialogs().messages.size(), 1);
        // The login role is dropped again; on SQLite no role was made.
        pv::db::exec(admin, QStringLiteral("DROP ROLE %1").arg(user));
    }
}

TEST_F(FinanceTest, AListOfInstalmentsStaysAScreenful)
{
    QStringList many;
    // Numbers 1 to 2000 as instalment names.
    for (int i = 1; i <= 2000; ++i)
        many << QString::number(i);
    const QString text = fi::instalmentList(many);
    EXPECT_TRUE(text.startsWith("instalments 1, 2, 3, ")) << text.toStdString();
    // The first 20 are named, then the rest are counted: 2000 − 20 = 1980.
    EXPECT_TRUE(text.endsWith(", 20 and 1980 more (2000 in all)")) << text.toStdString();
    // A single instalment uses the singular, with no count.
    EXPECT_EQ(fi::instalmentList({"7"}), "instalment 7");
}
