// A bar code names one product: the product dialog, lanyi-cli and the import
// refuse a bar code another product already has, so that a scan always finds
// exactly one product. An empty bar code is no one's.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "data/faultpoint.h"
#include "data/session.h"
#include "masterdata/gui_masterdata.h"
#include "masterdata/masterimport.h"
#include "support/cliargs.h"
#include "support/modal.h"
#include "support/scriptedmessages.h"
#include "support/testdb.h"
#include "support/widgets.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

class Barcodes : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        type = int(db().insert("INSERT INTO 货品类别表 (类别名称, 排序) VALUES ('五金', 1)"));
    }
    qint64 addProduct(const QString& code, const QString& name, const QString& barcode) {
        return db().insert(
            "INSERT INTO 货品表 (货品编号, 货品名称, 类别ID, 条形码, 停用, 排序) VALUES (?, ?, ?, ?, 0, 1)",
            {code, name, type, barcode});
    }
    QStringList products() {
        QStringList out;
        for (const QSqlRecord& r : db().rows("SELECT 货品编号, 条形码 FROM 货品表 ORDER BY ID"))
            out << r.value(0).toString() + "/" + r.value(1).toString();
        return out;
    }
    int type = 0;
    ScriptedMessages msgs;
};

TEST_P(Barcodes, TheProductDialogRefusesABarCodeAnotherProductHasAndClearsItForTheNextProduct) {
    addProduct("A01", "螺丝", "6901");
    addProduct("A02", "螺母", "");
    TfrmListProduct list(session(), ListMode::Browse);
    list.show();
    // Saved, 继续新增 (是), then closed after the second product (否).
    msgs.answers << true << false;
    QString barcodeAfterContinue = "<not reached>";
    whenModal([&](QDialog* d) {
        auto* e = static_cast<TfrmEditProduct*>(d);
        e->box("edtNumber")->setText("B01");
        e->box("edtName")->setText("扳手");
        lookupBox(e, "edtProductType")->setChoice(type, "五金");
        e->box("edtBarCode")->setText("6901");
        child<QPushButton>(e, "Button1")->click();
        ASSERT_EQ(msgs.infos, QStringList({"条码已被货品A01（螺丝）使用！"}));
        EXPECT_EQ(e->focusWidget(), e->box("edtBarCode"));
        // Case is ignored, as the counter's scan ignores it.
        addProduct("A03", "钉子", "abc9");
        e->box("edtBarCode")->setText("ABC9");
        child<QPushButton>(e, "Button1")->click();
        ASSERT_EQ(msgs.infos.value(1), "条码已被货品A03（钉子）使用！");
        e->box("edtBarCode")->setText("6902");
        child<QPushButton>(e, "Button1")->click();
        // 继续新增 keeps type, unit and prices, not the bar code of the product just saved.
        barcodeAfterContinue = e->box("edtBarCode")->text();
        e->box("edtNumber")->setText("B02");
        e->box("edtName")->setText("大扳手");
        child<QPushButton>(e, "Button1")->click();
    });
    list.AddNew();
    EXPECT_EQ(barcodeAfterContinue, "");
    // Two products without a bar code are no duplicates.
    EXPECT_EQ(products(), QStringList({"A01/6901", "A02/", "A03/abc9", "B01/6902", "B02/"}));
}

