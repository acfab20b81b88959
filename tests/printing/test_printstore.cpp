// 打印表 on both engines: the seeded system styles, a template's round trip,
// the style editor's rules, the print session, and PDFs through the system
// styles whose text pdftotext finds.

#include <QFile>
#include <QRegularExpression>

#include "printfixture.h"
#include "printing/gfx_printrender.h"
#include "printing/printsession.h"
#include "printing/printstore.h"
#include "printing/systemtemplates.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

// Returns the directory named by LANYI_KEEP_PRINTS; an empty result means the PDFs written by the
// tests are not copied anywhere.
QString keepDir() {
    return qEnvironmentVariable("LANYI_KEEP_PRINTS");
}

}  // namespace

// Compares the bundled resource byte for byte with what systemStyleSeedFile() produces now, so a
// generator change that was not regenerated into the resource fails here.
TEST(SystemStyles, SeedFileIsTheGeneratorsOutput) {
    // After a change to the generator: lanyi-cli print-seeds resources/seed/print/system.json
    QFile f(QStringLiteral(":/seed/print/system.json"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll() == systemStyleSeedFile());
}

// Every TEST_P on this fixture runs once for each engine that LANYI_INSTANTIATE_ENGINES registers
// at the end of the file.
class PrintStoreTest : public PrintDbTest {};

// Each printed category must have exactly one style, it must be the system one, and its stored
// design must parse back into a PrintTemplate.
TEST_P(PrintStoreTest, EveryPrintedCategoryHasAReadableSystemStyle) {
    PrintStore store(db());
    for (const char* c :
         {"入库单",     "出库单",     "调拨单",     "组装拆卸单", "盘点单",   "采购收货单", "采购退货单",
          "销售出货单", "销售退货单", "付款单",     "收款单",     "POS单",    "部门表",     "货品表",
          "往来单位表", "当前库存表", "入库单查询", "库存汇总表", "系统日志", "通用列表",   "通用单据"}) {
        const QString cat = QString::fromUtf8(c);
        // Labels any failure inside the loop with the category being checked.
        SCOPED_TRACE(c);
        const QList<PrintStyle> styles = store.styles(cat);
        ASSERT_EQ(styles.size(), 1);
        EXPECT_TRUE(styles.first().system);
        EXPECT_TRUE(PrintTemplate::fromJson(store.design(styles.first().id)).has_value());
    }
}

// Stores a style with its design, reads both back, then checks that an empty design clears
// hasDesign and that saving to an unknown id fails.
TEST_P(PrintStoreTest, TemplateRoundTripThroughTheTable) {
    PrintStore store(db());
    PrintTemplate t = buildListTemplate("部门", {{"部门名称", "名称", 40, HAlign::Left, {}, false}});
    // A single quote, a double quote and a backslash in the title, so the design must survive
    // quoting in the table unchanged.
    t.band(BandType::ReportTitle)->objects.first().text = QStringLiteral("含'引号\"和\\反斜杠");
    PrintStyle s;
    s.category = "部门表";
    s.name = "我的样式";
    s.fixedRows = true;
    s.fixedRowCount = 12;
    const int id = store.addStyle(s, t.toJson());
    const auto back = PrintTemplate::fromJson(store.design(id));
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(*back == t);
    const auto row = store.style(id);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->name, "我的样式");
    EXPECT_TRUE(row->fixedRows);
    EXPECT_EQ(row->fixedRowCount, 12);
    EXPECT_TRUE(row->hasDesign);
    store.saveDesign(id, QByteArray());
    EXPECT_FALSE(store.style(id)->hasDesign);
    // An id 1000 past the one just added is taken to be absent, and saveDesign reports false for
    // it rather than creating a row.
    EXPECT_FALSE(store.saveDesign(id + 1000, t.toJson()));
}

