// Product labels: the bar code (EAN-13 and UPC-A only for a valid number,
// else Code 128; quiet zones; the module fitted to the box), the label sheet (columns, copies, rows and
// pages), the category's system style in every set, the product list's 打印标签 and `lanyi-cli labels`
// writing a PDF.

#include <QDoubleSpinBox>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "app/gfx_clipdf.h"
#include "data/session.h"
#include "masterdata/gui_masterdata.h"
#include "masterdata/productlabels.h"
#include "printfixture.h"
#include "printing/barcode.h"
#include "printing/frmprint.h"
#include "printing/frmprintdesigner.h"
#include "printing/gfx_printrender.h"
#include "printing/printengine.h"
#include "printing/printstore.h"
#include "printing/systemtemplates.h"
#include "support/cliargs.h"
#include "support/modal.h"
#include "support/shots.h"
#include "support/widgets.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

// In the order the page draws them (-raw): the bar codes' digits come after
// the labels' texts, each code's digits together.
QString pdfWords(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return QStringLiteral("<pdftotext failed>");
    return QString::fromUtf8(p.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s")));
}

QString joinedTexts(const BarcodeDrawing& d) {
    QString s;
    for (const BarcodeDrawing::Text& t : d.texts) s += t.text;
    return s.remove(' ');
}

}  // namespace

TEST(Barcode, SymbologyByTheDataAndItsQuietZonesBesideTheBars) {
    using S = BarcodeDrawing::Symbology;
    const struct {
        const char* data;
        S symbology;
        double left, right;  // quiet zones, modules
    } cases[] = {
        {"6901234567892", S::Ean13, 11, 7},      // check digit 2
        {"4006381333931", S::Ean13, 11, 7},      // check digit 1
        {"012345678905", S::UpcA, 9, 9},         // UPC check digit 5
        {"6901234567893", S::Code128, 10, 10},   // wrong check digit
        {"012345678904", S::Code128, 10, 10},    // wrong UPC check digit
        {"690123456789", S::Code128, 10, 10},    // twelve digits, not UPC-A
        {"69012345678920", S::Code128, 10, 10},  // fourteen digits
        {"A901234567892", S::Code128, 10, 10},   // a letter
        {"HP-0001", S::Code128, 10, 10},         // a shop's own code
        {"t-abc/01", S::Code128, 10, 10},        // lower case
    };
    for (const auto& c : cases) {
        const QString data = QString::fromLatin1(c.data);
        EXPECT_EQ(isValidEan13(data), c.symbology == S::Ean13) << c.data;
        EXPECT_EQ(isValidUpcA(data), c.symbology == S::UpcA) << c.data;
        const BarcodeDrawing d = drawBarcode(" " + data + " ");
        ASSERT_TRUE(d.ok()) << c.data << d.error.toStdString();
        EXPECT_EQ(d.symbology, c.symbology) << c.data;
        EXPECT_EQ(d.data, data);
        EXPECT_EQ(joinedTexts(d), data) << c.data;  // the digits printed under the bars
        if (c.symbology != S::Code128) {
            // Two guard bars at each end and in the middle, two bars a digit,
            // 95 modules.
            EXPECT_EQ(d.bars.size(), 30) << c.data;
        }
        // The quiet zones: nothing but white from the edge of the drawing to the bars.
        double first = d.size.width(), last = 0;
        for (const QRectF& b : d.bars) {
            first = std::min(first, b.left());
            last = std::max(last, b.right());
            EXPECT_TRUE(QRectF(QPointF(0, 0), d.size).contains(b)) << c.data;
        }
        EXPECT_DOUBLE_EQ(first, c.left) << c.data;
        EXPECT_DOUBLE_EQ(d.size.width() - last, c.right) << c.data;
        EXPECT_EQ(d.quietLeft, c.left);
        EXPECT_EQ(d.quietRight, c.right);
    }
    // The same digits with a wrong check digit are another symbol altogether.
    EXPECT_NE(drawBarcode("6901234567892").bars, drawBarcode("6901234567893").bars);
    EXPECT_EQ(drawBarcode("  ").error, "没有条码");
    // Code 128 holds ASCII only; a scanner could not give anything else back.
    EXPECT_EQ(drawBarcode(QStringLiteral("毛巾")).error, "条码“毛巾”含有条码不能表示的字符“毛”");
    EXPECT_EQ(drawBarcode(QStringLiteral("Café")).error, "条码“Café”含有条码不能表示的字符“é”");
    EXPECT_FALSE(drawBarcode(QStringLiteral("A\tB")).ok());
}

