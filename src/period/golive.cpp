/*
 * Opening stock entries, going live, cancelling go-live and system initialisation all run against
 * the session's database. Free helpers resolve what an entry names, read the list lines, propose a
 * cost and list the document tables. Each GoLive write first checks a right and then opens a
 * Transaction whose first act reaches the company row through BookState: HoldForChange,
 * ClaimGoLive, ClaimGoLiveCancel or Reset. Each write turns DbError into a refused Outcome. Entry
 * figures are checked for being representable, rounded with Parameters::round and then checked for
 * sign. Long operations report through step, where a percent of -1 means text only.
 */
#include "period/golive.h"

#include <QSet>
#include <cmath>

#include "data/bookstate.h"
#include "data/database.h"
#include "data/faultpoint.h"
#include "data/figures.h"
#include "data/lookups.h"
#include "data/numbering.h"
#include "data/refusal.h"
#include "data/session.h"
#include "data/stockqueries.h"
#include "ledger/balances.h"
#include "ledger/outcome.h"
#include "ledger/periodbooks.h"
#include "ledger/postingplan.h"

namespace lanyi {

double proposedOpeningCost(Database& db, const Parameters& params, int productID) {
    // The purchase price comes through StockQueries built with the same decimals, then goes
    // through the parameters' rounding, so the proposal already has the precision that saveOpening
    // stores.
    return params.round(StockQueries(db, params.decimals).GetPurchasePrice(productID));
}

namespace {

const QString kNoRight = QStringLiteral("无此项目操作权限！");

// A Progress that is empty is skipped. -1 is the default so that a text-only step leaves the bar
// where it was; runShowingSteps only sets the bar for percent >= 0.
void step(const Progress& p, const char* text, int percent = -1) {
    if (p) p(QString::fromUtf8(text), percent);
}

// Whether the books are live, read by a writer of opening entries. On
// PostgreSQL the company row is taken for update, not shared: two
// workstations saving the same entry then queue, and the second sees the
// first's row (SQLite writers queue already through BEGIN IMMEDIATE).
bool liveForOpeningWrite(Database& db) {
    return BookState(db).HoldForChange().live;
}

// The first figure the books cannot hold (QString::toDouble takes "nan" and
// "inf"; the amount R(quantity × cost) may be out of range when both are
// not), as the refusal naming it.
std::optional<QString> figuresProblem(const OpeningEntry& e, int decimals) {
    const std::pair<QString, double> figures[] = {{QStringLiteral("数量"), e.quantity},
                                                  {QStringLiteral("成本价"), e.cost},
                                                  {QStringLiteral("金额"), e.amount}};
    // The fields are checked in the order quantity, cost, amount, and only the first problem found
    // is returned.
    for (const auto& [field, value] : figures) {
        if (auto p = figureProblem(field, value, decimals)) return p;
    }
    return std::nullopt;
}

}  // namespace

// The header tables of the documents, each with its line table where it has one.
QList<QPair<QString, QString>> documentTables(Database& db) {
    // The table list is read once. Each line table is looked for as header + 子表, ignoring case. A
    // missing one yields an empty QString, which callers test with isEmpty before deleting.
    const QStringList have = db.tables();
    QList<QPair<QString, QString>> out;
    for (const QString& h : approvableBillTables()) {
        const QString d = h + QStringLiteral("子表");
        out << qMakePair(h, have.contains(d, Qt::CaseInsensitive) ? d : QString());
    }
    return out;
}

std::optional<int> openingWarehouse(Database& db, const QString& name) {
    // The name is trimmed and compared exactly. If several warehouses share it, the lowest ID
    // wins. No row gives an invalid QVariant and so nullopt.
    const QVariant id = db.scalar(
        QStringLiteral("SELECT ID FROM 仓库表 WHERE 仓库名称 = ? ORDER BY ID LIMIT 1"), {name.trimmed()});
    return id.isValid() ? std::optional<int>(id.toInt()) : std::nullopt;
}

int openingEntryRow(Database& db, int warehouseID, int productID) {
    // No matching row gives an invalid QVariant, whose toInt() is 0. That 0 is also the row ID
    // saveOpening treats as new.
    return db
        .scalar(QStringLiteral("SELECT ID FROM 期初库存表 WHERE 仓库ID = ? AND 货品ID = ?"),
                {warehouseID, productID})
        .toInt();
}

QList<OpeningLine> openingLines(Database& db) {
    QList<OpeningLine> lines;
    // The columns are read by position, so the SELECT order must match the OpeningLine field
    // order: warehouse, number, name, quantity, cost, amount.
    for (const QSqlRecord& r :
         db.rows(QStringLiteral("SELECT 仓库名称, 货品编号, 货品名称, 数量, 成本价, 金额 FROM view期初库存表 "
                                "ORDER BY 排序, ID"))) {
        lines.append({r.value(0).toString(), r.value(1).toString(), r.value(2).toString(),
                      r.value(3).toDouble(), r.value(4).toDouble(), r.value(5).toDouble()});
    }
    return lines;
}

std::optional<int> openingProduct(Database& db, const QString& code) {
    const QString c = code.trimmed();
    // A blank code is refused before any query runs.
    if (c.isEmpty()) return std::nullopt;
    // The match ignores case, and a code match sorts before a bar-code match. If "A1" is product
    // 7's code and product 3's bar code, product 7 wins despite its higher ID.
    const QVariant id =
        db.scalar(QStringLiteral("SELECT ID FROM 货品表 WHERE lower(货品编号) = lower(?) OR "
                                 "lower(条形码) = lower(?) ORDER BY CASE WHEN lower(货品编号) = "
                                 "lower(?) THEN 0 ELSE 1 END, ID LIMIT 1"),
                  {c, c, c});
    return id.isValid() ? std::optional<int>(id.toInt()) : std::nullopt;
}

Outcome GoLive::saveOpening(int rowID, const OpeningEntry& e, const AuditEntry* log) const {
    if (!m_session.hasRight(QStringLiteral("期初库存"))) return Outcome::refused(kNoRight);
    Database& db = m_session.db();
    if (e.warehouseID <= 0) return Outcome::refused(QStringLiteral("请输入仓库"));
    if (e.productID <= 0) return Outcome::refused(QStringLiteral("请输入货品"));
    const Parameters p = m_session.parameters();
    if (auto m = figuresProblem(e, p.decimals)) return Outcome::refused(*m);
    // The rounded values are what is checked and stored. The amount is the caller's own figure
    // rounded, not recomputed from q × c.
    const double q = p.round(e.quantity), c = p.round(e.cost), a = p.round(e.amount);
    if (q < 0 || c < 0 || a < 0) return Outcome::refused(QStringLiteral("数量、成本价和金额不能为负数！"));
    // This tests the rounded figures, so a quantity that rounds to 0 with an amount that does not
    // is refused.
    if (q == 0 && a != 0) return Outcome::refused(QStringLiteral("数量为0的期初库存不能有金额！"));
    try {
        Transaction tx(db);
        // Holds the company row: a go-live or another entry's save on another
        // workstation waits, or is seen.
        if (liveForOpeningWrite(db)) return Outcome::refused(QStringLiteral("期初设置已经完成！"));
        // Picked in the dialog, perhaps deleted on another workstation since.
        if (!db.exists(QStringLiteral("SELECT 1 FROM 仓库表 WHERE ID = ?"), {e.warehouseID}))
            return Outcome::refused(QStringLiteral("无此仓库请检查输入！"));
        if (!db.exists(QStringLiteral("SELECT 1 FROM 货品表 WHERE ID = ?"), {e.productID}))
            return Outcome::refused(QStringLiteral("无此商品编号！"));
        // Excluding the row's own ID lets an edit keep its warehouse and product. Moving it onto a
        // pair another row already holds is refused.
        if (db.exists(QStringLiteral("SELECT 1 FROM 期初库存表 WHERE 仓库ID = ? AND 货品ID = ? AND ID <> ?"),
                      {e.warehouseID, e.productID, rowID})) {
            return Outcome::refused(QStringLiteral("该商品已存于仓库中，请重新核对！"));
        }
        faultPoint("opening-checked");
        if (rowID == 0) {
            // The sort number is taken inside the same transaction as the insert that uses it.
            db.exec(QStringLiteral("INSERT INTO 期初库存表 (仓库ID, 货品ID, 数量, 成本价, 金额, 排序) VALUES "
                                   "(?, ?, ?, ?, ?, ?)"),
                    {e.warehouseID, e.productID, q, c, a,
                     Numbering(db).GetNextSort(QStringLiteral("期初库存表"))});
        } else {
            // execute returns the affected row count. Anything but 1 means the row being edited no
            // longer exists, and the refusal returns before commit.
            if (db.execute(
                    QStringLiteral("UPDATE 期初库存表 SET 仓库ID = ?, 货品ID = ?, 数量 = ?, 成本价 = ?, "
                                   "金额 = ? WHERE ID = ?"),
                    {e.warehouseID, e.productID, q, c, a, rowID}) != 1) {
                return Outcome::refused(QStringLiteral("该期初库存已被删除，请刷新后重新录入！"));
            }
        }
        // The log entry is written in the same transaction, so it commits only together with the
        // entry.
        writeLogEntry(db, log);
        tx.commit();
    } catch (const DbError&) {
        return Outcome::refused(QStringLiteral("保存出现错误!"));
    }
    return Outcome::success();
}

// Works in two phases. Every line is first resolved and validated without writing, and any bad
// line returns a refusal naming its number. Only then does one transaction insert all entries.
// lineNo also counts blank lines, so a bad line after one blank line is reported as 第2行, matching
// the file.
Outcome GoLive::importOpening(const QString& csv, int* imported) const {
    if (!m_session.hasRight(QStringLiteral("期初库存"))) return Outcome::refused(kNoRight);
    Database& db = m_session.db();
    const Parameters p = m_session.parameters();
    QList<OpeningEntry> entries;
    QSet<QPair<int, int>> keys;
    int lineNo = 0;
    bool first = true;
    for (QString line : csv.split('\n')) {
        ++lineNo;
        line = line.trimmed();
        if (line.isEmpty()) continue;
        // Fields are split at every comma, so a field cannot itself contain one.
        const QStringList f = line.split(',');
        auto bad = [&](const QString& why) {
            return Outcome::refused(QStringLiteral("第%1行：%2").arg(lineNo).arg(why));
        };
        // The heading, on the first line only: a warehouse may well be called 仓库.
        const bool heading = first && f.value(0).trimmed() == QStringLiteral("仓库") &&
                             f.value(1).trimmed() == QStringLiteral("货品编号");
        // first turns false after the first non-blank line, so a heading is recognised only there.
        // A later line starting 仓库,货品编号 is treated as data.
        first = false;
        if (heading) continue;
        if (f.size() < 4 || f.size() > 5) return bad(QStringLiteral("应为 仓库,货品编号,数量,成本价[,金额]"));
        OpeningEntry e;
        const auto warehouse = openingWarehouse(db, f[0]);
        if (!warehouse) return bad(QStringLiteral("无此仓库请检查输入！"));
        e.warehouseID = *warehouse;
        const auto product = openingProduct(db, f[1]);
        if (!product) return bad(QStringLiteral("无此商品编号！"));
        e.productID = *product;
        bool ok1 = false, ok2 = false, ok3 = true;
        e.quantity = p.round(f[2].trimmed().toDouble(&ok1));
        e.cost = p.round(f[3].trimmed().toDouble(&ok2));
        // Without a fifth field, the amount is the product of the already rounded figures, rounded
        // again. For example, 10 and 2.5 give 25. ok3 starts true because no parse happens in that
        // case.
        e.amount = f.size() == 5 ? p.round(f[4].trimmed().toDouble(&ok3)) : p.round(e.quantity * e.cost);
        if (!ok1 || !ok2 || !ok3) return bad(QStringLiteral("数量、成本价或金额不是数字"));
        if (auto m = figuresProblem(e, p.decimals)) return bad(*m);
        if (e.quantity < 0 || e.cost < 0 || e.amount < 0)
            return bad(QStringLiteral("数量、成本价和金额不能为负数！"));
        if (e.quantity == 0 && e.amount != 0) return bad(QStringLiteral("数量为0的期初库存不能有金额！"));
        // keys catches the same warehouse and product twice within the file. Pairs already in the
        // table are checked later, inside the transaction.
        if (keys.contains({e.warehouseID, e.productID}))
            return bad(QStringLiteral("该商品已存于仓库中，请重新核对！"));
        keys.insert({e.warehouseID, e.productID});
        entries << e;
    }
    try {
        Transaction tx(db);
        if (liveForOpeningWrite(db)) return Outcome::refused(QStringLiteral("期初设置已经完成！"));
        // One GetNextSort call, incremented per row, gives the imported rows consecutive sort
        // numbers in file order.
        int sort = Numbering(db).GetNextSort(QStringLiteral("期初库存表"));
        for (const OpeningEntry& e : entries) {
            // A pair already in the table returns before commit, so none of the file's rows is
            // kept.
            if (db.exists(QStringLiteral("SELECT 1 FROM 期初库存表 WHERE 仓库ID = ? AND 货品ID = ?"),
                          {e.warehouseID, e.productID})) {
                return Outcome::refused(QStringLiteral("该商品已存于仓库中，请重新核对！"));
            }
            faultPoint("opening-checked");
            db.run(QStringLiteral("INSERT INTO 期初库存表 (仓库ID, 货品ID, 数量, 成本价, 金额, 排序) VALUES "
                                  "(?, ?, ?, ?, ?, ?)"),
                   {e.warehouseID, e.productID, e.quantity, e.cost, e.amount, sort++});
        }
        tx.commit();
    } catch (const DbError&) {
        return Outcome::refused(QStringLiteral("保存出现错误!"));
    }
    // The count is written only on success, and only when a pointer is given.
    if (imported) *imported = int(entries.size());
    return Outcome::success();
}

Outcome GoLive::deleteOpening(int rowID, const AuditEntry* log) const {
    if (!m_session.hasRight(QStringLiteral("期初库存"))) return Outcome::refused(kNoRight);
    Database& db = m_session.db();
    try {
        Transaction tx(db);
        // The list asked "确定要删除吗" while another workstation may have gone live.
        if (liveForOpeningWrite(db)) return Outcome::refused(QStringLiteral("期初设置已经完成！"));
        db.exec(QStringLiteral("DELETE FROM 期初库存表 WHERE ID = ?"), {rowID});
        writeLogEntry(db, log);
        tx.commit();
    } catch (const DbError&) {
        return Outcome::refused(QStringLiteral("删除出现错误!"));
    }
    return Outcome::success();
}

Outcome GoLive::complete(int year, int period, const QDate& start, const Progress& progress) const {
    if (!m_session.hasRight(QStringLiteral("期初库存设置完成"))) return Outcome::refused(kNoRight);
    // The arguments are checked before any transaction is opened, so a bad year, period or date
    // never touches the company row.
    if (year < 1900 || year > 3000) return Outcome::refused(QStringLiteral("年度输入有误！"));
    if (period < 1 || period > 100) return Outcome::refused(QStringLiteral("期间输入有误！"));
    if (!start.isValid()) return Outcome::refused(QStringLiteral("开帐日期输入有误！"));
    Database& db = m_session.db();
    try {
        Transaction tx(db);
        // Claims the change first: a second run waits here and then finds nothing to do.
        if (!BookState(db).ClaimGoLive(year, period)) {
            return Outcome::refused(QStringLiteral("期初设置已经完成！"));
        }
        // The rule is checked again over the whole table inside the claiming transaction,
        // whichever path wrote the rows.
        if (db.exists(QStringLiteral("SELECT 1 FROM 期初库存表 WHERE 数量 = 0 AND 金额 <> 0"))) {
            return Outcome::refused(QStringLiteral("数量为0的期初库存不能有金额！"));
        }
        // A Refusal thrown while the books are opened is caught below and returned with its own
        // message. A DbError gives the generic message.
        openBooks(db, year, period, progress);
        step(progress, "更新帐套信息表......", 80);
        // The account-set row is inserted after the books are opened, in the same transaction, so
        // either both exist or neither does.
        db.exec(QStringLiteral("INSERT INTO 帐套信息表 (期间, 年度, 起始日期) VALUES (?, ?, ?)"),
                {period, year, sqlDate(start)});
        tx.commit();
        step(progress, "更新帐套信息表......", 100);
    } catch (const Refusal& r) {
        return Outcome::refused(r.message());
    } catch (const DbError&) {
        return Outcome::refused(QStringLiteral("出现异常错误,程序被中止!"));
    }
    // The opening stock arrives in one go: without fresh statistics the server
    // plans the first postings as if the stock tables were empty (scans).
    if (db.isPostgres()) {
        try {
            db.exec(QStringLiteral("ANALYZE 库存汇总表, 当前库存表, 期初库存表"));
        } catch (const DbError&) {
            // Statistics only speed things up; the go-live itself is done.
        }
    }
    // The log entry is written only after commit, so a refused or failed go-live leaves no log
    // entry.
    m_session.log(QStringLiteral("系统"), QStringLiteral("期初库存设置完成"));
    return Outcome::success();
}

Outcome GoLive::cancel(bool keepBills, const Progress& progress) const {
    if (!m_session.hasRight(QStringLiteral("取消期初库存设置完成"))) return Outcome::refused(kNoRight);
    Database& db = m_session.db();
    const Parameters p = m_session.parameters();
    try {
        Transaction tx(db);
        // The claim fails when the books are not live, which refuses before anything is unwound.
        if (!BookState(db).ClaimGoLiveCancel()) {
            return Outcome::refused(QStringLiteral("期初设置尚未完成！"));
        }
        unwindBooks(db, p, progress);
        step(progress, "更新企业信息表......", 60);
        step(progress, "删除帐套信息表......", 70);
        db.exec(QStringLiteral("DELETE FROM 帐套信息表"));
        step(progress, "更新单据......");
        // With keepBills, only the headers are set back to unapproved (审核 = 0) and nothing is
        // deleted. Otherwise, each line table is emptied before its header.
        for (const auto& [header, detail] : documentTables(db)) {
            if (keepBills) {
                db.exec(QStringLiteral("UPDATE %1 SET 审核 = 0").arg(header));
            } else {
                if (!detail.isEmpty()) db.exec(QStringLiteral("DELETE FROM %1").arg(detail));
                db.exec(QStringLiteral("DELETE FROM %1").arg(header));
            }
        }
        // The POS tables are emptied only when documents are not kept. Lines go before the
        // tickets.
        if (!keepBills) {
            db.exec(QStringLiteral("DELETE FROM POS单子表"));
            db.exec(QStringLiteral("DELETE FROM POS单"));
        }
        tx.commit();
        step(progress, "更新单据......", 100);
    } catch (const DbError&) {
        // The failure is logged as well as returned. A success is logged only after commit.
        m_session.log(QStringLiteral("系统"), QStringLiteral("取消期初库存出现错误!"));
        return Outcome::refused(QStringLiteral("出现异常错误,程序被中止!"));
    }
    m_session.log(QStringLiteral("系统"), QStringLiteral("取消期初库存设置完成"));
    return Outcome::success();
}

Outcome GoLive::initialize(const Progress& progress) const {
    if (!m_session.hasRight(QStringLiteral("系统初始化"))) return Outcome::refused(kNoRight);
    Database& db = m_session.db();
    try {
        Transaction tx(db);
        // The company row first: a second run at the same moment waits here, then finds everything gone.
        BookState(db).Reset();
        clearBooks(db, progress);
        step(progress, "删除期初库存表......");
        db.exec(QStringLiteral("DELETE FROM 期初库存表"));
        // Progress here names each header table as it is emptied, with no percentage.
        for (const auto& [header, detail] : documentTables(db)) {
            if (progress) progress(QStringLiteral("删除%1......").arg(header), -1);
            if (!detail.isEmpty()) db.exec(QStringLiteral("DELETE FROM %1").arg(detail));
            db.exec(QStringLiteral("DELETE FROM %1").arg(header));
        }
        step(progress, "删除付款单......", 75);
        const struct {
            const char* text;
            const char* sql;
        } masters[] = {
            {"删除货品表......", "DELETE FROM 货品表"},
            {"删除货品类别表......", "DELETE FROM 货品类别表"},
            {"删除员工表......", "DELETE FROM 员工表"},
            {"删除部门表......", "DELETE FROM 部门表"},
            {"删除仓库表......", "DELETE FROM 仓库表"},
            {"删除往来单位表......", "DELETE FROM 往来单位表 WHERE ID <> 0"},
            {"删除帐户表......", "DELETE FROM 帐户表"},
        };
        // The master tables are emptied in array order. The 往来单位表 row with ID 0 is kept.
        for (const auto& m : masters) {
            step(progress, m.text);
            db.exec(QString::fromUtf8(m.sql));
        }
        step(progress, "删除帐户表......", 85);
        // Money rows and parked tickets that name master data which is gone go with it.
        dropOrphanMoneyRows(db);
        // A ticket goes if its warehouse or account is gone, or if any of its lines names a
        // missing product.
        db.exec(QStringLiteral(
            "DELETE FROM POS单 WHERE 仓库ID NOT IN (SELECT ID FROM 仓库表) OR 帐户ID NOT IN (SELECT ID FROM "
            "帐户表) "
            "OR 单号 IN (SELECT 单号 FROM POS单子表 WHERE 货品ID NOT IN (SELECT ID FROM 货品表))"));
        // This runs after the ticket delete, so lines whose ticket was just removed go as well.
        db.exec(QStringLiteral("DELETE FROM POS单子表 WHERE 单号 NOT IN (SELECT 单号 FROM POS单)"));
        step(progress, "更新企业信息表......", 90);
        step(progress, "删除帐套信息表......");
        db.exec(QStringLiteral("DELETE FROM 帐套信息表"));
        tx.commit();
        step(progress, "删除帐套信息表......", 100);
    } catch (const DbError&) {
        return Outcome::refused(QStringLiteral("出现异常错误,程序被中止!"));
    }
    m_session.log(QStringLiteral("系统"), QStringLiteral("初始化"));
    return Outcome::success();
}

}  // namespace lanyi
