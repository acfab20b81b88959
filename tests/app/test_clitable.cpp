// The command table of lanyi-cli against what is made from it: the usage,
// each command's --help, the manual page and the README's command list name
// exactly its rows, and every command they name dispatches to its row. A
// line no row can take is answered before any database is opened, and the
// right a row names is asked for before its handler acts.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include "admin/usersroles.h"
#include "app/cli.h"
#include "app/clicommand.h"
#include "data/database.h"
#include "framework/listcontroller.h"
#include "support/cliargs.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

// lanyi-cli on an empty data folder of its own: no catalog, no books.
struct EmptyFolderCli {
    QTemporaryDir dir;
    CliRun run(const QStringList& args) const {
        CliRun r;
        QTextStream o(&r.out), e(&r.err);
        r.code =
            runCli(QStringList{"lanyi-cli", "--engine", "sqlite", "--data-dir", dir.path()} + args, o, e);
        o.flush();
        e.flush();
        return r;
    }
};

QList<const CliVerb*> listedRows() {
    QList<const CliVerb*> rows;
    for (const CliVerb& v : cliTable()) {
        if (!v.isFallback()) rows << &v;
    }
    return rows;
}

// "bill approve": what names the row on a command line.
QString rowName(const CliVerb& v) {
    return QStringList{v.command, v.verb}.join(QLatin1Char(' ')).trimmed();
}

// The terms of the COMMANDS section of the manual page, as typed.
QStringList manCommands(const QString& man) {
    const qsizetype start = man.indexOf(QStringLiteral(".SH COMMANDS\n"));
    const qsizetype end = man.indexOf(QStringLiteral("\n.SH "), start + 1);
    EXPECT_GE(start, 0) << man.toStdString();
    QStringList terms;
    const QString section = man.mid(start, end - start);
    auto it = QRegularExpression(QStringLiteral("\\.TP\\n\\\\fB([^\\n]*)\\\\fR\\n")).globalMatch(section);
    while (it.hasNext()) {
        QString t = it.next().captured(1);
        t.replace(QStringLiteral("\\-"), QStringLiteral("-"))
            .replace(QStringLiteral("\\(aq"), QStringLiteral("'"))
            .replace(QStringLiteral("\\e"), QStringLiteral("\\"));
        terms << t;
    }
    return terms;
}

// The commands the README's lanyi-cli table lists: the first cell's
// backticked command lines ("`bill approve NO...` / `bill unapprove NO...`").
QStringList readmeCommands() {
    // The tests folder of the source tree, as Qt Test names it to every test program.
    QFile f(QDir(QStringLiteral(QT_TESTCASE_SOURCEDIR)).filePath(QStringLiteral("../README.md")));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    const QString text = QString::fromUtf8(f.readAll());
    const qsizetype start = text.indexOf(QStringLiteral("\n## lanyi-cli\n"));
    const qsizetype end = text.indexOf(QStringLiteral("\n## "), start + 1);
    EXPECT_GE(start, 0);
    QStringList commands;
    for (const QString& line : text.mid(start, end - start).split(QLatin1Char('\n'))) {
        if (!line.startsWith(QStringLiteral("| `"))) continue;
        const QString cell = line.mid(2).section(QStringLiteral(" | "), 0, 0);
        auto it = QRegularExpression(QStringLiteral("`([^`]+)`")).globalMatch(cell);
        while (it.hasNext())
            commands << it.next().captured(1).replace(QStringLiteral("\\|"), QStringLiteral("|"));
    }
    return commands;
}

// The row a documented command line dispatches to, failing when it reaches
// none or only a fallback.
const CliVerb* dispatched(const QString& line) {
    const CliVerb* v = findCliVerb(line.split(QLatin1Char(' '), Qt::SkipEmptyParts));
    EXPECT_TRUE(v && !v->isFallback()) << line.toStdString() << " dispatches to no row";
    return v && !v->isFallback() ? v : nullptr;
}

