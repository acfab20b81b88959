/*
 * Checks the menu bar and menus that TfrmMain builds from the action table, the trade switch that
 * shows and hides the purchase, sales and finance parts, the module names the rights editor lists,
 * and that the navigation table only names actions the menus can reach. describe and split turn a
 * real menu and an expected space-separated string into comparable lists, so each expected menu is
 * written as one line of text. None of these tests starts a session; they construct the window and
 * read its menus and tables.
 */
#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>
#include <QSet>

#include "mainwindow/actiontable.h"
#include "mainwindow/frmmain.h"
#include "mainwindow/navtable.h"

using namespace lanyi;

namespace {

// A menu as text: "-" a separator, "(x)" a hidden item, "[x]" a sub-menu
// (with "[(x)]" when the sub-menu is hidden).
QStringList describe(QMenu* menu) {
    // Items come in the order of menu->actions(), so the expected strings also check the order of
    // the entries.
    QStringList items;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) {
            items << QStringLiteral("-");
        } else if (a->menu()) {
            items << (a->isVisible() ? QStringLiteral("[%1]") : QStringLiteral("[(%1)]")).arg(a->text());
        } else {
            items << (a->isVisible() ? a->text() : QStringLiteral("(%1)").arg(a->text()));
        }
    }
    return items;
}

// Splits on single spaces only, so no expected caption may hold a space, and a doubled space would
// add an empty entry that no menu item matches.
QStringList split(const char* text) {
    return QString::fromUtf8(text).split(QLatin1Char(' '));
}

}  // namespace

TEST(MainMenu, GeneratedFromTheActionTableWithTheCaptionsAndHiddenMenus) {
    TfrmMain main;
    QStringList bar;
    // Parentheses mark hidden top-level menus; with the trade switch off, 采购管理, 销售管理 and 财务管理 are
    // expected hidden.
    for (QAction* a : main.menuBar()->actions()) {
        bar << (a->isVisible() ? a->text() : QStringLiteral("(%1)").arg(a->text()));
    }
    EXPECT_EQ(bar,
              split("系统设置 基础资料 (采购管理) (销售管理) 库房管理 (财务管理) 报表与帐簿 帮助 窗体切换"));

    // A path such as "库房管理/盘点" names a sub-menu. Adjacent string literals are joined with nothing
    // between them, so each break inside an entry must keep exactly one space at the join, as in
    // "系统日志 " "- 屏幕锁定".
    const struct {
        const char* path;
        const char* items;
    } menus[] = {
        {"系统设置",
         "首页 - 企业信息 系统参数 角色权限 用户设置 更换用户 修改密码 - 数据备份 数据恢复 - 系统初始化 - "
         "系统日志 "
         "- 屏幕锁定"},
        {"基础资料",
         "部门 员工 货品类别 货品资料 仓库 往来单位 出入库类型 (币种) (帐户) (收支类型) - 期初库存 "
         "期初设置完成"},
        {"采购管理", "采购收货单 收货单查询 - 采购退货单 采购退货单查询"},
        {"销售管理", "销售出货单 出货单查询 - 销售退货单 销售退货单查询 - 前台零售"},
        {"库房管理",
         "入库单 入库单查询 - 出库单 出库单查询 - 调拨单 调拨单查询 - 组装拆卸单 组装拆卸单查询 - [盘点] - "
         "月终结存 - "
         "取消月终结存 - 年终帐套结转"},
        {"库房管理/盘点", "启动盘点 盘点单 盘点单查询 结束盘点"},
        {"财务管理",
         "付款单 付款单查询 - 收款单 收款单查询 - (项目) (常用摘要) (结算方式) (支票用途) (银行对帐)"},
        {"报表与帐簿", "[(采购报表)] [(销售报表)] [仓库报表] [(财务报表)]"},
        {"报表与帐簿/采购报表",
         "供应商采购汇总表 部门采购汇总表 业务员采购汇总表 商品采购汇总表 - 供应商采购明细表 部门采购明细表 "
         "业务员采购明细表 商品采购明细表"},
        {"报表与帐簿/销售报表",
         "客户销售汇总表 部门销售汇总表 业务员销售汇总表 商品销售汇总表 收银员销售日汇总表 - 客户销售明细表 "
         "部门销售明细表 业务员销售明细表 商品销售明细表 收银员销售日明细表"},
        {"报表与帐簿/仓库报表",
         "当前库存表 库存分布状况表 - 仓库汇总表 部门汇总表 往来单位汇总表 业务类型汇总表 商品汇总表 - "
         "仓库明细表 "
         "部门明细表 往来单位明细表 业务类型明细表 商品明细表 - 短缺物资表 超储物资表"},
        {"报表与帐簿/财务报表",
         "应收应付款 帐户余额 - 往来单位收支汇总表 部门收支汇总表 帐户收支汇总表 - 往来单位收支明细表 "
         "部门收支明细表 "
         "帐户收支明细表"},
        {"帮助", "操作手册 关于(&A) 计算器 - 访问作者网站"},
        {"窗体切换", "全部关闭 - 系统导航"},
    };
    for (const auto& m : menus) {
        QMenu* menu = main.menu(QString::fromUtf8(m.path));
        // ASSERT stops the test at the first menu that cannot be found, before describe is called
        // on a null pointer.
        ASSERT_NE(menu, nullptr) << m.path;
        EXPECT_EQ(describe(menu), split(m.items)) << m.path;
    }
}

