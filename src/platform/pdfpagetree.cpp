#include "platform/pdfpagetree.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace pv::print {

namespace {

// The most kids a node of the file's page tree has: an update rewrites at
// most this many references for each level of the tree.
constexpr size_t fanOut = 16;

// What the appender needs of a piece: where each object is, and its
// catalogue and pages.
struct Piece {
    qint64 objects = 0;          // the trailer's /Size
    qint64 xref = -1;
    qint64 root = -1;
    qint64 info = -1;
    std::vector<qint64> at;      // each object's offset; -1 when free
    std::vector<qint64> pages;   // in their order
};

qint64 number(const QByteArray& text, const char* pattern)
{
    const QRegularExpressionMatch m = QRegularExpression(QLatin1String(pattern)).match(QString::fromLatin1(text));
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

bool isDelimiter(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0' || c == '(' || c == ')'
           || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/' || c == '%';
}

// The object `n` of the piece: from its offset to where the next object
// (or the cross-reference table) begins, as the writer lays them out.
QByteArray objectText(const QByteArray& pdf, const Piece& p, qint64 n)
{
    const qint64 from = p.at[size_t(n)];
    qint64 to = p.xref;
    for (qint64 o : p.at)
        if (o > from && o < to)
            to = o;
    return pdf.mid(from, to - from);
}

std::optional<Piece> parse(const QByteArray& pdf)
{
    Piece p;
    p.xref = number(pdf.right(1024), "startxref\\s+(\\d+)\\s+%%EOF\\s*$");
    if (p.xref < 0 || p.xref >= pdf.size())
        return std::nullopt;
    static const QRegularExpression headPattern(QStringLiteral("^xref\\s+0 (\\d+)[ \\t]*\\r?\\n"));
    const QRegularExpressionMatch head = headPattern.match(QString::fromLatin1(pdf.mid(p.xref, 64)));
    if (!head.hasMatch())
        return std::nullopt;
    p.objects = head.captured(1).toLongLong();
    const qint64 entries = p.xref + head.capturedLength(0);
    if (p.objects < 2 || entries + p.objects * 20 > pdf.size())
        return std::nullopt;
    p.at.assign(size_t(p.objects), -1);
    for (qint64 n = 1; n < p.objects; ++n) {
        const QByteArray entry = pdf.mid(entries + n * 20, 20);
        if (entry[17] == 'n') {
            const qint64 offset = entry.left(10).toLongLong();
            if (offset <= 0 || offset >= p.xref)
                return std::nullopt;
            p.at[size_t(n)] = offset;
        } else if (entry[17] != 'f') {
            return std::nullopt;
        }
    }
    const QByteArray trailer = pdf.mid(entries + p.objects * 20);
    if (!trailer.trimmed().startsWith("trailer"))
        return std::nullopt;
    p.root = number(trailer, "/Root (\\d+) 0 R");
    p.info = number(trailer, "/Info (\\d+) 0 R");
    const auto valid = [&](qint64 n) { return n > 0 && n < p.objects && p.at[size_t(n)] > 0; };
    if (!valid(p.root) || (p.info >= 0 && !valid(p.info)))
        return std::nullopt;
    for (qint64 n = 1; n < p.objects; ++n)
        if (valid(n) && !objectText(pdf, p, n).startsWith(QByteArray::number(n) + " 0 obj"))
            return std::nullopt;
    const qint64 pageRoot = number(objectText(pdf, p, p.root), "/Pages (\\d+) 0 R");
    if (!valid(pageRoot))
        return std::nullopt;
    const QByteArray tree = objectText(pdf, p, pageRoot);
    static const QRegularExpression kidsPattern(QStringLiteral("/Kids\\s*\\[([^\\]]*)\\]"));
    const QRegularExpressionMatch kids = kidsPattern.match(QString::fromLatin1(tree));
    if (!kids.hasMatch())
        return std::nullopt;
    static const QRegularExpression kidPattern(QStringLiteral("(\\d+)\\s+0\\s+R"));
    for (auto it = kidPattern.globalMatch(kids.captured(1)); it.hasNext();) {
        const qint64 kid = it.next().captured(1).toLongLong();
        const QByteArray page = valid(kid) ? objectText(pdf, p, kid) : QByteArray();
        if (!page.contains("/Type /Page") || page.contains("/Type /Pages"))
            return std::nullopt;
        p.pages.push_back(kid);
    }
    if (p.pages.empty() || number(tree, "/Count (\\d+)") != qint64(p.pages.size()))
        return std::nullopt;
    return p;
}

// The text with every object reference ("n g R") put through `to`; strings
// are left as they are.
QByteArray mapped(const QByteArray& text, const std::function<qint64(qint64)>& to)
{
    static const QRegularExpression reference(QStringLiteral("(\\d+)\\s+(\\d+)\\s+R(?![^\\s()<>\\[\\]{}/%])"));
    QByteArray out;
    out.reserve(text.size() + 64);
    const QString latin = QString::fromLatin1(text);
    qsizetype i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '(') {
            // A literal string: balanced brackets, backslash escapes.
            qsizetype j = i + 1;
            for (int depth = 1; j < text.size() && depth > 0; ++j) {
                if (text[j] == '\\')
                    ++j;
                else if (text[j] == '(')
                    ++depth;
                else if (text[j] == ')')
                    --depth;
            }
            out += text.mid(i, j - i);
            i = j;
        } else if (c == '<' && i + 1 < text.size() && text[i + 1] == '<') {
            out += "<<";   // a dictionary, not a hex string
            i += 2;
        } else if (c == '<') {
            const qsizetype j = text.indexOf('>', i);
            const qsizetype end = j < 0 ? text.size() : j + 1;
            out += text.mid(i, end - i);
            i = end;
        } else if (c >= '0' && c <= '9' && (i == 0 || isDelimiter(text[i - 1]))) {
            const QRegularExpressionMatch m = reference.match(latin, i, QRegularExpression::NormalMatch,
                                                                     QRegularExpression::AnchorAtOffsetMatchOption);
            if (m.hasMatch()) {
                out += QByteArray::number(to(m.captured(1).toLongLong())) + " 0 R";
                i = m.capturedEnd(0);
            } else {
                qsizetype j = i;
                while (j < text.size() && text[j] >= '0' && text[j] <= '9')
                    ++j;
                out += text.mid(i, j - i);
                i = j;
            }
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// An object's body (what follows "n 0 obj") with its references put
// through `to`; a stream's data is copied as it is.
QByteArray mappedBody(const QByteArray& object, const std::function<qint64(qint64)>& to)
{
    static const QRegularExpression header(QStringLiteral("^\\d+\\s+\\d+\\s+obj"));
    const QByteArray body = object.mid(header.match(QString::fromLatin1(object.left(32))).capturedEnd(0));
    static const QRegularExpression streamStart(QStringLiteral(">>\\s*stream\\r?\\n"));
    const QRegularExpressionMatch m = streamStart.match(QString::fromLatin1(body.left(8192)));
    QByteArray out = m.hasMatch() ? mapped(body.left(m.capturedEnd(0)), to) + body.mid(m.capturedEnd(0)) : mapped(body, to);
    if (!out.endsWith('\n'))
        out += '\n';
    return out;
}

// A dictionary's body without the entry `key` (a reference), and with an
// entry put in its place at the dictionary's start.
QByteArray withoutEntry(const QByteArray& body, const char* key)
{
    const QRegularExpression entry(QStringLiteral("%1\\s+\\d+\\s+\\d+\\s+R").arg(QLatin1String(key)));
    return QString::fromLatin1(body).remove(entry).toLatin1();
}

QByteArray withEntry(const QByteArray& body, const QByteArray& entry)
{
    const qsizetype at = body.indexOf("<<");
    return at < 0 ? body : body.left(at + 2) + '\n' + entry + body.mid(at + 2);
}

QByteArray reference(qint64 n)
{
    return QByteArray::number(n) + " 0 R";
}

QByteArray entry(qint64 offset)
{
    return QStringLiteral("%1 00000 n \n").arg(offset, 10, 10, QLatin1Char('0')).toLatin1();
}

QByteArray nodeText(const GrowingPdf::Node& node)
{
    QByteArray t = QByteArray::number(node.number) + " 0 obj\n<<\n/Type /Pages\n";
    if (node.parent > 0)
        t += "/Parent " + reference(node.parent) + '\n';
    t += "/Kids [";
    for (size_t i = 0; i < node.kids.size(); ++i)
        t += (i ? " " : "") + reference(node.kids[i]);
    return t + "]\n/Count " + QByteArray::number(node.count) + "\n>>\nendobj\n";
}

} // namespace

QString pdfJobStem(const QString& base)
{
    const QFileInfo info(base);
    const QString stem = info.suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0 ? info.completeBaseName()
                                                                                            : info.fileName();
    return stem.isEmpty() ? QStringLiteral("Plumavex") : stem;
}

namespace {

QString jobName(const QString& base, const QString& stamp, int n)
{
    return QStringLiteral("%1/%2-%3-%4.pdf").arg(QFileInfo(base).absolutePath(), pdfJobStem(base), stamp).arg(n);
}

QString stampNow()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

QString systemReason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

QString newPdfFile(const QString& base, QString* error)
{
    const QString stamp = stampNow();
    int code = 0;
    // Names taken by other jobs (of this program or another, on any
    // desktop sharing the folder) are passed over; a file is never opened
    // that this job did not make.
    for (int n = 1; n <= 100000; ++n) {
        const QString name = jobName(base, stamp, n);
        const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        code = errno;
        if (code != EEXIST)
            break;
    }
    if (error)
        *error = systemReason(code);
    return {};
}

GrowingPdf::GrowingPdf(QString base) : base_(std::move(base)) {}

GrowingPdf::~GrowingPdf()
{
    if (unnamed_ >= 0)
        ::close(unnamed_);
}

bool GrowingPdf::begin(QString* error)
{
    if (!file_.isEmpty())
        return true;
    const int fd = ::open(QFile::encodeName(QFileInfo(base_).absolutePath()).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    const int code = errno;
    if (fd >= 0 && ::access(("/proc/self/fd/" + QByteArray::number(fd)).constData(), F_OK) == 0) {
        // The name it is to take: the first one free now.
        unnamed_ = fd;
        stamp_ = stampNow();
        for (number_ = 1; QFileInfo::exists(jobName(base_, stamp_, number_)); ++number_) {
        }
        file_ = jobName(base_, stamp_, number_);
        return true;
    }
    if (fd >= 0)
        ::close(fd);
    else if (code != EOPNOTSUPP && code != EISDIR && code != EINVAL) {
        if (error)
            *error = systemReason(code);
        return false;
    }
    // A file system without files that have no name: the named file at once.
    file_ = newPdfFile(base_, error);
    return !file_.isEmpty();
}

void GrowingPdf::remember(const QByteArray& piece)
{
    tail_ = (tail_ + piece).right(64);
    struct stat st {};
    if (::stat(QFile::encodeName(file_).constData(), &st) == 0) {
        device_ = quint64(st.st_dev);
        inode_ = quint64(st.st_ino);
    }
}

bool GrowingPdf::asWritten() const
{
    struct stat st {};
    if (file_.isEmpty() || ::stat(QFile::encodeName(file_).constData(), &st) != 0)
        return false;
    if (inode_ != 0 && (quint64(st.st_dev) != device_ || quint64(st.st_ino) != inode_))
        return false;
    if (st.st_size != size_)
        return false;
    if (tail_.isEmpty())
        return true;
    QFile f(file_);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(size_ - tail_.size()))
        return false;
    return f.read(tail_.size()) == tail_;
}

void GrowingPdf::dropIfEmpty()
{
    if (count_ > 0 || file_.isEmpty())
        return;
    if (unnamed_ >= 0) {
        ::close(unnamed_);
        unnamed_ = -1;
    } else {
        QFile::remove(file_);
    }
    file_.clear();
}

bool GrowingPdf::writeUnnamed(const QByteArray& bytes, QString* error)
{
    const auto failed = [&](int code) {
        // What was written of the piece is cut off again.
        if (::ftruncate(unnamed_, size_) != 0) {
        }
        if (error)
            *error = systemReason(code);
        return false;
    };
    for (qint64 done = 0; done < bytes.size();) {
        const ssize_t n = ::pwrite(unnamed_, bytes.constData() + done, size_t(bytes.size() - done), size_ + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return failed(n < 0 ? errno : ENOSPC);
        done += n;
    }
    if (::fsync(unnamed_) != 0)
        return failed(errno);
    // Only now, whole, does the file take its name; a name another job
    // took meanwhile is passed over.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(unnamed_);
    for (;; ++number_) {
        const QString name = jobName(base_, stamp_, number_);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, QFile::encodeName(name).constData(), AT_SYMLINK_FOLLOW) == 0) {
            ::close(unnamed_);
            unnamed_ = -1;
            file_ = name;
            return true;
        }
        if (errno != EEXIST || number_ >= 100000)
            return failed(errno);
    }
}

bool GrowingPdf::write(const QByteArray& bytes, QString* error)
{
    if (unnamed_ >= 0)
        return writeUnnamed(bytes, error);
    QFile f(file_);
    const auto failed = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // A file that is gone is not made again.
    if (!f.open(QIODevice::ReadWrite | QIODevice::Unbuffered | QIODevice::ExistingOnly))
        return failed(f.errorString());
    if (!asWritten())
        return failed(QStringLiteral("the file was changed by another program"));
    errno = 0;
    if (f.seek(size_) && f.write(bytes) == bytes.size() && f.flush())
        return true;
    // The system's reason ("No space left on device", "File too large").
    const int code = errno;
    const QString why = code ? QString::fromLocal8Bit(std::strerror(code)) : f.errorString();
    // What was written of the piece is cut off again.
    f.resize(size_);
    return failed(why);
}

bool GrowingPdf::append(const QByteArray& bytes, QString* error, int skip)
{
    const std::optional<Piece> piece = parse(bytes);
    if (!piece || skip < 0 || size_t(skip) >= piece->pages.size()) {
        if (error)
            *error = QStringLiteral("the pages were not made as a PDF of the expected form");
        return false;
    }
    if (!begin(error))
        return false;
    const bool first = xref_ < 0;

    // Everything below changes copies; the file's state takes them only
    // once the piece is written.
    qint64 next = next_;
    std::vector<Node> edge = edge_;
    std::vector<Node> left;   // nodes that left the edge in this piece
    QHash<QByteArray, qint64> digests;
    bool rootMoved = first;
    QByteArray update = first ? QByteArray("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n") : QByteArray("\n");
    std::vector<std::pair<qint64, qint64>> at;   // object number, offset
    const auto put = [&](qint64 n, const QByteArray& body) {
        at.emplace_back(n, size_ + update.size());
        update += QByteArray::number(n) + " 0 obj" + body;
    };

    // The piece's objects that its pages reach, each given its number in
    // the file; one the file holds already is not written again.
    std::vector<qint64> numbers(size_t(piece->objects), 0);   // 0: not met, -1: being copied
    std::vector<bool> early(size_t(piece->objects), false);  // numbered before it was copied
    bool broken = false;
    std::function<qint64(qint64)> copy = [&](qint64 n) -> qint64 {
        if (n <= 0 || n >= piece->objects || piece->at[size_t(n)] < 0) {
            broken = true;
            return 0;
        }
        qint64& number = numbers[size_t(n)];
        if (number == -1) {   // a loop: numbered now, written when its copy ends
            early[size_t(n)] = true;
            number = next++;
        }
        if (number != 0)
            return number;
        number = -1;
        const QByteArray body = mappedBody(objectText(bytes, *piece, n), copy);
        if (early[size_t(n)]) {
            put(number, body);
            return number;
        }
        const QByteArray digest = QCryptographicHash::hash(body, QCryptographicHash::Sha1);
        if (const qint64 known = written_.value(digest, digests.value(digest, 0)); known > 0)
            return number = known;
        number = next++;
        digests.insert(digest, number);
        put(number, body);
        return number;
    };

    // A page hangs under the last node of the tree's lowest level; a full
    // node gets a sibling, and a full root a new root above it.
    const auto hang = [&](qint64 page) {
        size_t level = edge.size();
        while (level > 0 && edge[level - 1].kids.size() >= fanOut)
            --level;
        if (level == 0) {
            Node root;
            root.number = next++;
            if (!edge.empty()) {
                edge.front().parent = root.number;
                edge.front().changed = true;
                root.kids.push_back(edge.front().number);
                root.count = edge.front().count;
            }
            edge.insert(edge.begin(), root);
            rootMoved = true;
            level = 1;
        }
        for (size_t l = level; l < edge.size(); ++l) {
            Node node;
            node.number = next++;
            node.parent = edge[l - 1].number;
            edge[l - 1].kids.push_back(node.number);
            if (edge[l].changed)
                left.push_back(edge[l]);
            edge[l] = node;
        }
        edge.back().kids.push_back(page);
        for (Node& node : edge) {
            ++node.count;
            node.changed = true;
        }
        return edge.back().number;
    };

    std::optional<QByteArray> catalogue;
    if (first) {
        catalogue = mappedBody(withoutEntry(objectText(bytes, *piece, piece->root), "/Pages"), copy);
        if (piece->info > 0)
            info_ = copy(piece->info);
    }
    for (size_t i = size_t(skip); i < piece->pages.size() && !broken; ++i) {
        const qint64 page = piece->pages[i];
        numbers[size_t(page)] = -1;
        const QByteArray body = mappedBody(withoutEntry(objectText(bytes, *piece, page), "/Parent"), copy);
        const qint64 n = numbers[size_t(page)] > 0 ? numbers[size_t(page)] : next++;
        numbers[size_t(page)] = n;
        put(n, withEntry(body, "/Parent " + reference(hang(n))));
    }
    if (broken) {
        if (error)
            *error = QStringLiteral("the pages were not made as a PDF of the expected form");
        return false;
    }
    for (std::vector<Node>* nodes : {&left, &edge})
        for (Node& node : *nodes)
            if (node.changed) {
                at.emplace_back(node.number, size_ + update.size());
                update += nodeText(node);
                node.changed = false;
            }
    const qint64 root = first ? next++ : root_;
    const QByteArray catalogueBody = first ? *catalogue : catalogue_;
    if (rootMoved)
        put(root, withEntry(catalogueBody, "/Pages " + reference(edge.front().number)));

    // The cross-reference section: a subsection for each run of numbers.
    std::sort(at.begin(), at.end());
    const qint64 xref = size_ + update.size();
    update += "xref\n";
    if (first)
        at.insert(at.begin(), {0, -1});
    for (size_t i = 0; i < at.size();) {
        size_t j = i + 1;
        while (j < at.size() && at[j].first == at[j - 1].first + 1)
            ++j;
        update += QByteArray::number(at[i].first) + ' ' + QByteArray::number(qint64(j - i)) + '\n';
        for (; i < j; ++i)
            update += at[i].second < 0 ? QByteArray("0000000000 65535 f \n") : entry(at[i].second);
    }
    update += "trailer\n<<\n/Size " + QByteArray::number(next) + "\n/Root " + reference(root) + '\n';
    if (info_ > 0)
        update += "/Info " + reference(info_) + '\n';
    if (!first)
        update += "/Prev " + QByteArray::number(xref_) + '\n';
    update += ">>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";

    if (!write(update, error)) {
        if (first)
            info_ = -1;
        return false;
    }
    size_ += update.size();
    remember(update);
    xref_ = xref;
    next_ = next;
    root_ = root;
    catalogue_ = catalogueBody;
    edge_ = std::move(edge);
    written_.insert(digests);
    count_ += int(piece->pages.size()) - skip;
    return true;
}

} // namespace pv::print
