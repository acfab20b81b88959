// Product labels: the bar code (EAN-13 only for a valid EAN-13 number, else
// Code 128), the label sheet (columns, copies, rows and pages), the
// category's system style in every set, the product list's 打印标签 and
// `lanyi-cli labels` writing a PDF.

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>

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

QString pdfWords(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return QStringLiteral("<pdftotext failed>");
    return QString::fromUtf8(p.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s")));
}

QString joinedTexts(const BarcodeDrawing& d) {
    QString s;
    for (const BarcodeDrawing::Text& t : d.texts) s += t.text;
    return s.remove(' ');
}

}  // namespace

TEST(Barcode, Ean13OnlyForAValidCheckDigitElseCode128) {
    using S = BarcodeDrawing::Symbology;
    const struct {
        const char* data;
        bool ean;
        S symbology;
    } cases[] = {
        {"6901234567892", true, S::Ean13},      // check digit 2
        {"4006381333931", true, S::Ean13},      // check digit 1
        {"6901234567893", false, S::Code128},   // wrong check digit
        {"690123456789", false, S::Code128},    // twelve digits
        {"69012345678920", false, S::Code128},  // fourteen digits
        {"A901234567892", false, S::Code128},   // a letter
        {"HP-0001", false, S::Code128},         // a shop's own code
    };
    for (const auto& c : cases) {
        const QString data = QString::fromLatin1(c.data);
        EXPECT_EQ(isValidEan13(data), c.ean) << c.data;
        const BarcodeDrawing d = drawBarcode(data);
        ASSERT_TRUE(d.ok()) << c.data << d.error.toStdString();
        EXPECT_EQ(d.symbology, c.symbology) << c.data;
        EXPECT_EQ(joinedTexts(d), data) << c.data;  // the digits printed under the bars
        if (c.symbology == S::Ean13) {
            // Two guard bars at each end and in the middle, two bars a digit.
            EXPECT_EQ(d.bars.size(), 30) << c.data;
        }
        for (const QRectF& b : d.bars) {
            EXPECT_TRUE(QRectF(QPointF(0, 0), d.size).contains(b)) << c.data;
        }
    }
    // The same digits with a wrong check digit are another symbol altogether.
    EXPECT_NE(drawBarcode("6901234567892").bars, drawBarcode("6901234567893").bars);
    EXPECT_FALSE(drawBarcode("").ok());
    EXPECT_FALSE(drawBarcode(QStringLiteral("毛巾")).ok());  // Code 128 holds no Chinese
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
