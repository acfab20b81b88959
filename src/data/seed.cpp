/*
 * Fills a new account set with its starting rows. These are fixed reference rows plus an
 * administrator whose password is stored only as a hash, then grid and print layout rows read from
 * JSON files. The administrator's first password comes from the user's settings. The layout loader
 * counts the rows it inserts of each kind.
 */
#include "data/seed.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include "data/password.h"

namespace lanyi {

QString initialAdminPassword() {
    // Stored under the organisation and application name "lanyi" with the key Seed/AdminPassword;
    // an unset key gives an empty string.
    QSettings s(QStringLiteral("lanyi"), QStringLiteral("lanyi"));
    return s.value(QStringLiteral("Seed/AdminPassword"), QString()).toString();
}

void insertSeedRows(Database& db, const QString& adminPassword) {
    // The retail customer has the fixed ID 0 and is never deleted.
    db.exec(QStringLiteral("INSERT INTO 往来单位表 (ID, 单位代码, 单位名称, 客户, 排序) VALUES (0, '0000', '零售客户', 1, 1)"));
    db.exec(QStringLiteral("INSERT INTO 企业信息表 (公司名称) VALUES ('岚驿公司')"));
    db.exec(QStringLiteral("INSERT INTO 参数表 (允许负库存, 小数点位数, 允许修改出库价) VALUES (1, 2, 1)"));
    db.exec(QStringLiteral("INSERT INTO 角色表 (角色代码, 角色名称, 排序) VALUES ('001', '系统管理员', 1)"));
    // The user gets role 1, which Rights::HasRight grants every right without reading 权限表.
    db.exec(QStringLiteral("INSERT INTO 用户表 (用户名, 密码, 角色ID, 排序) VALUES ('管理员', ?, 1, 1)"),
            {hashPassword(adminPassword)});
    const QList<QVariantList> ioTypes = {{"采购入库", "入库", 1}, {"销售退货", "入库", 2}, {"完工入库", "入库", 3},
                                         {"采购退货", "出库", 4}, {"销售出货", "出库", 5}, {"领料出库", "出库", 6}};
    for (const QVariantList& r : ioTypes) {
        // Each row holds name, direction and order, bound to the three placeholders in that order.
        db.exec(QStringLiteral("INSERT INTO 出入库类型表 (出入库类型, 出入库, 排序) VALUES (?, ?, ?)"), r);
    }
    const QList<QVariantList> szTypes = {{"交房租", "支出", 1},   {"支付工资", "支出", 2}, {"交电话费", "支出", 3},
                                         {"交水电费", "支出", 4}, {"付货款", "支出", 5},   {"收货款", "收入", 6},
                                         {"股票收益", "收入", 7}};
    for (const QVariantList& r : szTypes) {
        db.exec(QStringLiteral("INSERT INTO 收支类型表 (收支类型, 收支, 排序) VALUES (?, ?, ?)"), r);
    }
    db.exec(QStringLiteral("INSERT INTO 币种表 (货币代码, 货币名称, 货币符号, 货币汇率, 排序) VALUES ('RMB', '人民币', '￥', 1, 1)"));
    db.exec(QStringLiteral("INSERT INTO 帐户表 (帐户代码, 帐户名称, 帐户类型, 排序, 币种ID) VALUES ('XJ', '现金帐户', '现金', 1, 1)"));
}

namespace {

QJsonDocument readJson(const QString& path) {
    QFile f(path);
    // Both failures raise DbError naming the file, so a broken seed file stops the load.
    if (!f.open(QIODevice::ReadOnly)) throw DbError(QStringLiteral("不能读取 %1").arg(path));
    QJsonParseError err;
    QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
    if (err.error != QJsonParseError::NoError) {
        throw DbError(QStringLiteral("%1 格式错误：%2").arg(path, err.errorString()));
    }
    return doc;
}

QStringList jsonFiles(const QString& dir) {
    QStringList out;
    const QDir d(dir);
    // Takes only regular files ending in .json directly inside the folder, sorted by name, so rows
    // go in a repeatable order; a missing folder gives no files.
    for (const QString& n : d.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) out << d.filePath(n);
    return out;
}

}  // namespace

LayoutSeedCounts loadLayoutSeeds(Database& db, const QString& dir) {
    LayoutSeedCounts c;
    for (const QString& path : jsonFiles(dir + QStringLiteral("/layout"))) {
        // A file whose top level is not an object yields an empty object and adds nothing.
        const QJsonObject o = readJson(path).object();
        for (const QJsonValue& v : o.value(QStringLiteral("widths")).toArray()) {
            const QJsonObject w = v.toObject();
            db.exec(QStringLiteral("INSERT INTO 表格宽度 (名称, 列数, 列宽) VALUES (?, ?, ?)"),
                    {w.value("名称").toString(), w.value("列数").toInt(), w.value("列宽").toString()});
            ++c.widths;
        }
        for (const QJsonValue& v : o.value(QStringLiteral("columns")).toArray()) {
            const QJsonObject col = v.toObject();
            db.exec(QStringLiteral("INSERT INTO 表格显示 (表名, 字段, 显示名称, 显示) VALUES (?, ?, ?, ?)"),
                    {col.value("表名").toString(), col.value("字段").toString(), col.value("显示名称").toString(),
                     col.value("显示").toInt(1)});
            ++c.columns;
        }
    }
    for (const QString& path : jsonFiles(dir + QStringLiteral("/print"))) {
        const QJsonDocument doc = readJson(path);
        // A print file may hold a list of templates or a single template object.
        const QJsonArray list = doc.isArray() ? doc.array() : QJsonArray{doc.object()};
        for (const QJsonValue& v : list) {
            const QJsonObject t = v.toObject();
            const QJsonValue file = t.value(QStringLiteral("文件"));
            QByteArray bytes;
            // A string template is stored as its UTF-8 bytes, an object or array as compact JSON
            // text, and any other value as empty bytes.
            if (file.isString()) {
                bytes = file.toString().toUtf8();
            } else if (file.isObject()) {
                bytes = QJsonDocument(file.toObject()).toJson(QJsonDocument::Compact);
            } else if (file.isArray()) {
                bytes = QJsonDocument(file.toArray()).toJson(QJsonDocument::Compact);
            }
            db.exec(QStringLiteral("INSERT INTO 打印表 (类别, 样式名称, 文件, 系统, 固定行打印, 固定行数) VALUES (?, ?, ?, ?, ?, ?)"),
                    {t.value("类别").toString(), t.value("样式名称").toString(), bytes, t.value("系统").toInt(1),
                     t.value("固定行打印").toInt(0), t.value("固定行数").toInt(0)});
            ++c.templates;
        }
    }
    return c;
}

}  // namespace lanyi
