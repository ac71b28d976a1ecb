// orpath.txt and the finance connection, and the instalments of the finance
// interface below the windows: what a listing offers, and what drafts and
// confirms store.
#include <QSqlDatabase>

#include "finance_fixture.h"
#include "oracleinterface/interfacerows.h"
#include "plannercheck.h"

namespace fi = pv::finance;
using fitest::FinanceTest;

namespace {

const QString password = QStringLiteral("Zq9={x}pw");

void expectNoPassword(const pvtest::ScriptedDialogs& d)
{
    for (const pv::dlg::Message& m : d.messages) {
        EXPECT_FALSE(m.text.contains(password)) << m.text.toStdString();
        EXPECT_FALSE(m.title.contains(password));
    }
    const QSqlDatabase db = pv::db::oraCon().database();
    EXPECT_FALSE(db.databaseName().contains(password));
    EXPECT_FALSE(db.connectOptions().contains(password));
}

} // namespace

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
    const Case cases[] = {
        {"two lines: the last counts", "Nowhere;a;b\r\n@;%U;Zq9={x}pw\r\n", "@", "%U", false, true},
        {"four fields: the fourth is ignored", "@;%U;Zq9={x}pw;extra\r\n", "@", "%U", false, true},
        {"a comma ends the item", "@;%U;Zq9,={x}pw\r\n", "={x}pw", "", true, false},
        {"missing file", nullptr, "", "", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fi::oraPath() = {};
        dialogs().clear();
        QFile::remove(prog + "/orpath.txt");
        if (c.text)
            writeOrPath(QString::fromLatin1(c.text).replace("@", dsn).replace("%U", financeUser()));
        EXPECT_EQ(fi::openOracleConnection(), c.opens);
        EXPECT_EQ(fi::oraPath().source, QString::fromLatin1(c.source).replace("@", dsn));
        EXPECT_EQ(fi::oraPath().user, QString::fromLatin1(c.user).replace("%U", financeUser()));
        EXPECT_EQ(pv::db::oraCon().isOpen(), c.opens);
        // A file that cannot be read is one message, not a second about the connection.
        const int expected = c.fileMessage ? 1 : (c.opens ? 0 : 1);
        ASSERT_EQ(dialogs().messages.size(), expected) << dialogs().texts().join("|").toStdString();
        if (c.fileMessage) {
            EXPECT_EQ(dialogs().messages[0].title, "Check the orpath.txt file");
            EXPECT_TRUE(dialogs().messages[0].text.endsWith("[Check the orpath.txt file]"));
            EXPECT_EQ(dialogs().messages[0].icon, pv::dlg::Icon::Critical);
        }
        expectNoPassword(dialogs());
    }
}

TEST_F(FinanceTest, AWrongDataSourceIsReportedWithoutThePassword)
{
    writeOrPath(QStringLiteral("NoSuchSource;fin;") + password + QStringLiteral("\r\n"));
    EXPECT_FALSE(fi::openOracleConnection());
    ASSERT_EQ(dialogs().messages.size(), 1);
    EXPECT_FALSE(dialogs().messages[0].text.isEmpty());
    expectNoPassword(dialogs());
    const fi::Listing l = fi::financeListing(pv::db::oraCon(), con(), QStringLiteral("5001"));
    EXPECT_FALSE(l.ok);
}

TEST_F(FinanceTest, TheListingOffersUnprintedInstalmentsNotYetLocalByInstalment)
{
    addFinanceRows({{5001, "3", "300.5", "2026-07-01", "N"},
                    {5001, "1", "100", "2026-05-01", "", true},
                    {5001, "2", "200.25", "2026-06-01", ""},
                    {5001, "4", "400", "2026-08-01", "Y"},
                    {5001, "5", "500", "2026-09-01", "X"},
                    {5001, "6", "600", "2026-10-01", "N"},
                    {5002, "1", "999", "2026-05-01", "N"}});
    addLocalRow(5001, "6", fi::Rejected);
    ASSERT_TRUE(fi::openOracleConnection()) << dialogs().texts().join("|").toStdString();

    const fi::Listing l = fi::financeListing(pv::db::oraCon(), con(), QStringLiteral("5001"));
    ASSERT_TRUE(l.ok) << l.error.toStdString();
    EXPECT_EQ(l.total, 4) << "the local instalment counts, but is not listed";
    ASSERT_EQ(l.rows.size(), 3);
    const char* instalments[] = {"1", "2", "3"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(l.rows[i].instalment, instalments[i]);
        EXPECT_EQ(l.rows[i].registration, 5001);
        EXPECT_EQ(l.rows[i].key, 0);
    }
    EXPECT_EQ(l.rows[2].amount.toString(2), "300.50");
    EXPECT_EQ(l.rows[1].date, QDate(2026, 6, 1));

    EXPECT_TRUE(fi::financeListing(pv::db::oraCon(), con(), QStringLiteral("50x1")).rows.isEmpty());
    EXPECT_TRUE(fi::financeListing(pv::db::oraCon(), con(), QStringLiteral("")).rows.isEmpty());
}

TEST_F(FinanceTest, ADraftNeverDoublesAnInstalmentAndRefusesOneConfirmedMeanwhile)
{
    fi::Instalment row;
    row.registration = 5001;
    row.instalment = "2";
    row.amount = *pv::Currency::parse("250.00");
    row.date = QDate(2026, 6, 1);
    row.chequeNo = "000010";
    row.bank = "Bank A";
    row.payee = "Payee";
    row.printed = true;
    const QDate today(2026, 12, 14);

    // Another window drafted it meanwhile: rewritten, not added.
    const qint64 other = addLocalRow(5001, "2", fi::Draft, "000001");
    fi::SaveResult r = fi::draftFinanceRows(con(), {row}, 7, today);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.saved, 1);
    EXPECT_EQ(pv::db::scalar(con(), "SELECT count(*) FROM XX_CHEQUE_INTERFACE").toInt(), 1);
    EXPECT_EQ(pv::db::scalar(con(), "SELECT CHEQUE_NUMBER FROM XX_CHEQUE_INTERFACE WHERE ID = ?", {other}).toString(),
              "000010");

    // Confirmed meanwhile: the whole draft is refused, nothing stored.
    ASSERT_TRUE(pv::db::exec(con(), "UPDATE XX_CHEQUE_INTERFACE SET STATUS = 1"));
    fi::Instalment first = row;
    first.instalment = "1";
    r = fi::draftFinanceRows(con(), {first, row}, 7, today);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains("instalment 2 of registration 5001")) << r.error.toStdString();
    EXPECT_EQ(pv::db::scalar(con(), "SELECT count(*) FROM XX_CHEQUE_INTERFACE").toInt(), 1);

    // The unique key holds even against a statement that skips the check.
    EXPECT_FALSE(pv::db::exec(con(), "INSERT INTO XX_CHEQUE_INTERFACE (REGISTRATION_NO, INSTALLMENT_NO, STATUS) "
                                     "VALUES (5001, '2', 0)"));
}

TEST_F(FinanceTest, TheReviewsQueriesUseAnIndex)
{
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