TEST(Barcode, TheModuleShrinksToTheBoxButNotBelowWhatA300DpiPrinterDraws) {
    const BarcodeDrawing ean = drawBarcode("6901234567892");  // 113 modules with its quiet zones
    ASSERT_DOUBLE_EQ(ean.size.width(), 113);
    // Wide box: the module stops at its widest, centred (or as aligned).
    BarcodePlacement p = placeBarcode(ean, QRectF(10, 5, 100, 20));
    ASSERT_TRUE(p.ok());
    EXPECT_DOUBLE_EQ(p.module, kMaxModuleMm);
    EXPECT_DOUBLE_EQ(p.area.width(), 113 * kMaxModuleMm);
    EXPECT_DOUBLE_EQ(p.area.center().x(), 60);
    EXPECT_DOUBLE_EQ(p.bars.left(), p.area.left() + 11 * kMaxModuleMm);
    EXPECT_DOUBLE_EQ(p.bars.width(), 95 * kMaxModuleMm);
    EXPECT_DOUBLE_EQ(placeBarcode(ean, QRectF(10, 5, 100, 20), Qt::AlignLeft).area.left(), 10);
    EXPECT_DOUBLE_EQ(placeBarcode(ean, QRectF(10, 5, 100, 20), Qt::AlignRight).area.right(), 110);
    // Narrower: the module shrinks, the quiet zones stay inside the box.
    p = placeBarcode(ean, QRectF(0, 0, 40, 20));
    ASSERT_TRUE(p.ok());
    EXPECT_DOUBLE_EQ(p.module, 40.0 / 113);
    EXPECT_EQ(p.area, QRectF(0, 0, 40, 20));
    // At the narrowest module it still fits; a hair less and it is refused.
    EXPECT_TRUE(placeBarcode(ean, QRectF(0, 0, 113 * kMinModuleMm, 20)).ok());
    p = placeBarcode(ean, QRectF(0, 0, 113 * kMinModuleMm - 0.1, 20));
    EXPECT_FALSE(p.ok());
    EXPECT_EQ(p.error, "条码“6901234567892”太长：条码框宽 28.6 mm，至少需要 28.7 mm");
    EXPECT_EQ(placeBarcode(drawBarcode("毛巾"), QRectF(0, 0, 100, 20)).error,
              "条码“毛巾”含有条码不能表示的字符“毛”");
}

TEST(LabelSheet, ColumnsCopiesRowsAndPages) {
    PrintTemplate t;
    t.page.left = t.page.right = 10;
    t.page.top = t.page.bottom = 10;
    t.page.labelColumns = 3;
    t.page.labelWidth = 60;
    t.page.labelGapX = 3;
    t.page.labelGapY = 3;
    t.page.labelCopies = 2;
    Band& b = t.ensureBand(BandType::MasterData, 30);
    PrintObject name;
    name.id = 1;
    name.w = 50;
    name.text = "[货品名称]";
    PrintObject code;
    code.id = 2;
    code.kind = ObjectKind::Barcode;
    code.y = 8;
    code.w = 50;
    code.h = 20;
    code.text = "[条形码]";
    b.objects << name << code;

    // The template keeps its sheet; one without keeps none.
    const auto back = PrintTemplate::fromJson(t.toJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, t);
    EXPECT_FALSE(PrintTemplate::fromJson(PrintTemplate().toJson())->page.labels());

    QList<QVariantList> rows;
    for (int i = 1; i <= 13; ++i)
        rows << QVariantList{QStringLiteral("货品%1").arg(i), QStringLiteral("C%1").arg(i)};
    const RowListDataSet data({"货品名称", "条形码"}, rows);
    const PrintDocument doc = PrintEngine(t, &data, nullptr).run();
    // 26 labels, three a row, 33 mm a row: eight rows (24 labels) on the first page.
    ASSERT_EQ(doc.pageCount(), 2);
    QList<const PlacedItem*> codes;
    for (const LaidOutPage& p : doc.pages) {
        for (const PlacedItem& it : p.items) {
            if (it.kind == ObjectKind::Barcode) codes << &it;
        }
    }
    ASSERT_EQ(codes.size(), 26);
    EXPECT_EQ(doc.pages[0].items.size(), 48);
    for (int i = 0; i < 26; ++i) {
        const int onPage = i % 24;
        EXPECT_EQ(codes[i]->text, QStringLiteral("C%1").arg(i / 2 + 1)) << i;  // each twice, side by side
        EXPECT_DOUBLE_EQ(codes[i]->rect.x(), 10 + (onPage % 3) * 63.0) << i;
        EXPECT_DOUBLE_EQ(codes[i]->rect.y(), 10 + (onPage / 3) * 33.0 + 8) << i;
    }
    // Without a label width the columns share the content width out.
    t.page.labelWidth = 0;
    t.page.labelCopies = 1;
    const PrintDocument shared = PrintEngine(t, &data, nullptr).run();
    EXPECT_DOUBLE_EQ(shared.pages[0].items[2].rect.x(), 10 + (190 - 6) / 3.0 + 3);
}