TEST_P(Barcodes, ChangingAProductKeepsItsOwnBarCodeButCannotTakeAnothersEvenWhenTakenMeanwhile) {
    const qint64 a = addProduct("A01", "螺丝", "6901");
    addProduct("A02", "螺母", "6902");
    const MasterTableDecl& decl = productTable();
    // The rule as the save asks it: its own bar code is no conflict; another's is.
    EXPECT_FALSE(barcodeProblem(db(), decl, a, {{"条形码", "6901"}}));
    EXPECT_FALSE(barcodeProblem(db(), decl, -1, {{"条形码", "  "}}));
    EXPECT_FALSE(barcodeProblem(db(), decl, -1, {{"货品名称", "x"}}));
    const auto p = barcodeProblem(db(), decl, a, {{"条形码", " 6902 "}});
    ASSERT_TRUE(p);
    EXPECT_EQ(p->column, "条形码");
    EXPECT_EQ(p->message, "条码已被货品A02（螺母）使用！");
    EXPECT_FALSE(barcodeProblem(db(), partnerTable(), -1, {{"条形码", "6902"}}));

    TfrmListProduct list(session(), ListMode::Browse);
    list.show();
    list.grid()->setCurrentIndex(list.model().index(0, 0));
    whenModal([&](QDialog* d) {
        auto* e = static_cast<TfrmEditProduct*>(d);
        e->box("edtName")->setText("长螺丝");
        // The bar code is free when the dialog checks it; another workstation
        // takes it before the save writes.
        e->box("edtBarCode")->setText("7777");
        setFaultHook([&](const QString& step) {
            if (step == "master-record-save")
                db().exec("UPDATE 货品表 SET 条形码 = '7777' WHERE 货品编号 = 'A02'");
        });
        child<QPushButton>(e, "Button1")->click();
        setFaultHook({});
        ASSERT_EQ(msgs.infos, QStringList({"条码已被货品A02（螺母）使用！"}));
        e->box("edtBarCode")->setText("6901");
        child<QPushButton>(e, "Button1")->click();
    });
    list.Edit();
    setFaultHook({});
    EXPECT_EQ(msgs.infos.value(1), "保存成功！");
    EXPECT_EQ(db().scalar("SELECT 货品名称 FROM 货品表 WHERE ID = ?", {a}).toString(), "长螺丝");
}

