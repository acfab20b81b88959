// A document type declared here alone, a 借用单 lending goods from a
// warehouse to a partner: registered, it is saved, approved and taken back
// through the books, opened from the stock reports' journal rows, keeps the
// records it names from deletion, has its right in the rights tree, its
// list, its action and window, and goes through year-end by its own rule;
// taken out again, nothing remembers it.

#include <QDialog>

#include "admin/usersroles.h"
#include "app/accountsets.h"
#include "data/bookstate.h"
#include "data/script.h"
#include "data/serveradmin.h"
#include "data/session.h"
#include "documents/frmbasebill.h"
#include "mainwindow/actiontable.h"
#include "masterdata/codetables.h"
#include "masterdata/references.h"
#include "period/yearend.h"
#include "reports/documentlists.h"
#include "reports/report.h"
#include "reports/reportmodel.h"
#include "support/books.h"
#include "support/modal.h"
#include "support/scopedactions.h"
#include "support/shots.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

// The type's single name, which also serves as its header table, module and caption, as the key
// for finding and removing it, and as the stem of its detail table.
const QString kLoan = QStringLiteral("借用单");
constexpr int kLoanCode = 40;  // a journal code no built-in type writes

// One script serves twice: it becomes the registration's schema and is also run into the test's
// books in SetUp. GO lines separate its statements. The views add the names that the list columns
// and report boxes show (仓库, 往来单位, 操作员, product fields).
const char* const kLoanSchema = R"(
CREATE TABLE 借用单 (
    ID {ID},
    单号 TEXT NOT NULL,
    日期 {DATE},
    部门ID INTEGER NOT NULL DEFAULT 0,
    往来单位ID INTEGER NOT NULL DEFAULT 0,
    业务员ID INTEGER NOT NULL DEFAULT 0,
    操作员ID INTEGER NOT NULL DEFAULT 0,
    备注 TEXT,
    年度 INTEGER NOT NULL DEFAULT 0,
    期间 INTEGER NOT NULL DEFAULT 0,
    审核 INTEGER NOT NULL DEFAULT 0,
    审核人 TEXT,
    审核日期 {DATE},
    仓库ID INTEGER NOT NULL DEFAULT 0,
    业务类型 TEXT,
    总金额 {MONEY} NOT NULL DEFAULT 0
)
GO
CREATE UNIQUE INDEX UX_借用单_1 ON 借用单 (单号)
GO
CREATE TABLE 借用单子表 (
    ID {ID},
    单号 TEXT NOT NULL,
    货品ID INTEGER NOT NULL DEFAULT 0,
    数量 {MONEY} NOT NULL DEFAULT 0,
    单价 {MONEY} NOT NULL DEFAULT 0,
    金额 {MONEY} NOT NULL DEFAULT 0,
    备注 TEXT,
    排序 INTEGER
)
GO
CREATE VIEW view借用单 AS
SELECT h.*, u.用户名 AS 操作员, d.部门名称 AS 部门, o.单位名称 AS 往来单位, w.仓库名称 AS 仓库,
e.员工姓名 AS 业务员
FROM 借用单 h LEFT JOIN 用户表 u ON u.ID = h.操作员ID LEFT JOIN 部门表 d ON d.ID = h.部门ID
LEFT JOIN 往来单位表 o ON o.ID = h.往来单位ID LEFT JOIN 仓库表 w ON w.ID = h.仓库ID
LEFT JOIN 员工表 e ON e.ID = h.业务员ID
GO
CREATE VIEW view借用单子表 AS
SELECT l.*, p.货品编号, p.货品名称, p.规格, p.型号, p.单位, p.条形码, p.类别ID, c.类别名称 AS 类别
FROM 借用单子表 l LEFT JOIN 货品表 p ON p.ID = l.货品ID LEFT JOIN 货品类别表 c ON c.ID = p.类别ID
GO
)";

// The goods leave the warehouse at its cost, to the borrower.
PostingPlan loanRule(const Document& doc, const PostingContext&) {
    // Each document line becomes one outgoing move from the header's warehouse, valued at cost
    // when approved and tagged with kLoanCode, 借出 and the header and line IDs. The posting context
    // is not read, and a document without lines yields an empty plan.
    PostingPlan plan;
    for (const DocumentLine& l : doc.lines) {
        StockMove m;
        m.direction = StockDirection::Out;
        m.warehouseID = doc.id("仓库ID");
        m.productID = l.productID;
        m.quantity = l.quantity;
        m.valuation = Valuation::CostAtApproval;
        // This is the code the approved journal row carries in 库存明细表's IOFlag, and it is what
        // documentOfJournalRow looks up.
        m.ioFlag = kLoanCode;
        m.businessType = QStringLiteral("借出");
        m.headerID = doc.headerID;
        m.lineID = l.id;
        m.partnerID = doc.id("往来单位ID");
        m.operatorID = doc.operatorID;
        plan.stock << m;
    }
    return plan;
}

