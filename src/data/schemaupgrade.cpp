#include "data/schemaupgrade.h"

#include <QSqlDatabase>
#include <QSqlRecord>

#include "data/database.h"
#include "data/refusal.h"
#include "data/script.h"

namespace lanyi {

namespace {

const QString kVersionTable = QStringLiteral("数据库版本");

// The version table itself: the first step of both kinds of database.
void createVersionTable(Database& db) {
    db.exec(
        applyDialect(QStringLiteral("CREATE TABLE IF NOT EXISTS 数据库版本 (ID {ID}, 版本 INTEGER NOT NULL)"),
                     db.dialect()));
}

// The ledger check compares balances with their state at go-live, and the
// last known cost is looked up by warehouse and product. Sets of the older
// release had no documents to post, so their balances are their opening ones.
void execAll(Database& db, std::initializer_list<const char*> statements) {
    for (const char* sql : statements) db.exec(applyDialect(QString::fromUtf8(sql), db.dialect()));
}

void addOpeningBalanceColumns(Database& db) {
    execAll(db, {
                    "ALTER TABLE 当前帐户表 ADD COLUMN 期初金额 {MONEY} NOT NULL DEFAULT 0",
                    "ALTER TABLE 当前应收应付表 ADD COLUMN 期初应收 {MONEY} NOT NULL DEFAULT 0",
                    "ALTER TABLE 当前应收应付表 ADD COLUMN 期初应付 {MONEY} NOT NULL DEFAULT 0",
                    "CREATE INDEX IX_库存明细表_库存 ON 库存明细表 (仓库ID, 货品ID)",
                    "CREATE INDEX IX_期初库存表_1 ON 期初库存表 (仓库ID, 货品ID)",
                });
}

void recordOpeningBalances(Database& db) {
    execAll(db, {
                    "UPDATE 当前帐户表 SET 期初金额 = 金额",
                    "UPDATE 当前应收应付表 SET 期初应收 = 应收款, 期初应付 = 应付款",
                });
}

// A parameter that is a switch, off as sets were. PostgreSQL fixes a view's
// columns when it is made, so the view of the parameters is made again to
// carry the new one. The column is one of ours, never outside input.
void addParameterSwitch(Database& db, const QString& column) {
    db.exec(QStringLiteral("ALTER TABLE 参数表 ADD COLUMN %1 INTEGER NOT NULL DEFAULT 0").arg(column));
    for (const char* sql : {
             "DROP VIEW view参数表",
             "CREATE VIEW view参数表 AS\n"
             "SELECT p.*, w.仓库名称 AS 零售仓库, a.帐户名称 AS 零售帐户\n"
             "FROM 参数表 p LEFT JOIN 仓库表 w ON w.ID = p.零售仓库ID LEFT JOIN 帐户表 a ON a.ID = "
             "p.零售帐户ID",
         }) {
        db.exec(applyDialect(QString::fromUtf8(sql), db.dialect()));
    }
}

// The switch that shows purchasing, sales and finance.
void addTradeSwitch(Database& db) {
    addParameterSwitch(db, QStringLiteral("启用采购销售财务"));
}

// A grid of many columns needs more than 200 characters for its widths.
// SQLite keeps the declared type, so its table is made again.
void widenGridWidths(Database& db) {
    if (db.isPostgres()) {
        db.exec(QStringLiteral("ALTER TABLE 表格宽度 ALTER COLUMN 列宽 TYPE VARCHAR(4000)"));
        return;
    }
    execAll(db,
            {
                "CREATE TABLE 表格宽度_新 (ID {ID}, 名称 VARCHAR(30), 列数 INTEGER NOT NULL DEFAULT 0, "
                "列宽 VARCHAR(4000))",
                "INSERT INTO 表格宽度_新 (ID, 名称, 列数, 列宽) SELECT ID, 名称, 列数, 列宽 FROM 表格宽度",
                "DROP TABLE 表格宽度",
                "ALTER TABLE 表格宽度_新 RENAME TO 表格宽度",
            });
}

bool hasVersionTable(Database& db) {
    return db.tables().contains(kVersionTable, Qt::CaseInsensitive);
}

// The idle screen lock's minutes, and one rights row per role and module.
void addIdleLockAndUniqueRights(Database& db) {
    db.exec(QStringLiteral("ALTER TABLE 参数表 ADD COLUMN 空闲锁屏分钟 INTEGER NOT NULL DEFAULT 0"));
    // PostgreSQL fixed the view's columns when it was made.
    db.exec(QStringLiteral("DROP VIEW view参数表"));
    db.exec(QStringLiteral(
        "CREATE VIEW view参数表 AS SELECT p.*, w.仓库名称 AS 零售仓库, a.帐户名称 AS 零售帐户 FROM 参数表 p "
        "LEFT JOIN 仓库表 w ON w.ID = p.零售仓库ID LEFT JOIN 帐户表 a ON a.ID = p.零售帐户ID"));
    // A module written twice for a role keeps its first row, the one the gate reads.
    db.exec(QStringLiteral(
        "DELETE FROM 权限表 WHERE ID NOT IN (SELECT MIN(ID) FROM 权限表 GROUP BY 角色ID, 模块名称)"));
    db.exec(QStringLiteral("DROP INDEX IX_权限表_角色"));
    db.exec(QStringLiteral("CREATE UNIQUE INDEX UX_权限表_角色 ON 权限表 (角色ID, 模块名称)"));
}

// Products and partners are found by code ignoring case, and pickers list
// active products in display order.
void addLookupIndexes(Database& db) {
    execAll(db, {
                    "CREATE INDEX IX_货品表_编号小写 ON 货品表 (lower(货品编号))",
                    "CREATE INDEX IX_货品表_条形码小写 ON 货品表 (lower(条形码))",
                    "CREATE INDEX IX_货品表_排序 ON 货品表 (停用, 排序, ID)",
                    "CREATE INDEX IX_往来单位表_代码 ON 往来单位表 (lower(单位代码))",
                });
}

// The date-range reports read a range of the journal.
void addReportIndexes(Database& db) {
    execAll(db, {
                    "CREATE INDEX IX_库存明细表_日期 ON 库存明细表 (日期)",
                });
}

// The journal's view names a partner only where the row has one: partner 0
// is the retail customer on counter rows and their cost adjustments, and no
// partner on opening stock, slips, transfers, assembly and stocktaking.
void namePartnersOnlyWhereTheyAre(Database& db) {
    execAll(
        db,
        {
            "DROP VIEW view库存明细表",
            "CREATE VIEW view库存明细表 AS\n"
            "SELECT m.*, d.部门名称 AS 部门, w.仓库名称 AS 仓库, u.用户名 AS 操作员, e.员工姓名 AS 业务员, "
            "o.单位名称 AS 对方单位, p.货品编号, p.货品名称, p.规格, p.型号, p.单位, p.条形码, p.类别ID, "
            "c.类别名称 AS 类别\n"
            "FROM 库存明细表 m LEFT JOIN 部门表 d ON d.ID = m.部门ID LEFT JOIN 仓库表 w ON w.ID = m.仓库ID "
            "LEFT JOIN 用户表 u ON u.ID = m.操作员ID\n"
            "LEFT JOIN 员工表 e ON e.ID = m.业务员ID LEFT JOIN 往来单位表 o ON o.ID = m.往来单位ID AND "
            "(m.往来单位ID <> 0 OR m.IOFlag IN (9, 10) OR (m.IOFlag = 11 AND m.单号 LIKE 'POS%'))\n"
            "LEFT JOIN 货品表 p ON p.ID = m.货品ID LEFT JOIN 货品类别表 c ON c.ID = p.类别ID",
        });
}

// The line dialog may propose the last price with the partner; off, as sets
// were.
void addPartnerPriceSwitch(Database& db) {
    // A set made by the current script has it already.
    if (db.handle().record(QStringLiteral("参数表")).contains(QStringLiteral("单价取往来单位最近价格")))
        return;
    addParameterSwitch(db, QStringLiteral("单价取往来单位最近价格"));
}

// Each backup row names its entry in the file by a random identifier. A
// catalog whose backup table was made by the current script has it already.
void addBackupIdentifier(Database& db) {
    if (db.handle().record(QStringLiteral("数据备份表")).contains(QStringLiteral("备份标识"))) return;
    db.exec(QStringLiteral("ALTER TABLE 数据备份表 ADD COLUMN 备份标识 VARCHAR(40)"));
}

// 物资短缺表 lists a product with a lower limit that never had stock, with
// quantity 0 in every warehouse: it is the most short of all.
void listProductsNeverStocked(Database& db) {
    execAll(
        db,
        {
            "DROP VIEW view物资短缺表",
            "CREATE VIEW view物资短缺表 AS\n"
            "SELECT s.货品ID, s.仓库ID, w.仓库名称 AS 仓库, p.货品编号, p.货品名称, p.规格, p.型号, p.单位, "
            "p.条形码, p.类别ID, c.类别名称 AS 类别, s.数量, s.金额, p.库存下限, p.库存下限 - s.数量 AS "
            "短缺数量\n"
            "FROM 当前库存表 s LEFT JOIN 仓库表 w ON w.ID = s.仓库ID LEFT JOIN 货品表 p ON p.ID = s.货品ID "
            "LEFT JOIN 货品类别表 c ON c.ID = p.类别ID\n"
            "WHERE p.库存下限 > 0 AND s.数量 < p.库存下限\n"
            "UNION ALL\n"
            "SELECT p.ID, w.ID, w.仓库名称, p.货品编号, p.货品名称, p.规格, p.型号, p.单位, p.条形码, "
            "p.类别ID, "
            "c.类别名称, 0, 0, p.库存下限, p.库存下限\n"
            "FROM 货品表 p CROSS JOIN 仓库表 w LEFT JOIN 货品类别表 c ON c.ID = p.类别ID\n"
            "WHERE p.库存下限 > 0 AND p.停用 = 0 AND NOT EXISTS (SELECT 1 FROM 当前库存表 s WHERE s.货品ID = "
            "p.ID)",
        });
}

// A bar code is one product's. A set that holds duplicates already keeps
// them and goes without the index; lanyi-cli check lists them, and the save
// of a product still refuses a code another one has.
void makeBarcodesUnique(Database& db) {
    if (db.exists(QStringLiteral("SELECT 1 FROM 货品表 WHERE trim(条形码) <> '' GROUP BY lower(trim(条形码)) "
                                 "HAVING COUNT(*) > 1")))
        return;
    db.exec(QStringLiteral(
        "CREATE UNIQUE INDEX IF NOT EXISTS UX_货品表_条形码 ON 货品表 (lower(trim(条形码))) WHERE trim(条形码) <> ''"));
}

}  // namespace

const QList<UpgradeStep>& upgradeSteps(SchemaKind kind) {
    static const QList<UpgradeStep> account = {
        {1, QStringLiteral("记录数据库版本"), createVersionTable, {}},
        {2, QStringLiteral("记录上线时的往来与帐户余额，增加库存明细的索引"), addOpeningBalanceColumns,
         recordOpeningBalances},
        {3, QStringLiteral("空闲锁屏分钟；每个角色的每个模块只有一条权限"), addIdleLockAndUniqueRights, {}},
        {4, QStringLiteral("按编号和条形码查找货品与往来单位的索引"), addLookupIndexes, {}},
        {5, QStringLiteral("增加参数“启用采购、销售与财务功能”"), addTradeSwitch, {}},
        {7, QStringLiteral("报表按日期查询库存明细的索引"), addReportIndexes, {}},
        {9, QStringLiteral("表格列宽可以保存更多的列"), widenGridWidths, {}},
        {10, QStringLiteral("库存明细只在有往来单位时显示对方单位"), namePartnersOnlyWhereTheyAre, {}},
        {11, QStringLiteral("增加参数“单价取往来单位最近价格”"), addPartnerPriceSwitch, {}},
        {12, QStringLiteral("物资短缺表列出从未有过库存的货品"), listProductsNeverStocked, {}},
        {13, QStringLiteral("条形码不能重复"), makeBarcodesUnique, {}},
    };
    static const QList<UpgradeStep> catalog = {
        {1, QStringLiteral("记录数据库版本"), createVersionTable, {}},
        {2, QStringLiteral("备份记录带上备份在文件中的标识"), addBackupIdentifier, {}},
    };
    return kind == SchemaKind::Account ? account : catalog;
}

int currentSchemaVersion(SchemaKind kind) {
    const QList<UpgradeStep>& steps = upgradeSteps(kind);
    return steps.isEmpty() ? 0 : steps.last().version;
}

int storedSchemaVersion(Database& db) {
    if (!hasVersionTable(db)) return 0;
    return db.scalar(QStringLiteral("SELECT COALESCE(MAX(版本), 0) FROM 数据库版本")).toInt();
}

void recordSchemaVersion(Database& db, int version) {
    db.exec(QStringLiteral("DELETE FROM 数据库版本"));
    db.exec(QStringLiteral("INSERT INTO 数据库版本 (版本) VALUES (?)"), {version});
}

void upgradeLoadedRows(Database& db, SchemaKind kind, int fromVersion) {
    for (const UpgradeStep& s : upgradeSteps(kind)) {
        if (s.version > fromVersion && s.data) s.data(db);
    }
    recordSchemaVersion(db, currentSchemaVersion(kind));
}

SchemaUpgrade::SchemaUpgrade(Database& db, SchemaKind kind) : m_db(db), m_kind(kind) {
    m_stored = storedSchemaVersion(db);
}

QString SchemaUpgrade::newerMessage() const {
    return QStringLiteral("%1的版本(%2)比本程序支持的版本(%3)新，请先升级程序！")
        .arg(m_kind == SchemaKind::Account ? QStringLiteral("帐套数据库") : QStringLiteral("系统数据库"))
        .arg(m_stored)
        .arg(target());
}

QStringList SchemaUpgrade::pendingDescriptions() const {
    QStringList out;
    for (const UpgradeStep& s : upgradeSteps(m_kind)) {
        if (s.version > m_stored) out << s.description;
    }
    return out;
}

void SchemaUpgrade::run(const std::function<void(int, int, const QString&)>& progress) {
    if (isNewer()) throw Refusal(newerMessage());
    const QStringList pending = pendingDescriptions();
    int done = 0;
    for (const UpgradeStep& s : upgradeSteps(m_kind)) {
        if (s.version <= m_stored) continue;
        Transaction t(m_db);
        // Workstations upgrading at once queue here (SQLite's BEGIN IMMEDIATE
        // already does).
        if (m_db.isPostgres())
            m_db.exec(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('lanyi:schema'))"));
        // Another workstation may have upgraded meanwhile: read again inside.
        if (hasVersionTable(m_db) && storedSchemaVersion(m_db) >= s.version) {
            t.commit();
            m_stored = storedSchemaVersion(m_db);
            continue;
        }
        s.schema(m_db);
        if (s.data) s.data(m_db);
        recordSchemaVersion(m_db, s.version);
        t.commit();
        m_stored = s.version;
        if (progress) progress(++done, int(pending.size()), s.description);
    }
}

}  // namespace lanyi
