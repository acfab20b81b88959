#include "app/gui_startup.h"

#include <QEventLoop>
#include <QTimer>

#include "app/frmdbserverinfo.h"
#include "app/frmlogin.h"
#include "app/frmselectaccount.h"
#include "app/frmstart.h"
#include "app/startupvalues.h"
#include "data/datamodule.h"
#include "data/messages.h"
#include "data/session.h"
#include "framework/gui_host.h"
#include "mainwindow/frmmain.h"

namespace lanyi {

namespace {

int splashMilliseconds() {
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("LANYI_SPLASH_MS", &ok);
    return ok && ms >= 0 ? ms : 3000;
}

}  // namespace

int runProgram(QApplication& app) {
    registerAllActions();
    setLoginHandler([](QWidget* parent) { return Login(parent); });

    ServerConnection server;
    if (!ShowServerSettings(nullptr, server)) return 0;
    QString setName;
    QString database;
    if (!SelectAccountSet(*server.admin, *server.catalog, setName, database) || terminationRequested()) return 0;

    Startup.Server = server.config;
    Startup.ServerName = server.serverName;
    Startup.LoginUser = server.config.user;
    Startup.LoginPassword = server.config.password;
    Startup.LoginType = server.loginType;
    Startup.AccountSetName = setName;
    Startup.DatabaseName = database;

    auto splash = std::make_unique<TfrmStart>();
    splash->show();
    {
        QEventLoop wait;
        QTimer::singleShot(splashMilliseconds(), &wait, &QEventLoop::quit);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
    QApplication::setApplicationDisplayName(QStringLiteral("岚驿进销存管理系统2009"));

    auto mainWindow = std::make_unique<TfrmMain>();
    auto dm = std::make_unique<TDM>();
    DM = dm.get();
    if (!DM->ConnectAccountSet(*server.admin, database)) {
        splash.reset();
        ShowInfo(QStringLiteral("连接 ") + Startup.ServerName + QStringLiteral(" 上的 ") + database +
                 QStringLiteral(" 出错！"));
        DM = nullptr;
        return 1;
    }
    splash.reset();
    mainWindow->setStatusInfo({Startup.AccountSetName, QDate::currentDate()});
    mainWindow->showMaximized();
    const int rc = app.exec();
    mainWindow.reset();
    dm.reset();  // writes "退出"
    DM = nullptr;
    return rc;
}

}  // namespace lanyi