TEST(CliTable, TheUsageTheManualPageAndTheReadmeNameExactlyTheRowsAndEachDispatches) {
    const EmptyFolderCli cli;
    const CliRun usage = cli.run({"--help"});
    ASSERT_EQ(usage.code, 0);
    const CliRun man = cli.run({"--man"});
    ASSERT_EQ(man.code, 0);

    // The manual page lists every row once, in the table's order, and each
    // term it lists is the usage of the row it dispatches to.
    const QStringList terms = manCommands(man.out);
    QStringList usages;
    for (const CliVerb* v : listedRows()) usages << v->usage();
    EXPECT_EQ(terms, usages);
    for (const QString& t : terms) {
        if (const CliVerb* v = dispatched(t)) {
            EXPECT_EQ(v->usage(), t);
        }
    }

    const QStringList readme = readmeCommands();
    QSet<QString> documented;
    for (const QString& line : readme) {
        if (const CliVerb* v = dispatched(line)) documented << rowName(*v);
    }
    for (const CliVerb* v : listedRows()) {
        EXPECT_TRUE(usage.out.contains(QStringLiteral("\n  %1\n      ").arg(v->usage())))
            << v->usage().toStdString() << " is missing from the usage";
        EXPECT_TRUE(documented.contains(rowName(*v)))
            << rowName(*v).toStdString() << " is missing from the README";
        // Its own --help, through the dispatch, shows the row and its right.
        const CliRun help = cli.run(rowName(*v).split(QLatin1Char(' ')) + QStringList{"--help"});
        EXPECT_EQ(help.code, 0);
        EXPECT_TRUE(help.out.contains(QStringLiteral("  %1\n").arg(v->usage()))) << help.out.toStdString();
        if (!v->right.isEmpty()) {
            EXPECT_TRUE(help.out.contains(QStringLiteral("权限：") + v->right));
        }
        for (const QString& o : v->options)
            EXPECT_TRUE(help.out.contains(QStringLiteral("  --") + o))
                << rowName(*v).toStdString() << " --" << o.toStdString();
    }
}

TEST(CliTable, RowsNameOnlyOptionsThatExistAndTheirUsageOnlyTheirOptions) {
    QSet<QString> known, used;
    for (const CliOption& o : cliOptions()) known << o.name;
    QSet<QString> names;
    static const QRegularExpression option(QStringLiteral("--([A-Za-z][A-Za-z-]*)"));
    for (const CliVerb& v : cliTable()) {
        const QString name = rowName(v);
        EXPECT_FALSE(names.contains(name)) << name.toStdString() << " is in the table twice";
        names << name;
        EXPECT_EQ(v.run == nullptr, v.isFallback()) << name.toStdString();
        EXPECT_LE(v.minArgs, v.maxArgs) << name.toStdString();
        for (const QString& o : v.options) {
            EXPECT_TRUE(known.contains(o)) << name.toStdString() << " names --" << o.toStdString();
            used << o;
        }
        auto it = option.globalMatch(v.arguments);
        while (it.hasNext()) {
            const QString o = it.next().captured(1);
            // --database is the program's own option, which every command on the books takes.
            EXPECT_TRUE(v.options.contains(o) || o == QStringLiteral("database"))
                << name.toStdString() << " shows --" << o.toStdString() << " without taking it";
        }
        // A command either acts above the books or logs in, whichever verb is given.
        const CliVerb* first = cliRows(v.command).value(0);
        ASSERT_TRUE(first) << name.toStdString();
        EXPECT_EQ(v.ownCredentials, first->ownCredentials) << name.toStdString();
    }
    for (const QString& o : known)
        EXPECT_TRUE(used.contains(o)) << "--" << o.toStdString() << " serves no row";
}

