// The print window, the style editor and the designer, offscreen, driven by
// keyboard and mouse; printing goes to a recording sink instead of a printer.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGraphicsView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QWheelEvent>

#include "printfixture.h"
#include "printing/frmprint.h"
#include "printing/frmprintdesigner.h"
#include "printing/frmprintpreview.h"
#include "printing/frmprintstyle.h"
#include "printing/gfx_printrender.h"
#include "support/shots.h"
#include "support/widgets.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

// Saves a screenshot of the widget as name.png, but only when LANYI_KEEP_PRINTS names a directory.
void keep(QWidget* w, const QString& name) {
    const QString dir = qEnvironmentVariable("LANYI_KEEP_PRINTS");
    if (!dir.isEmpty()) w->grab().save(dir + "/" + name + ".png");
}

// Drags with the left button held, as a user does.
void drag(QWidget* viewport, QPoint from, QPoint to) {
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    // Four moves, each a further quarter of the way, with the left button reported as held; a drag
    // from (0,0) to (40,8) passes (10,2), (20,4), (30,6) and (40,8) before the release.
    for (int i = 1; i <= 4; ++i) {
        const QPoint p = from + (to - from) * i / 4;
        QMouseEvent move(QEvent::MouseMove, p, viewport->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
}

}  // namespace

// Replaces the printer with a sink that records each document, so tests count pages and read texts
// without a printer or dialog.
class PrintWindowTest : public PrintDbTest {
protected:
    void SetUp() override {
        PrintDbTest::SetUp();
        // The sink keeps the document in printed and reports success to the caller.
        setPrintSink([this](const PrintDocument& doc, const QString&) {
            printed << doc;
            return true;
        });
    }
    // The sink lambda captures this, so both it and the dialog hook are cleared before the fixture
    // is destroyed, keeping later tests from calling into a dead fixture.
    void TearDown() override {
        setPrintSink({});
        TfrmPrint::setDialogHook({});
        PrintDbTest::TearDown();
    }
    QList<PrintDocument> printed;
};

TEST_P(PrintWindowTest, PrintsEveryPageWithoutDialogAndTheChosenRecords) {
    PrintStore store(db());
    PrintStyle s;
    s.category = "入库单";
    s.name = "五行一页";
    s.fixedRows = true;
    s.fixedRowCount = 5;
    // The first extra style has a readable design and five fixed rows; the second's design "坏的"
    // does not parse.
    store.addStyle(s, store.systemDesign("入库单"));
    s.name = "第三个";
    s.fixedRows = false;
    store.addStyle(s, "坏的");

    const RowListDataSet head = billHeader();
    const RowListDataSet lines = billLines(12);
    TfrmPrint frm(db(), {"入库单", &head, &lines, {}, {}, {}, {}, {}, identity(), {}});
    frm.LoadStyles();
    frm.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frm));
    keep(&frm, "tfrmprint");
    EXPECT_EQ(frm.size(), QSize(185, 307));
    EXPECT_EQ(child<QComboBox>(frm, "cbbStyle")->count(), 3);
    // The combo box starts on the last style added, which is the one with the unreadable design.
    EXPECT_EQ(child<QComboBox>(frm, "cbbStyle")->currentText(), "第三个");
    EXPECT_TRUE(child<QRadioButton>(frm, "rb1")->isChecked());

    // A style whose design is unreadable.
    QTest::mouseClick(child<QPushButton>(frm, "btnPrint"), Qt::LeftButton);
    // Printing an unreadable design shows an error and sends nothing to the sink.
    EXPECT_EQ(messages.infos, QStringList{"获取报表出现错误！"});
    EXPECT_TRUE(printed.isEmpty());

    // Fixed rows: 12 lines at 5 a page print as three pages, every one of them.
    child<QComboBox>(frm, "cbbStyle")->setCurrentText("五行一页");
    QTest::mouseClick(child<QPushButton>(frm, "btnPrint"), Qt::LeftButton);
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed.first().pageCount(), 3);
    EXPECT_TRUE(printed.first().pageTexts(2).contains("办公用纸12号"));
    EXPECT_TRUE(printed.first().pageTexts(2).contains("第 3 页 共 3 页"));
}

