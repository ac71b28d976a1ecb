/*
 * Tests the design-file codec: the forty design columns, turning a design's values into one
 * semicolon-separated line, parsing such a line back with form and range checks, and appending
 * lines to a file and reading them back. Most format tests parse their own output again, so
 * formatLine and parseDesign are checked as a pair. The file tests compare raw bytes in the test
 * temp folder, which pins the line ends and the text encoding. The helpers write and read those
 * bytes, compare two designs column by column, and build lines padded to the full part count.
 */
#include <QDir>
#include <QFile>
#include <QLocale>
#include <gtest/gtest.h>
#include <limits>

#include "data/chequestore.h"
#include "masterdata/designfile.h"
#include "masterdata_fixture.h"
#include "testenv.h"

namespace df = pv::designfile;
using pvtest::sampleDesign;

namespace {

// Writes the bytes under the test temp folder and returns the path. A failed open is recorded as a
// test failure, but the path is still returned so the caller goes on.
QString writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = QDir(pvtest::tempDir()).filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// Text columns must come back non-null even where the wanted value is null, and they are compared
// as strings. Numeric columns must keep their null-ness, and non-null ones are compared as
// doubles.
void expectSameDesign(const df::Values& got, const df::Values& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (int i = 0; i < want.size(); ++i) {
        // Names the column in any failure, because forty columns share one loop.
        const auto& c = df::columns()[i];
        SCOPED_TRACE(c.name.toStdString());
        const bool text = c.type == pv::schema::ColumnType::Text;
        EXPECT_EQ(got[i].isNull(), want[i].isNull() && !text);
        if (text) {
            EXPECT_EQ(got[i].toString(), want[i].toString());
        } else if (!want[i].isNull()) {
            EXPECT_EQ(got[i].toDouble(), want[i].toDouble());
        }
    }
}

// Builds a line of df::partCount parts: two leading "0" parts, then the parts of `middle`, then
// "1" for the rest. With "7200;3000;1;1;1;1;1;1", parts 2 to 9 come from the text and every later
// part is "1". Part p then holds column p - 2: part 2 is chqWidth, part 29 is fontDate.
QString designLine(const QString& middle)
{
    // 40 carried parts, the given text standing for the first eight.
    QStringList parts{"0", "0"};
    parts << middle.split(u';');
    while (parts.size() < df::partCount)
        parts << "1";
    return parts.join(u';');
}

} // namespace

// Pins names and types at fixed positions (Real at 0, Text at 22, Integer at 32). The parse and
// format tests index columns by these numbers.
TEST(DesignFile, CarriesTheFortyDesignColumnsInStoredOrder)
{
    const auto& c = df::columns();
    ASSERT_EQ(c.size(), 40);
    EXPECT_EQ(c.front().name, "chqWidth");
    EXPECT_EQ(c[22].name, "picture");
    EXPECT_EQ(c[22].type, pv::schema::ColumnType::Text);
    EXPECT_EQ(c[27].name, "fontDate");
    EXPECT_EQ(c[32].name, "cno");
    EXPECT_EQ(c[32].type, pv::schema::ColumnType::Integer);
    EXPECT_EQ(c[0].type, pv::schema::ColumnType::Real);
    EXPECT_EQ(c.back().name, "bname");
}

// A German default locale uses a comma as the decimal separator, so a formatted 1234.5 must still
// appear with a point. The old locale is restored before the first ASSERT, because an ASSERT
// returns early and would leave the locale changed for later tests.
TEST(DesignFile, LineIsWrittenWithAFixedDecimalPointWhateverTheLocale)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const auto line = df::formatLine(sampleDesign());
    QLocale::setDefault(before);
    ASSERT_TRUE(line);
    // The empty part after 165 is column 9, which the sample leaves null: a null number is written
    // as an empty part.
    EXPECT_TRUE(line->startsWith("0;0;7200;3000;75;90;1234.5;-15;0.1;150;165;;"));
    EXPECT_TRUE(line->endsWith(QString::fromUtf8(";Banque Générale ")));
    // 41 separators means 42 parts: the two leading parts plus the forty columns.
    EXPECT_EQ(line->count(u';'), 41);
    EXPECT_TRUE(line->contains(";Yes;"));
    EXPECT_TRUE(line->contains(";10;11;12;13;14;4711;"));
    EXPECT_FALSE(line->contains(u','));
}

// Each refused value must also produce a reason that names its column. A Values of 39 entries, one
// short, is refused as well.
TEST(DesignFile, ValuesThatCannotBeWrittenAreRefused)
{
    struct Case { int column; QVariant value; };
    const Case cases[] = {
        {0, QStringLiteral("wide")},   // letters in a number column
        {27, 12.5},                    // a fraction in a whole-number column
        {0, std::numeric_limits<double>::infinity()},
    };
    for (const auto& c : cases) {
        df::Values v = sampleDesign();
        v[c.column] = c.value;
        QString why;
        EXPECT_FALSE(df::formatLine(v, &why)) << c.value.toString().toStdString();
        EXPECT_TRUE(why.contains(df::columns()[c.column].name)) << why.toStdString();
    }
    EXPECT_FALSE(df::formatLine(df::Values(39)));
}

