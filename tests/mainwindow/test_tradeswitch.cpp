// The switch 启用采购、销售与财务功能 is read from the account set at log-in.

#include <QMenu>

#include "data/parameters.h"
#include "mainwindow/fixture.h"
#include "mainwindow/frmdh.h"
#include "mainwindow/gui_activebutton.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

class TradeSwitch : public MainWindowTest {};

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

LANYI_INSTANTIATE_ENGINES(TradeSwitch);

}  // namespace
