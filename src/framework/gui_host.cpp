/*
 * Process-wide slots behind the host seams: the child host pointer, the action table keyed by
 * name, and the login, user-changed and help callbacks. Each set call replaces the previous value.
 * F1 works through an application-wide event filter that finds the window in use and clicks its
 * visible, enabled btnHelp. Failing that, it asks the help handler for the empty topic path.
 */
#include "framework/gui_host.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>

#include "data/messages.h"

namespace lanyi {

namespace {
// Not owned; it stays null until setChildHost is called.
ChildHost* g_host = nullptr;
QHash<QString, ActionRegistration>& registrations() {
    // Function-local statics, built on first use.
    static QHash<QString, ActionRegistration> h;
    return h;
}
LoginHandler& loginHandler() {
    static LoginHandler h;
    return h;
}
HelpHandler& helpHandler() {
    static HelpHandler h;
    return h;
}
}  // namespace

void setHelpHandler(HelpHandler handler) {
    helpHandler() = std::move(handler);
}

bool showHelpTopic(const QString& topicPath) {
    // Returns false when no handler is set, so the caller can tell the user.
    if (!helpHandler()) return false;
    helpHandler()(topicPath);
    return true;
}

namespace {

QWidget* windowInUse() {
    // A modal dialog on top takes precedence over every other window.
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    QWidget* w = QApplication::activeWindow();
    if (w && !w->isVisible()) w = nullptr;  // a dialog just closed may still count as active
    ChildHost* host = childHost();
    if (host) {
        QWidget* child = host->activeChildWindow();
        // The host's active child counts only when it lies in the active window, or when no
        // visible window is active.
        if (child && (!w || child->window() == w)) return child;
    }
    return w;
}

class HelpKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        // Only F1 without modifiers on a widget is handled, and it is consumed so the widget never
        // sees it.
        if (e->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
        const auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() != Qt::Key_F1 || k->modifiers() != Qt::NoModifier) return false;
        showHelpOfActiveWindow();
        return true;
    }
};

QPointer<HelpKeyFilter>& helpKeyFilter() {
    static QPointer<HelpKeyFilter> f;
    return f;
}

}  // namespace

void showHelpOfActiveWindow() {
    if (QWidget* w = windowInUse()) {
        // findChild searches recursively, so a nested btnHelp also counts.
        auto* help = w->findChild<QAbstractButton*>(QStringLiteral("btnHelp"));
        if (help && help->isVisibleTo(w) && help->isEnabled()) {
            help->click();
            return;
        }
    }
    // The empty topic path is passed when the window has no usable help button.
    if (!showHelpTopic(QString())) ShowInfo(QStringLiteral("帮助文件不可用！"));
}

void installHelpKey(QObject* owner) {
    // Installs at most one filter. The QPointer turns null when the owner deletes the filter, so a
    // later call can install a new one. Does nothing without a QApplication.
    if (helpKeyFilter() || !qApp) return;
    auto* f = new HelpKeyFilter(owner);
    qApp->installEventFilter(f);
    helpKeyFilter() = f;
}

void setChildHost(ChildHost* host) {
    g_host = host;
}
ChildHost* childHost() {
    return g_host;
}

QWidget* showOrCreateChild(const QString& key, const std::function<QWidget*()>& make) {
    ChildHost* host = childHost();
    if (host) {
        // An existing child under the key is brought forward, and make() is not called.
        if (QWidget* w = host->findChildWindow(key)) {
            host->activateChildWindow(w);
            return w;
        }
    }
    QWidget* w = make();
    if (!w) return nullptr;
    if (host) {
        host->showChildWindow(w, key);
    } else {
        // Without a host, the window is shown as a window of its own.
        w->show();
    }
    return w;
}

void registerAction(const QString& actionName, ActionRegistration registration) {
    // Replaces any earlier registration under the same name.
    registrations().insert(actionName, std::move(registration));
}

void registerAction(const QString& actionName, ActionHandler handler) {
    ActionRegistration r;
    r.handler = std::move(handler);
    registerAction(actionName, std::move(r));
}

void unregisterAction(const QString& actionName) {
    registrations().remove(actionName);
}

const ActionRegistration* actionRegistration(const QString& actionName) {
    auto it = registrations().constFind(actionName);
    // Points into the table, so it may not stay valid once the table is changed.
    return it == registrations().constEnd() ? nullptr : &it.value();
}

QStringList registeredActionNames() {
    return registrations().keys();
}

void setLoginHandler(LoginHandler handler) {
    loginHandler() = std::move(handler);
}

bool runLogin(QWidget* parent) {
    // With no login handler set, the log-in counts as failed.
    return loginHandler() ? loginHandler()(parent) : false;
}

namespace {
UserChangedHandler& userChangedHandler() {
    static UserChangedHandler h;
    return h;
}
}  // namespace

void setUserChangedHandler(UserChangedHandler handler) {
    userChangedHandler() = std::move(handler);
}

void userChanged() {
    // Does nothing while no handler is set.
    if (userChangedHandler()) userChangedHandler()();
}

}  // namespace lanyi
