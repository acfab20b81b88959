#include "framework/gui_host.h"

#include <QHash>

namespace lanyi {

namespace {
ChildHost* g_host = nullptr;
QHash<QString, ActionHandler>& handlers() {
    static QHash<QString, ActionHandler> h;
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

void setHelpHandler(HelpHandler handler) { helpHandler() = std::move(handler); }

bool showHelpTopic(const QString& topicPath) {
    if (!helpHandler()) return false;
    helpHandler()(topicPath);
    return true;
}

void setChildHost(ChildHost* host) { g_host = host; }
ChildHost* childHost() { return g_host; }

void registerAction(const QString& actionName, ActionHandler handler) { handlers().insert(actionName, std::move(handler)); }

ActionHandler actionHandler(const QString& actionName) { return handlers().value(actionName); }

void setLoginHandler(LoginHandler handler) { loginHandler() = std::move(handler); }

bool runLogin(QWidget* parent) { return loginHandler() ? loginHandler()(parent) : false; }

}  // namespace lanyi