// The year-end rule is the only thing that varies, so the year-end test can register the same type
// once as carried and once as left behind.
DocumentType loanType(YearEndRule yearEnd) {
    DocumentType t;
    t.name = t.headerTable = t.module = t.caption = kLoan;
    t.detailTable = kLoan + QStringLiteral("子表");
    t.prefix = QStringLiteral("JY");
    t.priceMode = 0;
    t.fields = {
        HeaderField::reference("仓库ID", FieldKind::Warehouse, "仓库：", "仓库", "warehouse", "请输入仓库！"),
        HeaderField::reference("往来单位ID", FieldKind::Partner, "借用单位：", "往来单位", "partner",
                               "请输入往来单位！"),
        HeaderField::reference("部门ID", FieldKind::Department, "部门：", "部门", "department"),
        HeaderField::reference("业务员ID", FieldKind::Employee, "经手人：", "业务员", "salesman"),
    };
    // Every saved header gets 业务类型 = 借出 without the clerk typing it; the first test reads that
    // value back.
    t.fixedColumns.insert(QStringLiteral("业务类型"), QStringLiteral("借出"));
    t.lineWarehouseField = QStringLiteral("仓库ID");
    t.addLineWarning = QStringLiteral("请输入出货仓库！");
    // This must be the same code loanRule writes, so that journal rows carrying it are traced back
    // to this type.
    t.ioFlags = {kLoanCode};
    t.rule = loanRule;
    t.action = QStringLiteral("actJYD");
    t.windowName = QStringLiteral("frmBillJYD");
    t.rightCategory = QStringLiteral("库房管理");
    // The list: its caption, the action that opens it, the columns taken from view借用单, and
    // warehouse and partner search boxes.
    t.list = {QStringLiteral("借用单查询"),
              QStringLiteral("actListJYD"),
              QStringLiteral("ID, 单号, 日期, 仓库, 往来单位, 总金额, 操作员, 审核, 审核人, 审核日期, 备注"),
              {listbox::warehouse(), listbox::partner()}};
    t.yearEnd = yearEnd;
    t.schema = QString::fromUtf8(kLoanSchema);
    return t;
}

class RegisteredType : public BooksTest {
protected:
    void SetUp() override {
        BooksTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Registering comes before the tables are created, and both come before goLive, so the
        // books go live already knowing the type. Opening stock is 10 of A01 at 2 in 总仓, worth 20.
        DocumentTypes::add(loanType(YearEndRule::Carried));
        runScript(db(), QString::fromUtf8(kLoanSchema));
        w = warehouse("总仓");
        g = product("A01");
        borrower = partner("借用方");
        goLive({{w, g, 10, 2}});
    }
    void TearDown() override {
        // Removing the type keeps the registry free of it for tests that run later in the same
        // process.
        DocumentTypes::remove(kLoan);
        BooksTest::TearDown();
    }

    // Saves a loan dated 2026-06-15 from 总仓, with one line at price 2, through the document
    // service. A partnerID of 0 means the fixture's borrower. A failed save is reported but its
    // bill number is still returned.
    QString lend(double quantity, int partnerID = 0) {
        Document d = service().create(*DocumentTypes::find(kLoan));
        d.date = QDate(2026, 6, 15);
        d.set("仓库ID", w);
        d.set("往来单位ID", partnerID ? partnerID : borrower);
        d.lines = documentLines({{g, quantity, 2}});
        const Outcome o = service().save(d);
        EXPECT_TRUE(o.ok) << o.message.toStdString();
        return o.billNo;
    }

    int w = 0, g = 0, borrower = 0;
};