TEST_P(PrintWindowTest, OnlyTheCurrentRecordOfAList) {
    // The trailing 1 is what makes 销售部 the record that rb2 prints below.
    const RowListDataSet rows({"部门代码", "部门名称"},
                              {{"01", "采购部"}, {"02", "销售部"}, {"03", "仓储部"}}, 1);
    TfrmPrint frm(db(), {"部门表", &rows, nullptr, {}, {}, {}, {}, {}, identity(), {}});
    frm.LoadStyles();
    child<QRadioButton>(frm, "rb2")->setChecked(true);
    // Run(PrintRun::Print) goes straight to the sink, with no print dialog.
    ASSERT_TRUE(frm.Run(PrintRun::Print));
    ASSERT_EQ(printed.size(), 1);
    const QStringList texts = printed.first().pageTexts(0);
    EXPECT_TRUE(texts.contains("销售部"));
    EXPECT_FALSE(texts.contains("采购部"));
    EXPECT_FALSE(texts.contains("仓储部"));
    // With rb1 checked again, every row is printed, not just the current one.
    child<QRadioButton>(frm, "rb1")->setChecked(true);
    ASSERT_TRUE(frm.Run(PrintRun::Print));
    EXPECT_TRUE(printed.last().pageTexts(0).contains("采购部"));
    EXPECT_TRUE(printed.last().pageTexts(0).contains("仓储部"));
}

