/*
 * Takes the GUI program from start to exit. The steps run in order: server settings, account-set
 * selection, recording the choices in Startup, a splash held for a set time, connecting the data
 * module, and a schema upgrade when one is due. Actions are then registered and the main window
 * runs until the event loop ends. A cancelled dialog returns 0; a failed connection or upgrade
 * returns 1. At exit the main window is destroyed before the data module.
 */
#include "app/gui_startup.h"

#include <QDir>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include "admin/backupservice.h"
#include "admin/frmlistbfhf.h"
#include "admin/systemsettings.h"
#include "app/booktypes.h"
#include "app/frmdbserverinfo.h"
#include "app/frmlogin.h"
#include "app/frmselectaccount.h"
#include "app/frmstart.h"
#include "app/gui_registerall.h"
#include "app/startupvalues.h"
#include "data/datamodule.h"
#include "data/messages.h"
#include "data/privatefiles.h"
#include "data/schemaupgrade.h"
#include "data/session.h"
#include "framework/gui_host.h"
#include "framework/gui_screenlock.h"
#include "mainwindow/frmhelp.h"
#include "mainwindow/frmmain.h"

namespace lanyi {

namespace {

// A non-negative integer in LANYI_SPLASH_MS is used as is, so "0" skips the wait. A negative
// value, text or no variable gives 3000 ms.
int splashMilliseconds() {
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("LANYI_SPLASH_MS", &ok);
    return ok && ms >= 0 ? ms : 3000;
}

// An account set made by an older release is upgraded before the program
// works in it, after offering a backup; one made by a newer release is
// refused. False when the program cannot go on.
bool upgradeAccountSet(ServerConnection& server, Database& db, const QString& database) {
    // A newer schema is refused and a current one passes. Otherwise an optional backup comes
    // first, and if it fails nothing is upgraded.
    SchemaUpgrade up(db, SchemaKind::Account);
    if (up.isNewer()) {
        ShowInfo(up.newerMessage());
        return false;
    }
    if (!up.needsUpgrade()) return true;
    const QString question = QStringLiteral(
                                 "帐套数据库 %1 是旧版本程序建立的，需要从版本 %2 升级到版本 %3：\n%4\n\n"
                                 "升级前先备份帐套吗？")
                                 .arg(database)
                                 .arg(up.stored())
                                 .arg(up.target())
                                 .arg(up.pendingDescriptions().join(QLatin1Char('\n')));
    if (AskYesNo(question)) {
        try {
            // The backup goes into the backup folder under the default data directory, created by
            // makePrivatePath, with the database name as the start of the file name.
            const QString dir = QDir(ServerConfig::defaultDataDir()).filePath(QStringLiteral("backup"));
            makePrivatePath(dir);
            BackupService(*server.admin, *server.catalog)
                .backup(database, QDir(dir).filePath(database + QStringLiteral("_升级前")),
                        QStringLiteral("升级前备份"), QString());
        } catch (const std::exception& e) {
            ShowInfo(QStringLiteral("备份出现错误，帐套没有升级：") + QString::fromUtf8(e.what()));
            return false;
        }
    }
    // The range is the number of pending steps. Each callback shows the step's description and how
    // many steps are done.
    QProgressDialog progress(QStringLiteral("正在升级帐套数据库……"), QString(), 0,
                             int(up.pendingDescriptions().size()));
    progress.setWindowTitle(QStringLiteral("提示"));
    progress.setMinimumDuration(0);
    try {
        up.run([&](int done, int, const QString& step) {
            progress.setLabelText(step);
            progress.setValue(done);
        });
    } catch (const std::exception& e) {
        // A DbError's own message is preferred over what().
        const auto* dbError = dynamic_cast<const DbError*>(&e);
        ShowInfo(QStringLiteral("帐套升级失败：") +
                 (dbError ? dbError->message() : QString::fromUtf8(e.what())));
        return false;
    }
    return true;
}

}  // namespace

int runProgram(QApplication& app) {
    // Help and F1 work before the main window exists (the account-set
    // manager, its backup list); the main window takes over once it is made.
    setHelpHandler([](const QString& topic) { showOwnHelpWindow(topic); });
    installHelpKey(&app);
    ServerConnection server;
    if (!ShowServerSettings(nullptr, server)) return 0;
    QString setName;
    QString database;
    // It also returns 0 when the program was asked to end while the manager ran. The manager's
    // backup list is given terminateProgram for that.
    if (!SelectAccountSet(*server.admin, *server.catalog, setName, database) || terminationRequested())
        return 0;

    // Startup is filled in before the splash, the data module and the registrations.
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
        // A local loop that ignores user input holds the splash until the timer quits it.
        QEventLoop wait;
        QTimer::singleShot(splashMilliseconds(), &wait, &QEventLoop::quit);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
    auto mainWindow = std::make_unique<TfrmMain>();
    auto dm = std::make_unique<TDM>();
    if (!dm->ConnectAccountSet(*server.admin, database)) {
        // The splash closes first so the error box is not left behind it.
        splash.reset();
        ShowInfo(QStringLiteral("连接 ") + Startup.ServerName + QStringLiteral(" 上的 ") + database +
                 QStringLiteral(" 出错！"));
        return 1;
    }
    if (!upgradeAccountSet(server, dm->db(), database)) return 1;
    TDM* books = dm.get();
    mainWindow->setDataModule(books);
    // The handler keeps a raw pointer to the data module; it is cleared after the event loop and
    // before the module is destroyed.
    setLoginHandler([books](QWidget* parent) { return Login(books->session(), parent); });
    ProgramContext program;
    program.server = server.config;
    program.backup = openSetHooks(*books, database, terminateProgram);
    registerBookTypes();
    registerAllActions(program);
    // A misspelt action name would otherwise only ever say "not available yet".
    const QStringList misspelt = misspeltActionNames();
    if (!misspelt.isEmpty())
        qFatal("actions missing from the action table: %s", qPrintable(misspelt.join(", ")));
    splash.reset();
    mainWindow->setStatusInfo({Startup.AccountSetName, QDate::currentDate()});
    mainWindow->showMaximized();
    // An idle workstation locks itself after the minutes the parameters say.
    TIdleLock idleLock(
        [books]() -> const Session* { return books->connected() ? &books->session() : nullptr; },
        [books] { return ParameterRecord::read(books->db()).idleLockMinutes; });
    const int rc = app.exec();
    // Teardown order: the main window, then the login handler, then the data module.
    mainWindow.reset();
    setLoginHandler({});
    dm.reset();  // writes "退出"
    return rc;
}

}  // namespace lanyi
