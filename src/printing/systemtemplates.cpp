/*
 * Builds the templates the program ships: lists with fitted bordered columns, auto-column lists,
 * documents with header fields and line tables, a label sheet and an endless ticket. Small helpers
 * create text objects and flat rules and append them to bands that were added first through
 * ensureBand. Because adding a band can move the others in memory, band references are taken only
 * after every band a builder needs is in place. numberObjects always runs last and gives each
 * object an id. systemStyleSeeds gathers one template per category, and systemStyleSeedFile writes
 * them as a JSON array with one style per line.
 */
#include "printing/systemtemplates.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "printing/printstore.h"

namespace lanyi {

namespace {

// Builds a Text object. Size and bold go into the font, and every other field keeps its
// PrintObject default.
PrintObject text(double x, double y, double w, double h, const QString& t, double size = 9, bool bold = false,
                 HAlign align = HAlign::Left) {
    PrintObject o;
    o.x = x;
    o.y = y;
    o.w = w;
    o.h = h;
    o.text = t;
    o.font.size = size;
    o.font.bold = bold;
    o.align = align;
    return o;
}

PrintObject hline(double x, double y, double w, double width = 0.3) {
    PrintObject o;
    o.kind = ObjectKind::Line;
    o.x = x;
    o.y = y;
    o.w = w;
    o.h = 0;
    o.borderWidth = width;
    return o;
}

// Ids run from 1 in band order and then object order, so they are unique across the template; it
// must run after the last object is added.
void numberObjects(PrintTemplate& t) {
    int id = 1;
    for (Band& b : t.bands) {
        for (PrintObject& o : b.objects) o.id = id++;
    }
}

PrintTemplate basePage(const QString& title, bool landscape) {
    PrintTemplate t;
    t.title = title;
    t.page.landscape = landscape;
    t.page.left = t.page.right = 15;
    t.page.top = t.page.bottom = 12;
    return t;
}

// With the conditions row, which runs from y 18 to 23, the band is 25 mm tall; without it, 20 mm
// covers the company and title lines.
void addTitle(PrintTemplate& t, bool conditions) {
    const double W = t.contentWidth();
    Band& rt = t.ensureBand(BandType::ReportTitle, conditions ? 25 : 20);
    rt.objects << text(0, 0, W, 7, "[COMPANY]", 12, true, HAlign::Center);
    rt.objects << text(0, 8, W, 9, "[TITLE]", 16, true, HAlign::Center);
    if (conditions) rt.objects << text(0, 18, W, 5, "[var1]  [var2]  [var3]  [var4]", 9, false, HAlign::Center);
}

void addPageFooter(PrintTemplate& t) {
    const double W = t.contentWidth();
    Band& pf = t.ensureBand(BandType::PageFooter, 9);
    pf.objects << hline(0, 1.5, W, 0.2);
    // Footer texts split the content width 60/40 with a rule 1.5 mm from the band's top.
    pf.objects << text(0, 2.5, W * 0.6, 5, "打印人：[USER]    打印时间：[NOW]", 8);
    pf.objects << text(W * 0.6, 2.5, W * 0.4, 5, "第 [PAGE] 页 共 [PAGES] 页", 8, false, HAlign::Right);
}

// Column widths scaled so that the row fills the width exactly.
QList<double> fitWidths(const QList<TemplateColumn>& cols, double W) {
    // Each width is scaled by W / total and rounded to 0.1 mm, and the last column takes whatever
    // is left, so the sum is exactly W. Example: widths 10, 25, 30 with W 180 give 27.7, 69.2 and
    // 180 − 96.9 = 83.1.
    double total = 0;
    for (const TemplateColumn& c : cols) total += c.width;
    QList<double> out;
    double used = 0;
    for (int i = 0; i < cols.size(); ++i) {
        const double w = i == cols.size() - 1 ? W - used : std::round(cols.at(i).width * W / total * 10) / 10;
        out << w;
        used += w;
    }
    return out;
}

// Headings, one bordered row and a totals row over the given bands.
void addTable(PrintTemplate& t, QList<TemplateColumn> cols, BandType head, BandType row, BandType sum,
              const QString& dataSet) {
    // A serial-number column is put in front. Its empty field makes the heading fall back to its
    // caption, and its data cell shows [LINE].
    cols.prepend(TemplateColumn{"", "序号", 10, HAlign::Center, {}, false});
    const QList<double> widths = fitWidths(cols, t.contentWidth());
    const bool anySum = std::any_of(cols.begin(), cols.end(), [](const TemplateColumn& c) { return c.sum; });
    // Every band first: adding a band moves the others.
    t.ensureBand(head, 8);
    // The header, row and totals bands are all added before any reference is taken, because the
    // later ensureBand calls could move bands held earlier.
    t.ensureBand(row, 7);
    if (anySum) t.ensureBand(sum, 7);
    Band& hb = *t.band(head);
    hb.repeat = true;
    Band& rb = *t.band(row);
    rb.canGrow = true;
    // The totals band exists only when at least one column sums; sb stays null otherwise, and no
    // totals cells are made.
    Band* sb = anySum ? t.band(sum) : nullptr;
    double x = 0;
    for (int i = 0; i < cols.size(); ++i) {
        const TemplateColumn& c = cols.at(i);
        const double w = widths.at(i);
        PrintObject h = text(x, 0, w, 8, c.caption.isEmpty() ? c.field : c.caption, 9, true, HAlign::Center);
        h.borders = Borders::all();
        h.fill = "#eeeeee";
        h.wrap = true;
        hb.objects << h;
        PrintObject d = text(x, 0, w, 7, i == 0 ? QStringLiteral("[LINE]") : QStringLiteral("[%1.%2]").arg(dataSet, c.field),
                             9, false, c.align);
        d.borders = Borders::all();
        d.format = c.format;
        // Only left-aligned data cells wrap, while numeric right-aligned cells stay on one line;
        // the row band can grow to fit the wrapped text.
        d.wrap = c.align == HAlign::Left;
        rb.objects << d;
        if (sb) {
            QString st;
            if (i == 0) st = QStringLiteral("合计");
            else if (c.sum) st = QStringLiteral("[SUM(%1.%2)]").arg(dataSet, c.field);
            PrintObject s = text(x, 0, w, 7, st, 9, true, i == 0 ? HAlign::Center : c.align);
            s.borders = Borders::all();
            s.format = c.format;
            sb->objects << s;
        }
        x += w;
    }
}

TemplateColumn col(const QString& field, double width, const QString& caption = {}) {
    return TemplateColumn{field, caption, width, HAlign::Left, {}, false};
}

// Numeric columns are right-aligned with the "n" format; sum decides whether the totals row adds
// them up.
TemplateColumn num(const QString& field, double width, bool sum, const QString& caption = {}) {
    return TemplateColumn{field, caption, width, HAlign::Right, QStringLiteral("n"), sum};
}

QList<TemplateColumn> productLines(bool withRemark = true) {
    QList<TemplateColumn> l{col("货品编号", 22), col("货品名称", 40), col("规格", 20), col("单位", 10),
                        num("数量", 16, true), num("单价", 16, false), num("金额", 20, true)};
    if (withRemark) l << col("备注", 24);
    return l;
}

}  // namespace

// The master data set drives the rows; the column header repeats on every page and the summary
// band carries the totals.
PrintTemplate buildListTemplate(const QString& title, const QList<TemplateColumn>& columns, bool landscape,
                                bool conditions) {
    PrintTemplate t = basePage(title, landscape);
    addTitle(t, conditions);
    addTable(t, columns, BandType::ColumnHeader, BandType::MasterData, BandType::Summary, "master");
    addPageFooter(t);
    numberObjects(t);
    return t;
}

PrintTemplate buildAutoListTemplate(const QString& title, bool conditions) {
    PrintTemplate t = basePage(title, false);
    addTitle(t, conditions);
    // The reference from ensureBand is used right away, before the next band is added, so the
    // later move cannot affect it.
    t.ensureBand(BandType::ColumnHeader, 8).repeat = true;
    t.ensureBand(BandType::MasterData, 7);
    // These bands hold no objects, because their columns are generated when the list prints; the
    // summary starts at height 0.
    t.ensureBand(BandType::Summary, 0);
    for (BandType b : {BandType::ColumnHeader, BandType::MasterData, BandType::Summary}) {
        t.band(b)->autoColumns.enabled = true;
    }
    addPageFooter(t);
    numberObjects(t);
    return t;
}

PrintTemplate buildBillTemplate(const BillLayout& layout) {
    PrintTemplate t = basePage(layout.title, false);
    const double W = t.contentWidth();
    Band& rt = t.ensureBand(BandType::ReportTitle, 21);
    rt.objects << text(0, 0, W, 7, "[COMPANY]", 12, true, HAlign::Center);
    rt.objects << text(0, 8, W, 9, "[TITLE]", 16, true, HAlign::Center);
    // Two short rules 0.8 mm apart, 36 mm long and centred, sit under the title.
    rt.objects << hline(W / 2 - 18, 17.5, 36, 0.3);
    rt.objects << hline(W / 2 - 18, 18.3, 36, 0.3);

    // Header fields, three to a row.
    t.ensureBand(BandType::MasterData, 0);
    const double colW = W / 3;
    // Rows are the field count rounded up to a multiple of three; for example, 8 fields give 3
    // rows and a band 2 + 6.5 × 3 = 21.5 mm tall.
    const int rows = int((layout.header.size() + 2) / 3);
    // md is used again only in the branch without lines, where no band is added after this point,
    // so the pointer stays valid.
    Band* md = t.band(BandType::MasterData);
    for (int i = 0; i < layout.header.size(); ++i) {
        const BillField& f = layout.header.at(i);
        PrintObject o = text(colW * (i % 3), 1 + 6.5 * (i / 3), colW, 6.5,
                             QStringLiteral("%1：[master.%2]").arg(f.label, f.field), 10);
        o.format = f.format;
        md->objects << o;
    }
    md->height = 2 + 6.5 * rows;

    const double sigW = W / 3;
    if (!layout.lines.isEmpty()) {
        addTable(t, layout.lines, BandType::DetailHeader, BandType::DetailData, BandType::DetailFooter, "detail");
        // This returns the totals band made by addTable when a column sums, or else adds a 7 mm
        // band. The remark and signature rows are placed below its current height; with a 7 mm
        // totals row they start at y 8 and 16, and the band grows to 24.
        Band& df = t.ensureBand(BandType::DetailFooter, 7);
        df.objects << text(0, df.height + 1, W, 6.5, "备注：[master.备注]", 10);
        df.objects << text(0, df.height + 9, sigW, 6.5, "制单：[master.操作员]", 10);
        df.objects << text(sigW, df.height + 9, sigW, 6.5, "审核：[master.审核人]", 10);
        df.objects << text(2 * sigW, df.height + 9, sigW, 6.5, "经手人：", 10);
        df.height += 17;
    } else {
        // A document without lines puts the signature row under its header fields inside the
        // master band.
        md->objects << text(0, md->height + 1, sigW, 6.5, "制单：[master.操作员]", 10);
        md->objects << text(sigW, md->height + 1, sigW, 6.5, "审核：[master.审核人]", 10);
        md->objects << text(2 * sigW, md->height + 1, sigW, 6.5, "经手人：", 10);
        md->height += 9;
    }
    addPageFooter(t);
    numberObjects(t);
    return t;
}

PrintTemplate buildLabelTemplate() {
    PrintTemplate t;
    t.title = kProductLabelCategory;
    t.page.left = t.page.right = 8;
    t.page.top = t.page.bottom = 10;
    t.page.labelColumns = 3;
    // Three 62 mm labels with two 3 mm gaps take 192 mm, which fits the 194 mm between the 8 mm
    // margins of A4.
    t.page.labelWidth = 62;
    t.page.labelGapX = 3;
    t.page.labelGapY = 3;
    t.page.labelCopies = 1;
    // The master band is one label, and its frame rectangle spans the whole label.
    const double W = t.page.labelWidth, H = 34;
    Band& b = t.ensureBand(BandType::MasterData, H);
    PrintObject frame;
    frame.kind = ObjectKind::Rect;
    frame.w = W;
    frame.h = H;
    frame.borderWidth = 0.1;  // where to cut
    b.objects << frame;
    b.objects << text(1.5, 1, W - 3, 5.5, "[货品名称]", 10.5, true);
    b.objects << text(1.5, 6.5, 30, 4.5, "[货品编号]  [单位]", 8);
    b.objects << text(30, 6, W - 31.5, 5, "￥[零售价|0.00]", 11, true, HAlign::Right);
    // The bar code's box holds its quiet zones too: nearly the label's width,
    // so that long codes keep a module a 300 dpi printer can draw.
    PrintObject code;
    code.kind = ObjectKind::Barcode;
    code.x = 1;
    code.y = 12;
    code.w = W - 2;
    // The barcode box runs from y 12 to 32.5 mm, which leaves 1.5 mm above the label's lower edge.
    code.h = H - 13.5;
    code.align = HAlign::Center;
    code.text = QStringLiteral("[条形码]");
    b.objects << code;
    int id = 1;
    // The label has a single band, so this numbering gives the same ids numberObjects would.
    for (PrintObject& o : b.objects) o.id = id++;
    return t;
}

PrintTemplate buildTicketTemplate() {
    PrintTemplate t;
    t.title = QStringLiteral("POS单");
    t.page.paper = QStringLiteral("Custom");
    t.page.width = 58;
    // A height of 0 makes PageSetup::endless() true, and the content width becomes 58 − 2 − 2 = 54
    // mm.
    t.page.height = 0;  // one endless page
    t.page.left = t.page.right = 2;
    t.page.top = t.page.bottom = 2;
    const double W = t.contentWidth();
    t.ensureBand(BandType::ReportTitle, 27);
    t.ensureBand(BandType::DetailHeader, 4.5);
    t.ensureBand(BandType::DetailData, 9);
    t.ensureBand(BandType::DetailFooter, 36);
    t.ensureBand(BandType::Summary, 9);
    // Every band is added above before any reference is taken, so none of these references can be
    // moved by a later ensureBand.
    Band& rt = *t.band(BandType::ReportTitle);
    // Every row here is 4.5 mm tall and every band height is a multiple of 4.5, which is the
    // default line height of the plain-text grid.
    rt.objects << text(0, 0, W, 4.5, "[COMPANY]", 9, true, HAlign::Center);
    rt.objects << text(0, 4.5, W, 4.5, "[PosHead]", 9, false, HAlign::Center);
    rt.objects << text(0, 9, W, 4.5, "单号：[master.单号]", 9);
    rt.objects << text(0, 13.5, W, 4.5, "日期：[master.日期]", 9);
    rt.objects << text(0, 18, W, 4.5, "收银：[master.收银员]", 9);
    // The rule's y of 24.75 is the middle of the sixth 4.5 mm slot (22.5 to 27), well inside one
    // text row.
    rt.objects << hline(0, 24.75, W, 0.2);
    Band& dh = *t.band(BandType::DetailHeader);
    dh.objects << text(0, 0, 24, 4.5, "品名", 9);
    dh.objects << text(24, 0, 8, 4.5, "数量", 9, false, HAlign::Right);
    dh.objects << text(32, 0, 10, 4.5, "单价", 9, false, HAlign::Right);
    // Column edges at 24, 32 and 42 mm fall on text columns 12, 16 and 21 with the default 2 mm
    // character width.
    dh.objects << text(42, 0, W - 42, 4.5, "金额", 9, false, HAlign::Right);
    Band& dd = *t.band(BandType::DetailData);
    dd.objects << text(0, 0, W, 4.5, "[detail.货品名称]", 9);
    // Each line takes two rows: the name across the full width, then quantity, price and amount.
    // The quantity box spans 0 to 32 mm, so it right-aligns under the 数量 heading.
    dd.objects << text(0, 4.5, 32, 4.5, "[detail.数量|n0]", 9, false, HAlign::Right);
    dd.objects << text(32, 4.5, 10, 4.5, "[detail.实价|n]", 9, false, HAlign::Right);
    dd.objects << text(42, 4.5, W - 42, 4.5, "[detail.金额|n]", 9, false, HAlign::Right);
    Band& df = *t.band(BandType::DetailFooter);
    df.objects << hline(0, 2.25, W, 0.2);
    const QStringList labels{"合计：", "折扣：", "抹零：", "应收：", "实收：", "找零："};
    const QStringList vars{"[ZJE|n]", "[ZKJE|n]", "[MLJE|n]", "[YSJE|n]", "[SSJE|n]", "[ZLJE|n]"};
    for (int i = 0; i < labels.size(); ++i) {
        // The six label and value pairs fill the rows from 4.5 to 27 mm, between the rules at 2.25
        // and 33.75 mm.
        df.objects << text(0, 4.5 * (i + 1), 20, 4.5, labels.at(i), 9);
        df.objects << text(20, 4.5 * (i + 1), W - 20, 4.5, vars.at(i), 9, false, HAlign::Right);
    }
    df.objects << hline(0, 33.75, W, 0.2);
    Band& sm = *t.band(BandType::Summary);
    sm.objects << text(0, 0, W, 4.5, "[PosFoot]", 9, false, HAlign::Center);
    sm.objects << text(0, 4.5, W, 4.5, "[NOW]", 9, false, HAlign::Center);
    numberObjects(t);
    return t;
}

PrintTemplate buildGridTemplate(const QString& title, const QList<GridColumn>& columns, const PrintDataSet* data) {
    QList<TemplateColumn> cols;
    for (const GridColumn& g : columns) {
        // Widths under 20 px are raised to 20, and pixels become millimetres at 96 dpi (3.78 px
        // per mm); for example, 80 px gives about 21.2 mm.
        TemplateColumn c = col(g.field, std::max(g.width, 20) / 3.78, g.caption);  // 96 dpi pixels to mm
        if (data) {
            bool numbers = false, others = false, doubles = false;
            // Only the first 200 rows are sampled, and null values are skipped.
            for (int r = 0; r < std::min(data->rowCount(), 200); ++r) {
                const QVariant v = data->value(r, g.field);
                if (v.isNull()) continue;
                const int type = v.typeId();
                const bool n = type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong;
                numbers |= n;
                others |= !n;
                doubles |= type == QMetaType::Double;
            }
            // A column counts as numeric only when every non-null sample is Double, Int or
            // LongLong; an empty or all-null column stays left-aligned.
            if (numbers && !others) {
                c.align = HAlign::Right;
                // Integer-only columns are right-aligned but get no format and no sum. Columns
                // with doubles get "n" and are summed only when the field name matches one of the
                // listed words.
                if (doubles) {
                    c.format = QStringLiteral("n");
                    c.sum = g.field.contains(
                        QRegularExpression(QStringLiteral("金额|数量|款|余额|成本|毛利|收入|支出")));
                }
            }
        }
        cols << c;
    }
    double total = 0;
    for (const TemplateColumn& c : cols) total += c.width;
    // The page turns landscape when the unscaled widths exceed 190 mm; for example, ten 80 px
    // columns come to about 211.6 mm.
    return buildListTemplate(title, cols, total > 190);
}

QList<SystemStyleSeed> systemStyleSeeds() {
    QList<SystemStyleSeed> out;
    // Both lambdas append to out, so the seeds come out in the order of the calls below.
    auto list = [&](const QString& category, const QString& title, const QList<TemplateColumn>& cols, bool landscape = false) {
        out << SystemStyleSeed{category, buildListTemplate(title, cols, landscape)};
    };
    auto autoList = [&](const QString& category, const QString& title, bool conditions) {
        out << SystemStyleSeed{category, buildAutoListTemplate(title, conditions)};
    };
    // Generic fallbacks.
    autoList(kGenericListCategory, kGenericListCategory, false);
    const QList<BillField> commonHead{{"单号", "单号", ""},     {"日期", "日期", "yyyy-MM-dd"}, {"往来单位", "往来单位", ""},
                                      {"仓库", "仓库", ""},     {"部门", "部门", ""},           {"操作员", "操作员", ""}};
    // The generic document uses the common header fields and the standard product lines with a
    // remark column.
    out << SystemStyleSeed{kGenericBillCategory, buildBillTemplate({kGenericBillCategory, "单据", commonHead,
                                                                            productLines()})};

    // Master data lists.
    list("部门表", "部门", {col("部门代码", 30), col("部门名称", 60)});
    list("view员工表", "员工", {col("员工代码", 25), col("员工姓名", 30), col("所属部门", 35)});
    list("仓库表", "仓库", {col("仓库名称", 35), col("负责人", 20), col("地址", 60), col("电话", 25)});
    list("货品类别表", "货品类别", {col("类别名称", 60)});
    list("出入库类型表", "出入库类型", {col("出入库类型", 40), col("出入库", 20)});
    list("收支类型表", "收支类型", {col("收支类型", 40), col("收支", 20)});
    list("币种表", "币种", {col("货币代码", 20), col("货币名称", 30), col("货币符号", 15), num("货币汇率", 20, false)});
    list("结算方式表", "结算方式", {col("结算方式代码", 30), col("结算方式名称", 50)});
    list("项目表", "项目", {col("项目代码", 30), col("项目名称", 50)});
    list("常用摘要表", "常用摘要", {col("摘要代码", 25), col("摘要内容", 70)});
    list("支票用途表", "支票用途", {col("用途代码", 25), col("支票用途", 60)});
    list("货品表", "货品资料",
         {col("货品编号", 25), col("货品名称", 45), col("类别", 20), col("规格", 22), col("型号", 20), col("单位", 12),
          col("条形码", 30), num("库存上限", 18, false), num("库存下限", 18, false), col("生产厂家", 40)},
         true);
    list("往来单位表", "往来单位",
         {col("单位代码", 22), col("单位名称", 50), col("单位地址", 55), col("电话", 28), col("传真", 28),
          col("开户银行", 35), col("银行帐号", 35)},
         true);
    const QList<TemplateColumn> accounts{col("帐户代码", 20), col("帐户名称", 35), col("帐户类型", 18), col("开户银行", 35),
                                     col("银行帐号", 35), col("币种", 15)};
    list("帐户表", "帐户", accounts);
    // The same column list serves two categories.
    list("view帐户表", "帐户", accounts);
    list("当前应收应付表", "应收应付款", {col("单位代码", 25), col("往来单位", 60), num("应收款", 25, true), num("应付款", 25, true)});
    list("当前帐户表", "帐户余额", {col("帐户代码", 25), col("帐户", 45), col("帐户类型", 20), num("金额", 30, true, "余额")});
    list("当前库存表", "当前库存表",
         {col("仓库名称", 25), col("货品编号", 25), col("货品名称", 45), col("规格", 20), col("单位", 12), col("类别", 20),
          num("数量", 20, true), num("金额", 24, true)});
    list("角色表", "用户角色", {col("角色代码", 25), col("角色名称", 50)});
    list("用户表", "用户", {col("用户名", 40), col("角色", 40)});
    autoList("期初库存表", "期初库存", false);
    autoList("系统日志", "系统日志", false);
    autoList("数据备份表", "数据备份", false);

    // Document lists.
    const QList<QPair<QString, QString>> billLists{{"入库单查询", "仓库"},     {"出库单查询", "仓库"},
                                                   {"盘点单查询", "仓库"},     {"组装拆卸单查询", "仓库"},
                                                   {"收货单查询", "仓库"},     {"采购退货单查询", "仓库"},
                                                   {"出货单查询", "仓库"},     {"销售退货单查询", "仓库"}};
    // wh names the column placed after 往来单位; every entry here uses 仓库.
    for (const auto& [cat, wh] : billLists) {
        list(cat, cat,
             {col("单号", 32), col("日期", 22), col("往来单位", 45), col(wh, 25), col("部门", 22), col("业务类型", 22),
              num("总金额", 25, true), col("审核人", 18), col("操作员", 18), col("备注", 40)},
             true);
    }
    list("调拨单查询", "调拨单查询",
         {col("单号", 32), col("日期", 22), col("调出仓库", 28), col("调入仓库", 28), col("部门", 22), num("总金额", 25, true),
          col("审核人", 18), col("操作员", 18), col("备注", 40)},
         true);
    for (const QString& cat : {QStringLiteral("付款单查询"), QStringLiteral("收款单查询")}) {
        list(cat, cat,
             {col("单号", 32), col("日期", 22), col("往来单位", 45), col("帐户", 28), col("收支类型", 22),
              num("金额", 25, true), col("审核人", 18), col("操作员", 18), col("备注", 40)},
             true);
    }

    // Reports: the columns follow each report's query.
    for (const char* r :
         {"库存汇总表", "库存明细表", "部门汇总表", "部门明细表", "往来单位汇总表", "往来单位明细表", "业务类型汇总表",
          "业务类型明细表", "商品汇总表", "货品明细表", "物资超储表", "物资短缺表", "库存分布状况表", "供应商采购汇总表",
          "供应商采购明细表", "部门采购汇总表", "部门采购明细表", "业务员采购汇总表", "业务员采购明细表", "商品采购汇总表",
          "商品采购明细表", "客户销售汇总表", "客户销售明细表", "部门销售汇总表", "部门销售明细表", "业务员销售汇总表",
          "业务员销售明细表", "商品销售汇总表", "商品销售明细表", "收银员销售日汇总表", "收银员销售日明细表",
          "往来单位收支明细表", "往来单位收支汇总表", "部门收支明细表", "部门收支汇总表", "帐户收支明细表",
          "帐户收支汇总表"}) {
        // Reports use auto-column lists with the conditions row in their title band.
        autoList(QString::fromUtf8(r), QString::fromUtf8(r), true);
    }

    // Documents, by header table.
    auto bill = [&](const QString& table, const QString& title, const QList<BillField>& head,
                    const QList<TemplateColumn>& lines) {
        out << SystemStyleSeed{table, buildBillTemplate({table, title, head, lines})};
    };
    const BillField no{"单号", "单号", ""}, date{"日期", "日期", "yyyy-MM-dd"}, wh{"仓库", "仓库", ""},
        dept{"部门", "部门", ""}, type{"业务类型", "业务类型", ""};
    bill("入库单", "入库单", {no, date, wh, {"往来单位", "往来单位", ""}, dept, type}, productLines());
    bill("出库单", "出库单", {no, date, wh, {"往来单位", "往来单位", ""}, dept, type}, productLines());
    bill("调拨单", "调拨单", {no, date, dept, {"调出仓库", "调出仓库", ""}, {"调入仓库", "调入仓库", ""}, type},
         productLines());
    bill("组装拆卸单", "组装拆卸单",
         {no, date, wh, type, {"货品编号", "货品编号", ""}, {"货品名称", "货品名称", ""}, {"数量", "数量", "n"},
          {"金额", "金额", "n"}, dept},
         productLines());
    bill("盘点单", "盘点单", {no, date, wh, dept},
         {col("货品编号", 22), col("货品名称", 40), col("规格", 18), col("单位", 10), num("帐面数量", 16, true),
          num("数量", 16, true, "实盘数量"), num("单价", 16, false), num("金额", 20, true)});
    bill("采购收货单", "采购收货单", {no, date, {"供应商", "往来单位", ""}, wh, dept, {"业务员", "业务员", ""}}, productLines());
    bill("采购退货单", "采购退货单", {no, date, {"供应商", "往来单位", ""}, wh, dept, {"业务员", "业务员", ""}}, productLines());
    bill("销售出货单", "销售出货单", {no, date, {"客户", "往来单位", ""}, wh, dept, {"业务员", "业务员", ""}}, productLines());
    bill("销售退货单", "销售退货单", {no, date, {"客户", "往来单位", ""}, wh, dept, {"业务员", "业务员", ""}}, productLines());
    // Payment and receipt documents pass no line columns, so buildBillTemplate places the
    // signatures in the master band.
    bill("付款单", "付款单",
         {no, date, {"收款单位", "往来单位", ""}, {"付款帐户", "帐户", ""}, {"收支类型", "收支类型", ""},
          {"金额", "金额", "#,##0.00"}, dept, {"备注", "备注", ""}},
         {});
    bill("收款单", "收款单",
         {no, date, {"付款单位", "往来单位", ""}, {"收款帐户", "帐户", ""}, {"收支类型", "收支类型", ""},
          {"金额", "金额", "#,##0.00"}, dept, {"备注", "备注", ""}},
         {});
    // The ticket and label templates come last.
    out << SystemStyleSeed{"POS单", buildTicketTemplate()};
    out << SystemStyleSeed{kProductLabelCategory, buildLabelTemplate()};
    return out;
}

QByteArray systemStyleSeedFile() {
    // One style a line: small, and a change shows as a change of its own line.
    QList<QByteArray> rows;
    for (const SystemStyleSeed& s : systemStyleSeeds()) {
        // Each row carries the category, a fixed style name, the system flag set to 1 and both
        // fixed-row settings set to 0. The template's own JSON bytes are parsed back so they nest
        // as an object under 文件.
        const QJsonObject row{{"类别", s.category},
                                {"样式名称", QStringLiteral("系统样式")},
                                {"系统", 1},
                                {"固定行打印", 0},
                                {"固定行数", 0},
                              {"文件", QJsonDocument::fromJson(s.design.toJson()).object()}};
        rows << QJsonDocument(row).toJson(QJsonDocument::Compact);
    }
    // The rows are joined into one JSON array, one compact style per line; with no seeds the
    // result is still a valid empty array.
    return "[\n" + rows.join(",\n") + "\n]\n";
}

}  // namespace lanyi