TEST_P(PrintWindowTest, DesignedChangeIsSavedAndPrinted) {
    const RowListDataSet rows({"部门代码", "部门名称"}, {{"01", "采购部"}});
    TfrmPrint frm(db(), {"部门表", &rows, nullptr, {}, {}, {}, {}, {}, identity(), {}});
    frm.LoadStyles();
    int dialogs = 0;
    QPointF placed;
    // Run(PrintRun::Design) passes its designer dialog here instead of running it modally; a
    // failed ASSERT inside this lambda returns only from the lambda, so dialogs is checked after
    // Run.
    TfrmPrint::setDialogHook([&](QDialog* d) {
        ++dialogs;
        auto* designer = qobject_cast<TfrmPrintDesigner*>(d);
        ASSERT_NE(designer, nullptr);
        designer->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(designer));
        // The designer lists one field for each column of the data set, two here.
        EXPECT_EQ(child<QListWidget>(designer, "lstFields")->count(), 2);
        // A new text object in the page footer, typed into the property panel.
        designer->setCurrentBand(BandType::PageFooter);
        child<QAction>(designer, "actText")->trigger();
        ASSERT_EQ(designer->selectedObjects().size(), 1);
        const int id = designer->selectedObjects().first();
        child<QLineEdit>(designer, "edtText")->setText("仓库签收：__________");
        QTest::keyClick(child<QLineEdit>(designer, "edtText"), Qt::Key_Tab);
        EXPECT_EQ(designer->editor().tpl().object(id)->text, "仓库签收：__________");
        child<QDoubleSpinBox>(designer, "edtW")->setValue(60);
        // It landed where it covers none of the footer's texts.
        const QPointF start = designer->editor().tpl().object(id)->rect().topLeft();
        for (const PrintObject& other : designer->editor().tpl().band(BandType::PageFooter)->objects) {
            if (other.id == id) continue;
            // A 60 by 6 box at the start point must clear every other object in the page footer.
            EXPECT_FALSE(QRectF(start, QSizeF(60, 6)).intersects(other.rect())) << other.text.toStdString();
        }
        // Dragged 40 mm to the right and 1 mm down with the mouse.
        QGraphicsView* v = child<QGraphicsView>(designer, "canvas");
        // Millimetres are turned into pixels at the current zoom; the grab point 5 mm right and 2
        // mm down from the corner lies inside the object.
        const double k = designer->pxPerMm();
        const QPoint from = v->mapFromScene(designer->scenePos(BandType::PageFooter, start + QPointF(5, 2)));
        drag(v->viewport(), from, from + QPoint(int(std::lround(40 * k)), int(std::lround(1 * k))));
        QTest::qWait(20);
        const PrintObject* o = designer->editor().tpl().object(id);
        ASSERT_NE(o, nullptr);
        // The 0.51 tolerance covers rounding the drag distance to whole pixels.
        EXPECT_NEAR(o->x, start.x() + 40, 0.51);
        EXPECT_NEAR(o->y, start.y() + 1, 0.51);
        placed = QPointF(o->x, o->y);
        // Undo brings it back, redo moves it again.
        child<QAction>(designer, "actUndo")->trigger();
        EXPECT_NEAR(designer->editor().tpl().object(id)->x, start.x(), 1e-9);
        child<QAction>(designer, "actRedo")->trigger();
        EXPECT_NEAR(designer->editor().tpl().object(id)->x, placed.x(), 1e-9);
        keep(designer, "designer");
        child<QAction>(designer, "actSave")->trigger();
        EXPECT_TRUE(designer->saved());
        EXPECT_FALSE(designer->editor().modified());
        child<QAction>(designer, "actExit")->trigger();
        // Saving first means exit asks nothing, and the dialog ends Accepted.
        EXPECT_EQ(designer->result(), QDialog::Accepted);
    });
    ASSERT_TRUE(frm.Run(PrintRun::Design));
    EXPECT_EQ(dialogs, 1);
    // No question was asked, so nothing was left unsaved when the designer closed.
    EXPECT_TRUE(messages.questions.isEmpty());  // nothing unsaved on leaving

    // The next print, from a fresh window, shows the change where it was put.
    TfrmPrint again(db(), {"部门表", &rows, nullptr, {}, {}, {}, {}, {}, identity(), {}});
    again.LoadStyles();
    ASSERT_TRUE(again.Run(PrintRun::Print));
    ASSERT_EQ(printed.size(), 1);
    bool found = false;
    for (const PlacedItem& i : printed.first().pages.first().items) {
        if (i.text == "仓库签收：__________") {
            found = true;
            // The printed left edge is 15 plus the template x that the drag set, and the width
            // stays the 60 typed into the panel.
            EXPECT_NEAR(i.rect.left(), 15 + placed.x(), 1e-6);
            EXPECT_NEAR(i.rect.width(), 60, 1e-6);
            // The lowest text of the page footer: the band grew to hold it, down to the margin.
            EXPECT_NEAR(i.rect.bottom(), 297 - 12, 1e-6);
        }
    }
    EXPECT_TRUE(found);
}

TEST_P(PrintWindowTest, PreviewGoesToTheFirstTheLastAndATypedPage) {
    const RowListDataSet head = billHeader();
    // 150 bill lines give at least four pages, enough for the first, last and a typed page to
    // differ.
    const RowListDataSet lines = billLines(150);
    PrintSession bill(db(), {"入库单", &head, &lines, {}, {}, {}, {}, {}, identity(), {}});
    bill.loadStyles();
    ASSERT_TRUE(bill.loadTemplate());
    FontMeasurer fonts;
    const PrintDocument doc = bill.prepare(false, &fonts);
    const int pages = doc.pageCount();
    ASSERT_GE(pages, 4);
    TfrmPrintPreview preview(doc, "入库单");
    // Finds a button by its caption, mnemonic included; a missing one records a failure and
    // returns null.
    auto button = [&](const QString& text) {
        for (auto* b : preview.findChildren<QPushButton*>()) {
            if (b->text() == text) return b;
        }
        ADD_FAILURE() << text.toStdString();
        return static_cast<QPushButton*>(nullptr);
    };
    auto* box = preview.findChild<QSpinBox*>("pageBox");
    ASSERT_NE(box, nullptr);
    button("末页(&L)")->click();
    // page() counts from 0 while the spin box counts from 1, so the last page shows pages - 1 and
    // pages.
    EXPECT_EQ(preview.page(), pages - 1);
    EXPECT_EQ(box->value(), pages);
    EXPECT_FALSE(button("下一页(&N)")->isEnabled());
    // Typing 3 into the box jumps the preview to index 2.
    box->setValue(3);
    EXPECT_EQ(preview.page(), 2);
    button("首页(&F)")->click();
    EXPECT_EQ(preview.page(), 0);
    EXPECT_EQ(box->value(), 1);
    EXPECT_FALSE(button("上一页(&U)")->isEnabled());
}

