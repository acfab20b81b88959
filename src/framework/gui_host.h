#pragma once
// The seams between the main window and the windows it opens, so that each
// subsystem wires its own windows without editing the main window.

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

namespace lanyi {

class Session;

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
    // The child the user works in (the active one), or nullptr.
    virtual QWidget* activeChildWindow() const { return nullptr; }
};

void setChildHost(ChildHost* host);
ChildHost* childHost();  // nullptr when there is no main window (tests, pickers)

// Brings the open child of that key to the front, or creates it with make()
// and shows it; without a main window the new window is shown on its own.
// Returns the window (nullptr when make() gave none).
QWidget* showOrCreateChild(const QString& key, const std::function<QWidget*()>& make);

// ---- Actions ---------------------------------------------------------------
// What an action does is registered by the subsystem that owns it, with the
// checks and follow-ups the main window runs around it. The main window's
// action table names every action; a registration under a name the table
// does not have is a programming error found at start and by a test.

using ActionHandler = std::function<void(Session& session)>;
// A procedure reports its outcome; the main window shows the success or
// failure text.
using ActionProcedure = std::function<bool(Session& session)>;

struct ActionRegistration {
    ActionHandler handler;
    ActionProcedure procedure;           // instead of handler
    QString successText;                 // procedures
    QString failureText;                 // procedures
    QString refusedWhileStocktaking;     // non-empty: refused with this text while 盘点 = 1
    QString needsGoLive;                 // non-empty: refused with this text while 期初 = 0
    bool refreshesPeriodStatus = false;  // the status bar's period and the go-live item afterwards
    bool endsProgram = false;            // a successful procedure ends the program
    QString errorText;  // non-empty: a failure shows this text instead of the engine's message
};

void registerAction(const QString& actionName, ActionRegistration registration);
// The common case: a handler without conditions.
void registerAction(const QString& actionName, ActionHandler handler);
void unregisterAction(const QString& actionName);
const ActionRegistration* actionRegistration(const QString& actionName);  // nullptr when none
QStringList registeredActionNames();

// The log-in: set by the start-up, called when the main window is first shown
// and by "更换用户". True when a user logged in (the session's user is then set).
using LoginHandler = std::function<bool(QWidget* parent)>;
void setLoginHandler(LoginHandler handler);
bool runLogin(QWidget* parent);

// A window changed the session's user on its own (the counter's change of
// cashier): the main window shows the new operator.
using UserChangedHandler = std::function<void()>;
void setUserChangedHandler(UserChangedHandler handler);
void userChanged();

// Help: the main window's help viewer registers itself; windows ask for a
// topic by its path (for example "库房管理\\单据操作.html").
using HelpHandler = std::function<void(const QString& topicPath)>;
void setHelpHandler(HelpHandler handler);
// False when no help viewer is registered.
bool showHelpTopic(const QString& topicPath);

// F1: the help of the window the user works in: the dialog on top, else the
// active window, inside the main window its active child. A window with a
// help button (btnHelp) answers as that button does; any other opens the
// contents.
void showHelpOfActiveWindow();
// Routes F1 pressed anywhere in the program to showHelpOfActiveWindow() for
// as long as owner lives (installing it twice is harmless).
void installHelpKey(QObject* owner);

}  // namespace lanyi
