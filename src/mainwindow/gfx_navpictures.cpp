/*
 * Four pixmaps are made from one image file read at the device-pixel size: the image as drawn,
 * lightened for hover, darkened and shifted for pressed, and greyed for disabled. All four carry
 * the device pixel ratio, so they draw at logical size.
 */
#include "mainwindow/gfx_navpictures.h"

#include <QImageReader>
#include <QPainter>

namespace lanyi {

namespace {

QImage tinted(const QImage& source, const QColor& colour) {
    QImage img = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    // SourceAtop paints the colour only where the image has alpha, so transparent areas stay
    // transparent.
    p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    p.fillRect(img.rect(), colour);
    return img;
}

QImage greyed(const QImage& source) {
    QImage img = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // Grey is squeezed into the range 150 to 240 (0 gives 150, 255 gives 240), and alpha
            // falls to three fifths (255 gives 153).
            const int g = 150 + qGray(line[x]) * 90 / 255;
            line[x] = qRgba(g, g, g, qAlpha(line[x]) * 3 / 5);
        }
    }
    return img;
}

QPixmap toPixmap(const QImage& img, qreal ratio) {
    QPixmap pm = QPixmap::fromImage(img);
    pm.setDevicePixelRatio(ratio);
    return pm;
}

}  // namespace

PictureSet makePictureSet(const QString& file, const QSize& size, qreal devicePixelRatio) {
    QImageReader reader(file);
    reader.setScaledSize(size * devicePixelRatio);
    const QImage base = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // An unreadable file returns a set whose four pixmaps are all null.
    if (base.isNull()) return {};
    // Pressed: darker and one pixel down and to the right.
    QImage down(base.size(), QImage::Format_ARGB32_Premultiplied);
    down.fill(Qt::transparent);
    {
        QPainter p(&down);
        // The shift is at least one device pixel; a ratio of 2 gives 2 device pixels, which is one
        // logical pixel.
        const int shift = qMax(1, qRound(devicePixelRatio));
        p.drawImage(shift, shift, tinted(base, QColor(0, 0, 0, 45)));
    }
    return {toPixmap(base, devicePixelRatio), toPixmap(tinted(base, QColor(255, 255, 255, 55)), devicePixelRatio),
            toPixmap(down, devicePixelRatio), toPixmap(greyed(base), devicePixelRatio)};
}

QString navPicturePath(const QString& stem) { return QStringLiteral(":/images/nav/") + stem + QStringLiteral(".svg"); }

}  // namespace lanyi