TEST_P(PrintWindowTest, StyleEditorWindow) {
    TfrmPrintStyle frm(db(), "部门表");
    frm.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frm));
    EXPECT_EQ(child<QTableWidget>(frm, "grid")->rowCount(), 1);
    // While browsing, the detail panel and Save are disabled.
    EXPECT_FALSE(child<QWidget>(frm, "pnl2")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(frm, "btnSave")->isEnabled());
    QTest::mouseClick(child<QPushButton>(frm, "btnEdit"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(frm, "btnDel"), Qt::LeftButton);
    // Clicking Edit and Delete on the system style gives the same two refusals as the editor
    // model.
    EXPECT_EQ(messages.infos, (QStringList{"系统样式不能被修改！", "系统样式不能被删除！"}));

    QTest::mouseClick(child<QPushButton>(frm, "btnAdd"), Qt::LeftButton);
    // Adding enables the panel, locks the grid and Add, and puts focus in the name field.
    EXPECT_TRUE(child<QWidget>(frm, "pnl2")->isEnabled());
    EXPECT_FALSE(child<QTableWidget>(frm, "grid")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(frm, "btnAdd")->isEnabled());
    EXPECT_TRUE(child<QLineEdit>(frm, "edtName")->hasFocus());
    child<QLineEdit>(frm, "edtName")->setText("墙贴");
    keep(&frm, "printstyle");
    // Esc while adding asks; "no" stays.
    QTest::keyClick(&frm, Qt::Key_Escape);
    EXPECT_EQ(messages.questions, QStringList{"数据未保存确定要退出吗？"});
    EXPECT_TRUE(frm.isVisible());
    QTest::mouseClick(child<QPushButton>(frm, "btnSave"), Qt::LeftButton);
    EXPECT_EQ(child<QTableWidget>(frm, "grid")->rowCount(), 2);
    EXPECT_EQ(child<QTableWidget>(frm, "grid")->item(1, 0)->text(), "墙贴");
    EXPECT_TRUE(child<QPushButton>(frm, "btnAdd")->isEnabled());
    PrintStore store(db());
    // The new style is stored second, after the system style, with a copy of the system design.
    EXPECT_EQ(store.styles("部门表").at(1).name, "墙贴");
    EXPECT_EQ(store.design(store.styles("部门表").at(1).id), store.systemDesign("部门表"));
    QTest::mouseClick(child<QPushButton>(frm, "btnExit"), Qt::LeftButton);
    EXPECT_FALSE(frm.isVisible());
}

LANYI_INSTANTIATE_ENGINES(PrintWindowTest);