// The switch 启用采购、销售与财务功能 shows every hidden menu and item, and
// hides them again.
TEST(MainMenu, TheTradeSwitchShowsEveryMenuAndItemAndHidesThemAgain) {
    TfrmMain main;
    // An action counts as shown only if it is visible and the menu action of every menu holding
    // it, and of each menu above that, is visible too. Objects that are not menus give a null cast
    // and skip the loop; an action placed in no widget at all returns false.
    auto shown = [&](QAction* a) {
        if (!a->isVisible()) return false;
        for (QObject* o : a->associatedObjects()) {
            auto* m = qobject_cast<QMenu*>(o);
            // Every menu above it is shown.
            for (; m; m = qobject_cast<QMenu*>(m->parent())) {
                if (!m->menuAction()->isVisible()) return false;
            }
        }
        return !a->associatedObjects().isEmpty();
    };
    // Names are gathered in action-table order, so comparing with everyItem below checks the order
    // as well as the set.
    auto reachable = [&] {
        QStringList names;
        for (const ActionDef& a : actionTable()) {
            if (!a.isSeparator() && shown(main.action(a.name))) names << a.name;
        }
        return names;
    };
    // Baseline with the switch off; the six names that follow come from the hidden purchase, sales
    // and finance parts and must not be reachable.
    const QStringList off = reachable();
    for (const char* name :
         {"actBillCGSHD", "actFKD", "actAccount", "actProject", "actBankCheck", "actKHXSMXB"}) {
        EXPECT_FALSE(off.contains(QString::fromUtf8(name))) << name;
    }
    main.applyTradeSwitch(true);
    QStringList everyItem;
    for (const ActionDef& a : actionTable()) {
        if (a.isSeparator() || a.menuPath.isEmpty()) continue;
        everyItem << a.name;
        // isReachableInMenu answers from the table with the switch taken as on, while reachable()
        // reads the real menus; both must agree that every entry with a menu path is reachable.
        EXPECT_TRUE(isReachableInMenu(a, true)) << a.name.toStdString();
    }
    EXPECT_EQ(reachable(), everyItem);
    EXPECT_EQ(describe(main.menu("基础资料")), split("部门 员工 货品类别 货品资料 仓库 往来单位 出入库类型 "
                                                     "币种 帐户 收支类型 - 期初库存 期初设置完成"));
    // Turning the switch off must give back exactly the baseline list, not only hide the six names
    // checked above.
    main.applyTradeSwitch(false);
    EXPECT_EQ(reachable(), off);
}

