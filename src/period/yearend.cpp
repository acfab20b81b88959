/*
 * Builds the year-end account set. It checks the inputs and the open set, has ServerAdmin create
 * the database by running build() on the new connection, and registers the set in the catalog,
 * dropping the database again if that registration throws. build() runs the account schema and
 * each registered type's own schema, then copies the carried tables and the unticked open-item
 * rows column by column. It then resets the book state and writes the opening stock from current
 * stock, all in one transaction on the new database. On SQLite the open file is attached to the
 * new connection and read through it; on PostgreSQL rows come from a read-only snapshot of the
 * source and are inserted in batches.
 */
#include "period/yearend.h"

#include <optional>

#include "data/billtables.h"
#include "data/bookstate.h"
#include "data/database.h"
#include "data/faultpoint.h"
#include "data/parameters.h"
#include "data/refusal.h"
#include "data/schemaupgrade.h"
#include "data/script.h"
#include "data/serveradmin.h"
#include "data/session.h"
#include "ledger/batch.h"

namespace lanyi {

namespace {

const QString kFailed = QStringLiteral("年终结存失败！");
// The schema name the open set's file is attached under (SQLite).
const QString kOld = QStringLiteral("lanyi_old");

// In copying order.
const char* const kCarried[] = {
    "企业信息表", "部门表",     "币种表",     "员工表",         "角色表",     "用户表",     "权限表",
    "仓库表",     "货品类别表", "货品表",     "参数表",         "表格宽度",   "表格显示",   "出入库类型表",
    "收支类型表", "打印表",     "结算方式表", "项目表",         "常用摘要表", "支票用途表", "FormInfo",
    "往来单位表", "帐户表",     "当前帐户表", "当前应收应付表",
};

// Reports a step only when a callback was given; without a percent, -1 is passed on.
void step(const Progress& p, const QString& text, int percent = -1) {
    if (p) p(text, percent);
}

// The columns both sets have, in the new set's order (the open set was
// brought to this program's schema when it was opened).
QStringList commonColumns(Database& from, Database& to, const QString& table, const QString& fromPrefix) {
    // WHERE 1 = 0 returns no rows but a record holding the table's columns, so the names are read
    // without fetching any data.
    const QSqlRecord target = to.exec(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table)).record();
    // fromPrefix is kOld plus a dot on SQLite, naming the attached schema, and is empty on
    // PostgreSQL.
    const QSqlRecord source =
        from.exec(QStringLiteral("SELECT * FROM %1%2 WHERE 1 = 0").arg(fromPrefix, table)).record();
    QStringList out;
    // Only columns present in both sets are kept, in the target's order. A column that exists in
    // only one of the two sets is not copied.
    for (int i = 0; i < target.count(); ++i) {
        if (source.indexOf(target.fieldName(i)) >= 0) out << target.fieldName(i);
    }
    return out;
}

// The tables of the registered types that year-end treats by `rule`.
QStringList typeTables(YearEndRule rule) {
    // Each registration whose rule matches adds its header table and, when it has one, its lines
    // table, in registration order.
    QStringList out;
    for (const BillTables& t : registeredBillTables()) {
        if (t.yearEnd != rule) continue;
        out << t.header;
        if (!t.lines.isEmpty()) out << t.lines;
    }
    return out;
}

// Quoted by the target's rules. On PostgreSQL the same text is run on the source, and both
// connections are PostgreSQL there.
QStringList quoted(Database& db, const QStringList& columns) {
    QStringList out;
    for (const QString& c : columns) out << db.quoteName(c);
    return out;
}

}  // namespace

// The fixed list comes first and the Carried type tables after it, which is the order the copy
// follows.
QStringList YearEnd::carriedTables() {
    QStringList out;
    for (const char* c : kCarried) out << QString::fromUtf8(c);
    return out + typeTables(YearEndRule::Carried);
}

// Only the fixed part is static; the type tables are gathered from the registrations on each call.
QStringList YearEnd::tablesLeftBehind() {
    // 期初库存表 is made from the current stock; 数据库版本 is written fresh.
    static const QStringList t = {"帐套信息表", "系统日志",       "当前库存表", "库存汇总表", "库存明细表",
                                  "期初库存表", "帐户收支明细表", "POS单",      "POS单子表",  "数据库版本"};
    return t + typeTables(YearEndRule::LeftBehind);
}

const QStringList& YearEnd::openItemTables() {
    static const QStringList t = {"日记帐", "对帐单"};
    return t;
}