namespace {

// One MasterData band 20 high holding object 1 at x 10, y 2, size 30 by 6 with [COMPANY]; the grip
// test expects 10,2,40,8 from these numbers, and the click at (20,5) falls inside the object.
PrintTemplate designerFixture() {
    PrintTemplate t;
    t.title = QStringLiteral("部门表");
    Band& b = t.ensureBand(BandType::MasterData, 20);
    PrintObject o;
    o.id = 1;
    o.text = QStringLiteral("[COMPANY]");
    o.x = 10;
    o.y = 2;
    o.w = 30;
    o.h = 6;
    b.objects << o;
    return t;
}

// Maps a point in millimetres within the MasterData band to pixels in the canvas viewport.
QPoint onCanvas(TfrmPrintDesigner& d, QPointF mm) {
    return child<QGraphicsView>(d, "canvas")->mapFromScene(d.scenePos(BandType::MasterData, mm));
}

// Turns a millimetre offset into a pixel offset at the current zoom, rounded to whole pixels.
QPoint px(TfrmPrintDesigner& d, double dxMm, double dyMm) {
    return QPoint(int(std::lround(dxMm * d.pxPerMm())), int(std::lround(dyMm * d.pxPerMm())));
}

}  // namespace

// The tool bar's Alt keys: Alt+T adds a text, Alt+Z takes it back, Alt+Y
// brings it again.
TEST(PrintDesignerWindow, TheToolBarAnswersItsAltKeys) {
    // Waits for the window to be active, not just exposed, because Alt shortcuts are only
    // delivered to the active window.
    TfrmPrintDesigner d(designerFixture());
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    const auto objects = [&] {
        int n = 0;
        for (const Band& b : d.editor().tpl().bands) n += int(b.objects.size());
        return n;
    };
    // The key goes to the widget that has focus, or to the dialog when none has, as a real key
    // press would.
    const auto alt = [&](Qt::Key key) {
        QWidget* f = QApplication::focusWidget();
        QTest::keyClick(f ? f : static_cast<QWidget*>(&d), key, Qt::AltModifier);
    };
    ASSERT_EQ(objects(), 1);
    alt(Qt::Key_T);
    EXPECT_EQ(objects(), 2);
    alt(Qt::Key_Z);
    EXPECT_EQ(objects(), 1);
    alt(Qt::Key_Y);
    EXPECT_EQ(objects(), 2);
    // Every action of the bar has the key its caption shows.
    for (QAction* a : d.findChildren<QAction*>()) {
        // QKeySequence::mnemonic yields Alt plus the letter after & in the caption; actions with
        // no & are skipped.
        const QKeySequence key = QKeySequence::mnemonic(a->text());
        if (key.isEmpty()) continue;
        EXPECT_TRUE(a->shortcuts().contains(key)) << a->text().toStdString();
    }
}