TEST(ActionTable, ModulesAreTheCaptionOrTheFixedNameAndListedOnceForTheRightsEditor) {
    const struct {
        const char* action;
        // A case whose module is empty expects moduleName() to be empty for that action.
        const char* module;  // empty: not gated
    } cases[] = {
        {"actInvoke", "入库单"},
        {"actInvokeList", "入库单"},
        {"ActListOutvoke", "出库单"},
        {"actStartPD", "盘点单"},
        {"actEndPD", "盘点单"},
        {"actListPDD", "盘点单"},
        {"actBillXSCHD", "销售出货单"},
        {"actListXSCHD", "销售出货单"},
        {"actSKD", "收款单"},
        {"actListCGSHD", "采购收货单"},
        {"actMonthEndproc", "月终结存"},
        {"actQCOver", "期初库存设置完成"},
        {"actCancelQcOver", "取消期初库存设置完成"},
        {"ActChangeOperator", ""},
        {"ChangePWD", ""},
        {"actSysLock", ""},
        {"actUseful", "支票用途"},
        {"actSZType", "收支类型"},
        {"ActAbout", ""},
        {"N18", ""},
        {"actCloseAll", ""},
    };
    // Query and start actions share the module of their document: actInvokeList gives 入库单, and
    // actStartPD, actEndPD and actListPDD all give 盘点单.
    for (const auto& c : cases) {
        const ActionDef* a = findAction(QString::fromUtf8(c.action));
        ASSERT_NE(a, nullptr) << c.action;
        EXPECT_EQ(a->moduleName(), QString::fromUtf8(c.module)) << c.action;
    }
    // Although three actions map to 盘点单, the list the rights editor gets must hold it once, and it
    // must hold no entry twice.
    const QStringList modules = rightModuleNames();
    EXPECT_EQ(modules.size(), QSet<QString>(modules.begin(), modules.end()).size()) << "no repeats";
    EXPECT_EQ(modules.count(QStringLiteral("盘点单")), 1);
    // Captions of actions that map to another module, such as 入库单查询, or to none, such as 更换用户,
    // must not appear as modules.
    for (const char* absent : {"入库单查询", "启动盘点", "更换用户", "关于(&A)"}) {
        EXPECT_FALSE(modules.contains(QString::fromUtf8(absent))) << absent;
    }
    for (const char* present : {"企业信息", "支票用途", "收支类型", "项目", "结算方式", "帐户收支明细表",
                                "期初库存设置完成", "取消期初库存设置完成"}) {
        EXPECT_TRUE(modules.contains(QString::fromUtf8(present))) << present;
    }
    // The "(&A)" accelerator suffix is stripped, so 关于(&A) becomes 关于.
    EXPECT_EQ(plainCaption(QStringLiteral("关于(&A)")), QStringLiteral("关于"));
}

TEST(NavigationTable, OffersOnlySectionsTheMainWindowShowsAndNamesRealActions) {
    QList<int> offered;
    for (const NavSection& s : navSections()) {
        QList<NavButton> buttons = s.buttons;
        // The central button, when its action is set, is checked like the other buttons of the
        // section.
        if (!s.central.action.isEmpty()) buttons << s.central;
        for (const NavButton& b : buttons) {
            const ActionDef* a = findAction(b.action);
            ASSERT_NE(a, nullptr) << b.action.toStdString();
            // An offered section reaches nothing the menu keeps hidden.
            if (s.offered && b.action != kGoLiveAction) {
                EXPECT_TRUE(isReachableInMenu(*a)) << b.action.toStdString();
            }
        }
        if (s.offered) offered << s.tag;
        // A withheld section, shown with the switch, reaches what the switch shows.
        for (const NavButton& b : buttons) {
            if (b.action == kGoLiveAction) continue;
            EXPECT_TRUE(isReachableInMenu(*findAction(b.action), true)) << b.action.toStdString();
        }
    }
    // Offered sections are expected in the table's order, not sorted.
    EXPECT_EQ(offered, QList<int>({4, 1, 2, 5, 12}));
    // The bottom buttons, the lock button and the banner buttons must be reachable in the menu
    // with the switch off.
    QList<NavButton> flat = navBottomButtons();
    flat << navLockButton() << navBannerButtons();
    for (const NavButton& b : flat) {
        const ActionDef* a = findAction(b.action);
        ASSERT_NE(a, nullptr) << b.action.toStdString();
        EXPECT_TRUE(isReachableInMenu(*a)) << b.action.toStdString();
    }
}
