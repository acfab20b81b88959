#pragma once
// Pictures of windows for a person to look at: saved only when LANYI_SHOTS
// names a folder.

#include <QDir>
#include <QWidget>

namespace lanyi::test {

inline void shot(QWidget* w, const QString& name) {
    const QString dir = qEnvironmentVariable("LANYI_SHOTS");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    w->grab().save(QDir(dir).filePath(name + ".png"));
}

}  // namespace lanyi::test