Outcome YearEnd::CarryForward(const QString& rawCode, const QString& rawName, const QString& rawDatabase,
                              const Progress& progress) const {
    if (!m_session.hasRight(QStringLiteral("年终帐套结转"))) {
        return Outcome::stopped(QStringLiteral("无此项目操作权限！"));
    }
    // Values are trimmed before the tests, so an all-blank code, name or database is refused as
    // empty.
    const QString code = rawCode.trimmed(), name = rawName.trimmed(), database = rawDatabase.trimmed();
    if (code.isEmpty()) return Outcome::stopped(QStringLiteral("帐套编号不能为空！"));
    if (name.isEmpty()) return Outcome::stopped(QStringLiteral("帐套名称不能为空！"));
    if (database.isEmpty()) return Outcome::stopped(QStringLiteral("数据库名称不能为空！"));
    Database& db = m_session.db();
    try {
        // The name goes into CREATE DATABASE: an identifier and free, before anything is made.
        if (!ServerAdmin::isValidDatabaseName(database)) {
            return Outcome::stopped(QStringLiteral("数据库名称只能由字母、数字和下划线组成，并以字母开头！"));
        }
        // A supplied check replaces the built-in existence test; databaseExists is used only when
        // no check was given.
        if (m_check) {
            if (auto problem = m_check(m_admin, m_catalog, code, name, database))
                return Outcome::stopped(*problem);
        } else if (m_admin.databaseExists(database)) {
            return Outcome::stopped(QStringLiteral("数据库“%1”已经存在！").arg(database));
        }
        // Both tests run after the name checks and before anything is created. Here unapproved
        // documents are tested before stocktaking, unlike the order in the month-end close.
        BookState book(db);
        if (!book.NoUnapprovedBills())
            return Outcome::stopped(QStringLiteral("有未审核单据，不能进行年终结存！"));
        if (book.IsStocktaking())
            return Outcome::stopped(QStringLiteral("盘点进行状态中！不能进行年终结存！"));

        // build() runs with the new database's connection; an exception from it leaves this call
        // and reaches the outer handlers.
        m_admin.createDatabaseBuilt(database, [&](Database& target) { build(target, progress); });
        // Registration comes last. If it throws, the database just made is dropped and the
        // original exception is rethrown, so the outer handlers still see the Refusal or DbError.
        try {
            faultPoint("year-end-registering");
            m_catalog.exec(
                QStringLiteral("INSERT INTO 岚驿帐套表 (帐套编号, 帐套名称, 数据库名称, 帐套类型, 默认帐套) "
                               "VALUES (?, ?, ?, ?, 0)"),
                {code, name, database, QStringLiteral("进销存")});
        } catch (...) {
            try {
                m_admin.dropDatabase(database);  // made by this run, registered nowhere
            } catch (const DbError&) {
                // The first failure is the one to report.
            }
            throw;
        }
    } catch (const Refusal& r) {
        return Outcome::stopped(r.message());
    } catch (const DbError&) {
        return Outcome::refused(kFailed);
    }
    // Runs only after registration has succeeded, outside the try.
    m_session.log(QStringLiteral("库房管理"), QStringLiteral("年终结转帐套"));
    step(progress, QStringLiteral("年终结存完成"), 100);
    return Outcome::success();
}

