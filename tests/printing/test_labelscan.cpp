// Labels read by a scanner that is not ours: `lanyi-cli labels` writes the
// PDF through the set's label style, pdftoppm renders each label at 300 dpi,
// cut out where the style's sheet puts it, and zbarimg (zbar-tools) decodes
// it. Every label must give back its product's bar code, or its code when it
// has none, in the symbology chosen for it; a code no symbology holds is
// reported and its label printed without bars.

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>

#include "app/gfx_clipdf.h"
#include "data/database.h"
#include "printing/printstore.h"
#include "printing/printtemplate.h"
#include "printing/systemtemplates.h"
#include "support/cliargs.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

// Where label i lies on the first page (mm), as the sheet of the template
// places them: across, then down.
QRectF labelRect(const PrintTemplate& t, int i) {
    const PageSetup& pg = t.page;
    const double width = pg.labelWidth > 0
                             ? pg.labelWidth
                             : (t.contentWidth() - pg.labelGapX * (pg.labelColumns - 1)) / pg.labelColumns;
    const double height = t.band(BandType::MasterData)->height;
    const int column = i % pg.labelColumns, row = i / pg.labelColumns;
    return {pg.left + column * (width + pg.labelGapX), pg.top + row * (height + pg.labelGapY), width, height};
}

int labelsOnFirstPage(const PrintTemplate& t) {
    const double height = t.band(BandType::MasterData)->height;
    const int rows = int((t.page.pageHeight() - t.page.top - t.page.bottom + t.page.labelGapY) /
                         (height + t.page.labelGapY));
    return rows * t.page.labelColumns;
}

struct Scan {
    int code = -1;        // zbarimg: 0 found, 4 nothing found
    QStringList symbols;  // "TYPE:data"
};

// The rectangle of the PDF's first page rendered at 300 dpi by pdftoppm,
// then read by zbarimg. UPC-A reported as such, not as the EAN-13 it also is.
Scan scanLabel(const QString& pdf, const QRectF& mm, const QString& png) {
    const auto px = [](double v) { return QString::number(int(std::lround(v * 300 / 25.4))); };
    QProcess render;
    render.start("pdftoppm", {"-r", "300", "-f", "1", "-l", "1", "-x", px(mm.x()), "-y", px(mm.y()), "-W",
                              px(mm.width()), "-H", px(mm.height()), "-png", "-singlefile", pdf, png});
    if (!render.waitForFinished(60000) || render.exitCode() != 0) return {};
    QProcess zbar;
    zbar.start("zbarimg", {"--nodbus", "-q", "-Supca.enable", png + ".png"});
    if (!zbar.waitForFinished(60000)) return {};
    Scan s;
    s.code = zbar.exitCode();
    s.symbols = QString::fromUtf8(zbar.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    return s;
}

class LabelScan : public CliBooksTest {
protected:
    void SetUp() override {
        CliBooksTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        for (const char* tool : {"pdftoppm", "zbarimg"}) {
            ASSERT_FALSE(QStandardPaths::findExecutable(tool).isEmpty())
                << tool << " is missing: scripts/deps.sh installs it";
        }
        installCliPdfOutput();
    }
    void addProduct(const QString& code, const QString& name, const QVariant& barcode) {
        cli->openBooks()->execute(
            "INSERT INTO 货品表 (货品编号, 货品名称, 单位, 零售价, 条形码, 停用, 排序) VALUES (?, ?, '个', "
            "5, ?, 0, 1)",
            {code, name, barcode});
    }
    // The style `labels` prints through: the last of 货品标签.
    PrintTemplate labelStyle() {
        auto db = cli->openBooks();
        PrintStore store(*db);
        const QList<PrintStyle> styles = store.styles(kProductLabelCategory);
        if (styles.isEmpty()) return {};
        return PrintTemplate::fromJson(store.design(styles.last().id)).value_or(PrintTemplate());
    }
    QTemporaryDir dir;
};

TEST_P(LabelScan, EveryLabelOfTheSystemStyleScansAsItsCodeAndACodeNoSymbologyHoldsIsReported) {
    const struct {
        const char* code;
        const char* barcode;  // nullptr: none at all
        const char* scanned;  // what zbarimg reads; nullptr: no bar code on the label
    } cases[] = {
        {"P01", "6901234567892", "EAN-13:6901234567892"},                  // a valid EAN-13
        {"P02", "6901234567893", "CODE-128:6901234567893"},                // a wrong check digit: not EAN-13
        {"P03", "012345678905", "UPC-A:012345678905"},                     // a valid UPC-A
        {"P04", "690123456789", "CODE-128:690123456789"},                  // twelve digits, not UPC-A
        {"P05", "7", "CODE-128:7"},                                        // short numeric
        {"P06", "40063813339310001234", "CODE-128:40063813339310001234"},  // long numeric
        {"P07", "HP-0001", "CODE-128:HP-0001"},                            // a text code
        {"P08", "t-abc/01", "CODE-128:t-abc/01"},                          // lower case
        {"A01", nullptr, "CODE-128:A01"},                                  // no bar code: its code
        {"A-07", "", "CODE-128:A-07"},
        {"T-abc/01", "  ", "CODE-128:T-abc/01"},
        {"P09", "毛巾01", nullptr},  // Chinese: no symbology here holds it
    };
    QStringList codes;
    for (const auto& c : cases) {
        addProduct(
            QString::fromUtf8(c.code), QStringLiteral("货品") + QString::fromUtf8(c.code),
            c.barcode ? QVariant(QString::fromUtf8(c.barcode)) : QVariant(QMetaType(QMetaType::QString)));
        codes << QString::fromUtf8(c.code);
    }
    const QString pdf = dir.filePath("labels.pdf");
    const CliRun run = cli->onBooks(QStringList{"labels"} + codes + QStringList{"--pdf", pdf});
    // The labels are written; the one without bars is named, and the exit code says so.
    EXPECT_EQ(run.code, 1) << run.text().toStdString();
    ASSERT_TRUE(QFile::exists(pdf)) << run.text().toStdString();
    EXPECT_EQ(run.err.trimmed(), "标签没有条码：条码“毛巾01”含有条码不能表示的字符“毛”");
    EXPECT_TRUE(run.out.contains(pdf));

    const PrintTemplate style = labelStyle();
    ASSERT_TRUE(style.page.labels());
    ASSERT_LE(int(std::size(cases)), labelsOnFirstPage(style));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].code);
        const Scan s = scanLabel(pdf, labelRect(style, i), dir.filePath(QStringLiteral("label%1").arg(i)));
        if (cases[i].scanned) {
            EXPECT_EQ(s.code, 0);
            EXPECT_EQ(s.symbols, QStringList{QString::fromUtf8(cases[i].scanned)});
        } else {
            EXPECT_EQ(s.code, 4);  // zbarimg: no symbol found
            EXPECT_TRUE(s.symbols.isEmpty()) << s.symbols.join(' ').toStdString();
        }
    }
}

