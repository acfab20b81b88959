#include "app/gui_startup.h"

#include <QEventLoop>
#include <QTimer>

#include "admin/backupservice.h"
#include "admin/systemsettings.h"
#include "app/frmdbserverinfo.h"
#include "app/frmlogin.h"
#include "app/frmselectaccount.h"
#include "app/frmstart.h"
#include "app/gui_registerall.h"
#include "app/startupvalues.h"
#include "data/datamodule.h"
#include "data/messages.h"
#include "data/session.h"
#include "framework/gui_host.h"
#include "framework/gui_screenlock.h"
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
    ServerConnection server;
    if (!ShowServerSettings(nullptr, server)) return 0;
    QString setName;
    QString database;
    if (!SelectAccountSet(*server.admin, *server.catalog, setName, database) || terminationRequested())
        return 0;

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
    if (!dm->ConnectAccountSet(*server.admin, database)) {
        splash.reset();
        ShowInfo(QStringLiteral("连接 ") + Startup.ServerName + QStringLiteral(" 上的 ") + database +
                 QStringLiteral(" 出错！"));
        return 1;
    }
    TDM* books = dm.get();
    mainWindow->setDataModule(books);
    setLoginHandler([books](QWidget* parent) { return Login(books->session(), parent); });
    ProgramContext program;
    program.server = server.config;
    program.backup.openDatabase = database;
    program.backup.reconnect = [books] { books->EnsureConnected(); };
    program.backup.exitProgram = terminateProgram;
    registerAllActions(program);
    // A misspelt action name would otherwise only ever say "not available yet".
    const QStringList misspelt = misspeltActionNames();
    if (!misspelt.isEmpty())
        qFatal("actions missing from the action table: %s", qPrintable(misspelt.join(", ")));
    if (server.config.engine == Dialect::SQLite) {
        // Tells a restore on another workstation that this set is in use.
        AccountSetLock::holdShared(server.admin->sqliteFile(database));
    }
    splash.reset();
    mainWindow->setStatusInfo({Startup.AccountSetName, QDate::currentDate()});
    mainWindow->showMaximized();
    // An idle workstation locks itself after the minutes the parameters say.
    TIdleLock idleLock(
        [books]() -> const Session* { return books->connected() ? &books->session() : nullptr; },
        [books] { return ParameterRecord::read(books->db()).idleLockMinutes; });
    const int rc = app.exec();
    mainWindow.reset();
    setLoginHandler({});
    dm.reset();  // writes "退出"
    return rc;
}

}  // namespace lanyi
