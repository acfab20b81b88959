/*
 * Shared window helpers: a guarded runner that turns a Refusal or DbError into a message box and a
 * false result, a documents-folder path for save dialogs, builders for the title plate and the
 * button band, and a clamp of a window's size to its screen. makeButtonBand gives its band a
 * QHBoxLayout, and addBandButton casts the band's layout back to that type, so buttons should only
 * be added to bands that makeButtonBand created.
 */
#include "framework/gui_common.h"

#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QStandardPaths>

#include "data/database.h"
#include "data/messages.h"
#include "data/refusal.h"

namespace lanyi {

QString documentsFilePath(const QString& fileName) {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // mkpath creates the documents folder when it is missing; if no folder is known or it cannot
    // be made, the home folder is used instead.
    if (dir.isEmpty() || !QDir().mkpath(dir)) dir = QDir::homePath();
    return QDir(dir).filePath(fileName);
}

bool runGuarded(const std::function<void()>& work, const QString& failurePrefix) {
    try {
        work();
        return true;
    } catch (const Refusal& r) {
        ShowInfo(r.message());
    } catch (const DbError& e) {
        // A fault (server gone, books busy) says itself what happened.
        ShowInfo(e.fault() == DbFault::None ? failurePrefix + e.message() : e.message());
    }
    // Reached only after one of the two catches. Exceptions of any other type are not caught here
    // and leave the function.
    return false;
}

QLabel* makeTitlePlate(const QString& text, QWidget* parent) {
    auto* plate = new QLabel(text, parent);
    plate->setObjectName(QStringLiteral("lblTitle"));
    plate->setAlignment(Qt::AlignCenter);
    plate->setMinimumSize(113, 33);
    plate->setStyleSheet(
        QStringLiteral("QLabel { background: #64c6f4; border: 1px solid black; border-radius: 8px;"
                       " font-weight: bold; padding: 0 12px; }"));
    return plate;
}

QFrame* makeButtonBand(QWidget* parent) {
    auto* band = new QFrame(parent);
    band->setObjectName(QStringLiteral("pnl3"));
    band->setFixedHeight(46);
    band->setStyleSheet(QStringLiteral("#pnl3 { background: #eaeaea; }"));
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(8, 8, 8, 8);
    return band;
}

QPushButton* addBandButton(QFrame* band, const QString& caption, const QString& name, QWidget* before) {
    auto* b = new QPushButton(caption, band);
    b->setObjectName(name);
    b->setMinimumSize(75, 25);
    // The cast relies on the layout being the QHBoxLayout that makeButtonBand installs.
    auto* row = static_cast<QHBoxLayout*>(band->layout());
    if (before)
        row->insertWidget(row->indexOf(before), b);
    else
        row->addWidget(b);
    return b;
}

QSize sizeOnScreen(const QWidget* window, const QSize& wanted) {
    // Falls back to the primary screen when there is no window or it has no screen yet.
    const QScreen* screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return wanted;
    // Room for a window manager's frame and title bar.
    const QSize room = screen->availableGeometry().size() - QSize(16, 48);
    // boundedTo takes the smaller width and the smaller height. For example, wanted 1400×900 on an
    // available area of 1366×728 gives room 1350×680, so the result is 1350×680.
    return wanted.boundedTo(room);
}

}  // namespace lanyi
