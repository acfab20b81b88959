// The document lists: the condition each box adds, the approval state, and
// the delete of an unapproved document with its lines.

#include "framework/listmodel.h"
#include "reports/documentlists.h"
#include "support/books.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

// Fixture over the shared test books; its helpers run a document list's query under given
// parameters and count the rows it returns.
class DocumentLists : public BooksTest {
protected:
    // Looks up the list by title, takes its base query, replaces the filter with the condition
    // built from the parameters, then opens a ListModel on the books and returns its row count.
    int count(const QString& title, const DocListParams& p) {
        const DocumentListDef& def = *findDocumentList(title);
        ListModel m(db());
        ListQuery q = documentListQuery(def);
        q.filter = documentListCondition(db(), def, p);
        m.setQuery(q);
        m.open();
        return m.rowCount();
    }
    // Parameters whose from and to are both 15 June 2026, a one-day range; the approval and box
    // settings keep their defaults.
    DocListParams on15() {
        DocListParams p;
        p.from = p.to = QDate(2026, 6, 15);
        return p;
    }
};

TEST_P(DocumentLists, EveryListIsDeclaredOverItsDocumentType) {
    // The catalogue holds exactly eleven lists.
    ASSERT_EQ(documentListDefs().size(), 11);
    for (const DocumentListDef& d : documentListDefs()) {
        EXPECT_TRUE(DocumentTypes::find(d.typeName)) << d.typeName.toStdString();
        // Each opens empty and every box's condition runs on its view.
        DocListParams p = on15();
        // Every box gets a value with a single quote in it that matches no row, so the count must
        // come back as zero for each list.
        for (const DocListBox& b : d.boxes) p.boxes.insert(b.key, QStringLiteral("x'y"));
        EXPECT_EQ(count(d.title, p), 0) << d.title.toStdString();
        ListModel m(db());
        m.setQuery(documentListQuery(d));
        m.open();
        EXPECT_EQ(m.rowCount(), 0);
    }
}

TEST_P(DocumentLists, FiltersAndApprovalState) {
    const int w1 = warehouse("总仓"), w2 = warehouse("门'店");
    const int g = product("A01");
    goLive();
    const QString approved = receive(w1, {{g, 1, 1}});
    slip(true, w2, {{g, 2, 1}});
    DocListParams p = on15();
    EXPECT_EQ(count("入库单查询", p), 1);  // unapproved only
    // The warehouse box matches part of a name, here including the quote of 门'店, where the slip
    // was made.
    p.boxes.insert("warehouse", "门'");
    EXPECT_EQ(count("入库单查询", p), 1);
    p.boxes.insert("warehouse", "总");
    EXPECT_EQ(count("入库单查询", p), 0);
    p.boxes.clear();
    // With approved set, only the received document counts.
    p.approved = true;
    EXPECT_EQ(count("入库单查询", p), 1);
    // The approver box matches the approved document's approver, 管理员, and nothing under another
    // name.
    p.approver = "管理员";
    EXPECT_EQ(count("入库单查询", p), 1);
    p.approver = "李四";
    EXPECT_EQ(count("入库单查询", p), 0);
    p = on15();
    // A range that ends the day before it starts matches nothing.
    p.to = QDate(2026, 6, 14);
    EXPECT_EQ(count("入库单查询", p), 0);
    p = on15();
    p.boxes.insert("operator", "%");
    EXPECT_EQ(count("入库单查询", p), 0);  // a wildcard is a character
    // The issue list sees neither document, since both are receipts.
    EXPECT_EQ(count("出库单查询", on15()), 0);
    (void)approved;
}

TEST_P(DocumentLists, DeleteRemovesAnUnapprovedDocumentWithItsLines) {
    const int w = warehouse("总仓");
    const int g = product("A01");
    goLive();
    const QString approved = receive(w, {{g, 1, 1}});
    const QString open = slip(true, w, {{g, 2, 1}, {g, 3, 1}});
    const DocumentListDef& def = *findDocumentList("入库单查询");

    // The approved document is refused, and its lines are still there.
    EXPECT_EQ(deleteListedDocument(session(), def, approved).message, "已审核单据不能删除！");
    EXPECT_TRUE(db().exists("SELECT 1 FROM 入库单子表 WHERE 单号 = ?", {approved}));

    loginAs(TUser{7, QStringLiteral("李四"), 5});  // a role without 入库单
    EXPECT_EQ(deleteListedDocument(session(), def, open).message, "无此项目操作权限！");
    loginAs(TUser{1, QStringLiteral("管理员"), 1});
    // The administrator may delete: the head and both lines go, a 删除单据 entry is logged, and the
    // books stay consistent.
    const Outcome o = deleteListedDocument(session(), def, open);
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    EXPECT_FALSE(db().exists("SELECT 1 FROM 入库单 WHERE 单号 = ?", {open}));
    EXPECT_FALSE(db().exists("SELECT 1 FROM 入库单子表 WHERE 单号 = ?", {open}));
    EXPECT_TRUE(db().exists("SELECT 1 FROM 系统日志 WHERE 操作 = '删除单据'"));
    expectConsistent();
}

// Runs every test of the fixture once per database engine.
LANYI_INSTANTIATE_ENGINES(DocumentLists);

}  // namespace
