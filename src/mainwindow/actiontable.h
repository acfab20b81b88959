#pragma once
// The main window's one table of actions. It generates the main menu, names
// the buttons of the navigation panel and tells the permission gate which
// right each action needs; the rights editor offers the same module names.

#include <QList>
#include <QString>
#include <QStringList>

namespace lanyi {

enum class ActionGate {
    Caption,  // the caption is the module name
    Fixed,    // a fixed module name stands in for the caption
    None,     // not gated
};

// What the main window does around an action, whoever supplies its work.
struct ActionBehaviour {
    QString needsGoLive;                 // non-empty: refused with this text while the books are not live
    QString refusedWhileStocktaking;     // non-empty: refused with this text while stocktaking runs
    bool refreshesPeriodStatus = false;  // the period panels and the go-live item afterwards
    bool refreshesTradeSwitch = false;   // the switch 启用采购、销售与财务功能 applied afterwards
    bool refreshesHome = false;          // the open home page read again afterwards
    // Procedures (a registered ActionProcedure) report their outcome with these.
    QString successText;
    QString failureText;
    bool endsProgram = false;  // after a successful procedure
    QString errorText;         // non-empty: shown instead of the engine's message when the work throws
};

struct ActionDef {
    QString name;     // "actInvoke"; "-" for a menu separator
    QString caption;  // as shown in the menu, accelerator marks included
    ActionGate gate = ActionGate::Caption;
    QString fixedModule;
    // Where the menu item sits: top-level menu, then sub-menus, joined by '/'.
    // Empty: the action has no menu item.
    QString menuPath;
    // The menu item itself (its menus may still be hidden); false: shown only
    // while the switch 启用采购、销售与财务功能 is on.
    bool visible = true;
    ActionBehaviour behaviour = {};

    bool isSeparator() const { return name == QLatin1String("-"); }
    // The module the gate asks for; empty when the action is not gated.
    QString moduleName() const;
};

// Names of the main window's own items that are not in the rights table.
namespace mainitem {
inline const QString GoLive = QStringLiteral("N18");      // 期初设置完成 / 取消期初设置完成
inline const QString Manual = QStringLiteral("N58");      // 操作手册
inline const QString Calculator = QStringLiteral("N66");  // 计算器
inline const QString Website = QStringLiteral("N61");     // 访问作者网站
inline const QString CloseAll = QStringLiteral("actCloseAll");  // 全部关闭
}  // namespace mainitem

inline const QString kWindowMenu = QStringLiteral("窗体切换");
inline const QString kGoLiveAction = QStringLiteral("actQCOver");
inline const QString kCancelGoLiveAction = QStringLiteral("actCancelQcOver");

// The names among these that the action table does not have (a misspelt
// registration or navigation button).
QStringList unknownActionNames(const QStringList& names);

// Every row in menu order, separators included.
const QList<ActionDef>& actionTable();
// The row of an action (never a separator), or nullptr.
const ActionDef* findAction(const QString& name);
// Menus shown only while the switch 启用采购、销售与财务功能 is on ("采购管理",
// "报表与帐簿/采购报表", …); hidden otherwise.
const QStringList& hiddenMenus();
// True when the item and every menu above it are shown, with the switch off
// or on (on, every action with a menu path is shown).
bool isReachableInMenu(const ActionDef& action, bool tradeEnabled = false);
// Top-level menus in the order of the menu bar.
QStringList topLevelMenus();

// The module names a role can be given rights to, without repeats, in the
// order of the table, then those a window asks about itself (毛利查看).
QStringList rightModuleNames();

// The caption with its accelerator mark removed ("关于(&A)" -> "关于").
QString plainCaption(const QString& caption);

}  // namespace lanyi