TEST(LabelDesigner, PageSetupEditsTheSheetAndTheBarcodeObjectTakesAField) {
    TfrmPrintDesigner d(buildLabelTemplate());
    d.resize(1366, 768);
    d.show();
    shot(&d, "label-designer");
    whenModal([](QDialog* dlg) {
        const QList<QSpinBox*> counts = dlg->findChildren<QSpinBox*>();
        ASSERT_EQ(counts.size(), 2);  // labels a row, copies of a record
        EXPECT_EQ(counts[0]->value(), 3);
        counts[0]->setValue(2);
        counts[1]->setValue(4);
        shot(dlg, "label-page-setup");
        dlg->accept();
    });
    child<QAction>(d, "actPage")->trigger();
    EXPECT_EQ(d.editor().tpl().page.labelColumns, 2);
    EXPECT_EQ(d.editor().tpl().page.labelCopies, 4);
    EXPECT_EQ(d.editor().tpl().page.labelWidth, 62);

    d.setCurrentBand(BandType::MasterData);
    child<QAction>(d, "actBarcode")->trigger();
    ASSERT_EQ(d.selectedObjects().size(), 1);
    const PrintObject* o = d.editor().tpl().object(d.selectedObjects().first());
    ASSERT_TRUE(o);
    EXPECT_EQ(o->kind, ObjectKind::Barcode);
    EXPECT_EQ(o->text, "[条形码]");
    EXPECT_TRUE(child<QLineEdit>(d, "edtText")->isEnabled());
    d.editor().undo();
    d.editor().undo();
    EXPECT_EQ(d.editor().tpl(), buildLabelTemplate());
}

