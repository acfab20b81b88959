// lanyi-cli print-style keeps the style editor's rules, a design goes out to a
// file and back in to be printed, and the document and master-data lists
// print to PDF through their category's last style.

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include "app/cli.h"
#include "app/gfx_clipdf.h"
#include "printing/printtemplate.h"
#include "support/cliargs.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

class PrintCli : public CliBooksTest {
protected:
    void SetUp() override {
        CliBooksTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        bdb = cli->openBooks();
        bdb->exec("INSERT INTO 仓库表 (仓库名称) VALUES ('总仓')");
        bdb->exec("INSERT INTO 仓库表 (仓库名称) VALUES ('门店')");
        bdb->exec("INSERT INTO 货品表 (货品编号, 货品名称) VALUES ('A01', '螺丝')");
    }
    void TearDown() override { qunsetenv("LANYI_PASSWORD"); }

    // A style's design exported through the command, with a line of text
    // added below its title as a designer would; nothing when it cannot be read.
    std::optional<PrintTemplate> exportedWithText(const QString& id, const QString& text) {
        const QString out = cli->filePath(QStringLiteral("export-%1.json").arg(id));
        ok({"print-style", "export", id, out});
        QFile f(out);
        if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
        auto tpl = PrintTemplate::fromJson(f.readAll());
        if (!tpl) return std::nullopt;
        PrintObject mark;
        mark.id = tpl->nextObjectId();
        mark.w = 120;
        mark.text = text;
        Band& title = tpl->ensureBand(BandType::ReportTitle, 0);
        mark.y = title.height;  // below what the band holds
        title.height += 8;
        title.objects << mark;
        return tpl;
    }

    // What the command printed on success; a failure carries its output.
    QString ok(const QStringList& args) {
        const CliRun r = cli->onBooks(args);
        EXPECT_EQ(r.code, 0) << args.join(' ').toStdString() << ": " << r.text().toStdString();
        return r.out;
    }
    QString idOf(const QString& category, const QString& name) {
        return bdb->scalar("SELECT ID FROM 打印表 WHERE 类别 = ? AND 样式名称 = ?", {category, name})
            .toString();
    }
    QString systemIdOf(const QString& category) {
        return bdb->scalar("SELECT MIN(ID) FROM 打印表 WHERE 类别 = ? AND 系统 = 1", {category}).toString();
    }
    QByteArray designOf(const QString& id) {
        return bdb->scalar("SELECT 文件 FROM 打印表 WHERE ID = ?", {id.toInt()}).toByteArray();
    }
    // The words of a PDF the command wrote.
    static QString pdfWords(const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        EXPECT_TRUE(f.read(5) == "%PDF-") << path.toStdString();
        QProcess text;
        text.start("pdftotext", {path, "-"});
        EXPECT_TRUE(text.waitForFinished(30000) && text.exitCode() == 0)
            << "pdftotext " << path.toStdString();
        return QString::fromUtf8(text.readAllStandardOutput());
    }

    std::unique_ptr<Database> bdb;
};