// The designer as its user drives it: opens maximised, lists its placeholders
// by name, places a new object on free ground, resizes with the grips, moves
// and resizes in fine steps from the keyboard, and zooms.
TEST(PrintDesignerWindow, MouseGripsArrowKeysZoomAndNamedPlaceholders) {
    TfrmPrintDesigner d(designerFixture());
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    // The designer opens maximised.
    EXPECT_TRUE(d.windowState() & Qt::WindowMaximized);
    const auto obj = [&](int id) { return d.editor().tpl().object(id)->rect(); };

    // Placeholders: names in the list, codes in the template.
    QListWidgetItem* page = nullptr;
    for (int i = 0; i < child<QListWidget>(d, "lstVariables")->count(); ++i) {
        QListWidgetItem* it = child<QListWidget>(d, "lstVariables")->item(i);
        // No letter A–Z may appear in a list entry, so each placeholder is shown by name, never by
        // code.
        EXPECT_FALSE(it->text().contains(QRegularExpression("[A-Za-z]"))) << it->text().toStdString();
        if (it->text() == QStringLiteral("页码")) page = it;
    }
    ASSERT_NE(page, nullptr);
    child<QListWidget>(d, "lstVariables")->setCurrentItem(page);
    child<QListWidget>(d, "lstVariables")->setFocus();
    // Return on 页码 adds a text object holding the code [PAGE], placed clear of object 1.
    QTest::keyClick(child<QListWidget>(d, "lstVariables"), Qt::Key_Return);
    ASSERT_EQ(d.selectedObjects().size(), 1);
    const int added = d.selectedObjects().first();
    EXPECT_EQ(d.editor().tpl().object(added)->text, "[PAGE]");
    EXPECT_FALSE(obj(added).intersects(obj(1)));

    // Click the first object: eight grips appear around it.
    QTest::mouseClick(child<QGraphicsView>(d, "canvas")->viewport(), Qt::LeftButton, {},
                      onCanvas(d, {20, 5}));
    ASSERT_EQ(d.selectedObjects(), QList<int>{1});
    QList<QPointF> grips = d.handlePositions();
    ASSERT_EQ(grips.size(), 8);
    // The bottom right grip pulled 10 mm right and 2 mm down; the object does not move.
    QPoint from = child<QGraphicsView>(d, "canvas")->mapFromScene(grips[int(Handle::BottomRight)]);
    drag(child<QGraphicsView>(d, "canvas")->viewport(), from, from + px(d, 10, 2));
    QTest::qWait(20);
    // The bottom-right grip changes only width and height: 30×6 becomes 40×8 while x and y stay 10
    // and 2.
    EXPECT_EQ(obj(1), QRectF(10, 2, 40, 8));
    // The left grip pulled 5 mm left: the right edge stays.
    grips = d.handlePositions();
    ASSERT_EQ(grips.size(), 8);
    from = child<QGraphicsView>(d, "canvas")->mapFromScene(grips[int(Handle::Left)]);
    drag(child<QGraphicsView>(d, "canvas")->viewport(), from, from + px(d, -5, 0));
    QTest::qWait(20);
    // The left grip moves x from 10 to 5 and widens 40 to 45, so the right edge stays at 50.
    EXPECT_EQ(obj(1), QRectF(5, 2, 45, 8));

    // Arrow keys move one step, Shift+arrow resizes by one; at the edge nothing moves.
    child<QGraphicsView>(d, "canvas")->setFocus();
    const double s = TemplateEditor::kStep;
    // Each row is the rectangle expected after that key: plain arrows move by kStep, Shift+arrows
    // change width or height by kStep.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        QRectF want;
    } keys[] = {
        {Qt::Key_Right, {}, {5 + s, 2, 45, 8}},
        {Qt::Key_Down, {}, {5 + s, 2 + s, 45, 8}},
        {Qt::Key_Right, Qt::ShiftModifier, {5 + s, 2 + s, 45 + s, 8}},
        {Qt::Key_Up, Qt::ShiftModifier, {5 + s, 2 + s, 45 + s, 8 - s}},
        {Qt::Key_Left, {}, {5, 2 + s, 45 + s, 8 - s}},
    };
    for (const auto& k : keys) {
        QTest::keyClick(child<QGraphicsView>(d, "canvas"), k.key, k.mods);
        EXPECT_EQ(obj(1), k.want) << k.key;
    }
    // Twenty Left presses from x = 5 end at 0: the move stops at the band's left edge and the
    // object stays selected.
    for (int i = 0; i < 20; ++i) QTest::keyClick(child<QGraphicsView>(d, "canvas"), Qt::Key_Left);
    EXPECT_EQ(obj(1).left(), 0);
    EXPECT_EQ(d.selectedObjects(), QList<int>{1});

    // Zoom: the box, Ctrl+wheel, and the limits; a drag still moves by millimetres.
    const double k100 = d.pxPerMm();
    child<QComboBox>(d, "zoom")->setCurrentIndex(child<QComboBox>(d, "zoom")->findText("200%"));
    EXPECT_DOUBLE_EQ(d.pxPerMm(), 2 * k100);
    const auto wheel = [&](int delta) {
        const QPointF at = child<QGraphicsView>(d, "canvas")->viewport()->rect().center();
        QWheelEvent e(at, child<QGraphicsView>(d, "canvas")->viewport()->mapToGlobal(at), {}, {0, delta},
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(child<QGraphicsView>(d, "canvas")->viewport(), &e);
    };
    // At 200% a wheel step up stays at 200; a step down gives 150, and the zoom box follows.
    wheel(120);
    EXPECT_EQ(d.zoom(), 200);
    wheel(-120);
    EXPECT_EQ(d.zoom(), 150);
    EXPECT_EQ(child<QComboBox>(d, "zoom")->currentText(), "150%");
    // 10 is raised to the lower limit of 50, which halves the 100% scale.
    d.setZoom(10);
    EXPECT_EQ(d.zoom(), 50);
    EXPECT_DOUBLE_EQ(d.pxPerMm(), k100 / 2);
    d.setZoom(200);
    const QRectF before = obj(1);
    from = onCanvas(d, before.center());
    drag(child<QGraphicsView>(d, "canvas")->viewport(), from, from + px(d, 20, 0));
    QTest::qWait(20);
    // At 200% the same 20 mm drag covers twice the pixels and still moves the object 20 mm.
    EXPECT_NEAR(obj(1).left(), before.left() + 20, 0.51);
    shot(&d, "printdesigner");
    // Marks the template saved so closing the designer asks no question.
    d.editor().markSaved();  // leave without the save question
}

