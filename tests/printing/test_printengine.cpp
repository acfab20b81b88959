// Layout of templates over data: pages, fixed rows, repeated headings, page
// numbers, variables, sums, formats and the plain-text output. Headless.

#include <gtest/gtest.h>

#include "printing/printengine.h"
#include "printing/printtext.h"
#include "printing/systemtemplates.h"
#include "support/qtprint.h"

using namespace lanyi;

namespace {

constexpr double kDetailX = 7.5;  // marks the detail cell among the page's items

RowListDataSet header(const QString& no = QStringLiteral("RK-001")) {
    return RowListDataSet({"单号", "日期", "备注"}, {{no, "2009-03-05", "急件"}});
}

RowListDataSet lines(int n) {
    QList<QVariantList> rows;
    for (int i = 1; i <= n; ++i) rows << QVariantList{QStringLiteral("货品%1").arg(i), double(i), 2.5 * i};
    return RowListDataSet({"货品名称", "数量", "金额"}, rows);
}

PrintObject cell(double x, double w, const QString& text) {
    PrintObject o;
    o.x = x;
    o.w = w;
    o.h = 6;
    o.text = text;
    o.borders = Borders::all();
    return o;
}

// A document: title, header, repeated headings, lines, totals, page footer.
PrintTemplate billTemplate() {
    PrintTemplate t;
    t.title = QStringLiteral("入库单");
    int id = 1;
    // Ids are given out in call order, so the six objects get ids 1 to 6. Each object goes into
    // the band of its type, which is created with the given height when needed.
    auto add = [&](BandType b, double h, PrintObject o) {
        o.id = id++;
        t.ensureBand(b, h).objects << o;
    };
    add(BandType::ReportTitle, 10, cell(0, 100, "[TITLE]"));
    add(BandType::MasterData, 8, cell(0, 100, "单号：[单号]"));
    // The master line loses the borders that cell() gives every object.
    t.band(BandType::MasterData)->objects.first().borders = {};
    add(BandType::DetailHeader, 6, cell(kDetailX, 50, "货品名称"));
    // With repeat set, the headings come back on every page. The per-page count of "货品名称" checks
    // this.
    t.band(BandType::DetailHeader)->repeat = true;
    add(BandType::DetailData, 6, cell(kDetailX, 50, "[LINE]:[货品名称]"));
    add(BandType::DetailFooter, 6, cell(0, 100, "合计 [SUM(detail.金额)|0.00]"));
    add(BandType::PageFooter, 8, cell(0, 100, "第 [PAGE] 页 共 [PAGES] 页"));
    return t;
}

// The detail cells of a page, blank padding rows included.
QList<QString> detailCells(const LaidOutPage& page, double top = 0) {
    QList<QString> out;
    for (const PlacedItem& i : page.items) {
        // Placed items are in page coordinates, and only detail cells sit at 15 + kDetailX.
        // Headings share that left edge, so they are dropped by their text; qFuzzyCompare avoids
        // an exact double comparison.
        if (qFuzzyCompare(i.rect.left(), 15 + kDetailX) && i.rect.top() > top && i.text != QStringLiteral("货品名称")) {
            out << i.text;
        }
    }
    return out;
}

int countText(const LaidOutPage& page, const QString& text) {
    int n = 0;
    for (const PlacedItem& i : page.items) n += i.text == text;
    return n;
}

}  // namespace

