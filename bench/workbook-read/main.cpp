// The program's cost of reading a workbook, for the largest workbooks the
// reader accepts, one of each shape: the 40 sheets of far-apart cells
// (tests/platform/fixtures/far-corners.xlsx), one name repeated down a whole
// sheet (tests/platform/fixtures/repeated/repeated-rows.ods), one sheet whose two cells span
// the largest range, the most cells of numbers, the most cells of text, and
// an ordinary batch sheet of 1,000 rows beside them. Each is read as the
// imports read it: the workbook opened, every sheet's used range taken, the
// payee import's lines (the first column's texts) and the batch import's
// rows made from the largest sheet (or its refusal, when a batch cannot hold
// it). Last, the payee import window as a user drives it on the sheet
// filled to its end: "Open" (the file chosen, its sheets listed), then "Open
// Excel" (the sheet read into the window's list), processor time counted for
// the program and its reader processes together. Each case runs in a process of its own
// (this program run again), which reports its peak memory above what it held
// before the read, its processor time and its time on the clock; the reader
// program's own cost is not counted in the memory (it has its own limits)
// but is in the clock.
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>

#include "../support/programfolder.h"
#include "batches/series.h"
#include "masterdata/frmImportComp.h"
#include "platform/dialogs.h"
#include "platform/readerprocess.h"
#include "platform/spreadsheet.h"