TEST_P(Barcodes, AnImportRefusesABarCodeHeldOutsideTheFileOrGivenTwiceAndLetsOneMoveBetweenRows) {
    addProduct("A01", "螺丝", "6901");
    addProduct("A02", "螺母", "6902");
    QTemporaryDir dir;
    auto import = [&](const QByteArray& csv) {
        QFile f(dir.filePath("p.csv"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(csv);
        f.close();
        QStringList got;
        const ImportOutcome out = importMasterData(session(), productTable(), readImportFile(f.fileName()));
        for (const ImportProblem& p : out.problems) got << describeProblem(p);
        return got;
    };
    struct Case {
        QByteArray csv;
        QStringList problems;
    };
    const QList<Case> refused = {
        // A new product with a code a product outside the file keeps.
        {"货品编号,货品名称,类别,条形码\nB01,扳手,五金,6901\n",
         {"第2行 条形码：条码已被货品A01（螺丝）使用！"}},
        // An update of one product taking another's.
        {"货品编号,货品名称,类别,条形码\nA02,螺母,五金,6901\n",
         {"第2行 条形码：条码已被货品A01（螺丝）使用！"}},
        // Two rows of the file with one bar code, case ignored.
        {"货品编号,货品名称,类别,条形码\nB01,扳手,五金,X9\nB02,锤子,五金,x9\n",
         {"第3行 条形码：条码与第2行重复"}},
    };
    for (const Case& c : refused) {
        EXPECT_EQ(import(c.csv), c.problems) << c.csv.toStdString();
        EXPECT_EQ(products(), QStringList({"A01/6901", "A02/6902"}));
    }
    // A01 gives its bar code up in the same file that hands it to a new product;
    // empty bar codes and a product keeping its own are no duplicates.
    EXPECT_EQ(import("货品编号,货品名称,类别,条形码\nA01,螺丝,五金,6909\nB01,扳手,五金,6901\n"
                     "A02,螺母,五金,6902\nB02,锤子,五金,\nB03,钳子,五金,\n"),
              QStringList());
    EXPECT_EQ(products(), QStringList({"A01/6909", "A02/6902", "B01/6901", "B02/", "B03/"}));
    // The product giving a code up may come after the one taking it, and two may swap.
    EXPECT_EQ(import("货品编号,货品名称,类别,条形码\nB04,锉刀,五金,6909\nA01,螺丝,五金,6908\n"
                     "A02,螺母,五金,6901\nB01,扳手,五金,6902\n"),
              QStringList());
    EXPECT_EQ(products(), QStringList({"A01/6908", "A02/6901", "B01/6902", "B02/", "B03/", "B04/6909"}));
}

// Two workstations cannot both save one bar code: the set keeps it unique
// itself (case and blanks ignored, empty codes no one's), so a save that
// passed its check while another took the code is still refused.
TEST_P(Barcodes, TheSetItselfKeepsABarCodeOneProducts) {
    addProduct("A01", "螺丝", "AbC1");
    for (const char* taken : {"AbC1", "abc1", " ABC1 "}) {
        EXPECT_THROW(addProduct("A02", "螺母", taken), DbError) << taken;
    }
    addProduct("A03", "钉子", "");
    addProduct("A04", "垫片", "");
    addProduct("A05", "锤子", "  ");
    EXPECT_EQ(products(), QStringList({"A01/AbC1", "A03/", "A04/", "A05/  "}));
}

class BarcodesCli : public CliBooksTest {};

TEST_P(BarcodesCli, RecordAddAndSetRefuseABarCodeAnotherProductHas) {
    auto run = [&](const QStringList& args) { return cli->onBooks(args); };
    ASSERT_EQ(run({"record", "add", "货品类别", "类别名称=五金"}).code, 0);
    ASSERT_EQ(
        run({"record", "add", "货品", "货品编号=A01", "货品名称=螺丝", "货品类别=五金", "条形码=6901"}).code,
        0);
    ASSERT_EQ(run({"record", "add", "货品", "货品编号=A02", "货品名称=螺母", "货品类别=五金"}).code, 0);
    ASSERT_EQ(run({"record", "add", "货品", "货品编号=A03", "货品名称=钉子", "货品类别=五金"}).code, 0);

    const CliRun add =
        run({"record", "add", "货品", "货品编号=B01", "货品名称=扳手", "货品类别=五金", "条形码=6901"});
    EXPECT_NE(add.code, 0);
    EXPECT_TRUE(add.text().contains("条码已被货品A01（螺丝）使用！")) << add.text().toStdString();
    const CliRun set = run({"record", "set", "货品", "A02", "条形码=6901"});
    EXPECT_NE(set.code, 0);
    EXPECT_TRUE(set.text().contains("条码已被货品A01（螺丝）使用！")) << set.text().toStdString();
    // Its own bar code again, and a second product without one, are saved.
    EXPECT_EQ(run({"record", "set", "货品", "A01", "条形码=6901", "货品名称=长螺丝"}).code, 0);
    EXPECT_EQ(run({"record", "set", "货品", "A03", "备注=无条码"}).code, 0);

    auto bdb = cli->openBooks();
    QStringList got;
    for (const QSqlRecord& r : bdb->rows("SELECT 货品编号, 货品名称, 条形码 FROM 货品表 ORDER BY ID"))
        got << r.value(0).toString() + "/" + r.value(1).toString() + "/" + r.value(2).toString();
    EXPECT_EQ(got, QStringList({"A01/长螺丝/6901", "A02/螺母/", "A03/钉子/"}));
}

// A set from before bar codes were kept unique: the upgrade leaves its
// duplicates (and goes without the index), and check lists them.
TEST_P(BarcodesCli, AnOldSetsDuplicateBarCodesAreListedByCheck) {
    {
        auto bdb = cli->openBooks();
        bdb->exec("DROP INDEX UX_货品表_条形码");
        bdb->exec("UPDATE 数据库版本 SET 版本 = 12");
        bdb->exec(
            "INSERT INTO 货品表 (货品编号, 货品名称, 条形码, 停用, 排序) VALUES ('A01', '螺丝', '6901', 0, "
            "1), "
            "('A02', '螺母', ' 6901', 0, 2), ('A03', '钉子', 'x9', 0, 3), ('A04', '垫片', 'X9', 0, 4), "
            "('A05', '锤子', '7', 0, 5)");
    }
    ASSERT_EQ(cli->run({"upgrade", "--database", books}).code, 0);
    const CliRun r = cli->onBooks({"check"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.contains("重复条码\t条码6901：货品A01、A02")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("重复条码\t条码x9：货品A03、A04")) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains("条码7")) << r.out.toStdString();
}

}  // namespace

LANYI_INSTANTIATE_ENGINES(Barcodes);
LANYI_INSTANTIATE_ENGINES(BarcodesCli);
