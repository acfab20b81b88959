#pragma once
// The seams between the main window and the windows it opens, so that each
// subsystem wires its own windows without editing the main window.

#include <QString>
#include <QWidget>
#include <functional>

namespace lanyi {

// What the main window offers the windows it opens in browse mode.
class ChildHost {
public:
    virtual ~ChildHost() = default;
    // The open child registered under this key (a window's single-instance key,
    // usually its class name), or nullptr.
    virtual QWidget* findChildWindow(const QString& key) = 0;
    // Shows a new browse-mode window inside the main window and registers it
    // in the tab strip and the "窗体切换" menu under the key; the host owns it.
    virtual void showChildWindow(QWidget* window, const QString& key) = 0;
    // Brings an open child to the front.
    virtual void activateChildWindow(QWidget* window) = 0;
    // The permission gate: true when the current user's role has the module's
    // right; otherwise shows the refusal and returns false.
    virtual bool gate(const QString& moduleName) = 0;
};

void setChildHost(ChildHost* host);
ChildHost* childHost();  // nullptr when there is no main window (tests, pickers)

// Handlers of the main window's actions, registered by the subsystem that owns
// the window. The main window's action table passes the gate, then calls the
// handler registered under the action's name; an action without one says that
// the function is not available yet.
using ActionHandler = std::function<void()>;
void registerAction(const QString& actionName, ActionHandler handler);
ActionHandler actionHandler(const QString& actionName);  // empty when none

// Every subsystem's registrations, called once at start (gui_registerall.cpp).
void registerAllActions();

// The log-in: set by the start-up, called when the main window is first shown
// and by "更换用户". True when a user logged in (CurrentUser is then set).
using LoginHandler = std::function<bool(QWidget* parent)>;
void setLoginHandler(LoginHandler handler);
bool runLogin(QWidget* parent);

// Help: the main window's help viewer registers itself; windows ask for a
// topic by its path (for example "库房管理\\单据操作.html").
using HelpHandler = std::function<void(const QString& topicPath)>;
void setHelpHandler(HelpHandler handler);
// False when no help viewer is registered.
bool showHelpTopic(const QString& topicPath);

}  // namespace lanyi
