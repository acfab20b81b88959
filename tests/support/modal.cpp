/*
 * Each handler is a 5 ms polling timer kept in one shared list; it runs its function once, on the
 * first active modal dialog other than notThis, then removes itself, and
 * cancelPendingModalHandlers stops whatever is still listed.
 */
#include "support/modal.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

namespace lanyi::test {

namespace {
QList<QPointer<QTimer>>& pending() {
    static QList<QPointer<QTimer>> timers;
    return timers;
}
}  // namespace

void whenModal(std::function<void(QDialog*)> f, QWidget* notThis) {
    auto* t = new QTimer;
    t->setInterval(5);
    pending() << t;
    QObject::connect(t, &QTimer::timeout, [t, f, notThis] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d || d == notThis) return;
        // Stopped before f runs, so the timer cannot fire again while f drives the dialog.
        t->stop();
        t->deleteLater();
        pending().removeAll(t);
        f(d);
    });
    t->start();
}

void cancelPendingModalHandlers() {
    for (const QPointer<QTimer>& t : pending()) {
        if (t) {
            t->stop();
            t->deleteLater();
        }
    }
    pending().clear();
}

}  // namespace lanyi::test
