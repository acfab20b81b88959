// bill import with a document's number changes that document as its
// window's 修改 does, for every registered type: the header fields the file
// gives, its lines replaced (a stocktaking sheet's counted onto it), the
// number kept; an approved document is refused with the window's words, and
// a file with any refusal changes nothing.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "app/cli.h"
#include "documents/documenttype.h"
#include "support/cliargs.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

// The lines' amount of a new document (2 × 3) and of its replacement (5 × 4).
constexpr int kLinesAmount = 6;
constexpr int kReplacedAmount = 20;

class BillReplace : public CliBooksTest {
protected:
    void SetUp() override {
        CliBooksTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        bdb = cli->openBooks();
        bdb->exec("INSERT INTO 仓库表 (仓库名称) VALUES ('总仓')");
        bdb->exec("INSERT INTO 仓库表 (仓库名称) VALUES ('门店')");
        bdb->exec("INSERT INTO 部门表 (部门代码, 部门名称) VALUES ('01', '仓储部')");
        bdb->exec("INSERT INTO 员工表 (员工代码, 员工姓名) VALUES ('01', '张三')");
        bdb->exec("INSERT INTO 往来单位表 (单位代码, 单位名称) VALUES ('01', '甲公司')");
        bdb->exec("INSERT INTO 帐户表 (帐户代码, 帐户名称, 帐户类型) VALUES ('XJ', '现金', '现金')");
        for (const char* p : {"A01", "B02", "K01"})
            bdb->exec("INSERT INTO 货品表 (货品编号, 货品名称, 单位) VALUES (?, ?, '个')",
                      {QString::fromLatin1(p), QStringLiteral("货品") + QString::fromLatin1(p)});
        QString out;
        ASSERT_EQ(cli->onBooks({"go-live", "--year", "2026", "--period", "6", "--date", "2026-06-01"}, &out),
                  0)
            << out.toStdString();
    }

    // A document of the type as a script would write it, from the type's own
    // declaration: every required field and every figure filled by its kind.
    QJsonObject newDocument(const DocumentType& t) {
        QJsonObject o{{"type", t.name}, {"date", "2026-06-15"}};
        int warehouses = 0;
        for (const HeaderField& f : t.fields) {
            if (f.requiredMessage.isEmpty() && f.kind != FieldKind::Number) continue;
            switch (f.kind) {
                case FieldKind::Warehouse:
                    o.insert(f.jsonKey, warehouses++ == 0 ? "总仓" : "门店");
                    break;
                case FieldKind::Department:
                    o.insert(f.jsonKey, "仓储部");
                    break;
                case FieldKind::Partner:
                    o.insert(f.jsonKey, "甲公司");
                    break;
                case FieldKind::Employee:
                    o.insert(f.jsonKey, "张三");
                    break;
                case FieldKind::Account:
                    o.insert(f.jsonKey, "现金");
                    break;
                case FieldKind::Product:
                    o.insert(f.jsonKey, "K01");
                    break;
                case FieldKind::Number:
                    // A header product's price matches the lines (an assembly's amounts agree).
                    o.insert(f.jsonKey,
                             f.column == QStringLiteral("单价") || f.column == QStringLiteral("金额")
                                 ? kLinesAmount
                                 : 1);
                    break;
                case FieldKind::Text: {
                    QStringList texts = f.choices;
                    if (texts.isEmpty() && f.offered) texts = f.offered(*bdb);
                    o.insert(f.jsonKey, texts.value(0, QStringLiteral("其他")));
                    break;
                }
            }
        }
        if (!t.detailTable.isEmpty())
            o.insert("lines", QJsonArray{QJsonObject{{"product", "A01"}, {"quantity", 2}, {"price", 3}}});
        return o;
    }

    CliRun import(const QJsonValue& file) {
        const QByteArray json =
            file.isArray() ? QJsonDocument(file.toArray()).toJson() : QJsonDocument(file.toObject()).toJson();
        return cli->onBooks({"bill", "import", cli->write(QStringLiteral("f%1.json").arg(++files), json)});
    }
    QString memo(const DocumentType& t, const QString& no) {
        return bdb->scalar(QStringLiteral("SELECT 备注 FROM %1 WHERE 单号 = ?").arg(t.headerTable), {no})
            .toString();
    }
    // The lines as "product×quantity", in product order.
    QStringList lines(const DocumentType& t, const QString& no) {
        QStringList out;
        if (t.detailTable.isEmpty()) return out;
        for (const QSqlRecord& r :
             bdb->rows(QStringLiteral("SELECT p.货品编号, d.数量 FROM %1 d JOIN 货品表 p ON p.ID = d.货品ID "
                                      "WHERE d.单号 = ? ORDER BY p.货品编号")
                           .arg(t.detailTable),
                       {no}))
            out << r.value(0).toString() + QStringLiteral("×") + QString::number(r.value(1).toDouble());
        return out;
    }
    int headers(const DocumentType& t) {
        return bdb->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t.headerTable)).toInt();
    }

    std::unique_ptr<Database> bdb;
    int files = 0;
};