TEST(LabelDesigner, TheBarCodeShowsItsQuietZonesAndSaysWhichCodesCannotPrint) {
    const PrintTemplate t = buildLabelTemplate();
    const PrintObject* code = nullptr;
    for (const PrintObject& o : t.band(BandType::MasterData)->objects) {
        if (o.kind == ObjectKind::Barcode) code = &o;
    }
    ASSERT_TRUE(code);
    const RowListDataSet data({"货品名称", "货品编号", "条形码"},
                              {{"毛巾", "1001", "6901234567892"}, {"茶叶", "1002", "毛巾01"}});
    TfrmPrintDesigner d(t);
    d.resize(1366, 768);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    auto* note = child<QLabel>(d, "lblBarcodeProblems");
    EXPECT_FALSE(note->isVisible());  // no data yet, and the field names no code of its own
    d.setPreviewer([&](const PrintTemplate& tpl) { return PrintEngine(tpl, &data, nullptr).run(); });
    const QString chinese = "条码“毛巾01”含有条码不能表示的字符“毛”";
    EXPECT_EQ(d.barcodeProblems(), QStringList{chinese});
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(note->text().contains(chinese)) << note->text().toStdString();
    shot(&d, "label-designer-problems");

    // The sample EAN-13 fills the box: its left quiet zone (11 of 113
    // modules) is shaded on the canvas, white on paper.
    const QPointF inQuiet(code->x + code->w * 5.5 / 113, code->y + code->h / 2);
    QImage canvas(1, 1, QImage::Format_RGB32);
    {
        QPainter p(&canvas);
        const QPointF at = d.scenePos(BandType::MasterData, inQuiet);
        child<QGraphicsView>(d, "canvas")->scene()->render(&p, QRectF(0, 0, 1, 1), QRectF(at, QSizeF(1, 1)));
    }
    const QColor shade = canvas.pixelColor(0, 0);
    EXPECT_GT(shade.red() - shade.blue(), 15) << shade.name().toStdString();
    const PrintDocument printed = PrintEngine(t, &data, nullptr).run();
    const QImage page = renderPageImage(printed, 0, 300);
    const QPointF onPage = (QPointF(t.page.left, t.page.top) + inQuiet) * 300 / 25.4;
    EXPECT_EQ(page.pixelColor(onPage.toPoint()), QColor(Qt::white));

    // Too narrow a box for the sample and for the data: each code says so.
    d.selectObject(code->id);
    child<QDoubleSpinBox>(d, "edtW")->setValue(20);
    ASSERT_EQ(d.editor().tpl().object(code->id)->w, 20);
    EXPECT_EQ(d.barcodeProblems(),
              QStringList({"条码“6901234567892”太长：条码框宽 20.0 mm，至少需要 28.7 mm", chinese}));
    child<QAction>(d, "actUndo")->trigger();
    EXPECT_EQ(d.barcodeProblems(), QStringList{chinese});

    // A code of the template's own is checked without data.
    PrintTemplate own = t;
    own.band(BandType::MasterData)->objects.last().text = QStringLiteral("茶叶");
    TfrmPrintDesigner literal(own);
    literal.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&literal));
    EXPECT_EQ(literal.barcodeProblems(), QStringList{"条码“茶叶”含有条码不能表示的字符“茶”"});
    literal.selectObject(own.band(BandType::MasterData)->objects.last().id);
    child<QLineEdit>(literal, "edtText")->setFocus();
    child<QLineEdit>(literal, "edtText")->setText("A-07");
    QTest::keyClick(child<QLineEdit>(literal, "edtText"), Qt::Key_Tab);
    ASSERT_EQ(literal.editor().tpl().band(BandType::MasterData)->objects.last().text, "A-07");
    EXPECT_TRUE(literal.barcodeProblems().isEmpty());
    EXPECT_FALSE(child<QLabel>(literal, "lblBarcodeProblems")->isVisible());
}

class LabelBooks : public PrintDbTest {
protected:
    void SetUp() override {
        PrintDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const char* products[][5] = {{"1001", "毛巾", "条", "10", "6901234567892"},
                                     {"1002", "肥皂", "块", "3.5", "HP-1002"},
                                     {"1003", "牙刷", "支", "4.8", ""}};
        for (const auto& p : products) {
            db().execute(
                "INSERT INTO 货品表 (货品编号, 货品名称, 单位, 零售价, 条形码) VALUES (?, ?, ?, ?, ?)",
                {p[0], p[1], p[2], QString::fromLatin1(p[3]).toDouble(), p[4]});
        }
    }
    qint64 idOf(const QString& code) {
        return db().scalar("SELECT ID FROM 货品表 WHERE 货品编号 = ?", {code}).toLongLong();
    }
};

TEST_P(LabelBooks, RowsInTheOrderAskedAndTheSystemStyleOfEverySet) {
    QStringList missing;
    const QList<QSqlRecord> rows = productLabelRowsByCode(db(), {"1002", "nope", "1001"}, &missing);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value("货品名称").toString(), "肥皂");
    EXPECT_EQ(rows[1].value("条形码").toString(), "6901234567892");
    EXPECT_DOUBLE_EQ(rows[1].value("零售价").toDouble(), 10);
    EXPECT_EQ(missing, QStringList{"nope"});
    const QList<QSqlRecord> byId = productLabelRows(db(), {idOf("1003"), idOf("1001")});
    ASSERT_EQ(byId.size(), 2);
    EXPECT_EQ(byId[0].value("货品编号").toString(), "1003");
    // Without a bar code of its own, the label's is the product's code.
    EXPECT_EQ(byId[0].value("条形码").toString(), "1003");
    EXPECT_EQ(byId[1].value("条形码").toString(), "6901234567892");

    // A new set has the label style; a set from before it gets the same one,
    // not a list of products.
    PrintStore store(db());
    ASSERT_EQ(store.styles(kProductLabelCategory).size(), 1);
    for (const PrintStyle& s : store.styles(kProductLabelCategory)) store.deleteStyle(s.id);
    const RecordDataSet data(byId);
    PrintSession ps(db(), {kProductLabelCategory, &data, nullptr, {}, {}, {}, {}, {}, identity(), {}});
    ps.loadStyles();
    ASSERT_TRUE(ps.loadTemplate());
    EXPECT_EQ(ps.currentTemplate(), buildLabelTemplate());
    const PrintDocument doc = ps.prepare(false);
    const QStringList texts = doc.pageTexts(0);
    EXPECT_TRUE(texts.contains("牙刷")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("￥10.00")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("1001  条")) << texts.join('|').toStdString();
}