// Traced example: 12 lines at 5 per page give pages of 5, 5 and 2 lines, with the last padded by 3
// blanks. 10 lines fill exactly two pages, and no blank page follows. 0 lines still give one page
// of 3 blanks.
TEST(PrintEngine, FixedRowsPadShortDocumentsAndBreakLongOnes) {
    struct Case {
        int lines;
        int perPage;
        QList<QList<QString>> pages;  // detail cells per page ("" = padding)
    };
    const QList<Case> cases = {
        {3, 5, {{"1:货品1", "2:货品2", "3:货品3", "", ""}}},
        {12, 5,
         {{"1:货品1", "2:货品2", "3:货品3", "4:货品4", "5:货品5"},
          {"6:货品6", "7:货品7", "8:货品8", "9:货品9", "10:货品10"},
          {"11:货品11", "12:货品12", "", "", ""}}},
        {10, 5,
         {{"1:货品1", "2:货品2", "3:货品3", "4:货品4", "5:货品5"},
          {"6:货品6", "7:货品7", "8:货品8", "9:货品9", "10:货品10"}}},
        {0, 3, {{"", "", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 lines, %2 per page").arg(c.lines).arg(c.perPage).toStdString());
        const RowListDataSet m = header();
        const RowListDataSet d = lines(c.lines);
        PrintOptions o;
        o.fixedRows = true;
        o.fixedRowCount = c.perPage;
        const PrintDocument doc = PrintEngine(billTemplate(), &m, &d, {}, o).run();
        ASSERT_EQ(doc.pageCount(), c.pages.size());
        for (int p = 0; p < doc.pageCount(); ++p) {
            EXPECT_EQ(detailCells(doc.pages.at(p)), c.pages.at(p)) << "page " << p + 1;
            // Headings on every page, the total once, on the last.
            EXPECT_EQ(countText(doc.pages.at(p), "货品名称"), 1);
        }
        EXPECT_EQ(doc.pageTexts(doc.pageCount() - 1).filter("合计").size(), 1);
    }
}

TEST(PrintEngine, LongDetailBreaksOverPagesWithHeadingsAndPageNumbers) {
    const RowListDataSet m = header();
    const RowListDataSet d = lines(200);
    const PrintTemplate t = billTemplate();
    const PrintDocument doc = PrintEngine(t, &m, &d).run();
    ASSERT_GT(doc.pageCount(), 3);
    QStringList all;
    // 297 − 12 − 8 = 277 mm, where 8 is the height of the page footer band. No other item may
    // reach below this.
    const double footerTop = 297 - 12 - 8;
    for (int p = 0; p < doc.pageCount(); ++p) {
        const LaidOutPage& page = doc.pages.at(p);
        SCOPED_TRACE(p + 1);
        EXPECT_EQ(countText(page, "货品名称"), 1);
        EXPECT_EQ(countText(page, QStringLiteral("第 %1 页 共 %2 页").arg(p + 1).arg(doc.pageCount())), 1);
        // Page one must carry the title exactly once, whether or not it is substituted; later
        // pages must carry none.
        EXPECT_EQ(countText(page, "[TITLE]") + countText(page, "入库单"), p == 0 ? 1 : 0);
        for (const PlacedItem& i : page.items) {
            // The page-number line belongs to the footer itself, so it is exempt from the bound.
            if (!i.text.startsWith("第 ")) {
                EXPECT_LE(i.rect.bottom(), footerTop + 1e-6) << i.text;
            }
        }
        // Headings sit above the page's first line.
        double headTop = 0, firstLine = 1e9;
        for (const PlacedItem& i : page.items) {
            // Only detail texts ("[LINE]:[货品名称]") contain an ASCII colon. The master line "单号："
            // uses a full-width colon and is not matched.
            if (i.text == "货品名称") headTop = i.rect.top();
            else if (i.text.contains(':')) firstLine = std::min(firstLine, i.rect.top());
        }
        EXPECT_LT(headTop, firstLine);
        all << detailCells(page);
    }
    // All 200 lines appear once, in order, across the pages, with no padding rows because fixed
    // rows are off.
    ASSERT_EQ(all.size(), 200);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(all.at(i), QStringLiteral("%1:货品%1").arg(i + 1));
    // 2.5 * (1 + … + 200) = 50250
    EXPECT_TRUE(doc.pageTexts(doc.pageCount() - 1).contains("合计 50250.00"));
}

TEST(PrintEngine, VariablesFieldsAndSums) {
    PrintTemplate t;
    Band& s = t.ensureBand(BandType::Summary, 40);
    const QStringList texts = {"[var1]至[var2]", "[COMPANY]/[USER]", "[master.单号]", "共[COUNT(detail)]行",
                               "[SUM(数量)|n0]", "[SUM(detail.金额)|#,##0.00]", "[MAX(金额)]", "[[不是变量]",
                               "[未知]|", "[日期|yyyy年M月d日]"};
    for (int i = 0; i < texts.size(); ++i) {
        PrintObject o = cell(0, 100, texts.at(i));
        o.id = i + 1;
        // Each text gets its own 3.5 mm row, so pageTexts(0) lists the results in the same order
        // as texts.
        o.y = i * 3.5;
        o.h = 3.5;
        s.objects << o;
    }
    const RowListDataSet m = header();
    const RowListDataSet d = lines(1000);
    // Names this callback does not know return nullopt, leaving them to the master and detail
    // fields.
    const auto values = [](const QString& n) -> std::optional<QVariant> {
        if (n == "var1") return QVariant("2009-01-01");
        if (n == "var2") return QVariant("2009-01-31");
        if (n == "COMPANY") return QVariant("岚驿公司");
        if (n == "USER") return QVariant("管理员");
        return std::nullopt;
    };
    const PrintDocument doc = PrintEngine(t, &m, &d, values).run();
    // Over 1000 lines, SUM(数量) = 1 + … + 1000 = 500500 and SUM(金额) = 2.5 × 500500 = 1251250.
    // MAX(金额) = 2500. "[[" prints a literal bracket, the unknown [未知] prints nothing, and 日期 comes
    // from the master row.
    EXPECT_EQ(doc.pageTexts(0), (QStringList{"2009-01-01至2009-01-31", "岚驿公司/管理员", "RK-001", "共1000行", "500500",
                                             "1,251,250.00", "2500", "[不是变量]", "|", "2009年3月5日"}));
}

TEST(PrintEngine, FormatsRoundHalfAwayFromZero) {
    struct Case {
        QVariant value;
        QString format;
        QString expected;
    };
    // 1.005 and 2.675 are stored slightly below the half in binary. Their expected 1.01 and 2.68
    // show rounding on the decimal value. -0.001 must lose its sign, and "n" alone takes the 2
    // passed as the third argument.
    const QList<Case> cases = {
        {1.005, "n", "1.01"},
        {2.675, "0.00", "2.68"},
        {-0.125, "n2", "-0.13"},
        {-0.001, "n", "0.00"},
        {1234567.5, "#,##0.00", "1,234,567.50"},
        {-1234.5, "#,##0", "-1,235"},
        {12.5, "", "12.5"},
        {QVariant(), "0.00", ""},
        {"2009-03-05", "yyyy-MM-dd", "2009-03-05"},
        {QDate(2009, 3, 5), "yyyy/MM/dd", "2009/03/05"},
        {"2009-03-05 08:09:10", "HH:mm", "08:09"},
        {"abc", "0.00", "abc"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatPrintValue(c.value, c.format, 2), c.expected) << c.value.toString() << " / " << c.format;
    }
}

TEST(PrintEngine, OnlyTheCurrentRecordAndGeneratedColumns) {
    // The last argument marks row index 1 (乙) as current, as the onlyCurrentRecord part shows. The
    // totals are 10.25 + 20.5 + 1.0 = 31.75 for all rows and 20.50 for 乙 alone.
    const RowListDataSet list({"ID", "仓库ID", "名称", "金额", "排序"},
                              {{1, 9, "甲", 10.25, 1}, {2, 9, "乙", 20.5, 2}, {3, 9, "丙", 1.0, 3}}, 1);
    const PrintTemplate t = buildAutoListTemplate(QStringLiteral("测试"));
    const PrintDocument all = PrintEngine(t, &list, nullptr).run();
    const QStringList texts = all.pageTexts(0);
    // Headings: row number and the fields that are not keys or sort order.
    EXPECT_EQ(texts.mid(texts.indexOf("序号"), 3), (QStringList{"序号", "名称", "金额"}));
    EXPECT_FALSE(texts.contains("ID"));
    EXPECT_FALSE(texts.contains("仓库ID"));
    EXPECT_TRUE(texts.contains("乙"));
    EXPECT_EQ(texts.mid(texts.indexOf("合计"), 2), (QStringList{"合计", "31.75"}));

    PrintOptions one;
    one.onlyCurrentRecord = true;
    const QStringList single = PrintEngine(t, &list, nullptr, {}, one).run().pageTexts(0);
    EXPECT_TRUE(single.contains("乙"));
    EXPECT_FALSE(single.contains("甲"));
    EXPECT_FALSE(single.contains("丙"));
    EXPECT_EQ(single.mid(single.indexOf("合计"), 2), (QStringList{"合计", "20.50"}));
}

TEST(PrintEngine, GrowingRowsKeepTheirCellsAligned) {
    PrintTemplate t;
    Band& b = t.ensureBand(BandType::MasterData, 6);
    b.canGrow = true;
    b.objects << cell(0, 20, "[名称]") << cell(20, 30, "[数量]");
    b.objects[0].id = 1;
    b.objects[0].wrap = true;
    b.objects[1].id = 2;
    const RowListDataSet m({"名称", "数量"}, {{QString(40, QChar(0x5B57)), 1}, {"短", 2}});
    const PrintDocument doc = PrintEngine(t, &m, nullptr).run();
    const auto& items = doc.pages.at(0).items;
    // Two rows of two cells each make four items; items 0 and 1 are the first row.
    ASSERT_EQ(items.size(), 4);
    EXPECT_GT(items[0].rect.height(), 12);                       // forty characters in 20 mm wrap to several lines
    EXPECT_DOUBLE_EQ(items[0].rect.height(), items[1].rect.height());  // the neighbour stretches with it
    EXPECT_DOUBLE_EQ(items[2].rect.top(), items[0].rect.bottom());     // the next row starts below
}

TEST(PrintEngine, TicketAsPlainText) {
    const PrintTemplate t = buildTicketTemplate();
    const RowListDataSet m({"单号", "日期", "收银员"}, {{"LS-0001", "2009-03-05", "小王"}});
    const RowListDataSet d({"货品名称", "数量", "实价", "金额"}, {{"矿泉水", 2.0, 1.5, 3.0}, {"面包", 1.0, 4.25, 4.25}});
    const auto values = [](const QString& n) -> std::optional<QVariant> {
        if (n == "ZJE" || n == "YSJE") return QVariant(7.25);
        if (n == "SSJE") return QVariant(10.0);
        if (n == "ZLJE") return QVariant(2.75);
        if (n == "PosHead") return QVariant("欢迎光临");
        if (n == "COMPANY") return QVariant("岚驿公司");
        return std::nullopt;
    };
    const PrintDocument doc = PrintEngine(t, &m, &d, values).run();
    ASSERT_EQ(doc.pageCount(), 1);
    // A ticket page ends with its content instead of being a full fixed-height sheet.
    EXPECT_LT(doc.page.height, 120);  // an endless page is as long as the ticket
    const QStringList text = renderPlainText(doc).split('\n');
    auto line = [&](const QString& start) {
        for (const QString& l : text) {
            if (l.trimmed().startsWith(start)) return l;
        }
        return QString();
    };
    EXPECT_EQ(line("岚驿公司").trimmed(), "岚驿公司");
    EXPECT_EQ(line("单号："), "单号：LS-0001");
    EXPECT_TRUE(line("矿泉水").startsWith("矿泉水"));
    // Quantities, prices and amounts right-aligned in their columns.
    const QString water = text.at(text.indexOf(line("矿泉水")) + 1);
    // The figures are on the line after the name: 15 spaces, then quantity, price and amount, each
    // right-aligned.
    EXPECT_EQ(water, QString(15, ' ') + "2 1.50  3.00");
    const QString total = line("合计：");
    const QString change = line("找零：");
    EXPECT_TRUE(total.endsWith("7.25")) << total;
    EXPECT_TRUE(change.endsWith("2.75")) << change;
    // Equal lengths put 7.25 and 2.75 in the same right-aligned column.
    EXPECT_EQ(total.size(), change.size());
    EXPECT_TRUE(text.contains(QString(27, '-'))) << text.join("\n");
}

TEST(PrintTemplateJson, RoundTripKeepsEveryProperty) {
    PrintTemplate t = buildBillTemplate({"入库单", "入库单",
                                         {{"单号", "单号", ""}, {"日期", "日期", "yyyy-MM-dd"}},
                                         {{"数量", "", 20, HAlign::Right, "n", true}}});
    t.page.setPaper("A5");
    t.page.landscape = true;
    PrintObject img;
    img.id = 99;
    img.kind = ObjectKind::Image;
    // A few raw bytes, including CR and LF, which the JSON form must carry back unchanged.
    img.image = QByteArray("\x89PNG\r\n", 6);
    img.fill = "#ff0000";
    img.borderWidth = 0.5;
    img.borders = Borders::fromKey("LB");
    t.band(BandType::ReportTitle)->objects << img;
    PrintObject* o = t.object(2);
    o->font = {"WenQuanYi Zen Hei", 14.5, true, true, true};
    o->valign = VAlign::Bottom;
    o->wrap = true;
    const auto back = PrintTemplate::fromJson(t.toJson());
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(*back == t);

    QString why;
    // Empty input, JSON without the template marker, and non-JSON are all rejected. Only the
    // reason given for the second is checked.
    EXPECT_FALSE(PrintTemplate::fromJson("", &why));
    EXPECT_FALSE(PrintTemplate::fromJson("{\"bands\":[]}", &why));
    EXPECT_EQ(why, "不是本系统的报表");
    EXPECT_FALSE(PrintTemplate::fromJson("not json", &why));
}