// Column 22 comes back as the text "Yes", column 9 stays null and column 32 comes back as the
// whole number 4711.
TEST(DesignFile, WrittenLineParsesBackToTheSameDesign)
{
    const df::Values design = sampleDesign();
    const auto line = df::formatLine(design);
    ASSERT_TRUE(line);
    const auto back = df::parseDesign(*line);
    ASSERT_TRUE(back);
    expectSameDesign(*back, design);
    EXPECT_EQ((*back)[22].toString(), "Yes");
    EXPECT_TRUE((*back)[9].isNull());
    EXPECT_EQ((*back)[32].toLongLong(), 4711);
}

// The starting cheque number (cno) is carried over the register's whole
// range of cheque numbers, out and back, digit for digit: never through a
// double, which would turn the largest ones into others.
TEST(DesignFile, TheStartingNumberCarriesTheWholeChequeNumberRange)
{
    // The value is stored in several forms (qint64, text, a whole double), and the written digits
    // are always the same.
    const struct {
        const char* name;
        QVariant stored;
        const char* written;
    } cases[] = {
        {"2^31", qint64(2147483648LL), "2147483648"},
        {"five thousand million", qint64(5'000'000'000LL), "5000000000"},
        {"the last cheque number", pv::store::lastChequeNumber, "999999999999999999"},
        {"the last cheque number as text", QStringLiteral("999999999999999999"), "999999999999999999"},
        {"a whole number held as a double", 5e9, "5000000000"},
        {"the first cheque number", qint64(0), "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        df::Values v = sampleDesign();
        v[32] = c.stored;
        QString why;
        const auto line = df::formatLine(v, &why);
        ASSERT_TRUE(line) << why.toStdString();
        // The cno part sits at df::firstCarried + 32, after the leading parts.
        EXPECT_EQ(line->split(u';').value(df::firstCarried + 32), c.written);
        const auto back = df::parseDesign(*line, &why);
        ASSERT_TRUE(back) << why.toStdString();
        EXPECT_EQ((*back)[32].toLongLong(), QByteArray(c.written).toLongLong());
    }
    // Beyond the range a number is refused both ways, never cut to another.
    const QString range = "a whole number from 0 to 999999999999999999";
    for (const qint64 beyond : {pv::store::lastChequeNumber + 1, qint64(-1)}) {
        SCOPED_TRACE(beyond);
        df::Values v = sampleDesign();
        v[32] = beyond;
        QString why;
        EXPECT_FALSE(df::formatLine(v, &why));
        EXPECT_TRUE(why.startsWith("cno: ")) << why.toStdString();
        // Begins from a line formatLine accepts and overwrites only the cno part, because
        // formatLine itself refuses the out-of-range value. The parser's refusal is then checked
        // on its own.
        QStringList parts = df::formatLine(sampleDesign())->split(u';');
        parts[df::firstCarried + 32] = QString::number(beyond);
        EXPECT_FALSE(df::parseDesign(parts.join(u';'), &why));
        EXPECT_EQ(why, QStringLiteral("cno: \"%1\" is out of range (%2)").arg(beyond).arg(range));
    }
    // The other whole numbers stay 32-bit ones.
    df::Values v = sampleDesign();
    // 2^31 is accepted in cno but refused in fontDate (column 27).
    v[27] = qint64(2147483648LL);
    EXPECT_FALSE(df::formatLine(v));
}

// withPart(p, ...) changes part p of a good line, which is column p - 2: part 6 is refLeft and
// parts 29 to 33 are font columns. Accepted bounds shown here: 31680 for a size, 400 for a font.
// Refused: 1e308, -40000, font sizes 0, -5 and 401.
TEST(DesignFile, DesignTextsAreCheckedBeforeAnythingIsTaken)
{
    struct Case { const char* name; QString text; bool ok; const char* reason; };
    const QString good = designLine("7200;3000;1;1;1;1;1;1");
    QString withLetters = designLine("7200;3000;1;1;1;1;1;1");
    // Letter O replaces the zeros of the first width, so only the number check can refuse the
    // line.
    withLetters.replace("0;0;7200;", "0;0;72OO;");
    const auto withPart = [&](int part, const char* value) {
        QStringList p = good.split(u';');
        p[part] = value;
        return p.join(u';');
    };
    const QString fontFraction = withPart(29, "12.5");   // fontDate
    const Case cases[] = {
        {"a line as written", good, true, ""},
        {"blanks around numbers and other number forms", designLine(" 7200 ;+3000;.5;-.5;5.;1E+03;1e-2;0"), true, ""},
        {"empty number parts", designLine(";;;;;;;"), true, ""},
        {"short line", good.section(u';', 0, 39), false, "holds 39"},
        {"one part too many", good + ";x", false, "holds 42"},
        {"empty text", "", false, "holds 0"},
        {"letters where a number stands", withLetters, false, "chqWidth"},
        {"a fraction where a whole number stands", fontFraction, false, "fontDate"},
        {"a number beyond single precision", designLine("7200;3000;1;1;1;1;1;1").replace("0;0;7200", "0;0;1e999"), false,
         "out of range"},
        // sizes that would overflow the window, fonts nobody can print
        {"a cheque wider than any sheet", withPart(2, "1e308"), false, "chqWidth: \"1e308\" is out of range"},
        {"a position far off the sheet", withPart(6, "-40000"), false, "refLeft: \"-40000\" is out of range"},
        {"the largest sheet", withPart(2, "31680"), true, ""},
        {"a negative font size", withPart(29, "-5"), false, "fontDate: \"-5\" is out of range"},
        {"a font size of nought", withPart(30, "0"), false, "fontPay"},
        {"a font size beyond 400", withPart(33, "401"), false, "fontRef"},
        {"the largest font size", withPart(33, "400"), true, ""},
    };
    for (const auto& c : cases) {
        QString why;
        const auto v = df::parseDesign(c.text, &why);
        EXPECT_EQ(bool(v), c.ok) << c.name << ": " << why.toStdString();
        if (!c.ok) {
            EXPECT_TRUE(why.contains(c.reason)) << c.name << ": " << why.toStdString();
        }
    }
    // The eight forms parse as 7200, 3000, 0.5, -0.5, 5, 1000, 0.01 and 0. Blanks and a sign are
    // allowed, the point may stand at either end, and exponents may be upper or lower case.
    const auto forms = df::parseDesign(designLine(" 7200 ;+3000;.5;-.5;5.;1E+03;1e-2;0"));
    ASSERT_TRUE(forms);
    const double want[] = {7200, 3000, 0.5, -0.5, 5, 1000, 0.01, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_DOUBLE_EQ((*forms)[i].toDouble(), want[i]) << i;
    // Empty number parts are not refused; they parse to null values.
    const auto empties = df::parseDesign(designLine(";;;;;;;"));
    ASSERT_TRUE(empties);
    EXPECT_TRUE((*empties)[0].isNull());
}

// Each append ends its line with CR LF, and readDesignText returns the last line. A file whose
// last line has no end gets one before the new line, so "hand written" and "new" stay on separate
// lines.
TEST(DesignFile, AppendingAddsOneLineAndTheLastWins)
{
    const QString path = QDir(pvtest::tempDir()).filePath("ABC.chq");
    ASSERT_TRUE(df::appendLine(path, "first"));
    ASSERT_TRUE(df::appendLine(path, "second"));
    EXPECT_EQ(readFile(path), QByteArray("first\r\nsecond\r\n"));
    EXPECT_EQ(df::readDesignText(path).value_or("?"), "second");

    const QString unended = writeFile("unended.chq", "hand written");
    ASSERT_TRUE(df::appendLine(unended, "new"));
    EXPECT_EQ(readFile(unended), QByteArray("hand written\r\nnew\r\n"));

    QString why;
    // The folder does not exist, so the write fails and a reason is given. Reading a file that was
    // never made fails too.
    EXPECT_FALSE(df::appendLine(QDir(pvtest::tempDir()).filePath("no/such/folder/x.chq"), "x", &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(df::readDesignText(QDir(pvtest::tempDir()).filePath("missing.chq"), &why));
}

// Text that fits the single-byte code page is written one byte per letter. The Arabic text is
// written as UTF-8. Both read back to the same QString.
TEST(DesignFile, TextsKeepTheirLettersThroughTheFile)
{
    struct Case { QString text; QByteArray bytes; };
    const Case cases[] = {
        {"plain", "plain\r\n"},
        {QString::fromUtf8("Société €"), QByteArray("Soci\xe9t\xe9 \x80\r\n")},   // single-byte code page
        {QString::fromUtf8("بنك"), QString::fromUtf8("بنك\r\n").toUtf8()},
    };
    for (const auto& c : cases) {
        const QString path = QDir(pvtest::tempDir()).filePath("text.chq");
        // Removed first so each case starts with an empty file, and its single line is also its
        // last.
        QFile::remove(path);
        ASSERT_TRUE(df::appendLine(path, c.text));
        EXPECT_EQ(readFile(path), c.bytes);
        EXPECT_EQ(df::readDesignText(path).value_or("?"), c.text);
    }
}