TEST_P(LabelScan, AStyleWhoseFrameAndTextCrowdTheBarCodeStillScansAtTheNarrowestModule) {
    // A shop's own small label: the frame lies on the bar code's box, the
    // name overlaps its top, and the box is just wide enough for the code at
    // the narrowest module a 300 dpi printer draws. Too narrow a box is
    // reported, not squeezed.
    const QString code = QStringLiteral("T-abc/01");  // 143 modules with its quiet zones
    PrintTemplate t;
    t.title = kProductLabelCategory;
    t.page.left = t.page.top = t.page.right = t.page.bottom = 10;
    t.page.labelColumns = 2;
    t.page.labelWidth = 50;
    t.page.labelGapX = 5;
    t.page.labelGapY = 5;
    Band& b = t.ensureBand(BandType::MasterData, 20);
    PrintObject box;
    box.id = 1;
    box.kind = ObjectKind::Barcode;
    box.x = 2;
    box.y = 3;
    box.w = 143 * 0.26;
    box.h = 15;
    box.text = QStringLiteral("[条形码]");
    PrintObject frame = box;
    frame.id = 2;
    frame.kind = ObjectKind::Rect;
    frame.text.clear();
    frame.borderWidth = 0.3;
    PrintObject name;
    name.id = 3;
    name.x = 0;
    name.y = 0;
    name.w = 50;
    name.h = 5;
    name.text = QStringLiteral("[货品名称][货品名称][货品名称]");
    // Drawn after the bar code in the band's order, still under it on paper.
    b.objects << box << frame << name;
    {
        auto db = cli->openBooks();
        PrintStore store(*db);
        PrintStyle s;
        s.category = kProductLabelCategory;
        s.name = QStringLiteral("小标签");
        store.ensureStyles(kProductLabelCategory, false);
        store.addStyle(s, t.toJson());
    }
    addProduct(code, QStringLiteral("紧凑标签"), QVariant(QMetaType(QMetaType::QString)));
    addProduct(QStringLiteral("L01"), QStringLiteral("长条码"), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));

    const QString pdf = dir.filePath("small.pdf");
    const CliRun run = cli->onBooks({"labels", code, "L01", "--pdf", pdf});
    EXPECT_EQ(run.code, 1) << run.text().toStdString();
    EXPECT_EQ(run.err.trimmed(),
              "标签没有条码：条码“ABCDEFGHIJKLMNOPQRSTUVWXYZ”太长：条码框宽 37.2 mm，至少需要 "
              "86.6 mm");
    const PrintTemplate style = labelStyle();
    ASSERT_EQ(style, t);
    const Scan s = scanLabel(pdf, labelRect(style, 0), dir.filePath("small0"));
    EXPECT_EQ(s.symbols, QStringList{"CODE-128:" + code});
    EXPECT_EQ(scanLabel(pdf, labelRect(style, 1), dir.filePath("small1")).code, 4);
}

}  // namespace

LANYI_INSTANTIATE_ENGINES(LabelScan);