TEST_P(RegisteredType, ItIsSavedApprovedAndTakenBackThroughTheBooks) {
    const QString no = lend(3);
    // The number takes the registration's prefix, and the type can be found again from the number
    // alone.
    ASSERT_TRUE(no.startsWith("JY")) << no.toStdString();
    EXPECT_EQ(DocumentTypes::forNumber(no), DocumentTypes::find(kLoan));
    EXPECT_EQ(db().scalar("SELECT 业务类型 FROM 借用单 WHERE 单号 = ?", {no}).toString(), "借出");
    // Waiting for approval like any document: year-end refuses, as for the others.
    EXPECT_FALSE(BookState(db()).NoUnapprovedBills());

    // Undoing approval must restore the ledger exactly, and approving again must reproduce it
    // exactly, so both states are kept as snapshots.
    const QString before = ledgerSnapshot();
    ASSERT_TRUE(approve(no).ok);
    Figures f = figures(w, g);
    EXPECT_DOUBLE_EQ(f.curQty, 7);
    // 3 of the 10 units at 2 leave 7 worth 14, and the single journal row carries the 3 out at 6.
    EXPECT_DOUBLE_EQ(f.curAmt, 14);
    const auto rows =
        db().rows("SELECT IOFlag, 往来单位ID, 出库数量, 出库金额 FROM 库存明细表 WHERE 单号 = ?", {no});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(0).toInt(), kLoanCode);
    EXPECT_EQ(rows[0].value(1).toInt(), borrower);
    EXPECT_DOUBLE_EQ(rows[0].value(2).toDouble(), 3);
    EXPECT_DOUBLE_EQ(rows[0].value(3).toDouble(), 6);
    expectConsistent();
    const QString approved = ledgerSnapshot();
    // A second approval of an approved document is refused with the same message as for built-in
    // types.
    EXPECT_EQ(approve(no).message, QStringLiteral("单据已被他人审核！"));

    ASSERT_TRUE(unapprove(no).ok);
    EXPECT_EQ(ledgerSnapshot(), before);
    EXPECT_DOUBLE_EQ(figures(w, g).curQty, 10);
    ASSERT_TRUE(approve(no).ok);
    EXPECT_EQ(ledgerSnapshot(), approved);
    expectConsistent();
}