TEST_P(PrintCli, StyleCommandsKeepTheEditorsRules) {
    // A new style starts from its category's system design.
    EXPECT_EQ(ok({"print-style", "add", "入库单", "我的"}).section('\t', 1).trimmed(), "我的");
    const QString mine = idOf("入库单", "我的");
    const QString sys = systemIdOf("入库单");
    ASSERT_FALSE(mine.isEmpty());
    ASSERT_FALSE(sys.isEmpty());
    const QByteArray systemDesign = designOf(sys);
    ASSERT_TRUE(PrintTemplate::fromJson(systemDesign));
    EXPECT_EQ(designOf(mine), systemDesign);

    ok({"role", "add", "无权", "09"});
    qputenv("LANYI_NEW_PASSWORD", "li");
    ok({"user", "add", "小李", "无权"});
    qunsetenv("LANYI_NEW_PASSWORD");
    const QString junk = cli->write("junk.json", R"({"page": 3, "bands": "no"})");
    const QString design = cli->filePath("design.json");
    const int styles = bdb->scalar("SELECT COUNT(*) FROM 打印表").toInt();
    const struct {
        QStringList args;
        int code;
        const char* says;
    } cases[] = {
        {{"print-style", "rename", sys, "改名"}, 1, "系统样式不能被修改！"},
        {{"print-style", "import", sys, junk}, 1, "系统样式不能被修改！"},
        {{"print-style", "delete", sys}, 1, "系统样式不能被删除！"},
        {{"print-style", "add", "入库单", "我的"}, 1, "样式名称已存在！"},
        {{"print-style", "add", "入库单", "  "}, 1, "样式名称不能为空！"},
        {{"print-style", "rename", mine, "我的 "}, 0, "我的"},
        {{"print-style", "add", "入库单", "坏", "--design", junk}, 1, "不是本程序的打印样式设计"},
        {{"print-style", "add", "入库单", "坏", "--design", cli->filePath("none.json")}, 1, "不能读取文件"},
        {{"print-style", "import", mine, junk}, 1, "不是本程序的打印样式设计"},
        {{"print-style", "export", "99999", design}, 1, "没有 ID 为 99999 的打印样式"},
        {{"print-style", "add", "入库单", "坏", "--from", "99999"}, 1, "没有 ID 为 99999 的打印样式"},
        {{"print-style", "delete", "abc"}, 2, "不是数字"},
        {{"print-style", "frob", "1"}, 2, "未知的操作"},
        {{"--as", "小李", "print-style", "list", "入库单"}, 1, "无此项目操作权限！"},
        {{"--as", "小李", "print-style", "delete", mine}, 1, "无此项目操作权限！"},
        {{"--as", "小李", "print-style", "add", "仓库表", "x"}, 1, "无此项目操作权限！"},
        // The generic styles serve every list: the system settings' right.
        {{"--as", "小李", "print-style", "list", "通用列表"}, 1, "无此项目操作权限！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        qputenv("LANYI_PASSWORD", c.args.first() == "--as" ? "li" : "");
        const CliRun r = cli->onBooks(c.args);
        EXPECT_EQ(r.code, c.code) << r.text().toStdString();
        EXPECT_TRUE(r.text().contains(QString::fromUtf8(c.says))) << r.text().toStdString();
    }
    qputenv("LANYI_PASSWORD", "");
    // Nothing refused was written.
    EXPECT_EQ(bdb->scalar("SELECT COUNT(*) FROM 打印表").toInt(), styles);
    EXPECT_EQ(designOf(sys), systemDesign);
    EXPECT_EQ(designOf(mine), systemDesign);
    EXPECT_FALSE(QFile::exists(design));

    ok({"print-style", "rename", mine, "他的"});
    ok({"print-style", "add", "入库单", "副本", "--from", mine});
    const QString copy = idOf("入库单", "副本");
    EXPECT_EQ(designOf(copy), systemDesign);
    EXPECT_EQ(ok({"print-style", "list", "入库单"}),
              QStringLiteral("ID\t样式名称\t系统样式\n%1\t系统样式\t是\n%2\t他的\t否\n%3\t副本\t否\n")
                  .arg(sys, mine, copy));
    ok({"print-style", "delete", copy});
    EXPECT_TRUE(idOf("入库单", "副本").isEmpty());
}

// A design exported, changed and imported into a style of the warehouse list
// is what `record list --pdf` prints; a document list prints too.
TEST_P(PrintCli, ListsPrintThroughTheirLastStyle) {
    installCliPdfOutput();
    const QString first = cli->filePath("first.pdf");
    EXPECT_EQ(ok({"record", "list", "仓库", "--pdf", first}).trimmed(), first);
    const QString words = pdfWords(first);
    EXPECT_TRUE(words.contains("总仓") && words.contains("门店")) << qPrintable(words);
    EXPECT_EQ(bdb->scalar("SELECT COUNT(*) FROM 系统日志 WHERE 模块 = '仓库' AND 操作 = '打印'").toInt(), 1);

    // Out, changed as a designer would, and into a style of its own.
    const QString sys = systemIdOf("仓库表");
    ASSERT_FALSE(sys.isEmpty());
    auto tpl = exportedWithText(sys, "自定样式标记");
    ASSERT_TRUE(tpl);
    const QString changed = cli->write("changed.json", tpl->toJson());
    ok({"print-style", "add", "仓库表", "自定"});
    const QString own = idOf("仓库表", "自定");
    ok({"print-style", "import", own, changed});
    const QString back = cli->filePath("back.json");
    ok({"print-style", "export", own, back});
    QFile b(back);
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    const auto exported = PrintTemplate::fromJson(b.readAll());
    ASSERT_TRUE(exported);
    EXPECT_TRUE(*exported == *tpl);

    const QString second = cli->filePath("second.pdf");
    ok({"record", "list", "仓库", "--pdf", second});
    const QString marked = pdfWords(second);
    EXPECT_TRUE(marked.contains("自定样式标记") && marked.contains("门店")) << qPrintable(marked);

    // Nothing to print: refused, no file, no log entry (as the window does nothing).
    const QString empty = cli->filePath("empty.pdf");
    const CliRun none =
        cli->onBooks({"list", "入库单查询", "--from", "2026-06-01", "--to", "2026-06-30", "--pdf", empty});
    EXPECT_EQ(none.code, 1);
    EXPECT_TRUE(none.text().contains("没有可打印的记录！")) << none.text().toStdString();
    EXPECT_FALSE(QFile::exists(empty));

    ok({"go-live", "--year", "2026", "--period", "6", "--date", "2026-06-01"});
    const QByteArray json =
        R"([{"type": "入库单", "date": "2026-06-15", "warehouse": "门店", "iotype": "其他",
        "lines": [{"product": "A01", "quantity": 2, "amount": 5}]}])";
    const QStringList numbers =
        ok({"bill", "import", cli->write("b.json", json)}).split('\n').filter(QRegularExpression("^YK\\d+$"));
    ASSERT_EQ(numbers.size(), 1);
    const QString no = numbers[0];
    // A style of the list that prints var1 and var2, which the window fills with the two dates.
    const auto dated = exportedWithText(systemIdOf("入库单查询"), "[var1]至[var2]");
    ASSERT_TRUE(dated);
    ok({"print-style", "add", "入库单查询", "日期", "--design", cli->write("dated.json", dated->toJson())});
    const QString list = cli->filePath("list.pdf");
    ok({"list", "入库单查询", "--from", "2026-06-01", "--to", "2026-06-30", "--pdf", list});
    const QString listed = pdfWords(list);
    EXPECT_TRUE(listed.contains(no) && listed.contains("门店")) << qPrintable(listed);
    EXPECT_TRUE(listed.contains("2026-06-01至2026-06-30")) << qPrintable(listed);
}

LANYI_INSTANTIATE_ENGINES(PrintCli);

}  // namespace