TEST_P(PrintStoreTest, StyleEditorRefusesSystemStylesAndKeepsUserDesigns) {
    PrintStore store(db());
    PrintStyleEditor ed(db(), "部门表");
    ASSERT_EQ(ed.rows().size(), 1);
    ASSERT_TRUE(ed.rows().first().system);
    // Kept to compare against designs the editor copies later in this test.
    const QByteArray systemDesign = store.systemDesign("部门表");

    // System style: neither changed nor deleted.
    EXPECT_FALSE(ed.edit());
    EXPECT_FALSE(ed.remove());
    // The messages appear in call order, and neither refusal asks a question or leaves the
    // Browsing state.
    EXPECT_EQ(messages.infos, (QStringList{"系统样式不能被修改！", "系统样式不能被删除！"}));
    EXPECT_TRUE(messages.questions.isEmpty());
    EXPECT_EQ(ed.state(), PrintStyleEditor::Browsing);

    // A new style starts from the system design.
    ed.add();
    EXPECT_EQ(ed.state(), PrintStyleEditor::Adding);
    ed.name = "仓库墙贴";
    ed.fixedRows = true;
    ed.fixedRowCount = 20;
    ASSERT_TRUE(ed.save());
    EXPECT_EQ(ed.state(), PrintStyleEditor::Browsing);
    ASSERT_EQ(ed.rows().size(), 2);
    // After a successful save, current() points at the row just added.
    const PrintStyle mine = ed.rows().at(ed.current());
    EXPECT_EQ(mine.name, "仓库墙贴");
    EXPECT_EQ(mine.category, "部门表");
    EXPECT_FALSE(mine.system);
    // A new style gets the system design's bytes exactly.
    EXPECT_EQ(store.design(mine.id), systemDesign);

    // Its own design survives a rename (it is not overwritten by the system one).
    auto custom = PrintTemplate::fromJson(systemDesign);
    custom->band(BandType::ReportTitle)->objects.first().text = "自己的标题";
    store.saveDesign(mine.id, custom->toJson());
    ASSERT_TRUE(ed.edit());
    ed.name = "仓库墙贴二";
    ASSERT_TRUE(ed.save());
    EXPECT_EQ(store.style(mine.id)->name, "仓库墙贴二");
    EXPECT_EQ(store.design(mine.id), custom->toJson());

    // A style without a design gets the system one when saved.
    store.saveDesign(mine.id, {});
    ASSERT_TRUE(ed.edit());
    ASSERT_TRUE(ed.save());
    EXPECT_EQ(store.design(mine.id), systemDesign);

    // Refusals while saving: the edit stays open.
    messages.infos.clear();
    // Three refusals in turn: a whitespace-only name counts as empty, the name of the existing
    // user style counts as a duplicate, and fixed rows with a count of 0 is refused.
    ed.add();
    ed.name = "  ";
    EXPECT_FALSE(ed.save());
    ed.name = "仓库墙贴二";
    EXPECT_FALSE(ed.save());
    ed.name = "新样式";
    ed.fixedRows = true;
    ed.fixedRowCount = 0;
    EXPECT_FALSE(ed.save());
    EXPECT_EQ(messages.infos, (QStringList{"样式名称不能为空！", "样式名称已存在！", "固定行数必须大于0！"}));
    EXPECT_EQ(ed.state(), PrintStyleEditor::Adding);

    // Cancel and exit ask; exit answered no stays.
    messages.answers << false;
    EXPECT_FALSE(ed.exit());
    EXPECT_EQ(ed.state(), PrintStyleEditor::Adding);
    messages.answers << true;
    ed.cancel();
    EXPECT_EQ(ed.state(), PrintStyleEditor::Browsing);
    EXPECT_EQ(messages.questions, (QStringList{"数据未保存确定要退出吗？", "确定要取消保存数据吗？"}));
    // The cancelled add wrote nothing, so the category still holds the system style and one user
    // style.
    EXPECT_EQ(store.styles("部门表").size(), 2);

    // Delete asks first; "no" keeps the row.
    ed.setCurrent(1);
    // Two answers for the two remove calls: false keeps the row, true deletes it.
    messages.answers << false << true;
    EXPECT_FALSE(ed.remove());
    EXPECT_EQ(store.styles("部门表").size(), 2);
    EXPECT_TRUE(ed.remove());
    EXPECT_EQ(store.styles("部门表").size(), 1);
    // mid(2) skips the exit and cancel questions asked earlier in the test.
    EXPECT_EQ(messages.questions.mid(2), (QStringList{"确定要删除样式吗？", "确定要删除样式吗？"}));
}

