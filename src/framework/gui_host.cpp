#include "framework/gui_host.h"

#include <QHash>

namespace lanyi {

namespace {
ChildHost* g_host = nullptr;
QHash<QString, ActionRegistration>& registrations() {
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
    if (!helpHandler()) return false;
    helpHandler()(topicPath);
    return true;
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
        w->show();
    }
    return w;
}

void registerAction(const QString& actionName, ActionRegistration registration) {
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
    return it == registrations().constEnd() ? nullptr : &it.value();
}

QStringList registeredActionNames() {
    return registrations().keys();
}

void setLoginHandler(LoginHandler handler) {
    loginHandler() = std::move(handler);
}

bool runLogin(QWidget* parent) {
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
    if (userChangedHandler()) userChangedHandler()();
}

}  // namespace lanyi