// Each line names what is wrong with it in the words it always has, with the
// exit code scripts test, and opens nothing: the data folder stays empty.
TEST(CliTable, ALineNoRowTakesIsAnsweredBeforeAnyDatabaseIsOpened) {
    const struct {
        QStringList args;
        int code;
        const char* err;
    } cases[] = {
        {{"bill"}, 2, "用法：lanyi-cli [选项] bill import FILE | approve NO... | unapprove NO..."},
        {{"bill", "import"}, 2, "用法：lanyi-cli [选项] bill import FILE"},
        {{"bill", "import", "a.json", "b.json"}, 1, "用法：bill import FILE\n"},
        {{"bill", "show", "A", "B"}, 1, "用法：bill show NO [--json]\n"},
        {{"bill", "frob", "A"}, 1, "用法：bill import|approve|unapprove|delete|show ...\n"},
        {{"stocktaking", "fill"}, 1, "用法：stocktaking start|end|fill WAREHOUSE\n"},
        {{"stocktaking", "start", "x"}, 1, "用法：stocktaking start|end|fill WAREHOUSE\n"},
        {{"user", "list", "x"}, 1, "用法：lanyi-cli user list\n"},
        {{"user", "frob"},
         1,
         "用法：lanyi-cli user list|add NAME ROLE|passwd NAME|role NAME ROLE|delete NAME\n"},
        {{"role", "grant"}, 1, "用法：lanyi-cli role rights|grant|revoke ROLE [MODULE|CATEGORY|所有权限]\n"},
        {{"params", "set", "x"}, 1, "用法：lanyi-cli params set NAME VALUE\n"},
        {{"log", "list", "x"}, 2, "用法：lanyi-cli [选项] log list | clear\n"},
        {{"log", "frob"}, 1, "用法：lanyi-cli log list|clear\n"},
        {{"opening", "set", "总仓", "A01"}, 2, "用法：opening list [--json] | import FILE"},
        {{"bank", "lines"}, 2, "用法：bank accounts | lines 帐户"},
        {{"pos", "parked", "x"}, 2, "用法：pos pay FILE [--print] | pos parked"},
        {{"pos", "frob"}, 2, "用法：pos pay FILE [--print] | pos parked"},
        {{"print-style", "frob", "1"},
         2,
         "未知的操作：frob\n用法：lanyi-cli [选项] print-style list CATEGORY"},
        {{"print-style", "list", "a", "b"}, 2, "print-style list 只带类别\n"},
        {{"record", "tables", "x"}, 2, "record tables 不带参数\n"},
        {{"record", "frob", "仓库"}, 2, "未知的操作：frob\n"},
        {{"balance", "set", "account", "现金"}, 2, "balance set account 要给出帐户和金额\n"},
        {{"balance", "set", "partner"},
         2,
         "用法：lanyi-cli [选项] balance set account NAME AMOUNT | set partner"},
        {{"balance", "set", "foo", "x"}, 2, "balance set 之后是 account 或 partner\n"},
        {{"balance", "frob", "x", "y"}, 2, "未知的操作：frob\n"},
        {{"year-end", "01"}, 2, "用法：lanyi-cli [选项] year-end CODE NAME DATABASE\n"},
        {{"frob"}, 2, "未知的命令：frob\n"},
    };
    for (const auto& c : cases) {
        const EmptyFolderCli cli;
        const CliRun r = cli.run(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString() << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.err)))
            << c.args.join(' ').toStdString() << ": " << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        EXPECT_TRUE(QDir(cli.dir.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot))
            << c.args.join(' ').toStdString() << " made files in the data folder";
    }
}

class CliTableBooks : public CliBooksTest {
protected:
    void TearDown() override {
        qunsetenv("LANYI_PASSWORD");
        qunsetenv("LANYI_NEW_PASSWORD");
    }
};

// Every row that names a right refuses a user whose role lacks it, with
// arguments that would otherwise get as far as the books.
TEST_P(CliTableBooks, EveryRowThatNamesARightRefusesAUserWithoutIt) {
    qputenv("LANYI_PASSWORD", "");
    ASSERT_EQ(cli->onBooks({"role", "add", "无权", "09"}).code, 0);
    qputenv("LANYI_NEW_PASSWORD", "li");
    ASSERT_EQ(cli->onBooks({"user", "add", "小李", "无权"}).code, 0);
    qputenv("LANYI_PASSWORD", "li");
    // What a row needs besides its arguments to reach its handler's first use of the books.
    const QString tickets = cli->write("tickets.json", "[]");
    const QHash<QString, QStringList> extra = {
        {"month-end", {"--year", "2030", "--period", "1"}},
        {"labels", {"--pdf", cli->filePath("labels.pdf")}},
        {"balance set partner", {"--receivable", "1"}},
        {"pos pay", {}},
    };
    int checked = 0;
    for (const CliVerb* v : listedRows()) {
        if (v->right.isEmpty()) continue;
        QStringList args = rowName(*v).split(QLatin1Char(' '));
        if (rowName(*v) == QStringLiteral("pos pay")) {
            args << tickets;
        } else {
            for (int i = 0; i < v->minArgs; ++i) args << QStringLiteral("x");
        }
        args += extra.value(rowName(*v));
        const CliRun r = cli->onBooks(QStringList{"--as", "小李"} + args);
        EXPECT_EQ(r.code, 1) << args.join(' ').toStdString() << ": " << r.text().toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("无此项目操作权限！")))
            << args.join(' ').toStdString() << ": " << r.text().toStdString();
        ++checked;
    }
    EXPECT_GT(checked, 20);
    // Nothing was done in their name: the log holds no entry of 小李.
    qputenv("LANYI_PASSWORD", "");
    const CliRun log = cli->onBooks({"log", "list"});
    ASSERT_EQ(log.code, 0) << log.err.toStdString();
    EXPECT_FALSE(log.out.contains(QStringLiteral("\t小李\n"))) << log.out.toStdString();
}

