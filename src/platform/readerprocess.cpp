#include "platform/readerprocess.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <csignal>
#include <sys/resource.h>

#include "platform/currency.h"

namespace pv::reader {

namespace {

Limits& currentLimits()
{
    static Limits l;
    return l;
}

QString& programOverride()
{
    static QString p;
    return p;
}

// The address sanitizer reserves far more address space than any limit we
// would set; under it its own limit on resident memory is used instead.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool limitAddressSpace = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool limitAddressSpace = false;
#else
constexpr bool limitAddressSpace = true;
#endif
#else
constexpr bool limitAddressSpace = true;
#endif

enum class Tag : quint8 { None, Text, Double, Bool, Date, DateTime, Whole, Money };

constexpr qsizetype keptErrors = 64 * 1024;

} // namespace

Limits limits() { return currentLimits(); }

Limits setLimits(const Limits& l)
{
    const Limits old = currentLimits();
    currentLimits() = l;
    return old;
}

QString program()
{
    if (!programOverride().isEmpty())
        return programOverride();
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("plumavex-reader"));
}

void setProgram(const QString& path) { programOverride() = path; }

Answer run(const QStringList& arguments)
{
    const Limits l = currentLimits();
    Answer a;
    QProcess p;
    p.setProgram(program());
    p.setArguments(arguments);
    p.setStandardInputFile(QProcess::nullDevice());
    if (!limitAddressSpace) {
        // The sanitizer's own limit on resident memory stands in.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString options = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"), options + (options.isEmpty() ? QString() : QStringLiteral(":"))
                                                      + QStringLiteral("hard_rss_limit_mb=%1").arg(l.memoryBytes >> 20));
        p.setProcessEnvironment(env);
    }
    // Runs in the child between fork and exec: only calls safe there.
    p.setChildProcessModifier([l] {
        rlimit r{};
        if (limitAddressSpace) {
            r.rlim_cur = r.rlim_max = rlim_t(l.memoryBytes);
            setrlimit(RLIMIT_AS, &r);
        }
        r.rlim_cur = rlim_t(l.seconds);
        r.rlim_max = rlim_t(l.seconds) + 1;
        setrlimit(RLIMIT_CPU, &r);
        r.rlim_cur = r.rlim_max = 0;
        setrlimit(RLIMIT_CORE, &r);
    });
    p.start();
    if (!p.waitForStarted()) {
        a.reason = QStringLiteral("the reader program \"%1\" cannot be started").arg(QDir::toNativeSeparators(program()));
        return a;
    }
    QByteArray out;
    QDeadlineTimer deadline(qint64(l.seconds) * 1000);
    bool tooLong = false, tooMuch = false;
    const auto collect = [&] {
        out += p.readAllStandardOutput();
        const QByteArray err = p.readAllStandardError();
        if (a.errors.size() < keptErrors)
            a.errors += err.left(keptErrors - a.errors.size());
        tooMuch = out.size() > l.outputBytes;
    };
    while (p.state() != QProcess::NotRunning) {
        if (deadline.hasExpired()) {
            tooLong = true;
            break;
        }
        p.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 1000)));
        collect();
        if (tooMuch)
            break;
    }
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(-1);
    }
    collect();
    if (tooLong) {
        a.reason = QStringLiteral("reading it takes too long");
        return a;
    }
    if (tooMuch) {
        a.reason = QStringLiteral("it is too large to read");
        return a;
    }
    if (p.exitStatus() == QProcess::CrashExit) {
        // The processor time limit ends the reader with SIGXCPU, the
        // memory limit makes it fail an allocation; anything else is a fault
        // of the reader on this file.
        a.reason = QStringLiteral("it is damaged or too large to read");
        return a;
    }
    QDataStream in(out);
    in.setVersion(streamVersion);
    quint32 m = 0;
    qint32 status = -1;
    in >> m >> status;
    if (in.status() != QDataStream::Ok || m != magic || (status == 0 && p.exitCode() != 0)) {
        a.reason = QStringLiteral("it is damaged or too large to read");
        return a;
    }
    if (status != 0) {
        in >> a.reason;
        if (in.status() != QDataStream::Ok || a.reason.isEmpty())
            a.reason = QStringLiteral("it is damaged");
        return a;
    }
    a.body = out.mid(int(in.device()->pos()));
    return a;
}

void writeAnswer(QDataStream& out, const QByteArray& body)
{
    out << magic << qint32(0);
    out.writeRawData(body.constData(), int(body.size()));
}

void writeRefusal(QDataStream& out, const QString& reason)
{
    out << magic << qint32(1) << reason;
}

void writeValue(QDataStream& out, const QVariant& v)
{
    if (!v.isValid() || v.isNull()) {
        out << quint8(Tag::None);
        return;
    }
    if (v.metaType() == QMetaType::fromType<Currency>()) {
        out << quint8(Tag::Money) << qint64(v.value<Currency>().units());
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Double: out << quint8(Tag::Double) << v.toDouble(); return;
    case QMetaType::Bool: out << quint8(Tag::Bool) << v.toBool(); return;
    case QMetaType::LongLong: out << quint8(Tag::Whole) << qint64(v.toLongLong()); return;
    case QMetaType::QDate: out << quint8(Tag::Date) << qint64(v.toDate().toJulianDay()); return;
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        out << quint8(Tag::DateTime) << qint64(dt.date().toJulianDay()) << qint32(dt.time().msecsSinceStartOfDay());
        return;
    }
    default: out << quint8(Tag::Text) << v.toString(); return;
    }
}

QVariant readValue(QDataStream& in)
{
    quint8 tag = 0;
    in >> tag;
    switch (Tag(tag)) {
    case Tag::None: return {};
    case Tag::Text: { QString s; in >> s; return s; }
    case Tag::Double: { double d = 0; in >> d; return d; }
    case Tag::Bool: { bool b = false; in >> b; return b; }
    case Tag::Whole: { qint64 n = 0; in >> n; return qlonglong(n); }
    case Tag::Money: { qint64 n = 0; in >> n; return QVariant::fromValue(Currency::fromUnits(n)); }
    case Tag::Date: { qint64 jd = 0; in >> jd; return QDate::fromJulianDay(jd); }
    case Tag::DateTime: {
        qint64 jd = 0;
        qint32 ms = 0;
        in >> jd >> ms;
        return QDateTime(QDate::fromJulianDay(jd), QTime::fromMSecsSinceStartOfDay(ms));
    }
    }
    in.setStatus(QDataStream::ReadCorruptData);
    return {};
}

} // namespace pv::reader