// Fills the new database in three phases: schema, copied tables, opening stock. The bar runs 0 to
// 60 for the schema, 60 to 97 for the copies, and 98 and 99 for the stock, leaving 100 to
// CarryForward.
void YearEnd::build(Database& target, const Progress& progress) const {
    Database& source = m_session.db();
    const bool sqlite = !target.isPostgres();
    // SQLite reads the open set through the new connection, inside its
    // transaction; PostgreSQL copies through this program, from one snapshot.
    if (sqlite) target.exec(QStringLiteral("ATTACH DATABASE ? AS %1").arg(kOld), {source.params().database});
    // Declared right after ATTACH so any exit, including a throw, detaches; on is false when
    // nothing was attached.
    struct Detach {
        Database& db;
        bool on;
        ~Detach() {
            if (!on) return;
            try {
                db.exec(QStringLiteral("DETACH DATABASE %1").arg(kOld));
            } catch (const DbError&) {
                // The connection is closed right after.
            }
        }
    } detach{target, sqlite};
    std::optional<Transaction> snapshot;
    // A snapshot is opened on the source only when it has no transaction yet, so an outer
    // transaction is left as it is.
    if (!sqlite && !source.inTransaction()) {
        snapshot.emplace(source, false);
        // SET TRANSACTION has to be the first statement of the PostgreSQL transaction, so it
        // follows emplace directly; every later read on source then sees one snapshot.
        source.exec(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ READ ONLY"));
    }
    const QString from = sqlite ? kOld + QLatin1Char('.') : QString();
    // All reads go through reader: the target connection on SQLite, through the attached schema,
    // and the source on PostgreSQL.
    Database& reader = sqlite ? target : source;

    // Declared after snapshot, so it is destroyed first. The schema, the copies and the opening
    // stock commit together or not at all.
    Transaction tx(target, false);
    step(progress, QStringLiteral("创建数据表......"), 0);
    // The script's own progress is mapped onto 10..60. For example, 30 of 120 statements gives 10
    // + 30*50/120 = 22; max(1, total) avoids dividing by zero on an empty script.
    runScript(target, loadScript(QStringLiteral(":/schema/account.sql")), [&](int done, int total) {
        if (progress) progress(QStringLiteral("创建数据表......"), 10 + done * 50 / std::max(1, total));
    });
    // Types whose tables the account-set script does not make bring their own.
    for (const BillTables& t : registeredBillTables()) {
        if (!t.schema.isEmpty()) runScript(target, t.schema);
    }
    // The version is written fresh rather than copied, which is why 数据库版本 is among the tables left
    // behind.
    recordSchemaVersion(target, currentSchemaVersion(SchemaKind::Account));
    step(progress, QStringLiteral("创建数据表......"), 60);

    // The bar moves on from where the schema left it, table by table.
    const QStringList carried = carriedTables() + openItemTables();
    for (qsizetype i = 0; i < carried.size(); ++i) {
        const QString& table = carried[i];
        step(progress, QStringLiteral("复制%1......").arg(table));
        const QStringList columns = commonColumns(reader, target, table, from);
        const QString list = quoted(target, columns).join(", ");
        // Open-item tables keep only rows with 已勾对 = 0; every other table is copied whole.
        const QString rowsCarried =
            openItemTables().contains(table) ? QStringLiteral(" WHERE 已勾对 = 0") : QString();
        if (sqlite) {
            // One statement on the target connection copies from the attached file, in ID order,
            // with the IDs kept.
            target.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3%1%4 ORDER BY ID")
                            .arg(table, list, from, rowsCarried));
        } else {
            // On PostgreSQL the whole table is read from the snapshot into memory and then
            // inserted in batches on the target, after which resetIdentity is called for the
            // table.
            QList<QVariantList> rows;
            QSqlQuery q =
                source.exec(QStringLiteral("SELECT %2 FROM %1%3 ORDER BY ID").arg(table, list, rowsCarried));
            while (q.next()) {
                QVariantList row;
                for (int c = 0; c < columns.size(); ++c) row << q.value(c);
                rows << row;
            }
            batchInsert(target, QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table, list), QString(),
                        rows);
            target.resetIdentity(table);
        }
        // Integer arithmetic: with 28 tables, after the 14th the bar is at 60 + 37*14/28 = 60 + 18
        // = 78.
        step(progress, QStringLiteral("复制%1......").arg(table), int(60 + 37 * (i + 1) / carried.size()));
    }
    // Before go-live: no period, no count, nothing approvable yet.
    BookState(target).Reset();

    step(progress, QStringLiteral("生成期初库存表......"), 98);
    // Both branches read the open set's parameters: on SQLite from the target, whose 参数表 has just
    // been copied, and on PostgreSQL from the source.
    const Parameters params = Parameters::read(reader.isPostgres() ? source : target);
    QSqlQuery q = reader.exec(
        QStringLiteral("SELECT 仓库ID, 货品ID, 数量, 金额 FROM %1当前库存表 ORDER BY ID").arg(from));
    int sort = 0;
    QList<QVariantList> rows;
    while (q.next()) {
        const double quantity = q.value(2).toDouble(), amount = q.value(3).toDouble();
        // Unit cost is amount over quantity, rounded twice by the set's rule, for example
        // round(round(10 / 3)). A zero quantity gives cost 0 but keeps the amount.
        const double cost = quantity != 0 ? params.round(params.round(amount / quantity)) : 0;
        // 排序 numbers the rows 1, 2, 3 and so on in current-stock ID order.
        rows << QVariantList{q.value(0), q.value(1), quantity, cost, amount, ++sort};
    }
    // Read to the end before writing: on SQLite the reader is the same connection.
    batchInsert(target,
                QStringLiteral("INSERT INTO 期初库存表 (仓库ID, 货品ID, 数量, 成本价, 金额, 排序) VALUES "),
                QString(), rows);
    faultPoint("year-end-copied");
    // Commits only after the opening stock is written; the step at 99 is reported after the
    // commit.
    tx.commit();
    step(progress, QStringLiteral("生成期初库存表......"), 99);
}

}  // namespace lanyi
