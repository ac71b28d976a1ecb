#include "platform/inifile.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringList>

namespace pv::ini {

QString decodeText(const QByteArray& bytes, const QByteArray& codePage)
{
    QByteArray b = bytes;
    if (b.startsWith("\xEF\xBB\xBF"))
        b.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = utf8.decode(b);
    if (!utf8.hasError())
        return s;
    QStringDecoder cp(codePage.constData());
    if (cp.isValid())
        return cp.decode(b);
    return QString::fromLatin1(b);
}

namespace {

QString unquote(QString v)
{
    v = v.trimmed();
    if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}

} // namespace

QString readProfileString(const QString& path, const QString& section, const QString& key,
                          const QString& defaultValue, int bufferSize, const QByteArray& codePage)
{
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return defaultValue;
    const QStringList lines = decodeText(f.readAll(), codePage).split(QLatin1Char('\n'));
    bool inSection = false;
    bool sectionFound = false;
    QString list;
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            int close = line.indexOf(QLatin1Char(']'));
            QString name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            sectionFound = sectionFound || inSection;
            continue;
        }
        if (!inSection)
            continue;
        int eq = line.indexOf(QLatin1Char('='));
        QString name = (eq < 0 ? line : line.left(eq)).trimmed();
        if (key.isNull()) {
            list += name + QChar(0);
        } else if (eq >= 0 && name.compare(key, Qt::CaseInsensitive) == 0) {
            return unquote(line.mid(eq + 1)).left(bufferSize - 1);
        }
    }
    if (!key.isNull() || !sectionFound)
        return defaultValue;
    // The names and their terminators, plus the closing terminator, must fit.
    if (list.size() > bufferSize - 1)
        list = list.left(bufferSize - 2);
    return list;
}

QStringList completeKeyNames(const QString& keyList)
{
    QStringList parts = keyList.split(QChar(0));
    // The piece after the last terminator is either empty or cut short.
    parts.removeLast();
    return parts;
}

} // namespace pv::ini
