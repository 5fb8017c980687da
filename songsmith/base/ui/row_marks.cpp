/*
 * Paints a row's play or stop mark into a transparent 8 by 11 pixmap: a red square for stop, or a
 * green right-pointing triangle for play.
 */
#include "songsmith/base/ui/row_marks.h"

#include <QPainter>
#include <QPainterPath>

QPixmap CdRowImage(bool stop) {
    QPixmap image(kRowMarkWidth, kRowMarkHeight);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 60, 20), 1));
    if (stop) {
        p.setBrush(QColor(200, 50, 50));
        // Both sides use the width, which gives a 7 by 7 square from y 1.5 to 8.5 inside the
        // 11-high image.
        p.drawRect(QRectF(0.5, 1.5, kRowMarkWidth - 1.0, kRowMarkWidth - 1.0));
    } else {
        QPainterPath triangle;
        triangle.moveTo(0.5, 0.5);
        triangle.lineTo(kRowMarkWidth - 0.5, kRowMarkHeight / 2.0);
        triangle.lineTo(0.5, kRowMarkHeight - 0.5);
        triangle.closeSubpath();
        p.setBrush(QColor(60, 150, 80));
        p.drawPath(triangle);
    }
    return image;
}