// The editor is in Editing on a row that another store deletes; save must report it, return to
// Browsing and reload the rows without it.
TEST_P(PrintStoreTest, AStyleDeletedWhileBeingChangedIsReportedNotSaved) {
    PrintStore store(db());
    PrintStyleEditor ed(db(), "部门表");
    ed.add();
    ed.name = "甲";
    ASSERT_TRUE(ed.save());
    ed.add();
    ed.name = "乙";
    ASSERT_TRUE(ed.save());
    const int gone = ed.rows().at(ed.current()).id;
    ASSERT_TRUE(ed.edit());
    ed.name = "乙二";
    store.deleteStyle(gone);  // on another workstation
    messages.infos.clear();
    EXPECT_FALSE(ed.save());
    EXPECT_EQ(messages.infos, QStringList{"该样式已被删除！"});
    EXPECT_EQ(ed.state(), PrintStyleEditor::Browsing);
    ASSERT_EQ(ed.rows().size(), 2);  // the system style and 甲
    // current() must land on a surviving row, not stay on the index of the deleted one.
    ASSERT_GE(ed.current(), 0);
    EXPECT_NE(ed.rows().at(ed.current()).id, gone);
    EXPECT_FALSE(store.style(gone).has_value());
}

TEST_P(PrintStoreTest, SessionSelectsTheLastStyleAndFallsBackToTheGenericOne) {
    PrintStore store(db());
    PrintStyle s;
    s.category = "部门表";
    s.name = "第二";
    store.addStyle(s, store.systemDesign("部门表"));
    s.name = "第三";
    // "garbage" is not template JSON; as the last style added it is the one selected by default.
    store.addStyle(s, "garbage");
    const RowListDataSet rows({"部门代码", "部门名称"}, {{"01", "采购部"}});

    PrintSession session(db(), {"部门表", &rows, nullptr, {}, {}, {}, {}, {}, identity(), {}});
    session.loadStyles();
    // The system style comes first, then user styles in the order they were added, so index 2 is
    // 第三.
    EXPECT_EQ(session.styleNames(), (QStringList{"系统样式", "第二", "第三"}));
    EXPECT_EQ(session.selected(), 2);
    EXPECT_FALSE(session.loadTemplate());  // not a template of ours
    session.selectByName("第二");
    ASSERT_TRUE(session.loadTemplate());
    EXPECT_TRUE(session.prepare(false).pageTexts(0).contains("采购部"));
    // Another workstation deletes the style while it is being designed: the design is saved as new.
    const int gone = session.currentStyle().id;
    store.deleteStyle(gone);
    const QByteArray design = store.systemDesign("部门表");
    ASSERT_TRUE(session.saveTemplate(design));
    EXPECT_NE(session.currentStyle().id, gone);
    EXPECT_EQ(store.design(session.currentStyle().id), design);
    EXPECT_EQ(store.style(session.currentStyle().id)->name, "第二");
    EXPECT_EQ(session.styleNames(), (QStringList{"系统样式", "第二", "第三"}));

    // A category nobody made a style for prints through the generic one, titled with the category.
    PrintSession other(db(), {"新报表", &rows, nullptr, {}, {}, {}, {}, {}, identity(), {}});
    other.loadStyles();
    ASSERT_EQ(other.styleNames(), QStringList{"系统样式"});
    ASSERT_TRUE(other.loadTemplate());
    const QStringList texts = other.prepare(false).pageTexts(0);
    EXPECT_TRUE(texts.contains("新报表"));
    EXPECT_TRUE(texts.contains("岚驿商贸有限公司"));
    EXPECT_TRUE(texts.contains("采购部"));
    // The printer line must appear on the page exactly once.
    EXPECT_EQ(texts.filter("打印人：管理员").size(), 1);
}

