/*
 * Builds, caches and answers questions about the main window's action table. buildTable lists the
 * fixed rows in menu order through four small constructors. addDocumentTypes then slots in any
 * registered document type the table lacks, and buildTableWithBehaviour attaches the surrounding
 * behaviour to named rows. cachedTable keeps the result with a name index and rebuilds both
 * whenever the document-type registry's generation moves, so findAction, topLevelMenus,
 * rightModuleNames and unknownActionNames all read the current table. isReachableInMenu uses
 * hiddenMenus and the trade switch to decide menu visibility, and plainCaption strips accelerator
 * marks.
 */
#include "mainwindow/actiontable.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

#include "documents/documenttype.h"
#include "masterdata/codetables.h"
#include "period/monthend.h"
#include "trade/tradebills.h"

namespace lanyi {

// Caption-gated rows ask for their caption as the module, so 系统参数 needs the right 系统参数. Fixed rows
// ask for fixedModule, which lets a list such as 收货单查询 share the right 采购收货单 with its document.
// None gives an empty name, which rightModuleNames skips.
QString ActionDef::moduleName() const {
    switch (gate) {
        case ActionGate::Caption:
            return caption;
        case ActionGate::Fixed:
            return fixedModule;
        case ActionGate::None:
            break;
    }
    return {};
}

namespace {

// Each helper fills ActionDef in field order (name, caption, gate, fixedModule, menuPath, visible)
// and leaves behaviour at its default; gated leaves fixedModule empty because the caption serves
// as the module.
ActionDef gated(const char* name, const char* caption, const char* path, bool visible = true) {
    return {QString::fromUtf8(name), QString::fromUtf8(caption),
            ActionGate::Caption,     {},
            QString::fromUtf8(path), visible};
}
// Always visible: a Fixed row is hidden only when its menu path falls under hiddenMenus, or when
// an empty path gives it no menu item at all.
ActionDef fixed(const char* name, const char* caption, const char* module, const char* path) {
    return {QString::fromUtf8(name),   QString::fromUtf8(caption), ActionGate::Fixed,
            QString::fromUtf8(module), QString::fromUtf8(path),    true};
}
// For rows that no right gates, such as changing user, locking the screen and the help items.
ActionDef open(const char* name, const char* caption, const char* path, bool visible = true) {
    return {QString::fromUtf8(name), QString::fromUtf8(caption),
            ActionGate::None,        {},
            QString::fromUtf8(path), visible};
}
// A separator's name is "-", which isSeparator tests and findAction never returns; its menuPath
// places the line in that menu.
ActionDef sep(const char* path) {
    return {QStringLiteral("-"), {}, ActionGate::None, {}, QString::fromUtf8(path), true};
}

// Shown only while the switch 启用采购、销售与财务功能 is on.
constexpr bool kHidden = false;

// The order of this list is the menu order. topLevelMenus takes menus in first-seen order and
// rightModuleNames follows the same order, so moving a row moves it in both. Names here must match
// those that setBehaviour and findAction callers look up.
QList<ActionDef> buildTable() {
    return {
        // 系统设置; the home page also opens after log-in and from the navigation panel's banner.
        gated("actHome", "首页", "系统设置"),
        sep("系统设置"),
        gated("ActCompanyInfo", "企业信息", "系统设置"),
        gated("actSystem", "系统参数", "系统设置"),
        gated("actActor", "角色权限", "系统设置"),
        gated("actUser", "用户设置", "系统设置"),
        open("ActChangeOperator", "更换用户", "系统设置"),
        open("ChangePWD", "修改密码", "系统设置"),
        sep("系统设置"),
        gated("actBF", "数据备份", "系统设置"),
        gated("actHF", "数据恢复", "系统设置"),
        sep("系统设置"),
        gated("ActSysInit", "系统初始化", "系统设置"),
        sep("系统设置"),
        gated("actSysLog", "系统日志", "系统设置"),
        sep("系统设置"),
        open("actSysLock", "屏幕锁定", "系统设置"),
        // 基础资料
        gated("actDepart", "部门", "基础资料"),
        gated("actEmployee", "员工", "基础资料"),
        gated("ActProductType", "货品类别", "基础资料"),
        gated("actProduct", "货品资料", "基础资料"),
        gated("actCK", "仓库", "基础资料"),
        gated("actCompany", "往来单位", "基础资料"),
        gated("actIOType", "出入库类型", "基础资料"),
        gated(kCurrencyActionName.toUtf8().constData(), "币种", "基础资料", kHidden),
        gated("actAccount", "帐户", "基础资料", kHidden),
        // Both open windows that edit master data: gated like every other code table.
        gated("actSZType", "收支类型", "基础资料", kHidden),
        sep("基础资料"),
        gated("actQCKC", "期初库存", "基础资料"),
        // Runs actQCOver or actCancelQcOver, whichever the book state calls for.
        open("N18", "期初设置完成", "基础资料"),
        // 采购管理 (hidden)
        gated("actBillCGSHD", "采购收货单", "采购管理"),
        fixed("actListCGSHD", "收货单查询", "采购收货单", "采购管理"),
        sep("采购管理"),
        gated("actBillCGTHD", "采购退货单", "采购管理"),
        fixed("actListCGTHD", "采购退货单查询", "采购退货单", "采购管理"),
        // 销售管理 (hidden)
        fixed("actBillXSCHD", "销售出货单", "销售出货单", "销售管理"),
        fixed("actListXSCHD", "出货单查询", "销售出货单", "销售管理"),
        sep("销售管理"),
        gated("actBillXSTHD", "销售退货单", "销售管理"),
        fixed("actListXSTHD", "销售退货单查询", "销售退货单", "销售管理"),
        sep("销售管理"),
        gated("actPOS", "前台零售", "销售管理"),
        // 库房管理
        gated("actInvoke", "入库单", "库房管理"),
        fixed("actInvokeList", "入库单查询", "入库单", "库房管理"),
        sep("库房管理"),
        gated("actOutvoke", "出库单", "库房管理"),
        fixed("ActListOutvoke", "出库单查询", "出库单", "库房管理"),
        sep("库房管理"),
        gated("actChangeStore", "调拨单", "库房管理"),
        fixed("actListChangeStore", "调拨单查询", "调拨单", "库房管理"),
        sep("库房管理"),
        gated("actZZCXD", "组装拆卸单", "库房管理"),
        fixed("actListZZCXD", "组装拆卸单查询", "组装拆卸单", "库房管理"),
        sep("库房管理"),
        fixed("actStartPD", "启动盘点", "盘点单", "库房管理/盘点"),
        gated("actBillPDD", "盘点单", "库房管理/盘点"),
        fixed("actListPDD", "盘点单查询", "盘点单", "库房管理/盘点"),
        fixed("actEndPD", "结束盘点", "盘点单", "库房管理/盘点"),
        sep("库房管理"),
        gated("actMonthEndproc", "月终结存", "库房管理"),
        sep("库房管理"),
        gated("ActCancelMonthEndProc", "取消月终结存", "库房管理"),
        sep("库房管理"),
        gated("actYearEndProc", "年终帐套结转", "库房管理"),
        // 财务管理 (hidden)
        gated("actFKD", "付款单", "财务管理"),
        fixed("actListFKD", "付款单查询", "付款单", "财务管理"),
        sep("财务管理"),
        fixed("actSKD", "收款单", "收款单", "财务管理"),
        fixed("actListSKD", "收款单查询", "收款单", "财务管理"),

        // 报表与帐簿 / 采购报表 (hidden)
        gated("actListGYSCGHZB", "供应商采购汇总表", "报表与帐簿/采购报表"),
        gated("actBMCGHZB", "部门采购汇总表", "报表与帐簿/采购报表"),
        gated("actYWYCGHZB", "业务员采购汇总表", "报表与帐簿/采购报表"),
        gated("actSPCGHZB", "商品采购汇总表", "报表与帐簿/采购报表"),
        sep("报表与帐簿/采购报表"),
        gated("actGYSCGMXB", "供应商采购明细表", "报表与帐簿/采购报表"),
        gated("actBMCGMXB", "部门采购明细表", "报表与帐簿/采购报表"),
        gated("actYWYCGMXB", "业务员采购明细表", "报表与帐簿/采购报表"),
        gated("actSPCGMXB", "商品采购明细表", "报表与帐簿/采购报表"),
        // 报表与帐簿 / 销售报表 (hidden)
        gated("actKHXSHZB", "客户销售汇总表", "报表与帐簿/销售报表"),
        gated("actBMXSHZB", "部门销售汇总表", "报表与帐簿/销售报表"),
        gated("actYWYXSHZB", "业务员销售汇总表", "报表与帐簿/销售报表"),
        gated("actSPXSHZB", "商品销售汇总表", "报表与帐簿/销售报表"),
        gated("actSYYPOSHZB", "收银员销售日汇总表", "报表与帐簿/销售报表"),
        sep("报表与帐簿/销售报表"),
        gated("actKHXSMXB", "客户销售明细表", "报表与帐簿/销售报表"),
        gated("actBMXSMXB", "部门销售明细表", "报表与帐簿/销售报表"),
        gated("actYWYXSMXB", "业务员销售明细表", "报表与帐簿/销售报表"),
        gated("actSPXSMXB", "商品销售明细表", "报表与帐簿/销售报表"),
        gated("actSYYPOSMXB", "收银员销售日明细表", "报表与帐簿/销售报表"),
        // 报表与帐簿 / 仓库报表
        gated("actListStore", "当前库存表", "报表与帐簿/仓库报表"),
        gated("actListKCFB", "库存分布状况表", "报表与帐簿/仓库报表"),
        sep("报表与帐簿/仓库报表"),
        gated("actKCHZ", "仓库汇总表", "报表与帐簿/仓库报表"),
        gated("actBMHZ", "部门汇总表", "报表与帐簿/仓库报表"),
        gated("actWLDWHZ", "往来单位汇总表", "报表与帐簿/仓库报表"),
        gated("actYWLXHZ", "业务类型汇总表", "报表与帐簿/仓库报表"),
        gated("actProductHZ", "商品汇总表", "报表与帐簿/仓库报表"),
        sep("报表与帐簿/仓库报表"),
        gated("actKCMX", "仓库明细表", "报表与帐簿/仓库报表"),
        gated("actBMMX", "部门明细表", "报表与帐簿/仓库报表"),
        gated("actWLDWMX", "往来单位明细表", "报表与帐簿/仓库报表"),
        gated("actYWLXMX", "业务类型明细表", "报表与帐簿/仓库报表"),
        gated("actProductMX", "商品明细表", "报表与帐簿/仓库报表"),
        sep("报表与帐簿/仓库报表"),
        gated("actListLowStore", "短缺物资表", "报表与帐簿/仓库报表"),
        gated("actHighStore", "超储物资表", "报表与帐簿/仓库报表"),
        // 报表与帐簿 / 财务报表 (hidden)
        gated("actYSYFYE", "应收应付款", "报表与帐簿/财务报表"),
        gated("actZHYE", "帐户余额", "报表与帐簿/财务报表"),
        sep("报表与帐簿/财务报表"),
        gated("actWLDWSZHZB", "往来单位收支汇总表", "报表与帐簿/财务报表"),
        gated("actBMSZHZB", "部门收支汇总表", "报表与帐簿/财务报表"),
        gated("actZHSZHZB", "帐户收支汇总表", "报表与帐簿/财务报表"),
        sep("报表与帐簿/财务报表"),
        gated("actWLDWSZMXB", "往来单位收支明细表", "报表与帐簿/财务报表"),
        gated("actBMSZMXB", "部门收支明细表", "报表与帐簿/财务报表"),
        gated("actZHSZMXB", "帐户收支明细表", "报表与帐簿/财务报表"),
        // 帮助
        open("N58", "操作手册", "帮助"),
        open("ActAbout", "关于(&A)", "帮助"),
        open("N66", "计算器", "帮助"),
        sep("帮助"),
        open("N61", "访问作者网站", "帮助"),
        // 窗体切换: the open windows follow at run time.
        open("actCloseAll", "全部关闭", "窗体切换"),
        sep("窗体切换"),
        // Under 财务管理 only while the switch is on; no navigation button.
        sep("财务管理"),
        gated("actProject", "项目", "财务管理", kHidden),
        gated("actMemo", "常用摘要", "财务管理", kHidden),
        gated("actPayType", "结算方式", "财务管理", kHidden),
        gated("actUseful", "支票用途", "财务管理", kHidden),
        gated("actBankCheck", "银行对帐", "财务管理", kHidden),
        // The go-live dialog and its cancellation, reached through N18 and the
        // navigation panel.
        fixed("actQCOver", "期初设置完成", "期初库存设置完成", ""),
        fixed("actCancelQcOver", "取消期初设置完成", "取消期初库存设置完成", ""),
    };
}

// Gives the first row with this name its behaviour. A name the table lacks stops the program with
// qFatal, so a misspelt name fails at the first build of the table instead of leaving an action
// without its refusals and messages.
void setBehaviour(QList<ActionDef>& table, const char* name, const ActionBehaviour& b) {
    for (ActionDef& a : table) {
        if (a.name == QLatin1String(name)) {
            a.behaviour = b;
            return;
        }
    }
    qFatal("behaviour for an action the table does not have: %s", name);
}

// A registered document type the table does not name gets its entry and
// its list after the last item of its menu, behind a separator.
void addDocumentTypes(QList<ActionDef>& table) {
    // Searches the table as it grows, so a list action that an earlier type in this loop already
    // added is not added twice.
    auto named = [&](const QString& name) {
        return std::any_of(table.begin(), table.end(), [&](const ActionDef& a) { return a.name == name; });
    };
    for (const DocumentType* t : DocumentTypes::all()) {
        if (t->action.isEmpty() || named(t->action)) continue;
        // After the loop, at points just past the last row whose menuPath equals the type's menu
        // exactly; a sub-menu row such as 库房管理/盘点 does not count. For 库房管理 that is after
        // actYearEndProc. With no match it stays at the end, which makes the menu a new last
        // top-level menu.
        qsizetype at = table.size();
        for (qsizetype i = 0; i < table.size(); ++i) {
            if (table[i].menuPath == t->menu) at = i + 1;
        }
        // Separator, entry, then the list if it has one. Entry and list both take the type's
        // module as their fixed right, and insert(at++) keeps the rows in that order.
        QList<ActionDef> rows = {{QStringLiteral("-"), {}, ActionGate::None, {}, t->menu, true},
                                 {t->action, t->caption, ActionGate::Fixed, t->module, t->menu, true}};
        if (!t->list.action.isEmpty() && !named(t->list.action))
            rows << ActionDef{t->list.action, t->list.title, ActionGate::Fixed, t->module, t->menu, true};
        for (const ActionDef& r : rows) table.insert(at++, r);
    }
}

// Each name passed to setBehaviour below must exist once document types are added, or qFatal stops
// the program.
QList<ActionDef> buildTableWithBehaviour() {
    QList<ActionDef> t = buildTable();
    addDocumentTypes(t);
    const QString stocktaking = QStringLiteral("盘点进行状态中！");
    ActionBehaviour monthEnd;
    monthEnd.refusedWhileStocktaking = monthEndWhileStocktaking();
    monthEnd.refreshesPeriodStatus = true;
    monthEnd.refreshesHome = true;
    monthEnd.successText = QStringLiteral("月终结存成功！");
    monthEnd.failureText = QStringLiteral("月终结存未完成！");
    setBehaviour(t, "actMonthEndproc", monthEnd);
    // Copied from monthEnd, so cancelling keeps the period-status and home-page refreshes and
    // changes only the refusal and result texts.
    ActionBehaviour cancelMonthEnd = monthEnd;
    cancelMonthEnd.refusedWhileStocktaking = cancelMonthEndWhileStocktaking();
    cancelMonthEnd.successText = QStringLiteral("取消月终结存已完成！");
    cancelMonthEnd.failureText = QStringLiteral("取消月终结存未完成！");
    setBehaviour(t, "ActCancelMonthEndProc", cancelMonthEnd);
    ActionBehaviour yearEnd;
    yearEnd.successText = QStringLiteral("年终结存完成！请重新启动系统进入新帐套！");
    yearEnd.failureText = QStringLiteral("年终结存失败！");
    yearEnd.endsProgram = true;
    setBehaviour(t, "actYearEndProc", yearEnd);
    ActionBehaviour pos;
    pos.needsGoLive = QStringLiteral("期初设置尚未完成！不能进行前台零售！");
    // Point-of-sale is refused before go-live and during stocktaking; the second text is built on
    // the shared 盘点进行状态中！ prefix.
    pos.refusedWhileStocktaking = stocktaking + QStringLiteral("不能进行前台零售！");
    setBehaviour(t, "actPOS", pos);
    ActionBehaviour server;
    server.errorText = QStringLiteral("连接服务器出现错误!");
    setBehaviour(t, "actBF", server);
    // A restore the program survives (of another set, or one that failed) may still change the figures.
    ActionBehaviour restore = server;
    // Starts from the backup's behaviour, so the restore keeps the server error text and adds the
    // home-page refresh.
    restore.refreshesHome = true;
    setBehaviour(t, "actHF", restore);
    // One behaviour is shared by go-live, its cancellation and system initialisation: each
    // refreshes the period panels, the go-live item and the home page.
    ActionBehaviour goLive;
    goLive.refreshesPeriodStatus = true;
    goLive.refreshesHome = true;
    setBehaviour(t, "actQCOver", goLive);
    setBehaviour(t, "actCancelQcOver", goLive);
    setBehaviour(t, "ActSysInit", goLive);
    ActionBehaviour parameters;
    // Only the 系统参数 action re-applies the trade switch afterwards.
    parameters.refreshesTradeSwitch = true;
    setBehaviour(t, "actSystem", parameters);
    return t;
}

}  // namespace

namespace {
// rows holds the built table and index maps each non-separator name to its row inside rows.
// generation is the registry generation the rows were built for, -1 before the first build.
struct Table {
    QList<ActionDef> rows;
    QHash<QString, const ActionDef*> index;
    int generation = -1;
};

// Built again when a document type was registered since.
const Table& cachedTable() {
    // One function-local table, shared by every query in this file.
    static Table t;
    // A rebuild replaces rows, so the index is cleared and refilled from the new rows at once. A
    // reference from actionTable or a pointer from findAction must not be kept across a
    // document-type registration.
    if (t.generation != DocumentTypes::generation()) {
        t.rows = buildTableWithBehaviour();
        t.index.clear();
        for (const ActionDef& a : t.rows) {
            // Separators are left out, so findAction("-") gives nullptr; if two rows shared a
            // name, insert would keep the later one.
            if (!a.isSeparator()) t.index.insert(a.name, &a);
        }
        t.generation = DocumentTypes::generation();
    }
    return t;
}
}  // namespace

const QList<ActionDef>& actionTable() {
    return cachedTable().rows;
}

// Keeps the input order and any repeats, and checks each name against the current table through
// findAction.
QStringList unknownActionNames(const QStringList& names) {
    QStringList unknown;
    for (const QString& n : names) {
        if (!findAction(n)) unknown << n;
    }
    return unknown;
}

const ActionDef* findAction(const QString& name) {
    return cachedTable().index.value(name, nullptr);
}

// These are whole menu paths. 报表与帐簿 itself is not listed, so its 仓库报表 sub-menu stays shown while
// the trade switch is off.
const QStringList& hiddenMenus() {
    static const QStringList menus = {QStringLiteral("采购管理"),
                                      QStringLiteral("销售管理"),
                                      QStringLiteral("财务管理"),
                                      QStringLiteral("报表与帐簿/采购报表"),
                                      QStringLiteral("报表与帐簿/销售报表"),
                                      QStringLiteral("报表与帐簿/财务报表")};
    return menus;
}

// An empty menu path is never reachable, whatever the switch. With the switch on, every other row
// is reachable; with it off, the row's own visible flag is tested before its menus.
bool isReachableInMenu(const ActionDef& action, bool tradeEnabled) {
    if (action.menuPath.isEmpty()) return false;
    if (tradeEnabled) return true;
    if (!action.visible) return false;
    // Prefixes grow by whole segments. For 报表与帐簿/采购报表 the code tries 报表与帐簿 (not hidden), then
    // 报表与帐簿/采购报表 (hidden), giving false. For 库房管理/盘点 neither prefix is hidden, giving true.
    const QStringList parts = action.menuPath.split(QLatin1Char('/'));
    QString path;
    for (const QString& p : parts) {
        path = path.isEmpty() ? p : path + QLatin1Char('/') + p;
        if (hiddenMenus().contains(path)) return false;
    }
    return true;
}

// Takes every row with a menu path, hidden menus included, so the list does not depend on the
// trade switch; rows with an empty path, such as actQCOver, add nothing.
QStringList topLevelMenus() {
    QStringList menus;
    for (const ActionDef& a : actionTable()) {
        if (a.menuPath.isEmpty()) continue;
        const QString top = a.menuPath.section(QLatin1Char('/'), 0, 0);
        if (!menus.contains(top)) menus << top;
    }
    return menus;
}

// Hidden and menu-less rows count too, so roles can be given rights to modules whose menus the
// switch hides. The first row naming a module fixes its place: 采购收货单 comes from actBillCGSHD and
// is not repeated for actListCGSHD.
QStringList rightModuleNames() {
    QStringList names;
    QSet<QString> seen;
    for (const ActionDef& a : actionTable()) {
        const QString m = a.moduleName();
        if (m.isEmpty() || seen.contains(m)) continue;
        seen.insert(m);
        names << m;
    }
    // Asked by a window rather than by an action.
    names << kGrossProfitRight;
    return names;
}

// Removes one parenthesised mark with any single character after '&', then every remaining '&'. So
// "确定(&O)" gives "确定" and "数据&备份" gives "数据备份".
QString plainCaption(const QString& caption) {
    static const QRegularExpression mark(QStringLiteral("\\(&.\\)"));
    QString c = caption;
    c.remove(mark);
    c.remove(QLatin1Char('&'));
    return c;
}

}  // namespace lanyi
