/*
 * Shared helpers for windows. wrapText measures words in twips with a window's font and breaks a
 * line before a word that would overflow it. setContextMenuSuppressed keeps a widget's earlier
 * menu policy in a dynamic property so it can be restored. downloadUrlToFile copies a local file,
 * or fetches a network address, into a QSaveFile that is committed only when every step succeeded.
 * dataFolderFile and logoFile build paths under the session's data folder.
 */
#include "core/helpers.h"

#include <QAbstractScrollArea>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFontMetricsF>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QUrl>
#include <QWidget>
#include <memory>

#include "core/config.h"
#include "core/session.h"

namespace pv {

namespace {

// Only U+0020 is stripped. By this point wrapText has already dropped every other character at or
// below U+0020, or turned it into a space.
QString trimBlanks(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == QLatin1Char(' '))
        ++b;
    while (e > b && s[e - 1] == QLatin1Char(' '))
        --e;
    return s.mid(b, e - b);
}

// Dynamic property holding the policy a widget had before suppression. While it is set, the widget
// counts as suppressed.
const char* savedPolicy = "pvSavedContextMenuPolicy";

void setPolicy(QWidget* w, bool suppressed)
{
    if (suppressed) {
        // The policy is saved only on the first suppression, so suppressing twice does not
        // overwrite the saved policy with PreventContextMenu.
        if (!w->property(savedPolicy).isValid())
            w->setProperty(savedPolicy, int(w->contextMenuPolicy()));
        w->setContextMenuPolicy(Qt::PreventContextMenu);
    } else if (w->property(savedPolicy).isValid()) {
        w->setContextMenuPolicy(Qt::ContextMenuPolicy(w->property(savedPolicy).toInt()));
        w->setProperty(savedPolicy, QVariant());
    }
}

} // namespace

QStringList wrapText(const QString& text, const QWidget* window, double maxWidthTwips)
{
    const QFontMetricsF fm(window->font(), window);
    // Converts pixel advances to twips. At 96 logical dpi, one pixel is 15 twips.
    const double twipsPerPx = 1440.0 / window->logicalDpiX();
    auto width = [&](const QString& s) { return fm.horizontalAdvance(s) * twipsPerPx; };

    // On this fast path the text comes back as one untrimmed line.
    if (!text.contains(QLatin1Char('\r')) && width(text) <= maxWidthTwips)
        return {text};

    // The list starts with one empty line so that lines.last() is always valid.
    QStringList lines{QString()};
    double running = 0;
    const qsizetype n = text.size();
    qsizetype pos = 0;
    while (pos < n) {
        QString word;
        // A word is a run of characters above U+0020. A blank, tab, CR, LF or other control
        // character ends it.
        while (pos < n && text[pos].unicode() > 32)
            word += text[pos++];
        // The running width includes the blank already appended. With a 1000-twip limit, a line
        // "ONE " of 600 plus a word of 500 makes 1100, so the word starts a new line.
        if (running + width(word) > maxWidthTwips)
            lines << QString();
        lines.last() += word;
        // Re-measures the whole line instead of summing word widths, so the width is taken as the
        // font lays out the full line.
        running = width(lines.last());
        // Each blank or tab appends one space, so two blanks between words stay two. A line feed
        // or other control character is skipped without effect.
        for (; pos < n && text[pos].unicode() <= 32; ++pos) {
            const char16_t c = text[pos].unicode();
            if (c == u' ' || c == u'\t') {
                lines.last() += QLatin1Char(' ');
                running = width(lines.last());
            } else if (c == u'\r') {
                // A carriage return always starts a line. A CR LF pair therefore gives a single
                // break, because the LF is dropped.
                lines << QString();
                running = 0;
            }
        }
    }
    // Trimming removes the blanks left before a wrap or a carriage return.
    for (QString& l : lines)
        l = trimBlanks(l);
    return lines;
}

void setContextMenuSuppressed(QWidget* box, bool suppressed)
{
    setPolicy(box, suppressed);
    // Multi-line boxes take the event on their viewport.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(box))
        setPolicy(area->viewport(), suppressed);
}

bool downloadUrlToFile(const QString& address, const QString& filePath)
{
    // Text without a scheme is taken as a path relative to the current folder. An http or https
    // address stays a network address.
    const QUrl url = QUrl::fromUserInput(address, QDir::currentPath(), QUrl::AssumeLocalFile);
    if (!url.isValid())
        return false;
    // QSaveFile writes to a temporary file and replaces filePath only on commit(). An early return
    // therefore leaves any existing file untouched.
    QSaveFile out(filePath);
    if (url.isLocalFile()) {
        QFile in(url.toLocalFile());
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
            return false;
        while (!in.atEnd()) {
            // Copies in 1 MiB chunks. An empty chunk before atEnd is treated as a read failure.
            const QByteArray chunk = in.read(1 << 20);
            if (chunk.isEmpty() || out.write(chunk) != chunk.size())
                return false;
        }
        return in.error() == QFileDevice::NoError && out.commit();
    }
    // The file is opened before the request, so data arriving through readyRead can be written at
    // once.
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    // After 30 seconds without data the transfer aborts with an error, which the final check
    // reports.
    request.setTransferTimeout(30000);
    // The reply is declared after the manager, so it is destroyed before the manager.
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    bool writeFailed = false;
    QObject::connect(reply.get(), &QNetworkReply::readyRead, [&] {
        const QByteArray chunk = reply->readAll();
        // Once a write fails the flag stays true; later chunks are still written, but the result
        // is already false.
        writeFailed = writeFailed || out.write(chunk) != chunk.size();
    });
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Skips the loop when the reply has already finished, since its finished signal would never
    // come to quit the loop.
    if (!reply->isFinished())
        loop.exec();
    // Collects data that arrived after the last readyRead.
    const QByteArray rest = reply->readAll();
    writeFailed = writeFailed || out.write(rest) != rest.size();
    // commit() runs last. On a network or write error the temporary file is discarded and filePath
    // keeps its old contents.
    return reply->error() == QNetworkReply::NoError && !writeFailed && out.commit();
}

QString dataFolderFile(const QString& relativePath)
{
    // An empty dataPath means start-up has not set it yet.
    const QString folder = session().dataPath.isEmpty() ? dataFolder() : session().dataPath;
    // cleanPath collapses ".." and doubled separators in the joined path.
    return QDir::cleanPath(QDir(folder).filePath(relativePath));
}

QString logoFile(qint64 accAutokey)
{
    // Example: key 42 gives <data folder>/Files/Logo/42.jpg.
    return dataFolderFile(QStringLiteral("Files/Logo/%1.jpg").arg(accAutokey));
}

} // namespace pv