TEST_P(LabelBooks, TheProductListPrintsTheSelectedProducts) {
    TfrmListProduct list(session(), ListMode::Browse);
    list.resize(1366, 768);
    list.show();
    ASSERT_TRUE(child<QPushButton>(list, "btnLabels"));
    list.grid()->selectRow(0);
    list.grid()->selectionModel()->select(list.model().index(2, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(list.selectedProducts(), (QList<qint64>{idOf("1001"), idOf("1003")}));
    shot(&list, "product-list-labels");

    QStringList printed;
    PrintDocument previewed;
    whenModal([&](QDialog* d) {
        auto* frm = qobject_cast<TfrmPrint*>(d);
        ASSERT_TRUE(frm);
        EXPECT_EQ(frm->session().request().category, kProductLabelCategory);
        shot(frm, "label-print");
        ASSERT_TRUE(frm->session().loadTemplate());
        previewed = frm->session().prepare(false);
        frm->reject();
    });
    child<QPushButton>(list, "btnLabels")->click();
    if (!qEnvironmentVariable("LANYI_SHOTS").isEmpty())
        renderPageImage(previewed, 0, 96)
            .save(QDir(qEnvironmentVariable("LANYI_SHOTS")).filePath("label-page.png"));
    const QStringList texts = previewed.pageTexts(0);
    EXPECT_TRUE(texts.contains("毛巾"));
    EXPECT_TRUE(texts.contains("牙刷"));
    EXPECT_FALSE(texts.contains("肥皂"));
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 系统日志 WHERE 操作 = '打印标签'").toInt(), 1);
}

LANYI_INSTANTIATE_ENGINES(LabelBooks);

class LabelsCli : public CliBooksTest {};

TEST_P(LabelsCli, CodesToAPdfOfLabels) {
    installCliPdfOutput();
    auto books = cli->openBooks();
    books->exec(
        "INSERT INTO 货品表 (货品编号, 货品名称, 单位, 零售价, 条形码) VALUES ('1001', '毛巾', '条', 10, "
        "'6901234567892')");
    books->exec(
        "INSERT INTO 货品表 (货品编号, 货品名称, 单位, 零售价, 条形码) VALUES ('1002', '肥皂', '块', 3.5, "
        "'HP-1002')");
    QTemporaryDir dir;
    const QString pdf = dir.filePath("labels.pdf");
    QString out;
    EXPECT_EQ(cli->onBooks({"labels", "1001", "9999", "--pdf", pdf}, &out), 1);
    EXPECT_TRUE(out.contains("货品编号不存在：9999")) << out.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(cli->onBooks({"labels", "1001"}, &out), 2);
    ASSERT_EQ(cli->onBooks({"labels", "1002", "1001", "--pdf", pdf}, &out), 0) << out.toStdString();
    const QString text = pdfWords(pdf);
    for (const char* w : {"毛巾", "肥皂", "￥10.00", "￥3.50", "1001条", "6901234567892", "HP-1002"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(w))) << w << "\n" << text.toStdString();
    EXPECT_LT(text.indexOf("肥皂"), text.indexOf("毛巾"));  // in the order named
    if (!qEnvironmentVariable("LANYI_SHOTS").isEmpty())
        QFile::copy(pdf, QDir(qEnvironmentVariable("LANYI_SHOTS")).filePath("labels.pdf"));
}

LANYI_INSTANTIATE_ENGINES(LabelsCli);
