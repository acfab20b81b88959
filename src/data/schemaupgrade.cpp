#include "data/schemaupgrade.h"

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
void recordOpeningBalances(Database& db) {
    for (const char* sql : {
             "ALTER TABLE 当前帐户表 ADD COLUMN 期初金额 {MONEY} NOT NULL DEFAULT 0",
             "ALTER TABLE 当前应收应付表 ADD COLUMN 期初应收 {MONEY} NOT NULL DEFAULT 0",
             "ALTER TABLE 当前应收应付表 ADD COLUMN 期初应付 {MONEY} NOT NULL DEFAULT 0",
             "UPDATE 当前帐户表 SET 期初金额 = 金额",
             "UPDATE 当前应收应付表 SET 期初应收 = 应收款, 期初应付 = 应付款",
             "CREATE INDEX IX_库存明细表_库存 ON 库存明细表 (仓库ID, 货品ID)",
             "CREATE INDEX IX_期初库存表_1 ON 期初库存表 (仓库ID, 货品ID)",
         }) {
        db.exec(applyDialect(QString::fromUtf8(sql), db.dialect()));
    }
}

// The switch that shows purchasing, sales and finance; off, as sets were.
// PostgreSQL fixes a view's columns when it is made, so the view of the
// parameters is made again to carry the new one.
void addTradeSwitch(Database& db) {
    for (const char* sql : {
             "ALTER TABLE 参数表 ADD COLUMN 启用采购销售财务 INTEGER NOT NULL DEFAULT 0",
             "DROP VIEW view参数表",
             "CREATE VIEW view参数表 AS\n"
             "SELECT p.*, w.仓库名称 AS 零售仓库, a.帐户名称 AS 零售帐户\n"
             "FROM 参数表 p LEFT JOIN 仓库表 w ON w.ID = p.零售仓库ID LEFT JOIN 帐户表 a ON a.ID = "
             "p.零售帐户ID",
         }) {
        db.exec(applyDialect(QString::fromUtf8(sql), db.dialect()));
    }
}

bool hasVersionTable(Database& db) {
    return db.tables().contains(kVersionTable, Qt::CaseInsensitive);
}

}  // namespace

const QList<UpgradeStep>& upgradeSteps(SchemaKind kind) {
    static const QList<UpgradeStep> account = {
        {1, QStringLiteral("记录数据库版本"), createVersionTable},
        {2, QStringLiteral("记录上线时的往来与帐户余额，增加库存明细的索引"), recordOpeningBalances},
        {3, QStringLiteral("增加参数“启用采购、销售与财务功能”"), addTradeSwitch},
    };
    static const QList<UpgradeStep> catalog = {
        {1, QStringLiteral("记录数据库版本"), createVersionTable},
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
        s.run(m_db);
        recordSchemaVersion(m_db, s.version);
        t.commit();
        m_stored = s.version;
        if (progress) progress(++done, int(pending.size()), s.description);
    }
}

}  // namespace lanyi
