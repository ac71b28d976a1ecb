#pragma once
// Checks that a shipped language file covers a window: every key of the
// window's section names one of its controls, and every control that shows
// a caption (label, button, frame) has a key, but those whose caption the
// window writes itself. For tests that link the core (readIni).
#include <QAbstractButton>
#include <QDir>
#include <QFontMetrics>
#include <QPushButton>
#include <QGroupBox>
#include <QLabel>
#include <QStringList>
#include <gtest/gtest.h>

#include "core/lang.h"
#include "platform/window.h"

namespace pvtest {

inline QStringList languageSectionKeys(const QString& file, const QString& section)
{
    return pv::readIni(QDir(pv::languageFolder()).filePath(file), section, QString(), QString())
        .split(QChar(0), Qt::SkipEmptyParts);
}

inline QString languageKeyOf(const QObject* control)
{
    const int i = pv::controlIndex(control);
    return i < 0 ? control->objectName() : QStringLiteral("%1(%2)").arg(control->objectName()).arg(i);
}

inline void expectLanguageSection(pv::Window& w, const QString& file, const QStringList& ownCaptions = {})
{
    SCOPED_TRACE((file + " [" + w.objectName() + "]").toStdString());
    const QStringList keys = languageSectionKeys(file, w.objectName());
    ASSERT_GT(keys.size(), 1);
    for (const QString& key : keys.mid(1)) {
        QString name;
        int index = 0;
        const bool indexed = pv::splitIndexedName(key, name, index);
        EXPECT_NE(w.control(name, indexed ? index : -1), nullptr) << key.toStdString();
    }
    for (QObject* c : w.controls()) {
        const bool captioned =
            qobject_cast<QLabel*>(c) || qobject_cast<QAbstractButton*>(c) || qobject_cast<QGroupBox*>(c);
        if (captioned && !pv::captionOf(c).isEmpty() && !ownCaptions.contains(c->objectName())) {
            EXPECT_TRUE(keys.contains(languageKeyOf(c), Qt::CaseInsensitive)) << languageKeyOf(c).toStdString();
        }
    }
}

// The captions a window shows cut off: a one-line label or a push button
// narrower than its text ("key: text" each).
inline QStringList clippedCaptions(pv::Window& w)
{
    QStringList out;
    for (QObject* c : w.controls()) {
        auto* widget = qobject_cast<QWidget*>(c);
        if (!widget || !widget->isVisibleTo(&w) || widget->width() == 0)
            continue;
        QString text;
        int room = 0;
        if (auto* l = qobject_cast<QLabel*>(c); l && !l->wordWrap() && l->textFormat() != Qt::RichText) {
            text = l->text();
            room = l->contentsRect().width();
        } else if (auto* b = qobject_cast<QPushButton*>(c)) {
            text = b->text();
            room = b->width() - 8;   // the face's margins
        }
        text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&')).replace(QStringLiteral("\x01"), QStringLiteral("&"));
        const QFontMetrics metrics(widget->font());
        for (const QString& line : text.split(QLatin1Char('\n')))
            if (metrics.horizontalAdvance(line.trimmed()) > room) {
                out << languageKeyOf(c) + QStringLiteral(": ") + text;
                break;
            }
    }
    return out;
}

} // namespace pvtest
