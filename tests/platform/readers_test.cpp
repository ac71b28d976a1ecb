// Every reader of outside files on damaged files: the small damaged examples
// of tests/platform/damaged (see its README), then mutated copies of every
// fixture of the readers. Whatever the file, the caller gets a result or a
// message naming the file; a fault of a third-party reader ends only the
// reader's process.
#include <QDir>
#include <QFile>
#include <QDataStream>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>

#include "platform/jetfile.h"
#include "platform/readerprocess.h"
#include "platform/spreadsheet.h"
#include "testenv.h"

namespace {

QString damaged(const char* name) { return QDir(QStringLiteral(PV_DAMAGED_DIR)).filePath(QString::fromLatin1(name)); }

QByteArray readAll(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

bool isJet(const QString& path) { return path.endsWith(QLatin1String(".mdb")); }

// Reads the file as the program does: a workbook and each of its sheets, or
// an older database and each of its tables. Answers the messages given.
QStringList readAsTheProgramDoes(const QString& path, bool* opened = nullptr)
{
    QStringList messages;
    if (isJet(path)) {
        // With the file's own password: the damage, not the password, is tried.
        const auto header = pv::jet::readHeader(path, {});
        pv::jet::File f;
        const bool ok = f.open(path, header ? header->password : QString(), {});
        if (opened)
            *opened = ok;
        if (!ok)
            return {f.lastError()};
        for (const QString& t : f.tableNames())
            if (!f.table(t))
                messages << f.lastError();
        return messages;
    }
    QString error;
    const auto wb = pv::sheet::Workbook::open(path, &error);
    if (opened)
        *opened = wb != nullptr;
    if (!wb)
        return {error};
    for (const QString& s : wb->sheetNames())
        if (!wb->usedRange(s, &error))
            messages << error;
    return messages;
}

} // namespace

// Each kind of damage the readers met: a message naming the file (and for a
// sheet, the sheet), and nothing else.
TEST(DamagedFiles, EachGivesAMessageNamingTheFile)
{
    struct Case { const char* file; const char* says; };
    const Case cases[] = {
        // one cell in the last column and row: the used range is not made
        {"xlsx-far-cell.xlsx", "the sheet \"Payees\" cannot be read: its used range C2:XFD1048576 is too large to read"},
        // [Content_Types].xml cut short
        {"xlsx-content-types-cut.xlsx", "[Content_Types].xml"},
        // libfreexl faults on it: the reader's process ends, not the program
        {"xls-one-byte.xls", "it is damaged or too large to read"},
        // rows whose cells repeat across every column and beyond
        {"ods-40-wide-rows.ods", "the sheet \"Payees\" cannot be read: a cell lies beyond the last column"},
        // a column count changed
        {"jet3-details-columns-count.mdb", "the columns of its table details are damaged"},
        {"jet4-details-columns-count.mdb", "the columns of its table Details are damaged"},
        // a member's size in the zip directory raised to 369 MB: nothing is inflated
        {"xlsx-declared-size.xlsx", "its part xl/workbook.xml declares 369099438 bytes"},
        // a date stored as 1e300 days
        {"jet4-date-out-of-range.mdb", "a date in its table det is out of range"},
        // three values filled down every row: counted, not expanded
        {"ods-repeated-too-many-cells.ods", "it holds more cells than can be read (3000000)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = damaged(c.file);
        ASSERT_TRUE(QFileInfo::exists(path));
        const QStringList messages = readAsTheProgramDoes(path);
        ASSERT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
        EXPECT_TRUE(messages[0].contains(QDir::toNativeSeparators(path))) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(QString::fromUtf8(c.says))) << messages[0].toStdString();
    }
}

namespace {

// A damaged copy: a byte changed, the file cut short, a length field (four
// bytes) set to an extreme, or a whole member of a zip archive cut out.
QByteArray mutated(const QByteArray& original, QRandomGenerator& rng, int kind)
{
    QByteArray d = original;
    const auto at = [&](qsizetype span) { return qsizetype(rng.bounded(quint32(qMax<qsizetype>(1, d.size() - span)))); };
    switch (kind % 4) {
    case 0:
        for (int n = 1 + rng.bounded(3); n > 0; --n) {
            const qsizetype i = at(1);
            d[i] = char(d[i] ^ char(1 + rng.bounded(255)));
        }
        break;
    case 1:
        d.truncate(at(0));
        break;
    case 2: {
        static const quint32 extremes[] = {0xFFFFFFFFu, 0x7FFFFFFFu, 0, 0x10000u, 0xFFFFu};
        const quint32 v = extremes[rng.bounded(5)];
        const qsizetype i = at(4);
        for (int b = 0; b < 4 && i + b < d.size(); ++b)
            d[i + b] = char((v >> (8 * b)) & 0xFF);
        break;
    }
    default: {
        // Between two local headers of a zip archive; elsewhere a block.
        QList<qsizetype> headers;
        for (qsizetype i = d.indexOf("PK\x03\x04"); i >= 0; i = d.indexOf("PK\x03\x04", i + 4))
            headers << i;
        if (headers.size() >= 2) {
            const int m = int(rng.bounded(quint32(headers.size() - 1)));
            d.remove(headers[m], headers[m + 1] - headers[m]);
        } else {
            const qsizetype i = at(512);
            d.remove(i, qMin<qsizetype>(512, d.size() - i));
        }
    }
    }
    return d;
}

// A sanitizer's report in the reader's diagnostics, where it lies (the first
// frame outside the sanitizer's runtime, the C++ library and Qt: our code or
// a third-party reader's), and whether that is our own source.
struct Report {
    bool found = false;
    bool ours = false;
    QString where;
};

Report sanitizerReport(const QByteArray& errors)
{
    Report r;
    const QString text = QString::fromLocal8Bit(errors);
    const qsizetype runtime = text.indexOf(QLatin1String("runtime error:"));
    static const QRegularExpression reportStart(QStringLiteral("ERROR: (Address|Leak)Sanitizer"));
    const qsizetype asan = text.indexOf(reportStart);
    if (runtime < 0 && asan < 0)
        return r;
    r.found = true;
    if (runtime >= 0 && (asan < 0 || runtime < asan)) {
        const qsizetype lineStart = text.lastIndexOf(QLatin1Char('\n'), runtime) + 1;
        r.where = text.mid(lineStart, runtime - lineStart).trimmed();
    } else {
        static const QRegularExpression frame(QStringLiteral("#\\d+ 0x[0-9a-f]+ +(?:in )?([^\\n]+)"));
        for (auto it = frame.globalMatch(text, asan); it.hasNext();) {
            const QString f = it.next().captured(1);
            if (f.contains(QLatin1String("libsanitizer")) || f.contains(QLatin1String("libasan"))
                || f.contains(QLatin1String("libstdc++")) || f.contains(QLatin1String("libQt6"))
                || f.contains(QLatin1String("/usr/include/")))
                continue;
            r.where = f.trimmed();
            break;
        }
    }
    r.ours = r.where.contains(QLatin1String(PV_SOURCE_DIR "/src/"));
    return r;
}

// Where a report lies, shortened for the summary: the library, or the source file.
QString place(const Report& r)
{
    static const QRegularExpression library(QStringLiteral("\\(([^+)]+)"));
    if (const auto m = library.match(r.where); m.hasMatch())
        return m.captured(1).section(QLatin1Char('/'), -1);
    return r.where.section(QLatin1Char(' '), -1).section(QLatin1Char('/'), -1).section(QLatin1Char(':'), 0, 0);
}

// The reader program's runs for the file, as the program makes them.
std::vector<Report> readerReports(const QString& path)
{
    std::vector<Report> out;
    if (!isJet(path)) {
        out.push_back(sanitizerReport(pv::reader::run({QStringLiteral("workbook"), path}).errors));
        return out;
    }
    const pv::reader::Answer a = pv::reader::run({QStringLiteral("jet-tables"), path});
    out.push_back(sanitizerReport(a.errors));
    QStringList tables;
    if (a.body) {
        QDataStream in(*a.body);
        in.setVersion(pv::reader::streamVersion);
        in >> tables;
    }
    const auto header = pv::jet::readHeader(path, {});
    for (const QString& t : tables.mid(0, 20))
        out.push_back(sanitizerReport(pv::reader::run({QStringLiteral("jet-table"), path, QStringLiteral("CP1252"),
                                                       QString::number(header ? header->version : 4), t})
                                          .errors));
    return out;
}

// Every fixture of the readers, in one order, so that each one's copies are
// the same from run to run.
QStringList readerFixtures()
{
    const QStringList dirs = {QStringLiteral(PV_FIXTURES_DIR), QStringLiteral(PV_OLDDB_FIXTURES), QStringLiteral(PV_DAMAGED_DIR)};
    QStringList fixtures;
    for (const QString& dir : dirs)
        for (const QFileInfo& fi : QDir(dir).entryInfoList({"*.xlsx", "*.ods", "*.xls", "*.mdb"}, QDir::Files, QDir::Name))
            fixtures << fi.filePath();
    return fixtures;
}

class MutatedFixtures : public testing::TestWithParam<int> {};

} // namespace

TEST(MutatedFixtureList, HoldsTheFixturesOfEveryReader)
{
    EXPECT_GE(readerFixtures().size(), 26);
}

// Mutated copies of each fixture of the readers go through the program's
// own reading functions (a result or a message naming the file, never a
// fault in the program) and through the reader program directly, whose
// sanitizer reports (in a sanitizer build) may come from third-party readers
// but never from our own code. Copies per fixture: PLUMAVEX_MUTATIONS
// (default 24); the summary is printed. One test a fixture, so that ctest
// can run them in several parts (tests/platform/CMakeLists.txt).
TEST_P(MutatedFixtures, NoCopyEndsTheProgramOrFaultsInOurCode)
{
    const int f = GetParam();
    const QString fixture = readerFixtures().value(f);
    ASSERT_FALSE(fixture.isEmpty());
    const int perFixture = qEnvironmentVariableIsSet("PLUMAVEX_MUTATIONS") ? qEnvironmentVariableIntValue("PLUMAVEX_MUTATIONS") : 24;
    // A copy that makes a reader loop is ended sooner than a user's file.
    pv::reader::Limits l = pv::reader::limits();
    l.seconds = 10;
    const pv::reader::Limits kept = pv::reader::setLimits(l);

    int opened = 0, refused = 0;
    std::map<QString, int> libraryReports;
    QStringList ourReports;
    const QByteArray original = readAll(fixture);
    QRandomGenerator rng(quint32(f + 1));
    for (int n = 0; n < perFixture; ++n) {
        const QString path = QDir(pvtest::tempDir()).filePath(
            QStringLiteral("copy%1-%2.%3").arg(f).arg(n).arg(QFileInfo(fixture).suffix()));
        {
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(mutated(original, rng, n));
        }
        bool ok = false;
        const QStringList messages = readAsTheProgramDoes(path, &ok);
        opened += ok && messages.isEmpty();
        refused += !messages.isEmpty();
        for (const QString& m : messages)
            EXPECT_TRUE(m.contains(QDir::toNativeSeparators(path)))
                << QFileInfo(fixture).fileName().toStdString() << " copy " << n << ": " << m.toStdString();

        for (const Report& r : readerReports(path)) {
            if (r.found && r.ours)
                ourReports << QStringLiteral("%1 copy %2: %3").arg(QFileInfo(fixture).fileName()).arg(n).arg(r.where);
            else if (r.found)
                ++libraryReports[place(r)];
        }
        QFile::remove(path);
    }
    pv::reader::setLimits(kept);
    std::printf("mutated copies of %s: %d; read whole: %d, refused with a message: %d\n",
                qPrintable(QFileInfo(fixture).fileName()), perFixture, opened, refused);
    for (const auto& [where, count] : libraryReports)
        std::printf("sanitizer reports in third-party code, %s: %d\n", qPrintable(where), count);
    EXPECT_TRUE(ourReports.isEmpty()) << ourReports.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(EachFixture, MutatedFixtures, testing::Range(0, int(readerFixtures().size())),
                         [](const testing::TestParamInfo<int>& info) {
                             QString name = QFileInfo(readerFixtures().value(info.param)).fileName();
                             name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
                             return QStringLiteral("%1_%2").arg(info.param).arg(name).toStdString();
                         });

namespace {

// A stand-in for the reader program: a shell script.
QString fakeReader(const QString& name, const QString& body)
{
    const QString path = QDir(pvtest::tempDir()).filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(("#!/bin/sh\n" + body + "\n").toUtf8());
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    return path;
}

// The answer of a workbook without sheets: magic, status 0, no sheet.
const char* emptyWorkbook = "printf 'PVR1\\000\\000\\000\\000\\000\\000\\000\\000'";

struct ReaderAs {
    ReaderAs(const QString& program, const pv::reader::Limits& l)
        : kept(pv::reader::program()), keptLimits(pv::reader::setLimits(l))
    {
        pv::reader::setProgram(program);
    }
    ~ReaderAs()
    {
        pv::reader::setProgram(kept);
        pv::reader::setLimits(keptLimits);
    }
    QString kept;
    pv::reader::Limits keptLimits;
};

} // namespace

// The reader's time is its processor time: a reader that waits (as on a
// machine whose processors are all busy) longer than that limit still
// answers; one that works past it is ended with "reading it takes too
// long", whether the parent or the kernel ends it, and so is one that waits
// past the wider bound on the clock.
TEST(ReaderProcess, ProcessorTimeIsLimitedAndTheClockMoreWidely)
{
    pv::reader::Limits l = pv::reader::limits();
    l.seconds = 1;
    struct Case {
        const char* name;
        QString script;
        int wallSeconds;
        const char* reason;   // empty: the answer arrives
    };
    const Case cases[] = {
        {"waits 2 s", QStringLiteral("sleep 2\n") + emptyWorkbook, 30, ""},
        {"works without end", QStringLiteral("while :; do :; done"), 30, "reading it takes too long"},
        {"waits past the clock's bound", QStringLiteral("exec sleep 30"), 2, "reading it takes too long"},
        // The kernel ends it before the parent looks (a lower limit of its own).
        {"ended by the system at its processor limit", QStringLiteral("ulimit -S -t 1\nwhile :; do :; done"), 30,
         "reading it takes too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        l.wallSeconds = c.wallSeconds;
        const ReaderAs as(fakeReader("reader.sh", c.script), l);
        const pv::reader::Answer a = pv::reader::run({QStringLiteral("workbook"), QStringLiteral("any.xlsx")});
        EXPECT_EQ(a.reason, QString::fromUtf8(c.reason));
        EXPECT_EQ(a.body.has_value(), !*c.reason);
    }
}

// A reader's refusal is a short text; one far longer (here 200 million
// characters announced and sent) is cut, and no more of it is taken off
// the pipe than is kept.
TEST(ReaderProcess, ARefusalsTextIsBounded)
{
    const QString script = QStringLiteral(
        "printf 'PVR1\\000\\000\\000\\001\\027\\327\\204\\000'\n"
        "exec head -c 400000000 /dev/zero");
    const ReaderAs as(fakeReader("refuses.sh", script), pv::reader::limits());
    const pv::reader::Answer a = pv::reader::run({QStringLiteral("workbook"), QStringLiteral("any.xlsx")});
    ASSERT_FALSE(a.body);
    EXPECT_EQ(a.reason.size(), pv::reader::maxReasonChars + 1);
    EXPECT_TRUE(a.reason.endsWith(QChar(0x2026)));

    // A short reason arrives whole.
    const ReaderAs shortOne(fakeReader("short.sh", "printf 'PVR1\\000\\000\\000\\001\\000\\000\\000\\004\\000o\\000k'"),
                            pv::reader::limits());
    EXPECT_EQ(pv::reader::run({QStringLiteral("workbook"), QStringLiteral("any.xlsx")}).reason, "ok");
}
