// The designer's editing rules without a window: moving and resizing inside
// the band, placing new objects on free ground, and the placeholders' names.

#include <gtest/gtest.h>

#include "printing/printsession.h"
#include "printing/templateeditor.h"

using namespace lanyi;

namespace {

// A4 portrait with 15 mm margins: 180 mm of content width.
PrintObject box(int id, double x, double y, double w, double h) {
    PrintObject o;
    o.id = id;
    o.x = x;
    o.y = y;
    o.w = w;
    o.h = h;
    return o;
}

TemplateEditor editorWith(const QList<PrintObject>& objects, double bandHeight = 20) {
    PrintTemplate t;
    Band& b = t.ensureBand(BandType::MasterData, bandHeight);
    b.objects = objects;
    return TemplateEditor(t);
}

bool overlaps(const PrintObject& a, const PrintObject& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

}  // namespace

TEST(TemplateEditorTest, MovesStayInsideTheBandAndKeepAGroupsShape) {
    struct Case {
        const char* what;
        double dx, dy;
        QPointF first, second;
        bool changed;
    };
    // Object 1 at (10,2) 30×6, object 2 at (100,4) 60×6: 20 mm of room on the right.
    const Case cases[] = {
        {"a fine step right", TemplateEditor::kStep, 0, {10.5, 2}, {100.5, 4}, true},
        {"past the left edge stops at it", -50, 0, {0, 2}, {90, 4}, true},
        {"past the right margin stops at it", 50, 0, {30, 2}, {120, 4}, true},
        {"above the band stops at its top", 0, -9, {10, 0}, {100, 2}, true},
        {"down grows the band", 0, 30, {10, 32}, {100, 34}, true},
        {"no offset is no change", 0, 0, {10, 2}, {100, 4}, false},
    };
    for (const Case& c : cases) {
        TemplateEditor e = editorWith({box(1, 10, 2, 30, 6), box(2, 100, 4, 60, 6)});
        EXPECT_EQ(e.moveObjects({1, 2}, c.dx, c.dy), c.changed) << c.what;
        EXPECT_EQ(QPointF(e.tpl().object(1)->x, e.tpl().object(1)->y), c.first) << c.what;
        EXPECT_EQ(QPointF(e.tpl().object(2)->x, e.tpl().object(2)->y), c.second) << c.what;
        const Band* b = e.tpl().band(BandType::MasterData);
        for (const PrintObject& o : b->objects) EXPECT_LE(o.y + o.h, b->height) << c.what;
        EXPECT_EQ(e.canUndo(), c.changed) << c.what;
    }
    // Already at the left edge: a move left changes nothing and leaves no undo step.
    TemplateEditor e = editorWith({box(1, 0, 0, 30, 6)});
    EXPECT_FALSE(e.moveObjects({1}, -TemplateEditor::kStep, -TemplateEditor::kStep));
    EXPECT_FALSE(e.canUndo());
}

TEST(TemplateEditorTest, EachGripMovesOnlyItsSidesWithinLimits) {
    struct Case {
        Handle handle;
        double dx, dy;
        QRectF want;  // from 20,5 30×6
    };
    const Case cases[] = {
        {Handle::TopLeft, -5, -2, {15, 3, 35, 8}},
        {Handle::Top, 7, -2, {20, 3, 30, 8}},
        {Handle::TopRight, 5, 2, {20, 7, 35, 4}},
        {Handle::Right, 10, 9, {20, 5, 40, 6}},
        {Handle::BottomRight, 5, 3, {20, 5, 35, 9}},
        {Handle::Bottom, 4, 3, {20, 5, 30, 9}},
        {Handle::BottomLeft, 5, -2, {25, 5, 25, 4}},
        {Handle::Left, -5, 3, {15, 5, 35, 6}},
        // Limits: the band's corner, the right margin, and a smallest size.
        {Handle::TopLeft, -100, -100, {0, 0, 50, 11}},
        {Handle::Right, 500, 0, {20, 5, 160, 6}},
        {Handle::Left, 100, 0, {49, 5, 1, 6}},
        {Handle::Bottom, 0, -100, {20, 5, 30, 1}},
    };
    for (const Case& c : cases) {
        TemplateEditor e = editorWith({box(1, 20, 5, 30, 6)});
        EXPECT_TRUE(e.resizeObject(1, c.handle, c.dx, c.dy)) << int(c.handle);
        EXPECT_EQ(e.tpl().object(1)->rect(), c.want) << int(c.handle) << " " << c.dx << "," << c.dy;
    }
    // A grown object grows its band; undo restores both.
    TemplateEditor e = editorWith({box(1, 20, 5, 30, 6)}, 12);
    ASSERT_TRUE(e.resizeObject(1, Handle::Bottom, 0, 10));
    EXPECT_EQ(e.tpl().band(BandType::MasterData)->height, 21);
    e.undo();
    EXPECT_EQ(e.tpl().band(BandType::MasterData)->height, 12);
    EXPECT_EQ(e.tpl().object(1)->h, 6);
    // A line may be flattened to no height.
    PrintObject line = box(2, 0, 3, 40, 2);
    line.kind = ObjectKind::Line;
    TemplateEditor l = editorWith({line});
    ASSERT_TRUE(l.resizeObject(2, Handle::Bottom, 0, -5));
    EXPECT_EQ(l.tpl().object(2)->h, 0);
    EXPECT_FALSE(l.resizeObject(99, Handle::Right, 1, 0));
}

TEST(TemplateEditorTest, NewObjectsLandWhereTheyCoverNoOther) {
    // A text is 30×6. Row 0 holds 0..50 and 85..180; row 6..10 holds 0..100.
    TemplateEditor e = editorWith({box(1, 0, 0, 50, 6), box(2, 85, 0, 95, 6), box(3, 0, 6, 100, 4)});
    EXPECT_EQ(e.freeSpot(BandType::MasterData, {30, 6}), QPointF(50, 0));   // the gap in the first row
    EXPECT_EQ(e.freeSpot(BandType::MasterData, {40, 6}), QPointF(100, 6));  // too wide for the gap
    EXPECT_EQ(e.freeSpot(BandType::MasterData, {100, 6}), QPointF(0, 10));  // only under everything
    // A drop on a free point stays there; on a taken one it goes to the next free place
    // of that row, or further down.
    EXPECT_EQ(e.freeSpot(BandType::MasterData, {10, 3}, {60, 12}), QPointF(60, 12));
    EXPECT_EQ(e.freeSpot(BandType::MasterData, {10, 3}, {20, 1}), QPointF(50, 1));
    EXPECT_EQ(e.freeSpot(BandType::MasterData, {10, 3}, {20, 7}), QPointF(100, 7));

    // Texts added one after another never cover each other, and the band grows to hold them.
    TemplateEditor many = editorWith({}, 10);
    QList<int> ids;
    for (int i = 0; i < 14; ++i) ids << many.placeObject(BandType::MasterData, ObjectKind::Text);
    ids << many.placeObject(BandType::MasterData, ObjectKind::Line);
    const Band* b = many.tpl().band(BandType::MasterData);
    for (int i = 0; i < ids.size(); ++i) {
        const PrintObject* a = many.tpl().object(ids[i]);
        EXPECT_LE(a->x + a->w, many.tpl().contentWidth() + 1e-9);
        EXPECT_LE(a->y + a->h, b->height);
        for (int j = i + 1; j < ids.size(); ++j)
            EXPECT_FALSE(overlaps(*a, *many.tpl().object(ids[j]))) << i << "," << j;
    }
    // 180 mm hold six 30 mm texts a row: the seventh starts the next row.
    EXPECT_EQ(many.tpl().object(ids[6])->rect().topLeft(), QPointF(0, 6));
    // A band that does not exist yet is added with the object at its corner.
    TemplateEditor fresh;
    const int id = fresh.placeObject(BandType::Summary, ObjectKind::Rect);
    EXPECT_EQ(fresh.tpl().object(id)->rect().topLeft(), QPointF(0, 0));
    EXPECT_NE(fresh.tpl().band(BandType::Summary), nullptr);
}

TEST(TemplateEditorTest, PlaceholdersHaveChineseNamesAndTextsShowThem) {
    const QList<Placeholder> all = placeholderCatalogue();
    ASSERT_EQ(all.size(), PrintSession::variableNames().size());
    QStringList captions;
    for (const Placeholder& p : all) {
        EXPECT_NE(p.caption, p.code) << p.code.toStdString();  // every built-in has a name
        captions << p.caption;
    }
    captions.removeDuplicates();
    EXPECT_EQ(captions.size(), all.size());
    const struct {
        const char* code;
        const char* caption;
    } names[] = {{"COMPANY", "公司名称"}, {"USER", "打印人"}, {"PAGE", "页码"}, {"PAGES", "总页数"},
                 {"var1", "变量1"},       {"VAR4", "变量4"},  {"单号", "单号"}};
    for (const auto& n : names) EXPECT_EQ(placeholderCaption(n.code), QString::fromUtf8(n.caption)) << n.code;

    const struct {
        const char* stored;
        const char* shown;
    } texts[] = {
        {"第 [PAGE] 页 共 [PAGES] 页", "第 [页码] 页 共 [总页数] 页"},
        {"[COMPANY][TITLE]", "[公司名称][报表标题]"},
        {"[master.单号]", "[主表.单号]"},
        {"合计：[SUM(detail.金额)]", "合计：[合计(明细.金额)]"},
        {"无占位符", "无占位符"},
        {"[未闭合", "[未闭合"},
    };
    for (const auto& t : texts)
        EXPECT_EQ(displayText(QString::fromUtf8(t.stored)), QString::fromUtf8(t.shown)) << t.stored;
}

// The designer's content box shows names and takes them back as codes.
TEST(TemplateEditorTest, TypedNamesBecomeCodesAndUntouchedExpressionsKeepTheirMeaning) {
    const struct {
        const char* typed;
        const char* stored;
    } typed[] = {
        {"第 [页码] 页 共 [总页数] 页", "第 [PAGE] 页 共 [PAGES] 页"},
        {"[公司名称][报表标题] 打印人：[打印人]", "[COMPANY][TITLE] 打印人：[USER]"},
        // 日期 is the start of 日期时间: each name is matched whole.
        {"[日期] [日期时间] [时间]", "[DATE] [NOW] [TIME]"},
        {"[日期时间]", "[NOW]"},
        {"[变量1]/[变量4] [固定行打印][固定行数] [行号]", "[var1]/[var4] [bGDHDY][iGDHS] [LINE]"},
        {"[ 页码 ]", "[PAGE]"},
        {"[页码|000]", "[PAGE|000]"},
        // Codes typed as such keep working, in any case.
        {"[PAGE] / [总页数]", "[PAGE] / [PAGES]"},
        {"[page]", "[page]"},
        // Fields and sums with the Chinese set names.
        {"[主表.单号]", "[master.单号]"},
        {"合计：[合计(明细.金额)]", "合计：[SUM(detail.金额)]"},
        {"[合计(主表.总金额)|n]", "[SUM(master.总金额)|n]"},
        {"[库存明细.数量]", "[库存明细.数量]"},  // a field whose name holds a set name
        // Unknown names, plain text and brackets that are no expression stay as typed.
        {"[未知名称]", "[未知名称]"},
        {"页码", "页码"},
        {"[[页码]", "[[页码]"},
        {"[未闭合 [页码", "[未闭合 [页码"},
        {"", ""},
    };
    for (const auto& t : typed)
        EXPECT_EQ(storedText(QString::fromUtf8(t.typed)), QString::fromUtf8(t.stored)) << t.typed;

    // What the box shows for a stored text comes back unchanged.
    QStringList stored{"第 [PAGE] 页 共 [PAGES] 页", "[master.日期] [NOW]", "合计：[SUM(detail.金额)|0.00]",
                       "[[PAGE]", "[未闭合"};
    for (const Placeholder& p : placeholderCatalogue()) stored << QStringLiteral("[%1]").arg(p.code);
    for (const QString& s : stored) EXPECT_EQ(storedText(displayText(s), s), s) << s.toStdString();
    for (const QString& s : stored) EXPECT_EQ(storedText(displayText(s)), s) << s.toStdString();

    // A bare field named like a placeholder, and a code in lower case, look like
    // names in the box; untouched they keep what they were, also when other text
    // around them is edited, while a name typed anew becomes its code.
    const struct {
        const char* before;
        const char* typed;
        const char* stored;
    } edits[] = {
        {"[日期]", "[日期]", "[日期]"},
        {"[日期]", "开单：[日期] 打印：[日期时间]", "开单：[日期] 打印：[NOW]"},
        {"[page]", "第 [页码] 页", "第 [page] 页"},
        {"[master.日期]", "[日期]", "[DATE]"},
    };
    for (const auto& e : edits) {
        EXPECT_EQ(storedText(QString::fromUtf8(e.typed), QString::fromUtf8(e.before)),
                  QString::fromUtf8(e.stored))
            << e.before << " → " << e.typed;
    }
}