TEST_P(PrintStoreTest, DocumentAndListPdfsThroughTheirSystemStyles) {
    QTemporaryDir dir;
    const RowListDataSet head = billHeader();
    const RowListDataSet lines = billLines(30);
    PrintSession bill(db(), {"入库单", &head, &lines, {}, {}, {}, {}, {}, identity(), {}});
    bill.loadStyles();
    ASSERT_TRUE(bill.loadTemplate());
    FontMeasurer fonts;
    // With font measuring on, 30 bill lines need exactly two pages, which the page checks below
    // depend on.
    const PrintDocument doc = bill.prepare(false, &fonts);
    ASSERT_EQ(doc.pageCount(), 2);
    const QString pdf = dir.filePath("bill.pdf");
    ASSERT_TRUE(writePdf(doc, pdf));
    // pdftotext keeps no reliable spaces between glyphs: compare without them.
    const QString text = pdfText(pdf).remove(' ');
    // pdftotext separates pages with a form feed, so pages[0] and pages[1] are the two printed
    // pages.
    const QStringList pages = text.split('\f');
    ASSERT_GE(pages.size(), 2);
    for (const char* w : {"岚驿商贸有限公司", "入库单", "单号：RK20090305001", "日期：2009-03-05",
                          "往来单位：东方贸易", "办公用纸1号", "办公用纸30号", "合计", "465.00", "5812.50",
                          "制单：管理员", "审核：张会计", "第1页共2页"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(w))) << w;
    }
    // Headings on both pages; the total on the last.
    EXPECT_TRUE(pages.at(0).contains("货品名称"));
    EXPECT_TRUE(pages.at(1).contains("货品名称"));
    EXPECT_TRUE(pages.at(1).contains("第2页共2页"));
    EXPECT_FALSE(pages.at(0).contains("合计"));
    // Radicals instead of the real characters would mean a font whose text does not extract.
    EXPECT_FALSE(text.contains(QChar(0x2F00)));

    // A list: the current stock, with its totals.
    QList<QVariantList> rows;
    // Quantity i and amount 1.5·i for i = 1..60, so the totals are 1+2+…+60 = 1830 and 1.5 × 1830
    // = 2745, the two values looked for below.
    for (int i = 1; i <= 60; ++i) {
        rows << QVariantList{i,
                             "一号库",
                             QStringLiteral("HP%1").arg(i),
                             QStringLiteral("货品%1").arg(i),
                             "",
                             "个",
                             "纸品",
                             double(i),
                             i * 1.5};
    }
    const RowListDataSet stock(
        {"ID", "仓库名称", "货品编号", "货品名称", "规格", "单位", "类别", "数量", "金额"}, rows);
    PrintSession list(db(), {"当前库存表", &stock, nullptr, {}, {}, {}, {}, {}, identity(), {}});
    list.loadStyles();
    ASSERT_TRUE(list.loadTemplate());
    const PrintDocument ldoc = list.prepare(false, &fonts);
    const QString lpdf = dir.filePath("list.pdf");
    ASSERT_TRUE(writePdf(ldoc, lpdf));
    const QString ltext = pdfText(lpdf).remove(' ');
    for (const char* w : {"当前库存表", "仓库名称", "货品60", "1830.00", "2745.00"}) {
        EXPECT_TRUE(ltext.contains(QString::fromUtf8(w))) << w;
    }
    // Both %1 take the same value, so the last page must read, for example, 第3页共3页 for a
    // three-page list.
    EXPECT_TRUE(ltext.contains(QStringLiteral("第%1页共%1页").arg(ldoc.pageCount())));
    // QTemporaryDir removes its files when it goes out of scope; the PDFs outlive the test only
    // when LANYI_KEEP_PRINTS names a directory.
    if (!keepDir().isEmpty()) {
        QFile::copy(pdf, keepDir() + "/bill.pdf");
        QFile::copy(lpdf, keepDir() + "/list.pdf");
    }
}

LANYI_INSTANTIATE_ENGINES(PrintStoreTest);
