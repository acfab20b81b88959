// lanyi-cli as cron runs it: no desktop session (no XDG_RUNTIME_DIR, no
// display), and whatever it prints goes into the administrator's mail. The
// real program as a child process: only its own messages on stderr. And a
// title it does not know is answered with the titles it does.

#include <QFile>
#include <QProcess>

#include "app/cli.h"
#include "reports/documentlists.h"
#include "reports/report.h"
#include "support/cliargs.h"
#include "support/clichild.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

class CronCli : public CliBooksTest {
protected:
    // The command as cron starts it: a bare environment but for the server's password.
    CliResult asCron(const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* v : {"XDG_RUNTIME_DIR", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                              "DBUS_SESSION_BUS_ADDRESS", "XDG_SESSION_TYPE"})
            env.remove(QString::fromLatin1(v));
        env.insert("PGPASSWORD", server->config().password);
        p.setProcessEnvironment(env);
        p.start(LANYI_CLI_PATH, cliChildArgs(server->config()) + QStringList{"--database", books} + args);
        p.waitForStarted();
        return finishCli(p);
    }
};

TEST_P(CronCli, PrintingToPdfSaysNothingButItsOwnWords) {
    const std::unique_ptr<Database> bdb = cli->openBooks();
    bdb->exec("INSERT INTO 仓库表 (仓库名称) VALUES ('总仓')");
    bdb->exec("INSERT INTO 货品表 (货品编号, 货品名称, 条形码) VALUES ('A01', '螺丝', '6901234567892')");
    QString out;
    ASSERT_EQ(cli->onBooks({"go-live", "--year", "2026", "--period", "6", "--date", "2026-06-01"}, &out), 0)
        << out.toStdString();
    ASSERT_EQ(
        cli->onBooks({"bill", "import",
                      cli->write("in.json", R"({"type": "入库单", "date": "2026-06-15", "warehouse": "总仓",
                                                      "iotype": "其他", "lines": [
                                                        {"product": "A01", "quantity": 2, "price": 3}]})")},
                     &out),
        0)
        << out.toStdString();
    const QString no = out.trimmed();

    const struct {
        const char* what;
        QStringList args;
    } cases[] = {
        {"labels", {"labels", "A01", "--pdf", cli->filePath("labels.pdf")}},
        {"bill print", {"bill", "print", no, "--pdf", cli->filePath("bill.pdf")}},
        {"bill print, --pdf=FILE", {"bill", "print", no, "--pdf=" + cli->filePath("bill2.pdf")}},
        {"list",
         {"list", "入库单查询", "--from", "2026-06-01", "--to", "2026-06-30", "--pdf",
          cli->filePath("list.pdf")}},
        {"report", {"report", "库存分布状况表", "--pdf", cli->filePath("report.pdf")}},
        {"record list", {"record", "list", "仓库", "--pdf", cli->filePath("record.pdf")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CliResult r = asCron(c.args);
        EXPECT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
        EXPECT_EQ(r.err, QString());
        const QString pdf = c.args.last().section('=', -1);  // "--pdf=FILE" or FILE
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << pdf.toStdString();
        EXPECT_EQ(f.read(5), QByteArray("%PDF-"));
    }
    // A refusal: its own line, nothing of Qt's.
    const CliResult r = asCron({"bill", "print", "YK19990101999", "--pdf", cli->filePath("none.pdf")});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err.trimmed().count('\n'), 0) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("QStandardPaths") || r.err.contains("qt.")) << r.err.toStdString();
}

// An unknown title is answered with every title the program has, from its own lists.
TEST_P(CronCli, AnUnknownTitleListsTheTitles) {
    QString out;
    ASSERT_EQ(cli->onBooks({"list", "入库单查寻"}, &out), 1);
    EXPECT_TRUE(out.contains(QStringLiteral("没有这个单据查询：入库单查寻"))) << out.toStdString();
    ASSERT_FALSE(documentListDefs().isEmpty());
    for (const DocumentListDef& d : documentListDefs())
        EXPECT_TRUE(out.contains(d.title)) << d.title.toStdString();

    ASSERT_EQ(cli->onBooks({"report", "库存汇总"}, &out), 1);
    EXPECT_TRUE(out.contains(QStringLiteral("没有这个报表：库存汇总"))) << out.toStdString();
    for (const ReportDef& r : reportDefs()) EXPECT_TRUE(out.contains(r.title)) << r.title.toStdString();
}

LANYI_INSTANTIATE_ENGINES(CronCli);

}  // namespace
