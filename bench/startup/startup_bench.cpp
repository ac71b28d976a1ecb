// Time from process start to the login window on screen, on an embedded
// database holding many cheques and on an empty one. Not a test: run by hand.
//
//   startup_bench [runs] [cheques]      (defaults: 9 runs, 100000 cheques)
//
// The driver prepares a program folder (path.txt, language files, pictures,
// the generated database) per database, starts itself once per run in child
// mode and takes the wall time from starting the process to the child's
// report that the login window is exposed. It prints the median per database.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWindow>
#include <algorithm>
#include <cstdio>

#include "core/config.h"
#include "shell/frmlogin.h"
#include "shell/startup.h"
#include "generate.h"
#include "platform/fonts.h"
#include "platform/settings.h"

namespace {

int child(int argc, char** argv, const QString& folder)
{
    QApplication app(argc, argv);
    pv::fonts::installSubstitutions();
    pv::setProgramFolder(folder);
    pv::settings::setRoot(QDir(folder).filePath(QStringLiteral("settings")));
    pv::startup::Main();
    QWidget& login = pv::form<pv::frmLogin>();
    while (!login.windowHandle() || !login.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::printf("shown\n");
    std::fflush(stdout);
    std::_Exit(0);
}

bool copyFolder(const QString& from, const QString& to)
{
    QDir source(from);
    if (!QDir().mkpath(to))
        return false;
    for (const QString& f : source.entryList(QDir::Files))
        if (!QFile::copy(source.filePath(f), QDir(to).filePath(f)))
            return false;
    return true;
}

QString prepare(const QString& folder, int cheques)
{
    const QString shipped = QCoreApplication::applicationDirPath();
    if (!copyFolder(shipped + QStringLiteral("/LNG"), folder + QStringLiteral("/LNG")) ||
        !copyFolder(shipped + QStringLiteral("/Pictures"), folder + QStringLiteral("/Pictures")))
        return QStringLiteral("the shipped data is missing beside the benchmark");
    const QString database = QDir(folder).filePath(QStringLiteral("Quelvar.mdb"));
    QFile path(QDir(folder).filePath(QStringLiteral("path.txt")));
    if (!path.open(QIODevice::WriteOnly))
        return path.errorString();
    path.write("sqlite;" + database.toUtf8() + ";;\r\n");
    path.close();
    return bench::generateDatabase(database, cheques);
}

qint64 median(QVector<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && QByteArray(argv[1]) == "--child")
        return child(argc, argv, QString::fromLocal8Bit(argv[2]));

    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 9;
    const int cheques = argc > 2 ? std::max(0, QByteArray(argv[2]).toInt()) : 100000;
    QTemporaryDir temp;

    for (int count : {0, cheques}) {
        const QString folder = temp.filePath(QStringLiteral("cheques%1").arg(count));
        QElapsedTimer made;
        made.start();
        const QString error = prepare(folder, count);
        if (!error.isEmpty()) {
            std::fprintf(stderr, "Preparing %d cheques failed: %s\n", count, qPrintable(error));
            return 1;
        }
        std::printf("database with %d cheques generated in %lld ms\n", count, made.elapsed());

        QVector<qint64> times;
        for (int i = 0; i < runs; ++i) {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            p.setProcessEnvironment(env);
            QElapsedTimer t;
            t.start();
            p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), folder});
            if (!p.waitForReadyRead(60000) || !p.readAll().contains("shown")) {
                std::fprintf(stderr, "run %d did not show the login window\n", i + 1);
                return 1;
            }
            times << t.elapsed();
            p.waitForFinished();
        }
        std::printf("%d cheques: median %lld ms over %d runs (min %lld, max %lld)\n", count, median(times), runs,
                    *std::min_element(times.begin(), times.end()), *std::max_element(times.begin(), times.end()));
    }
    return 0;
}
