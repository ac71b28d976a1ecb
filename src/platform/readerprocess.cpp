#include "platform/readerprocess.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QDir>
#include <QProcess>
#include <csignal>
#include <ctime>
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

// A refusal is the magic, a status other than 0 and the reason as a
// QDataStream string (its length in bytes, then UTF-16); of the reason no
// more than maxReasonChars characters are taken off the pipe.
constexpr qsizetype refusalHead = 4 + 4 + 4;
constexpr qsizetype keptRefusalBytes = refusalHead + 2 * qsizetype(maxReasonChars) + 2;

quint32 bigEndian(const QByteArray& d, qsizetype at)
{
    quint32 v = 0;
    for (qsizetype i = 0; i < 4; ++i)
        v = (v << 8) | static_cast<unsigned char>(d[at + i]);
    return v;
}

bool isRefusal(const QByteArray& out)
{
    return out.size() >= 8 && bigEndian(out, 0) == magic && bigEndian(out, 4) != 0;
}

// The reason of a refusal, at most maxReasonChars characters of it.
QString refusalReason(const QByteArray& out)
{
    const quint32 bytes = out.size() >= refusalHead ? bigEndian(out, 8) : 0;
    if (bytes == 0 || bytes == 0xFFFFFFFFu || bytes % 2 != 0)
        return QStringLiteral("it is damaged");
    const qsizetype have = qMin<qsizetype>(qMin<qsizetype>(bytes, out.size() - refusalHead), 2 * qsizetype(maxReasonChars));
    QString reason;
    reason.reserve(have / 2 + 1);
    for (qsizetype i = refusalHead; i + 1 < refusalHead + have; i += 2)
        reason += QChar(char16_t((static_cast<unsigned char>(out[i]) << 8) | static_cast<unsigned char>(out[i + 1])));
    if (qsizetype(bytes) > have) {
        if (!reason.isEmpty() && reason.back().isHighSurrogate())
            reason.chop(1);
        reason += QChar(0x2026);
    }
    return reason.isEmpty() ? QStringLiteral("it is damaged") : reason;
}

// The processor time the process has used so far, in milliseconds; -1 when
// it cannot be told (the process has ended). Asked of the kernel by the
// process's own number, which holds where /proc shows another namespace's.
qint64 processorMs(qint64 pid)
{
    clockid_t clock{};
    timespec t{};
    if (pid <= 0 || clock_getcpuclockid(pid_t(pid), &clock) != 0 || clock_gettime(clock, &t) != 0)
        return -1;
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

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

Answer run(const QStringList& arguments, qint64 answerBytes)
{
    Limits l = currentLimits();
    if (answerBytes >= 0)
        l.outputBytes = qMin(l.outputBytes, answerBytes);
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
        // The parent watches the processor time and ends the reader with its
        // own message; the kernel's limit stands behind it.
        r.rlim_cur = rlim_t(l.seconds) + 2;
        r.rlim_max = rlim_t(l.seconds) + 3;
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
    QDeadlineTimer deadline(qint64(l.wallSeconds) * 1000);
    const qint64 pid = p.processId();
    bool tooLong = false, tooMuch = false, reasonComplete = false;
    const auto collect = [&] {
        out += p.readAllStandardOutput();
        const QByteArray err = p.readAllStandardError();
        if (a.errors.size() < keptErrors)
            a.errors += err.left(keptErrors - a.errors.size());
        tooMuch = out.size() > l.outputBytes;
        reasonComplete = isRefusal(out) && out.size() >= keptRefusalBytes;
    };
    QElapsedTimer sinceLook;
    sinceLook.start();
    while (p.state() != QProcess::NotRunning) {
        if (deadline.hasExpired()) {
            tooLong = true;
            break;
        }
        if (sinceLook.elapsed() >= 100) {
            sinceLook.restart();
            if (processorMs(pid) >= qint64(l.seconds) * 1000) {
                tooLong = true;
                break;
            }
        }
        p.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 250)));
        collect();
        if (tooMuch || reasonComplete)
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
    if (reasonComplete || isRefusal(out)) {
        a.reason = refusalReason(out);
        return a;
    }
    if (tooMuch) {
        a.reason = QStringLiteral("it is too large to read");
        return a;
    }
    if (p.exitStatus() == QProcess::CrashExit) {
        // The kernel's processor limit ends with SIGXCPU a reader the
        // parent has not ended first. The memory limit makes the reader fail
        // an allocation; anything else is a fault of the reader on this file.
        if (p.exitCode() == SIGXCPU)
            a.reason = QStringLiteral("reading it takes too long");
        else
            a.reason = QStringLiteral("it is damaged or too large to read");
        return a;
    }
    if (out.size() < 8 || bigEndian(out, 0) != magic || bigEndian(out, 4) != 0 || p.exitCode() != 0) {
        a.reason = QStringLiteral("it is damaged or too large to read");
        return a;
    }
    // Taking the head off the front moves no bytes.
    out.remove(0, 8);
    a.body = std::move(out);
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