namespace {

// Peak resident memory of this process so far, in MB.
double peakMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    f.open(QIODevice::ReadOnly);
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct Shape {
    const char* name;
    void (*write)(const QString& path);
    const char* fixture = nullptr;   // without a writer: the fixture read
};

void batchSheet(const QString& path)
{
    pv::sheet::WorkbookWriter w(path);
    for (int r = 0; r < 1000; ++r) {
        w.writeText(r, 0, QStringLiteral("Payee %1").arg(r));
        w.writeDate(r, 1, QDate(2026, 1, 1).addDays(r));
        w.writeText(r, 3, QStringLiteral("%1").arg(r, 6, 10, QLatin1Char('0')));
        w.writeNumber(r, 5, (r + 1) / 100.0);
    }
    w.save();
}

void widestRange(const QString& path)
{
    // Rows times columns just within the reader's bound on one range.
    pv::sheet::WorkbookWriter w(path);
    w.writeText(0, 0, QStringLiteral("Payee"));
    w.writeNumber(1048575, int(pv::reader::maxRangeCells / 1048576) - 1, 1);
    w.save();
}

void mostNumbers(const QString& path)
{
    pv::sheet::WorkbookWriter w(path);
    const int cols = 8;
    for (int r = 0; r < int(pv::reader::maxWorkbookCells / cols); ++r)
        for (int c = 0; c < cols; ++c)
            w.writeNumber(r, c, r * 0.01 + c);
    w.save();
}

void mostText(const QString& path)
{
    // Long texts, each its own, nearly as many as fit in what the program
    // takes of a reader's answer (about 430 bytes each there).
    pv::sheet::WorkbookWriter w(path);
    const QString filler(200, QLatin1Char('x'));
    for (int r = 0; r < 70000; ++r)
        for (int c = 0; c < 2; ++c)
            w.writeText(r, c, QStringLiteral("%1 %2").arg(r * 2 + c).arg(filler));
    w.save();
}

const Shape shapes[] = {
    {"ordinary batch sheet, 1,000 rows", batchSheet},
    {"40 sheets, A1 and the corner of 2000 x 2000", nullptr, "far-corners.xlsx"},
    {"one name filled down the whole sheet (.ods of 1.5 KB)", nullptr, "repeated/repeated-rows.ods"},
    {"one sheet, two cells spanning the largest range", widestRange},
    {"the most cells, numbers", mostNumbers},
    {"140,000 cells of 200-character texts", mostText},
};

// Reads as the imports do; answers what was read.
QString readAsTheImportsDo(const QString& path)
{
    QString error;
    const auto book = pv::sheet::Workbook::open(path, &error);
    if (!book)
        return error;
    std::optional<pv::sheet::Table> largest;
    qint64 cells = 0;
    for (const QString& name : book->sheetNames()) {
        auto t = book->usedRange(name, &error);
        if (!t)
            return error;
        cells += t->heldCells();
        if (!largest || qint64(t->rows) * t->cols > qint64(largest->rows) * largest->cols)
            largest = std::move(t);
    }
    QStringList lines;
    for (int r = 1; r < largest->rows; ++r)
        if (const QString name = pv::sheet::valueText(largest->at(r, 0)); !name.trimmed().isEmpty())
            lines << name;
    // The batch import takes the sheet only when a batch can hold it.
    const auto refusal = pv::batches::importRefusal(*largest, 2);
    const auto rows = refusal ? QVector<QStringList>()
                              : pv::batches::importedBatchRows(*largest, QStringLiteral("Bank"), 2, QDate::currentDate());
    return QStringLiteral("%1 sheets, %2 cells held, %3 payee lines, %4")
        .arg(book->sheetNames().size())
        .arg(cells)
        .arg(lines.size())
        .arg(refusal ? QStringLiteral("batch refused: ") + *refusal : QStringLiteral("%1 batch rows").arg(rows.size()));
}

int runCase(const QString& path)
{
    const double before = peakMb();
    const double cpu0 = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    const QString what = readAsTheImportsDo(path);
    std::printf("%.0f MB\t%.2f s\t%.2f s\t%s\n", peakMb() - before, cpuSeconds() - cpu0, clock.nsecsElapsed() / 1e9,
                qPrintable(what));
    return 0;
}

// Processor seconds of this process and of the reader processes it has
// waited for.
double cpuWithReaders()
{
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return cpuSeconds() + seconds(children.ru_utime) + seconds(children.ru_stime);
}

// The file chosen in the open-file dialog; every message noted.
class Chooser : public pv::dlg::DesktopProvider {
public:
    explicit Chooser(QString file) : file_(std::move(file)) {}
    QString openFile(QWidget*, const QString&, const QString&, const QString&) override { return file_; }
    pv::dlg::Answer message(QWidget*, const pv::dlg::Message& m) override
    {
        said << m.text;
        return pv::dlg::Answer::Ok;
    }
    QStringList said;

private:
    QString file_;
};

int runWindow(const QString& path)
{
    QTemporaryDir dir;
    if (!bench::embeddedProgramFolder(dir.path()))
        return 1;
    auto chooser = std::make_unique<Chooser>(path);
    Chooser* answers = chooser.get();
    pv::dlg::setProvider(std::move(chooser));
    const double cpu0 = cpuWithReaders();
    QElapsedTimer clock;
    clock.start();
    frmImportComp& w = pv::form<frmImportComp>();
    w.showModeless();
    w.Command8->click();
    w.Combo1->setCurrentIndex(0);
    w.Command7->click();
    QApplication::processEvents();
    std::printf("%.2f s\t%.2f s\t%lld lines in the list%s\n", cpuWithReaders() - cpu0, clock.nsecsElapsed() / 1e9,
                static_cast<long long>(w.lines->rowCount()),
                answers->said.isEmpty() ? "" : qPrintable(QStringLiteral(", said: ") + answers->said.join(u' ')));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    pv::reader::setProgram(QStringLiteral(PV_READER_PROGRAM));
    if (argc == 3 && qstrcmp(argv[1], "--case") == 0)
        return runCase(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && qstrcmp(argv[1], "--window") == 0)
        return runWindow(QString::fromLocal8Bit(argv[2]));

    QTemporaryDir dir;
    std::printf("peak memory above the start\tprocessor\tclock\twhat was read\n");
    for (const Shape& s : shapes) {
        QString path = QStringLiteral(PV_FIXTURES_DIR "/") + QString::fromLatin1(s.fixture);
        if (s.write) {
            path = dir.filePath(QStringLiteral("case.xlsx"));
            s.write(path);
        }
        // Read twice, as a user opens the file and then imports a sheet.
        for (int pass = 0; pass < 2; ++pass) {
            QProcess p;
            p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--case"), path});
            p.waitForFinished(-1);
            std::printf("%s (%s)\t%s", s.name, pass ? "again" : "first", p.readAllStandardOutput().constData());
            std::fflush(stdout);
        }
    }
    std::printf("\npayee import window, Open then Open Excel\tprocessor (program and reader)\tclock\twhat it shows\n");
    for (int pass = 0; pass < 2; ++pass) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--window"), QStringLiteral(PV_FIXTURES_DIR "/repeated/repeated-rows.ods")});
        p.waitForFinished(-1);
        std::printf("one name filled down the whole sheet (%s)\t%s", pass ? "again" : "first",
                    p.readAllStandardOutput().constData());
        std::fflush(stdout);
    }
    return 0;
}
