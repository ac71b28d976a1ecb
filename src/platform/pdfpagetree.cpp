#include "platform/pdfpagetree.h"

#include <QFile>
#include <QRegularExpression>

namespace pv::print {

namespace {

bool failed(QString* error, const QString& file, const char* why)
{
    if (error)
        *error = QStringLiteral("The PDF file \"%1\" could not be finished: %2.").arg(file, QLatin1String(why));
    return false;
}

// One captured whole number of `pattern` in `text`; -1 when absent.
qint64 number(const QByteArray& text, const char* pattern)
{
    const QRegularExpressionMatch m = QRegularExpression(QLatin1String(pattern)).match(QString::fromLatin1(text));
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

// The object's text from "N 0 obj" to its "endobj", read from its offset.
QByteArray objectAt(QFile& f, qint64 offset)
{
    if (!f.seek(offset))
        return {};
    QByteArray text;
    while (!f.atEnd()) {
        text += f.read(1 << 16);
        const qsizetype end = text.indexOf("endobj");
        if (end >= 0)
            return text.left(end + 6);
    }
    return {};
}

} // namespace

bool dropLastPdfPage(const QString& file, QString* error)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite))
        return failed(error, file, "it cannot be opened");
    const qint64 size = f.size();
    f.seek(std::max<qint64>(0, size - 1024));
    const QByteArray tail = f.readAll();
    const qint64 xref = number(tail, "startxref\\s+(\\d+)\\s+%%EOF\\s*$");
    if (xref < 0 || !f.seek(xref))
        return failed(error, file, "its cross-reference table is not where the file says");
    const QByteArray table = f.readAll();
    const QRegularExpressionMatch head =
        QRegularExpression(QStringLiteral("^xref\\s+0 (\\d+)\\s*\\n")).match(QString::fromLatin1(table.left(64)));
    const qsizetype trailer = table.indexOf("trailer");
    if (!head.hasMatch() || trailer < 0)
        return failed(error, file, "it has no cross-reference table of the expected form");
    const qint64 count = head.captured(1).toLongLong();
    const QByteArray dict = table.mid(trailer);
    const qint64 root = number(dict, "/Root (\\d+) 0 R");
    const qint64 info = number(dict, "/Info (\\d+) 0 R");
    // Entries are 20 bytes each, after the header line.
    const auto offsetOf = [&](qint64 object) -> qint64 {
        if (object < 0 || object >= count)
            return -1;
        const QByteArray entry = table.mid(head.capturedLength(0) + object * 20, 20);
        return entry.size() == 20 && entry[17] == 'n' ? entry.left(10).toLongLong() : -1;
    };
    const qint64 pagesObject = number(objectAt(f, offsetOf(root)), "/Pages (\\d+) 0 R");
    const qint64 pagesOffset = offsetOf(pagesObject);
    const QByteArray pages = pagesOffset < 0 ? QByteArray() : objectAt(f, pagesOffset);
    static const QRegularExpression kidsPattern(QStringLiteral("/Kids\\s*\\[([^\\]]*)\\]"));
    const QString pagesText = QString::fromLatin1(pages);
    const QRegularExpressionMatch kids = kidsPattern.match(pagesText);
    if (root < 0 || pages.isEmpty() || !kids.hasMatch())
        return failed(error, file, "its page tree was not found");
    QStringList refs = kids.captured(1).split(QRegularExpression(QStringLiteral("\\s*R\\s*")), Qt::SkipEmptyParts);
    refs.removeIf([](const QString& r) { return r.trimmed().isEmpty(); });
    if (refs.size() < 2)
        return failed(error, file, "it has no page to take out");
    refs.removeLast();
    QString tree = pagesText;
    tree.replace(kids.capturedStart(1), kids.capturedLength(1),
                 QLatin1Char('\n') + refs.join(QStringLiteral(" R\n")) + QStringLiteral(" R\n"));
    tree.replace(QRegularExpression(QStringLiteral("/Count \\d+")), QStringLiteral("/Count %1").arg(refs.size()));

    // The update: the new page tree, its cross-reference section and a
    // trailer pointing back at the table before it.
    QByteArray update = "\n";
    const qint64 treeAt = size + update.size();
    update += tree.toLatin1() + '\n';
    const qint64 updateXref = size + update.size();
    update += QStringLiteral("xref\n%1 1\n%2 00000 n \ntrailer\n<<\n/Size %3\n/Root %4 0 R\n")
                  .arg(pagesObject)
                  .arg(treeAt, 10, 10, QLatin1Char('0'))
                  .arg(count)
                  .arg(root)
                  .toLatin1();
    if (info >= 0)
        update += QStringLiteral("/Info %1 0 R\n").arg(info).toLatin1();
    update += QStringLiteral("/Prev %1\n>>\nstartxref\n%2\n%%EOF\n").arg(xref).arg(updateXref).toLatin1();
    if (!f.seek(size) || f.write(update) != update.size() || !f.flush()) {
        f.resize(size);
        return failed(error, file, "it could not be written");
    }
    return true;
}

} // namespace pv::print
