// The switch 启用采购、销售与财务功能 is read from the account set at log-in.

#include <QApplication>
#include <QMenu>

#include "admin/frmsystemedit.h"
#include "data/parameters.h"
#include "mainwindow/fixture.h"
#include "mainwindow/frmdh.h"
#include "mainwindow/gui_activebutton.h"
#include "support/modal.h"
#include "support/widgets.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

class TradeSwitch : public MainWindowTest {};

// A new window is built on each pass, so the log-in reads the switch afresh. Purchase, sales,
// finance, the finance-report submenu, actAccount and navigation section 7 follow the switch,
// while 库房管理 stays visible either way.
TEST_P(TradeSwitch, TheLogInShowsWhatTheAccountSetSwitchesOn) {
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "on" : "off");
        setTradeEnabled(db(), on);
        main = std::make_unique<TfrmMain>();
        main->setDataModule(dm.get());
        nextUser = TUser{1, QStringLiteral("管理员"), 1};
        ASSERT_TRUE(main->startSession());
        for (const char* menu : {"采购管理", "销售管理", "财务管理", "报表与帐簿/财务报表"}) {
            EXPECT_EQ(main->menu(QString::fromUtf8(menu))->menuAction()->isVisible(), on) << menu;
        }
        EXPECT_EQ(main->action("actAccount")->isVisible(), on);
        EXPECT_EQ(main->navigationPanel()->sectionButton(7)->isHidden(), !on);
        EXPECT_TRUE(main->menu("库房管理")->menuAction()->isVisible());
    }
}

// Offered in the parameters dialog; the menus follow as soon as it closes.
TEST_P(TradeSwitch, TheParametersDialogSwitchesItAndTheMenusFollow) {
    // The switch starts off, so the first pass turns it on and the second turns it off again.
    setTradeEnabled(db(), false);
    nextUser = TUser{1, QStringLiteral("管理员"), 1};
    ASSERT_TRUE(main->startSession());
    registerAction("actSystem", [](Session& s) { ShowSystemEdit(s, QApplication::activeWindow()); });
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        msgs.infos.clear();
        // The dialog must show the stored state (!on) before it is ticked and saved. The menus
        // must then follow without a new log-in.
        whenModal([&](QDialog* d) {
            auto* dlg = qobject_cast<TfrmSystemEdit*>(d);
            ASSERT_TRUE(dlg);
            EXPECT_EQ(child<QCheckBox>(dlg, "chkTrade")->text(), QStringLiteral("启用采购、销售与财务功能"));
            EXPECT_EQ(child<QCheckBox>(dlg, "chkTrade")->isChecked(), !on);
            child<QCheckBox>(dlg, "chkTrade")->setChecked(on);
            child<QPushButton>(dlg, "Button1")->click();
        });
        main->runAction("actSystem");
        EXPECT_EQ(msgs.infos, QStringList{"保存成功！"});
        // Reading the parameters back shows the choice was stored, not just shown in the menus.
        EXPECT_EQ(Parameters::read(db()).tradeEnabled, on);
        for (const char* menu : {"采购管理", "销售管理", "财务管理"}) {
            EXPECT_EQ(main->menu(QString::fromUtf8(menu))->menuAction()->isVisible(), on) << menu;
        }
        EXPECT_EQ(main->navigationPanel()->sectionButton(7)->isHidden(), !on);
    }
}

LANYI_INSTANTIATE_ENGINES(TradeSwitch);

}  // namespace