// The stock reports show its journal row, and the row opens the document.
TEST_P(RegisteredType, TheStockReportsOpenItFromItsJournalRow) {
    const QString no = lend(4);
    ASSERT_TRUE(approve(no).ok);
    // The approved row maps back to its document, and opening that document is not refused.
    EXPECT_EQ(documentOfJournalRow(kLoanCode, no).value_or(QString()), no);
    EXPECT_FALSE(documentOpenRefusal(session(), no).has_value());

    // Each report is filtered by one box on a value the document carries. The June range covers
    // the save date, and the document's row must show 4 out and open the document.
    struct Case {
        const char* report;
        const char* box;
        QString value;
    } cases[] = {{"仓库明细表", "warehouse", "总仓"},
                 {"往来单位明细表", "partner", "借用方"},
                 {"业务类型明细表", "business", "借出"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        const ReportDef* def = findReport(QString::fromUtf8(c.report));
        ASSERT_TRUE(def);
        ReportParams p = defaultParams(db(), *def);
        p.from = QDate(2026, 6, 1);
        p.to = QDate(2026, 6, 30);
        p.set(QString::fromUtf8(c.box), c.value);
        ReportModel m(session(), *def);
        m.open(p);
        int row = -1;
        for (int r = 0; r < m.rowCount(); ++r) {
            if (m.value(r, "单号").toString() == no) row = r;
        }
        ASSERT_GE(row, 0);
        EXPECT_DOUBLE_EQ(m.value(row, "出库数量").toDouble(), 4);
        EXPECT_EQ(m.documentAt(row).value_or(QString()), no);
    }

    // A type whose journal rows open nothing.
    DocumentType closed = *DocumentTypes::find(kLoan);
    closed.journalOpens = false;
    DocumentTypes::add(closed);
    EXPECT_FALSE(documentOfJournalRow(kLoanCode, no).has_value());
}

// Every record the document names stays while the document is kept, approved
// or not; the same records, unnamed, may go.
TEST_P(RegisteredType, TheRecordsItNamesCannotBeDeleted) {
    const int spare = warehouse("备用仓");
    const int lender = partner("另一方");
    const int other = product("B01");
    const int desk = department("借还组");
    const int keeper = employee("王五");
    db().exec("INSERT INTO 用户表 (用户名, 角色ID, 排序) VALUES ('小李', 1, 2)");
    const int clerk = db().scalar("SELECT ID FROM 用户表 WHERE 用户名 = '小李'").toInt();
    struct Case {
        const char* what;
        std::function<bool(qint64)> inUse;
    };
    const QList<Case> cases = {
        {"partner", [&](qint64 id) { return isInUse(db(), MasterKind::Partner, id); }},
        {"warehouse", [&](qint64 id) { return isInUse(db(), MasterKind::Warehouse, id); }},
        {"warehouse list",
         [&](qint64 id) { return isReferenced(db(), codeTable("CK").currentDeleteChecks(), id); }},
        {"product", [&](qint64 id) { return isInUse(db(), MasterKind::Product, id); }},
        {"user", [&](qint64 id) { return !userDeleteRefusal(session(), id).isEmpty(); }},
        {"department list",
         [&](qint64 id) { return isReferenced(db(), codeTable("Depart").currentDeleteChecks(), id); }},
        {"employee list",
         [&](qint64 id) { return isReferenced(db(), codeTable("Employee").currentDeleteChecks(), id); }},
    };
    const QMap<QString, qint64> unnamed = {{"partner", lender},
                                           {"warehouse", spare},
                                           {"warehouse list", spare},
                                           {"product", other},
                                           {"user", clerk},
                                           {"department list", desk},
                                           {"employee list", keeper}};
    // Before any document names them, none of these records counts as in use by any of the checks.
    for (const Case& c : cases) EXPECT_FALSE(c.inUse(unnamed[c.what])) << c.what;

    // Saved by the clerk, naming the spare warehouse, the other partner and product.
    loginAs(TUser{clerk, QStringLiteral("小李"), 1});
    Document d = service().create(*DocumentTypes::find(kLoan));
    d.date = QDate(2026, 6, 15);
    d.set("仓库ID", spare);
    d.set("往来单位ID", lender);
    d.set("部门ID", desk);
    d.set("业务员ID", keeper);
    d.lines = documentLines({{other, 1, 0}});
    ASSERT_TRUE(service().save(d).ok);
    loginAs(TUser{1, QStringLiteral("管理员"), 1});
    for (const Case& c : cases) EXPECT_TRUE(c.inUse(unnamed[c.what])) << c.what;
    // The user check refuses deletion with this exact wording.
    EXPECT_EQ(userDeleteRefusal(session(), clerk), QStringLiteral("记录已被引用,不能被删除!"));
}

TEST_P(RegisteredType, ItsRightListActionAndWindowComeFromTheRegistration) {
    // The rights tree: in its category, after the category's listed modules.
    db().exec("INSERT INTO 角色表 (角色代码, 角色名称, 排序) VALUES ('02', '库管', 2)");
    // The role just inserted has the highest ID.
    const int role = db().scalar("SELECT MAX(ID) FROM 角色表").toInt();
    RoleRights rights(db(), role);
    // ensureRows creates the role's rights rows, and these include one for the registered type
    // under its right category.
    rights.ensureRows();
    QStringList modules;
    for (const RightRow& r : rights.rows(QStringLiteral("库房管理"))) modules << r.module;
    ASSERT_TRUE(modules.contains(kLoan)) << modules.join(' ').toStdString();
    EXPECT_EQ(modules.last(), kLoan);
    EXPECT_EQ(
        db().scalar("SELECT 类别 FROM 权限表 WHERE 角色ID = ? AND 模块名称 = ?", {role, kLoan}).toString(),
        QStringLiteral("库房管理"));

    // Its list finds the document by its boxes.
    const QString no = lend(1);
    const DocumentListDef* list = findDocumentList(QStringLiteral("actListJYD"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->typeName, kLoan);
    DocListParams p;
    p.from = p.to = QDate(2026, 6, 15);
    // The partner box is given only part of 借用方, and the document is still expected to be found,
    // matched against the list's view over the saved date.
    p.boxes.insert(QStringLiteral("partner"), QStringLiteral("借用"));
    const SqlCondition where = documentListCondition(db(), *list, p);
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT 单号 FROM %1 WHERE %2").arg(list->view, where.text), where.binds)
            .toString(),
        no);

    // The main menu: entry and list after the stock menu's last item, gated by its right.
    const ActionDef* entry = findAction(QStringLiteral("actJYD"));
    const ActionDef* listed = findAction(QStringLiteral("actListJYD"));
    ASSERT_TRUE(entry && listed);
    EXPECT_EQ(entry->menuPath, QStringLiteral("库房管理"));
    EXPECT_EQ(entry->moduleName(), kLoan);
    EXPECT_EQ(listed->caption, QStringLiteral("借用单查询"));
    EXPECT_EQ(listed->moduleName(), kLoan);
    const QList<ActionDef>& menu = actionTable();
    const auto at =
        std::find_if(menu.begin(), menu.end(), [](const ActionDef& a) { return a.name == "actJYD"; });
    // In the menu the entry follows a separator, its list follows the entry, and no 库房管理 item
    // comes after the pair.
    EXPECT_EQ((at - 1)->name, QStringLiteral("-"));
    EXPECT_EQ((at + 1)->name, QStringLiteral("actListJYD"));
    EXPECT_TRUE(std::none_of(at + 2, menu.end(),
                             [](const ActionDef& a) { return a.menuPath == QStringLiteral("库房管理"); }));
    EXPECT_TRUE(rightModuleNames().contains(kLoan));

    // Its action opens its window, named and captioned by the registration.
    ScopedActions scoped;
    registerBillActions();
    const ActionRegistration* action = actionRegistration(QStringLiteral("actJYD"));
    ASSERT_TRUE(action);
    QString name, title;
    whenModal([&](QDialog* d) {
        shot(d, QStringLiteral("registered-type"));
        name = d->objectName();
        title = d->windowTitle();
        d->reject();
    });
    // The handler shows the window modally; whenModal records its object name and title and closes
    // it so the handler returns.
    action->handler(session());
    EXPECT_EQ(name, QStringLiteral("frmBillJYD"));
    EXPECT_EQ(title, kLoan);
}

// Year-end makes its tables in the new set; a carried type's documents
// follow, a type left behind starts empty there.
TEST_P(RegisteredType, YearEndTreatsItByItsRule) {
    const QString no = lend(2);
    ASSERT_TRUE(approve(no).ok);
    auto catalog = server->admin().openCheckedCatalog();
    // The catalog gets a record for the current books under code 001, which year-end carries
    // forward from.
    catalog->exec(
        "INSERT INTO 岚驿帐套表 (帐套编号, 帐套名称, 数据库名称, 帐套类型, 默认帐套) VALUES "
        "('001', '岚驿2026', ?, '进销存', 1)",
        {database});
    struct Case {
        YearEndRule rule;
        const char* code;
        int documents;
    } cases[] = {{YearEndRule::Carried, "002", 1}, {YearEndRule::LeftBehind, "003", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Each case re-registers the type with its rule, replacing the fixture's registration,
        // before the table lists are read.
        DocumentTypes::add(loanType(c.rule));
        EXPECT_EQ(YearEnd::carriedTables().contains(kLoan), c.rule == YearEndRule::Carried);
        EXPECT_EQ(YearEnd::tablesLeftBehind().contains(kLoan), c.rule == YearEndRule::LeftBehind);
        // Every case gets a database of its own, so the carried and left-behind results do not
        // mix.
        const QString next = server->uniqueName(QStringLiteral("next") + QString::fromUtf8(c.code));
        const Outcome o = YearEnd(session(), server->admin(), *catalog, newAccountSetCheck())
                              .CarryForward(QString::fromUtf8(c.code), QStringLiteral("岚驿2027"), next);
        ASSERT_TRUE(o.ok) << o.message.toStdString();
        auto nu = server->admin().openDatabase(next);
        // A carried type brings its approved header and line into the new set, while one left
        // behind brings neither; its view exists there in both cases.
        EXPECT_EQ(nu->scalar("SELECT COUNT(*) FROM 借用单 WHERE 单号 = ?", {no}).toInt(), c.documents);
        EXPECT_EQ(nu->scalar("SELECT COUNT(*) FROM 借用单子表 WHERE 单号 = ?", {no}).toInt(), c.documents);
        // Its view came along: the new set lists it.
        EXPECT_EQ(nu->scalar("SELECT COUNT(*) FROM view借用单").toInt(), c.documents);
    }
}

// Taken out, the type leaves nothing behind in the lists built from it.
TEST_P(RegisteredType, TakenOutItIsForgottenEverywhere) {
    const int lender = partner("另一方");
    lend(1, lender);
    ASSERT_TRUE(isInUse(db(), MasterKind::Partner, lender));
    // The document's rows remain in 借用单, yet once the type is gone nothing built from the registry
    // sees them: the partner no longer counts as in use, and the list, right, year-end and
    // approval tables, action and journal lookup all drop the type.
    DocumentTypes::remove(kLoan);
    EXPECT_EQ(DocumentTypes::find(kLoan), nullptr);
    EXPECT_FALSE(isInUse(db(), MasterKind::Partner, lender));
    EXPECT_FALSE(findDocumentList(QStringLiteral("借用单查询")));
    EXPECT_FALSE(std::any_of(rightModules().begin(), rightModules().end(),
                             [](const RightModule& m) { return m.module == kLoan; }));
    EXPECT_FALSE(YearEnd::carriedTables().contains(kLoan));
    EXPECT_FALSE(approvableBillTables().contains(kLoan));
    EXPECT_EQ(findAction(QStringLiteral("actJYD")), nullptr);
    EXPECT_FALSE(documentOfJournalRow(kLoanCode, QStringLiteral("JY1")).has_value());
}

// Every test in the suite is run once per database engine.
LANYI_INSTANTIATE_ENGINES(RegisteredType);

}  // namespace
