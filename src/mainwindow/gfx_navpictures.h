#pragma once
// The four pictures of a picture button, made from one drawing: as drawn,
// lit for the mouse over it, pressed, and greyed out.

#include <QPixmap>
#include <QSize>
#include <QString>

namespace lanyi {

struct PictureSet {
    QPixmap normal;
    QPixmap hover;
    QPixmap down;
    QPixmap disabled;
};

// Renders the picture (SVG or bitmap) at the given size in device pixels of
// the given ratio; an empty set when the file cannot be read.
PictureSet makePictureSet(const QString& file, const QSize& size, qreal devicePixelRatio = 1.0);

// The file of a navigation picture by its stem.
QString navPicturePath(const QString& stem);

}  // namespace lanyi