// The content box of a text object shows the names the canvas shows and takes
// names or codes; other changes in the panel leave the text's meaning alone.
TEST(PrintDesignerWindow, ContentBoxShowsAndTakesPlaceholderNames) {
    PrintTemplate t = designerFixture();
    PrintObject field = *t.object(1);
    field.id = 2;
    field.y = 10;
    // Kept exactly as typed because it is not one of the codes, even though its text shares a
    // placeholder's name.
    field.text = QStringLiteral("开单日期：[日期]");  // a bare field that shares a placeholder's name
    t.band(BandType::MasterData)->objects << field;
    TfrmPrintDesigner d(t);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));

    d.selectObject(1);
    // Object 1 stores [COMPANY], but the box shows its name.
    EXPECT_EQ(child<QLineEdit>(d, "edtText")->text(), "[公司名称]");
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"[COMPANY]·[打印人]", "[COMPANY]·[USER]"},
        {"[主表.单号] [未知名称]", "[master.单号] [未知名称]"},
        {"第 [页码] 页 共 [总页数] 页 [日期时间]", "第 [PAGE] 页 共 [PAGES] 页 [NOW]"},
    };
    for (const auto& c : cases) {
        child<QLineEdit>(d, "edtText")->setFocus();
        child<QLineEdit>(d, "edtText")->setText(QString::fromUtf8(c.typed));
        QTest::keyClick(child<QLineEdit>(d, "edtText"), Qt::Key_Tab);
        EXPECT_EQ(d.editor().tpl().object(1)->text, QString::fromUtf8(c.stored)) << c.typed;
        EXPECT_EQ(child<QLineEdit>(d, "edtText")->text(), displayText(QString::fromUtf8(c.stored)))
            << c.typed;
        EXPECT_FALSE(child<QLineEdit>(d, "edtText")->text().contains(QRegularExpression("PAGE|USER|master")))
            << c.typed;
    }
    d.selectObject(1);
    shot(&d, "printdesigner-content");

    // Making the field's text bold keeps it the field, not today's date.
    d.selectObject(2);
    EXPECT_EQ(child<QLineEdit>(d, "edtText")->text(), "开单日期：[日期]");
    // Toggling bold rewrites the object's font only; the field's text must not be turned into the
    // date placeholder.
    child<QCheckBox>(d, "chkBold")->click();
    EXPECT_TRUE(d.editor().tpl().object(2)->font.bold);
    EXPECT_EQ(d.editor().tpl().object(2)->text, "开单日期：[日期]");
    d.editor().markSaved();
}