// Moving a user to another role writes through the statement that saves a
// user: the name and the password stay as they were.
TEST_P(CliTableBooks, MovingAUserToAnotherRoleKeepsTheirNameAndPassword) {
    qputenv("LANYI_PASSWORD", "");
    ASSERT_EQ(cli->onBooks({"role", "add", "仓管", "02"}).code, 0);
    ASSERT_EQ(cli->onBooks({"role", "add", "会计", "03"}).code, 0);
    ASSERT_EQ(cli->onBooks({"role", "grant", "会计", "用户设置"}).code, 0);
    qputenv("LANYI_NEW_PASSWORD", "wang");
    ASSERT_EQ(cli->onBooks({"user", "add", "小王", "仓管"}).code, 0);
    qunsetenv("LANYI_NEW_PASSWORD");
    const CliRun moved = cli->onBooks({"user", "role", "小王", "会计"});
    ASSERT_EQ(moved.code, 0) << moved.err.toStdString();

    auto db = cli->openBooks();
    const auto user = findUserExact(*db, QStringLiteral("小王"));
    ASSERT_TRUE(user);
    QString role;
    for (const UserEntry& u : userEntries(*db)) {
        if (u.id == user->id) role = u.role;
    }
    EXPECT_EQ(role, QStringLiteral("会计"));
    // The old password still logs in, and the new role's right applies.
    qputenv("LANYI_PASSWORD", "wang");
    const CliRun list = cli->onBooks({"--as", "小王", "user", "list"});
    EXPECT_EQ(list.code, 0) << list.err.toStdString();
    EXPECT_TRUE(list.out.contains(QStringLiteral("\t小王\t会计\n"))) << list.out.toStdString();
    EXPECT_FALSE(findUserExact(*db, QStringLiteral(" 小王")));
}

// The record a code or a name means is found among rows of equal texts in ID
// order, so that two records of one name are told apart rather than one of
// them changed.
TEST_P(CliTableBooks, ARecordNamedByATextTwoRowsHoldIsNotChanged) {
    qputenv("LANYI_PASSWORD", "");
    auto db = cli->openBooks();
    const qint64 a = db->insert("INSERT INTO 仓库表 (仓库名称, 排序) VALUES ('分仓', 1)");
    const qint64 b = db->insert("INSERT INTO 仓库表 (仓库名称, 排序) VALUES ('分仓', 2)");
    EXPECT_EQ(rowIdsWhere(*db, QStringLiteral("仓库表"), QStringLiteral("仓库名称"), QStringLiteral("分仓")),
              (QList<qint64>{a, b}));
    EXPECT_TRUE(rowIdsWhere(*db, QStringLiteral("仓库表"), QStringLiteral("仓库名称"), QStringLiteral("分"))
                    .isEmpty());
    const CliRun r = cli->onBooks({"record", "set", "仓库", "分仓", "负责人=张三"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("不能确定是哪一条"))) << r.err.toStdString();
    for (qint64 id : {a, b}) {
        const auto row = storedRow(*db, QStringLiteral("仓库表"), id);
        ASSERT_TRUE(row);
        EXPECT_NE(row->value(QStringLiteral("负责人")).toString(), QStringLiteral("张三"));
    }
    db->exec("DELETE FROM 仓库表 WHERE ID = ?", {b});
    EXPECT_FALSE(storedRow(*db, QStringLiteral("仓库表"), b));
}

LANYI_INSTANTIATE_ENGINES(CliTableBooks);

}  // namespace
