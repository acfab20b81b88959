/*
 * Builds a frameless splash window: a black frame fixed at 400×301 pixels, filled edge to edge by
 * the splash image from the resources.
 */
#include "app/frmstart.h"

#include <QLabel>
#include <QPixmap>

namespace lanyi {

TfrmStart::TfrmStart(QWidget* parent) : TfrmBase(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setStyleSheet(QStringLiteral("background: black;"));
    setFixedSize(400, 301);
    auto* picture = new QLabel(this);
    picture->setGeometry(0, 0, 400, 301);
    picture->setPixmap(QPixmap(QStringLiteral(":/images/splash.png")));
}

}  // namespace lanyi
