#include "platform/pdfpagetree.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

namespace pv::print {

namespace {

// What the appender needs of a piece: where each object is, and its
// catalogue and page tree.
struct Piece {
    qint64 objects = 0;          // the trailer's /Size
    qint64 xref = -1;
    qint64 root = -1;
    qint64 info = -1;
    qint64 pageRoot = -1;
    std::vector<qint64> at;      // each object's offset; -1 when free
    QByteArray kids;
    int count = 0;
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
    if (!valid(p.root))
        return std::nullopt;
    for (qint64 n = 1; n < p.objects; ++n)
        if (valid(n) && !objectText(pdf, p, n).startsWith(QByteArray::number(n) + " 0 obj"))
            return std::nullopt;
    p.pageRoot = number(objectText(pdf, p, p.root), "/Pages (\\d+) 0 R");
    if (!valid(p.pageRoot))
        return std::nullopt;
    const QByteArray tree = objectText(pdf, p, p.pageRoot);
    static const QRegularExpression kidsPattern(QStringLiteral("/Kids\\s*\\[([^\\]]*)\\]"));
    const QRegularExpressionMatch kids = kidsPattern.match(QString::fromLatin1(tree));
    p.count = int(number(tree, "/Count (\\d+)"));
    if (!kids.hasMatch() || p.count < 1)
        return std::nullopt;
    p.kids = kids.captured(1).simplified().toLatin1();
    return p;
}

// The text with every object number (in "n g R" and "n g obj") moved up by
// `by`; strings are left as they are.
QByteArray renumbered(const QByteArray& text, qint64 by)
{
    static const QRegularExpression reference(QStringLiteral("(\\d+)\\s+(\\d+)\\s+(R|obj)(?![^\\s()<>\\[\\]{}/%])"));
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
                out += QByteArray::number(m.captured(1).toLongLong() + by) + ' ' + m.captured(2).toLatin1() + ' '
                       + m.captured(3).toLatin1();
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

// An object of the piece renumbered; a stream's data is copied as it is.
QByteArray renumberedObject(const QByteArray& object, qint64 by)
{
    static const QRegularExpression streamStart(QStringLiteral(">>\\s*stream\\r?\\n"));
    const QRegularExpressionMatch m = streamStart.match(QString::fromLatin1(object.left(8192)));
    if (!m.hasMatch())
        return renumbered(object, by);
    return renumbered(object.left(m.capturedEnd(0)), by) + object.mid(m.capturedEnd(0));
}

QByteArray entry(qint64 offset)
{
    return QStringLiteral("%1 00000 n \n").arg(offset, 10, 10, QLatin1Char('0')).toLatin1();
}

QByteArray pageTree(qint64 n, qint64 parent, const QByteArray& kids, int count)
{
    QByteArray t = QByteArray::number(n) + " 0 obj\n<<\n/Type /Pages\n";
    if (parent > 0)
        t += "/Parent " + QByteArray::number(parent) + " 0 R\n";
    return t + "/Kids [" + kids + "]\n/Count " + QByteArray::number(count) + "\n>>\nendobj\n";
}

} // namespace

GrowingPdf::GrowingPdf(QString file) : file_(std::move(file)) {}

bool GrowingPdf::write(const QByteArray& bytes, bool first, QString* error)
{
    QFile f(file_);
    const auto failed = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!f.open(first ? QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered
                      : QIODevice::ReadWrite | QIODevice::Unbuffered))
        return failed(f.errorString());
    if (!first && f.size() != size_)
        return failed(QStringLiteral("the file was changed by another program"));
    errno = 0;
    if ((first || f.seek(size_)) && f.write(bytes) == bytes.size() && f.flush())
        return true;
    // The system's reason ("No space left on device", "File too large").
    const int code = errno;
    const QString why = code ? QString::fromLocal8Bit(std::strerror(code)) : f.errorString();
    // What was written of the piece is cut off again.
    f.resize(first ? 0 : size_);
    return failed(why);
}

bool GrowingPdf::append(const QByteArray& bytes, QString* error)
{
    const std::optional<Piece> piece = parse(bytes);
    if (!piece) {
        if (error)
            *error = QStringLiteral("the pages were not made as a PDF of the expected form");
        return false;
    }
    if (count_ == 0) {
        if (!write(bytes, true, error))
            return false;
        size_ = bytes.size();
        xref_ = piece->xref;
        objects_ = piece->objects;
        root_ = piece->root;
        info_ = piece->info;
        pageRoot_ = piece->pageRoot;
        kids_ = piece->kids;
        count_ = piece->count;
        return true;
    }

    // The piece's objects after the file's: object n becomes n + by.
    const qint64 by = objects_ - 1;
    const qint64 node = piece->pageRoot + by;
    QByteArray update = "\n";
    std::vector<qint64> at(size_t(piece->objects), -1);
    std::vector<qint64> order;
    for (qint64 n = 1; n < piece->objects; ++n)
        if (piece->at[size_t(n)] > 0)
            order.push_back(n);
    std::sort(order.begin(), order.end(), [&](qint64 a, qint64 b) { return piece->at[size_t(a)] < piece->at[size_t(b)]; });
    for (qint64 n : order) {
        at[size_t(n)] = size_ + update.size();
        if (n == piece->pageRoot) {
            // The piece's page tree hangs under the file's.
            update += pageTree(node, pageRoot_, renumbered(piece->kids, by), piece->count);
            continue;
        }
        QByteArray object = renumberedObject(objectText(bytes, *piece, n), by);
        if (!object.endsWith('\n'))
            object += '\n';
        update += object;
    }
    const QByteArray kids = kids_ + ' ' + QByteArray::number(node) + " 0 R";
    const int count = count_ + piece->count;
    const qint64 rootAt = size_ + update.size();
    update += pageTree(pageRoot_, 0, kids, count);

    const qint64 xref = size_ + update.size();
    update += "xref\n" + QByteArray::number(pageRoot_) + " 1\n" + entry(rootAt);
    update += QByteArray::number(by + 1) + ' ' + QByteArray::number(piece->objects - 1) + '\n';
    for (qint64 n = 1; n < piece->objects; ++n)
        update += at[size_t(n)] > 0 ? entry(at[size_t(n)]) : QByteArray("0000000000 00000 f \n");
    update += "trailer\n<<\n/Size " + QByteArray::number(objects_ + piece->objects - 1) + "\n/Root "
              + QByteArray::number(root_) + " 0 R\n";
    if (info_ > 0)
        update += "/Info " + QByteArray::number(info_) + " 0 R\n";
    update += "/Prev " + QByteArray::number(xref_) + "\n>>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";

    if (!write(update, false, error))
        return false;
    size_ += update.size();
    xref_ = xref;
    objects_ += piece->objects - 1;
    kids_ = kids;
    count_ = count;
    return true;
}

} // namespace pv::print
