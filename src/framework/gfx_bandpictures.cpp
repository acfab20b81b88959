/*
 * Paints each title-band picture with QPainter on a 20×20 design grid into a transparent image
 * sized in device pixels, then wraps it in a pixmap tagged with the device pixel ratio. The
 * helpers and the per-picture switch only paint in grid units. bandPicture does the scaling and,
 * for the disabled form, recolours the finished pixels.
 */
#include "framework/gfx_bandpictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace lanyi {

namespace {

// Outline pen colour shared by the funnel, the disk and the column grid.
const QColor kInk(40, 60, 100);

// Filter and ClearFilter differ only in this fill; the outline is always kInk at width 1.2.
void drawFunnel(QPainter& p, const QColor& fill) {
    QPolygonF funnel;
    funnel << QPointF(2, 3) << QPointF(18, 3) << QPointF(12, 10) << QPointF(12, 17) << QPointF(8, 15)
           << QPointF(8, 10);
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(fill);
    p.drawPolygon(funnel);
}

// The two arrows mirror each other about y = 10: every y of one equals 20 minus the matching y of
// the other (2↔18, 11↔9).
void drawArrow(QPainter& p, bool up) {
    QPolygonF arrow;
    if (up) {
        arrow << QPointF(10, 2) << QPointF(18, 11) << QPointF(13, 11) << QPointF(13, 18) << QPointF(7, 18)
              << QPointF(7, 11) << QPointF(2, 11);
    } else {
        arrow << QPointF(10, 18) << QPointF(18, 9) << QPointF(13, 9) << QPointF(13, 2) << QPointF(7, 2)
              << QPointF(7, 9) << QPointF(2, 9);
    }
    p.setPen(QPen(QColor(20, 80, 30), 1.2));
    p.setBrush(QColor(70, 170, 80));
    p.drawPolygon(arrow);
}

// Every picture is drawn on a 20×20 grid and scaled to the size asked for.
void draw(QPainter& p, BandPicture which) {
    // There is no default case, so a value outside the enum paints nothing and leaves the image
    // transparent.
    switch (which) {
        case BandPicture::Select: {
            QPainterPath tick;
            tick.moveTo(3, 10);
            tick.lineTo(8, 16);
            tick.lineTo(17, 4);
            p.setPen(QPen(QColor(30, 140, 50), 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(tick);
            break;
        }
        case BandPicture::Filter:
            drawFunnel(p, QColor(250, 200, 60));
            break;
        case BandPicture::ClearFilter:
            drawFunnel(p, QColor(235, 235, 235));
            // The cross is drawn after the funnel so that it lies over the funnel's lower right
            // part.
            p.setPen(QPen(QColor(200, 30, 30), 2.4, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(12, 12), QPointF(18, 18));
            p.drawLine(QPointF(18, 12), QPointF(12, 18));
            break;
        case BandPicture::SaveAs:
            // A disk: body, label and shutter.
            p.setPen(QPen(kInk, 1.2));
            p.setBrush(QColor(70, 110, 190));
            p.drawRect(QRectF(2.5, 2.5, 15, 15));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(5.5, 2.5, 9, 6));
            p.setBrush(QColor(200, 200, 210));
            p.drawRect(QRectF(5.5, 11.5, 9, 6));
            break;
        case BandPicture::Up:
            drawArrow(p, true);
            break;
        case BandPicture::Down:
            drawArrow(p, false);
            break;
        case BandPicture::Columns:
            // A grid with a dark header row and three columns.
            p.setPen(QPen(kInk, 1.2));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(2.5, 3.5, 15, 13));
            p.setBrush(QColor(90, 120, 180));
            p.drawRect(QRectF(2.5, 3.5, 15, 4));
            p.drawLine(QPointF(7.5, 3.5), QPointF(7.5, 16.5));
            p.drawLine(QPointF(12.5, 3.5), QPointF(12.5, 16.5));
            break;
    }
}

}  // namespace

QPixmap bandPicture(BandPicture which, int size, qreal devicePixelRatio, bool enabled) {
    // Side in physical pixels: size 20 at ratio 1.5 gives 30; qMax keeps at least one pixel when
    // size or ratio is 0.
    const int px = qMax(1, qRound(size * devicePixelRatio));
    QImage img(px, px, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are uninitialised, so it is cleared before painting.
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // Maps the 20-unit grid onto px pixels: 30 px gives a factor of 1.5 in both directions.
        p.scale(px / 20.0, px / 20.0);
        draw(p, which);
    }
    if (!enabled) {
        // Converted to non-premultiplied ARGB32 so that qGray and qAlpha below see the real colour
        // values.
        img = img.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < img.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x) {
                // Grey 0..255 is squeezed into 150..240, so dark ink becomes mid grey (0 → 150,
                // 255 → 240), and the alpha is halved (255 → 127).
                const int g = 150 + qGray(line[x]) * 90 / 255;
                line[x] = qRgba(g, g, g, qAlpha(line[x]) / 2);
            }
        }
    }
    QPixmap pm = QPixmap::fromImage(img);
    // With the ratio set, Qt draws the px-sized pixmap at size logical pixels.
    pm.setDevicePixelRatio(devicePixelRatio);
    return pm;
}

}  // namespace lanyi
