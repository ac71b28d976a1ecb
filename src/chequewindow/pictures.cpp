/*
 * Draws the cheque window's pictures at run time with QPainter on transparent pixmaps whose sizes
 * come from twips, so they follow the screen's pixels per twip. The two crossing stamps share one
 * drawing routine and differ only in their words; the strip decoration and the tray icon are drawn
 * on their own. Each call draws a fresh picture, and nothing is cached.
 */
#include "chequewindow/pictures.h"

#include <QPainter>
#include <QPainterPath>

#include "platform/fonts.h"
#include "platform/window.h"

namespace pv::cheque {

namespace {

// A crossing: two rules with the words between them.
QPixmap stamp(const QString& words)
{
    const int w = twipsToPx(1935);
    const int h = twipsToPx(375);
    QPixmap pm(w, h);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5));
    // The rules sit 1.5 px in from the top and bottom edges, so the 1.5-wide pen lies wholly
    // inside the pixmap instead of being cut in half at its border.
    p.drawLine(QPointF(1, 1.5), QPointF(w - 1, 1.5));
    p.drawLine(QPointF(1, h - 1.5), QPointF(w - 1, h - 1.5));
    QFont f = fonts::makeFont(QStringLiteral("Arial"), 8.25, true);
    f.setLetterSpacing(QFont::PercentageSpacing, 105);
    p.setFont(f);
    // Centred across the whole pixmap, so the words fall midway between the two rules, and the 105
    // percent letter spacing spreads them slightly wider than the font's own.
    p.drawText(QRect(0, 0, w, h), Qt::AlignCenter, words);
    return pm;
}

} // namespace

QPixmap accountPayeeStamp()
{
    return stamp(QStringLiteral("A/C PAYEE ONLY"));
}

QPixmap nonNegotiableStamp()
{
    return stamp(QStringLiteral("NOT NEGOTIABLE"));
}

QPixmap stripDecoration()
{
    // A nib over three ruled lines, the look of a cheque book's counterfoil.
    const int w = twipsToPx(1875);
    const int h = twipsToPx(435);
    QPixmap pm(w, h);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor green(133, 205, 142);
    const QColor dark(0x40, 0x40, 0x40);
    p.setPen(QPen(green, 1));
    // Three rules 8 px apart, at y 7.5, 15.5 and 23.5, start just right of the h-by-h square on
    // the left that holds the nib.
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(h + 4, 7.5 + i * 8), QPointF(w - 4, 7.5 + i * 8));
    QPainterPath nib;
    // The nib is a triangle inside that left square. It runs from the bottom left up to near the
    // top and then to the square's right side, and a slit is drawn from its tip afterwards.
    nib.moveTo(4, h - 3);
    nib.lineTo(h * 0.55, 3);
    nib.lineTo(h - 2, h * 0.45);
    nib.closeSubpath();
    p.setPen(QPen(dark, 1));
    p.setBrush(green);
    p.drawPath(nib);
    p.drawLine(QPointF(4, h - 3), QPointF(h * 0.6, h * 0.4));
    return pm;
}

QIcon trayIcon()
{
    // A fixed 32 by 32 icon, not scaled by twips: a green rounded card with two dark lines, the
    // shorter one above.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.5));
    p.setBrush(QColor(133, 205, 142));
    p.drawRoundedRect(QRectF(2, 8, 28, 16), 2, 2);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.5));
    p.drawLine(QPointF(6, 14), QPointF(20, 14));
    p.drawLine(QPointF(6, 19), QPointF(26, 19));
    return QIcon(pm);
}

} // namespace pv::cheque