TEST_P(BillReplace, EveryTypeIsChangedAsItsWindowChangesIt) {
    ASSERT_FALSE(DocumentTypes::all().isEmpty());
    for (const DocumentType* t : DocumentTypes::all()) {
        SCOPED_TRACE(t->name.toStdString());
        const CliRun made = import(newDocument(*t));
        ASSERT_EQ(made.code, 0) << made.text().toStdString();
        const QString no = made.out.trimmed();
        ASSERT_EQ(DocumentTypes::forNumber(no), t) << no.toStdString();
        const int count = headers(*t);

        // New header text, new lines (a stocktaking sheet: one more count).
        QJsonObject change{{"number", no}, {"memo", "改过"}};
        if (!t->detailTable.isEmpty()) {
            change.insert("lines",
                          t->stocktaking
                              ? QJsonArray{QJsonObject{{"product", "B02"}, {"quantity", 7}}}
                              : QJsonArray{QJsonObject{{"product", "B02"}, {"quantity", 5}, {"price", 4}}});
        }
        for (const char* column : {"单价", "金额"}) {
            const HeaderField* f = t->field(QString::fromUtf8(column));
            if (f && !t->detailTable.isEmpty() && !t->stocktaking) change.insert(f->jsonKey, kReplacedAmount);
        }
        const CliRun changed = import(change);
        ASSERT_EQ(changed.code, 0) << changed.text().toStdString();
        EXPECT_EQ(changed.out.trimmed(), no);
        EXPECT_EQ(headers(*t), count);
        EXPECT_EQ(memo(*t, no), QStringLiteral("改过"));
        if (!t->detailTable.isEmpty()) {
            const QStringList expected =
                t->stocktaking ? QStringList{"A01×2", "B02×7"} : QStringList{"B02×5"};
            EXPECT_EQ(lines(*t, no), expected);
        }
        EXPECT_EQ(bdb->scalar("SELECT COUNT(*) FROM 系统日志 WHERE 模块 = ? AND 操作 = '修改并保存单据'",
                              {t->caption})
                      .toInt(),
                  1);

        // Named as another type: refused.
        const DocumentType* other = DocumentTypes::all().value(DocumentTypes::all().first() == t ? 1 : 0);
        const CliRun mistyped = import(QJsonObject{{"number", no}, {"type", other->name}, {"memo", "错"}});
        EXPECT_EQ(mistyped.code, 1);
        EXPECT_TRUE(mistyped.err.contains(QStringLiteral("不是") + other->name))
            << mistyped.err.toStdString();

        // Approved: the window's refusal, nothing changed.
        bdb->exec(QStringLiteral("UPDATE %1 SET 审核 = 1 WHERE 单号 = ?").arg(t->headerTable), {no});
        const CliRun refused = import(QJsonObject{{"number", no}, {"memo", "再改"}});
        EXPECT_EQ(refused.code, 1);
        EXPECT_TRUE(refused.err.contains(QStringLiteral("已审核单据不能修改！")))
            << refused.err.toStdString();
        EXPECT_EQ(memo(*t, no), QStringLiteral("改过"));
    }
}

TEST_P(BillReplace, AFileWithARefusalChangesNothing) {
    const DocumentType& t = *DocumentTypes::find(QStringLiteral("入库单"));
    const CliRun made = import(newDocument(t));
    ASSERT_EQ(made.code, 0) << made.text().toStdString();
    const QString no = made.out.trimmed();
    // The change of the first is taken back with the refusal of the second.
    const CliRun r = import(QJsonArray{
        QJsonObject{{"number", no}, {"memo", "改过"}, {"lines", QJsonArray{QJsonObject{{"product", "B02"}}}}},
        QJsonObject{{"number", no}, {"lines", QJsonArray{QJsonObject{{"product", "无此货品"}}}}}});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("第2张单据（入库单）：第1行：无此商品编号！")))
        << r.err.toStdString();
    EXPECT_EQ(memo(t, no), QString());
    EXPECT_EQ(lines(t, no), QStringList{"A01×2"});
    // A field given empty is emptied, as clearing its box; a required one is then refused.
    const HeaderField* warehouse = t.field(QStringLiteral("仓库ID"));
    ASSERT_TRUE(warehouse);
    const CliRun emptied = import(QJsonObject{{"number", no}, {warehouse->jsonKey, ""}});
    EXPECT_EQ(emptied.code, 1);
    EXPECT_TRUE(emptied.err.contains(warehouse->requiredMessage)) << emptied.err.toStdString();
    // A number no document has.
    const CliRun missing = import(QJsonObject{{"number", no + "9"}});
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("不存在"))) << missing.err.toStdString();
}

LANYI_INSTANTIATE_ENGINES(BillReplace);

}  // namespace
