// The older database file reader on the fixture files of tests/platform/olddb
// (written by make_fixtures.py there).
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <cmath>

#include "platform/jetfile.h"
#include "testenv.h"

using namespace pv::jet;

namespace {

QString fixture(const char* name)
{
    return QDir(QStringLiteral(PV_OLDDB_FIXTURES)).filePath(QString::fromLatin1(name));
}

// These names are stored in both fixture files. Jet 3 files can only match them when their code
// page decodes the name correctly.
const QString arabicBank = QStringLiteral("مصرف النخيل");
const QString arabicPayee = QStringLiteral("شركة الواحة للتجارة");

} // namespace

TEST(JetFile, HeaderGivesVersionAndUnmaskedPassword)
{
    struct Case { const char* file; int version; QString password; };
    const Case cases[] = {
        {"older4.mdb", 4, QStringLiteral("old'Pass4")},
        {"older3.mdb", 3, QStringLiteral("old3")},
        {"nodetails.mdb", 4, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // readHeader reads the version and password from the file header without opening the file.
        // The "nodetails" fixture has an empty password.
        const std::optional<Header> h = readHeader(fixture(c.file), {});
        ASSERT_TRUE(h);
        EXPECT_EQ(h->version, c.version);
        EXPECT_EQ(h->password, c.password);
    }
}

TEST(JetFile, OpensOnlyJetFilesWithTheirOwnPassword)
{
    const QString notJet = QDir(pvtest::tempDir()).filePath(QStringLiteral("notjet.mdb"));
    {
        QFile f(notJet);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 8192 bytes of 'x' make a file that exists and has some size but no Jet header, so open
        // must refuse it.
        f.write(QByteArray(8192, 'x'));
    }
    struct Case { QString path; QString password; bool opens; };
    // Passwords must match exactly, including letter case. A file with no password opens whatever
    // password is given. A path with no file and an empty path both fail.
    const Case cases[] = {
        {fixture("older4.mdb"), QStringLiteral("old'Pass4"), true},
        {fixture("older4.mdb"), QStringLiteral("old'pass4"), false},   // case matters
        {fixture("older4.mdb"), QString(), false},
        {fixture("older3.mdb"), QStringLiteral("old3"), true},
        {fixture("older3.mdb"), QStringLiteral("old"), false},
        {fixture("nodetails.mdb"), QStringLiteral("anything"), true},  // no password of its own
        {fixture("missing.mdb"), QString(), false},
        {notJet, QString(), false},
        {QString(), QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString() + " / " + c.password.toStdString());
        File f;
        EXPECT_EQ(f.open(c.path, c.password), c.opens) << f.lastError().toStdString();
        EXPECT_EQ(f.isOpen(), c.opens);
        // A failed open leaves an error message, and table() then returns nothing.
        if (!c.opens) {
            EXPECT_FALSE(f.lastError().isEmpty());
            EXPECT_FALSE(f.table(QStringLiteral("det")));
        }
    }
}

TEST(JetFile, TablesByNameWithoutCaseAndColumnsInStoredOrder)
{
    File f;
    ASSERT_TRUE(f.open(fixture("older4.mdb"), QStringLiteral("old'Pass4")));
    EXPECT_EQ(f.version(), 4);
    EXPECT_EQ(f.tableNames(), (QStringList{"det", "Details", "settings", "company"}));
    // Any letter case finds the table, and the name is returned as stored, "Details". tableNames
    // keeps "det" and "Details" as separate tables, in file order.
    for (const char* name : {"DETAILS", "details", "Details"}) {
        const std::optional<Table> t = f.table(QString::fromLatin1(name));
        ASSERT_TRUE(t) << name;
        EXPECT_EQ(t->name, "Details");
        EXPECT_EQ(t->columnCount(), 41);
        EXPECT_EQ(t->columns.first(), "name");
        EXPECT_EQ(t->columns.last(), "bname");
        EXPECT_EQ(t->rows.size(), 5);
    }
    EXPECT_FALSE(f.table(QStringLiteral("nosuch")));
    EXPECT_EQ(f.table(QStringLiteral("SETTINGS"))->columnCount(), 12);

    // The version 3 file has fewer columns: 36 in Details and 7 in settings, against 41 and 12 in
    // version 4.
    File old;
    ASSERT_TRUE(old.open(fixture("older3.mdb"), QStringLiteral("old3")));
    EXPECT_EQ(old.version(), 3);
    EXPECT_EQ(old.table(QStringLiteral("Details"))->columnCount(), 36);
    EXPECT_EQ(old.table(QStringLiteral("settings"))->columnCount(), 7);
}

TEST(JetFile, ValuesKeepTheirStoredKinds)
{
    File f;
    ASSERT_TRUE(f.open(fixture("older4.mdb"), QStringLiteral("old'Pass4")));
    const Table det = *f.table(QStringLiteral("det"));
    ASSERT_EQ(det.rows.size(), 31);
    // Each column keeps its stored type: integer, text, date and time, date, and currency. An
    // empty number cell reads as an invalid QVariant and is shown as an empty string.
    const Row& r = det.rows[3];
    EXPECT_EQ(r[0].toLongLong(), 4);
    EXPECT_EQ(r[1].toString(), "Payee 03");
    EXPECT_EQ(r[2].toDateTime(), QDateTime(QDate(2004, 1, 26), QTime(9, 15)));
    EXPECT_EQ(dateOf(r[3]), QDate(2004, 1, 31));
    // A Currency counts ten-thousandths, so 123456 units are 12.3456.
    EXPECT_EQ(moneyOf(r[4]), pv::Currency::fromUnits(123456));   // 12.3456, exact
    EXPECT_EQ(r[5].toString(), "Northgate Bank");
    EXPECT_EQ(r[8].toLongLong(), 504);
    EXPECT_EQ(r[9].toString(), "ignored");
    EXPECT_FALSE(det.rows[5][8].isValid());    // a number left empty reads as null
    EXPECT_FALSE(det.rows[6][6].isValid());
    EXPECT_EQ(displayText(det.rows[5][8]), "");

    const Table details = *f.table(QStringLiteral("details"));
    EXPECT_DOUBLE_EQ(details.rows[0][1].toDouble(), 8001.0);
    EXPECT_EQ(details.rows[0][23].toString(), "Yes");
    EXPECT_EQ(details.rows[0][28].toLongLong(), 11);
    EXPECT_EQ(details.rows[0][40].toString(), "Printed name 1");
}

TEST(JetFile, ArabicTextReadsRightInBothVersions)
{
    File j4;
    ASSERT_TRUE(j4.open(fixture("older4.mdb"), QStringLiteral("old'Pass4")));
    const QVector<Row> rows4 = j4.table(QStringLiteral("det"))->rowsWhere(QStringLiteral("bank"), arabicBank);
    ASSERT_EQ(rows4.size(), 4);
    EXPECT_EQ(rows4[0][1].toString(), arabicPayee);

    // Jet 3 text is in a code page: the one chosen, else the file's own.
    for (const QByteArray& codePage : {QByteArray("windows-1256"), QByteArray()}) {
        File j3;
        ASSERT_TRUE(j3.open(fixture("older3.mdb"), QStringLiteral("old3"), codePage));
        const QVector<Row> rows3 = j3.table(QStringLiteral("det"))->rowsWhere(QStringLiteral("BANK"), arabicBank);
        ASSERT_EQ(rows3.size(), 4);
        EXPECT_EQ(rows3[0][1].toString(), arabicPayee);
        EXPECT_EQ(j3.table(QStringLiteral("company"))->rows[1][0].toString(), arabicPayee);
    }
    File western;
    // Decoding with windows-1252 gives different text, so no row matches the Arabic bank name.
    ASSERT_TRUE(western.open(fixture("older3.mdb"), QStringLiteral("old3"), "windows-1252"));
    EXPECT_TRUE(western.table(QStringLiteral("det"))->rowsWhere(QStringLiteral("bank"), arabicBank).isEmpty());
}

TEST(JetFile, RowsWhereComparesWithoutCaseAndTakesAnyText)
{
    File f;
    ASSERT_TRUE(f.open(fixture("older4.mdb"), QStringLiteral("old'Pass4")));
    const Table det = *f.table(QStringLiteral("det"));
    // The value is compared without regard to case, so a lower-case "o'hara savings" matches 5
    // rows. A value made of quotes and OR is taken as plain text and matches nothing, and an
    // unknown column name gives no rows.
    EXPECT_EQ(det.rowsWhere(QStringLiteral("bank"), QStringLiteral("o'hara savings")).size(), 5);
    EXPECT_EQ(det.rowsWhere(QStringLiteral("bank"), QStringLiteral("Northgate Bank")).size(), 20);
    EXPECT_EQ(det.rowsWhere(QStringLiteral("bank"), QStringLiteral("' OR '1'='1")).size(), 0);
    EXPECT_EQ(det.rowsWhere(QStringLiteral("nosuchcolumn"), QStringLiteral("x")).size(), 0);
}

// Amounts of the older file: currency exactly as stored; other numbers
// rounded to four decimals, and refused where a Currency cannot hold them
// (never converted out of range).
TEST(JetFile, MoneyOfRefusesWhatACurrencyCannotHold)
{
    struct Case { QVariant v; std::optional<qint64> units; };
    // Traced in ten-thousandths: 1250.5 becomes 12505000, the integer 7 becomes 70000, and
    // "12.34565" is 123456.5 units, rounded to 123457. 1e300 and NaN are refused, as are text that
    // is not a number and a null value. A stored Currency is returned as it is, even at INT64_MIN.
    const Case cases[] = {
        {QVariant::fromValue(pv::Currency::fromUnits(INT64_MIN)), INT64_MIN},
        {QVariant(1250.5), 12505000},
        {QVariant(1e300), std::nullopt},
        {QVariant(std::nan("")), std::nullopt},
        {QVariant(qlonglong(7)), 70000},
        {QVariant(QStringLiteral("12.34565")), 123457},
        {QVariant(QStringLiteral("no number")), std::nullopt},
        {QVariant(), std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<pv::Currency> m = moneyOf(c.v);
        EXPECT_EQ(m.has_value(), c.units.has_value()) << displayText(c.v).toStdString();
        if (m && c.units) {
            EXPECT_EQ(m->units(), *c.units) << displayText(c.v).toStdString();
        }
    }
}
