/*
 * Checks the stored books against the rules they must keep, without changing any data. Every
 * failure is collected as a LedgerIssue that carries a rule name and a readable detail.
 * checkLedger first checks that figures are finite and in range and that each key has one row. It
 * then checks that summary rows balance, that current stock matches the open period's summary, and
 * that journal sums match the summary. Next come journal rows against approved documents and their
 * lines, counter tickets against money rows, and cost adjustments against approved numbers. Once
 * the books are live, it checks that partner and account balances equal their openings plus
 * partnerEffects and accountEffects. Summary, current stock and journal rows are matched through
 * keyText strings, so every side must build them the same way.
 */
#include "ledger/consistency.h"

#include <QHash>
#include <QSet>
#include <cmath>

#include "data/bookstate.h"
#include "data/database.h"
#include "data/figures.h"
#include "data/parameters.h"
#include "ledger/balances.h"
#include "ledger/postingplan.h"

namespace lanyi {

namespace {

// The eight figures of one stock key. The journal side fills only the first six and leaves both
// closing figures at 0.
struct Figures {
    double openQty = 0, openAmt = 0, inQty = 0, inAmt = 0, outQty = 0, outAmt = 0, closeQty = 0, closeAmt = 0;
};

// These strings are the hash keys that join summary, current stock and journal rows, and they also
// appear in issue details. The open-period prefix below depends on this exact layout.
QString keyText(int year, int period, int w, int g) {
    return QStringLiteral("年度 %1 期间 %2 仓库ID %3 货品ID %4").arg(year).arg(period).arg(w).arg(g);
}

// Uses 15 significant digits in 'g' form, so for example 0.1 + 0.2 prints as 0.3 rather than
// showing its binary tail.
QString num(double v) {
    return QString::number(v, 'g', 15);
}

// The figures of the stock, summary, journal and balance rows, and the
// columns that name a row of each.
struct FigureTable {
    const char* table;
    const char* key;
    QStringList figures;
};

// Built once on first use. Each key is a list joined by ", ", which checkFigureRanges splits on
// again, so that separator must stay.
const QList<FigureTable>& figureTables() {
    static const QList<FigureTable> tables{
        {"当前库存表", "仓库ID, 货品ID", {"数量", "金额"}},
        {"库存汇总表",
         "年度, 期间, 仓库ID, 货品ID",
         {"期初数量", "期初金额", "入库数量", "入库金额", "出库数量", "出库金额", "结存数量", "结存金额"}},
        {"库存明细表",
         "单号, 业务类型",
         {"入库数量", "入库单价", "入库金额", "出库数量", "出库单价", "出库金额", "销售单价", "销售金额",
          "销售折扣", "退货单价", "退货金额", "结存数量", "结存单价", "结存金额"}},
        {"期初库存表", "仓库ID, 货品ID", {"数量", "成本价", "金额"}},
        {"当前应收应付表", "单位ID", {"应收款", "应付款", "期初应收", "期初应付"}},
        {"当前帐户表", "帐户ID", {"金额", "期初金额"}},
        {"帐户收支明细表", "单号, 帐户ID", {"收入金额", "支出金额", "收入抹零", "支出抹零"}},
    };
    return tables;
}

// A stored figure as the check reports it: SQLite keeps a NaN as NULL.
QString figureText(const QVariant& v) {
    if (v.isNull()) return QStringLiteral("空值");
    return num(v.toDouble());
}

// The rows are found by the database (NaN sorts above every number on
// PostgreSQL, so "between the limits" excludes it there too); each figure
// of a row found is judged again here.
void checkFigureRanges(Database& db, int decimals, QList<LedgerIssue>& issues) {
    // The SQL keeps only values strictly inside (-limit, limit); anything NULL or outside is
    // fetched for a closer look.
    const double limit = figureLimit(decimals);
    for (const FigureTable& t : figureTables()) {
        QStringList outside;
        QVariantList binds;
        for (const QString& f : t.figures) {
            // Each figure adds its own pair of binds, in the same order as its two placeholders. A
            // row is fetched when any one of its figures fails.
            outside << QStringLiteral("%1 IS NULL OR NOT (%1 > ? AND %1 < ?)").arg(f);
            binds << -limit << limit;
        }
        const QString table = QString::fromUtf8(t.table);
        const QString key = QString::fromUtf8(t.key);
        const QStringList keyColumns = key.split(QStringLiteral(", "));
        for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT ID, %1, %2 FROM %3 WHERE %4 ORDER BY ID")
                                               .arg(key, t.figures.join(QStringLiteral(", ")), table,
                                                    outside.join(QStringLiteral(" OR "))),
                                           binds)) {
            QStringList keyParts;
            for (int i = 0; i < keyColumns.size(); ++i) {
                const QString v = r.value(1 + i).toString();
                // Empty key values are left out of the label rather than shown blank.
                if (!v.isEmpty()) keyParts << keyColumns[i] + QLatin1Char(' ') + v;
            }
            for (int i = 0; i < t.figures.size(); ++i) {
                // The figures follow ID and the key columns in the SELECT. For example, in 库存汇总表
                // ID is column 0, the four key columns are 1 to 4, and 期初数量 is column 5.
                const QVariant v = r.value(1 + int(keyColumns.size()) + i);
                // Each figure of a fetched row is judged on its own, so only the failing figures
                // are reported.
                if (!v.isNull() && figureInRange(v.toDouble(), decimals)) continue;
                issues << LedgerIssue{
                    QStringLiteral("数字有限且在范围内"),
                    QStringLiteral("%1 ID %2（%3）：%4 = %5，必须是有限的数字，绝对值小于%6")
                        .arg(table, r.value(0).toString(), keyParts.join(QStringLiteral("，")), t.figures[i],
                             figureText(v), figureLimitText(decimals))};
            }
        }
    }
}

}  // namespace

QList<LedgerIssue> checkLedger(Database& db, const QList<PostingSource>& sources) {
    QList<LedgerIssue> issues;
    const Parameters params = Parameters::read(db);
    // For example, with 2 decimals eps is 0.005: a difference of 0.004 passes and 0.005 fails,
    // because the comparison is >=.
    const double eps = 0.5 * std::pow(10.0, -params.decimals);
    auto differs = [&](double a, double b) { return std::fabs(a - b) >= eps; };
    auto add = [&](const char* rule, const QString& detail) {
        issues << LedgerIssue{QString::fromUtf8(rule), detail};
    };

    // year and period name the open period, which the current-stock checks use; live gates the
    // balance checks at the end.
    const BookStateRow state = BookState(db).Read();
    const int year = state.year, period = state.period;
    const bool live = state.live;

    // Every stored figure finite and within what the books hold exactly.
    checkFigureRanges(db, params.decimals, issues);

    // One row per key.
    const struct {
        const char* table;
        const char* key;
    } uniques[] = {{"当前库存表", "仓库ID, 货品ID"},
                   {"库存汇总表", "年度, 期间, 仓库ID, 货品ID"},
                   {"当前应收应付表", "单位ID"},
                   {"当前帐户表", "帐户ID"}};
    for (const auto& u : uniques) {
        for (const QSqlRecord& r :
             db.rows(QStringLiteral("SELECT %1, COUNT(*) FROM %2 GROUP BY %1 HAVING COUNT(*) > 1")
                         .arg(u.key, u.table))) {
            QStringList parts;
            for (int i = 0; i < r.count(); ++i) parts << r.value(i).toString();
            // The last value of each row is the COUNT, which is dropped from the reported key.
            add("一键一行", QStringLiteral("%1 (%2) = (%3) 有重复行")
                                .arg(QString::fromUtf8(u.table), QString::fromUtf8(u.key),
                                     parts.mid(0, parts.size() - 1).join(", ")));
        }
    }

    // The summary rows of every period.
    QHash<QString, Figures> summary;
    for (const QSqlRecord& r : db.rows(QStringLiteral(
             "SELECT 年度, 期间, 仓库ID, 货品ID, 期初数量, 期初金额, 入库数量, 入库金额, 出库数量, "
             "出库金额, 结存数量, 结存金额 FROM 库存汇总表"))) {
        const QString k =
            keyText(r.value(0).toInt(), r.value(1).toInt(), r.value(2).toInt(), r.value(3).toInt());
        Figures f{r.value(4).toDouble(),  r.value(5).toDouble(), r.value(6).toDouble(),
                  r.value(7).toDouble(),  r.value(8).toDouble(), r.value(9).toDouble(),
                  r.value(10).toDouble(), r.value(11).toDouble()};
        // insert replaces any earlier entry, so under a duplicate key only the last row read takes
        // part in the later checks. Duplicates are already reported above.
        summary.insert(k, f);
        // For example, opening 10 + in 5 - out 3 requires a closing quantity of 12. With 2
        // decimals, a closing quantity of 12.01 is reported.
        if (differs(f.openQty + f.inQty - f.outQty, f.closeQty) ||
            differs(f.openAmt + f.inAmt - f.outAmt, f.closeAmt)) {
            add("期初+入库-出库=结存",
                QStringLiteral("%1：%2 + %3 - %4 ≠ %5，金额 %6 + %7 - %8 ≠ %9")
                    .arg(k, num(f.openQty), num(f.inQty), num(f.outQty), num(f.closeQty), num(f.openAmt),
                         num(f.inAmt), num(f.outAmt), num(f.closeAmt)));
        }
        // A closing quantity of zero (within eps) must carry a closing amount of zero as well.
        if (!differs(f.closeQty, 0) && differs(f.closeAmt, 0)) {
            add("零数量无金额", QStringLiteral("%1：结存数量 0，结存金额 %2").arg(k, num(f.closeAmt)));
        }
    }

    // Current stock against the open period.
    QSet<QString> currentKeys;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT 仓库ID, 货品ID, 数量, 金额 FROM 当前库存表"))) {
        // Current stock has no period column, so each of its rows is keyed to the open period
        // taken from BookState.
        const QString k = keyText(year, period, r.value(0).toInt(), r.value(1).toInt());
        currentKeys.insert(k);
        auto it = summary.constFind(k);
        if (it == summary.cend()) {
            add("当前库存=本期结存", QStringLiteral("%1：当前库存有记录，本期汇总没有").arg(k));
        } else if (differs(it->closeQty, r.value(2).toDouble()) ||
                   differs(it->closeAmt, r.value(3).toDouble())) {
            add("当前库存=本期结存", QStringLiteral("%1：当前 %2 / %3，结存 %4 / %5")
                                         .arg(k, num(r.value(2).toDouble()), num(r.value(3).toDouble()),
                                              num(it->closeQty), num(it->closeAmt)));
        }
    }
    // The trailing space keeps period 1 from matching keys of period 10 or 11.
    const QString openPrefix = QStringLiteral("年度 %1 期间 %2 ").arg(year).arg(period);
    for (auto it = summary.cbegin(); it != summary.cend(); ++it) {
        if (it.key().startsWith(openPrefix) && !currentKeys.contains(it.key())) {
            add("当前库存=本期结存", QStringLiteral("%1：本期汇总有记录，当前库存没有").arg(it.key()));
        }
    }

    // The journal against the summary.
    QHash<QString, Figures> journal;
    // Opening-marker rows carry the opening figures in their 结存 columns and are left out of the in
    // and out sums. So the marker rows compare with the summary's opening and every other row
    // compares with its in and out. All six placeholders take the same flag.
    for (const QSqlRecord& r :
         db.rows(QStringLiteral("SELECT 年度, 期间, 仓库ID, 货品ID, "
                                "SUM(CASE WHEN IOFlag = ? THEN 结存数量 ELSE 0 END), SUM(CASE WHEN IOFlag = "
                                "? THEN 结存金额 ELSE 0 END), "
                                "SUM(CASE WHEN IOFlag <> ? THEN 入库数量 ELSE 0 END), SUM(CASE WHEN IOFlag "
                                "<> ? THEN 入库金额 ELSE 0 END), "
                                "SUM(CASE WHEN IOFlag <> ? THEN 出库数量 ELSE 0 END), SUM(CASE WHEN IOFlag "
                                "<> ? THEN 出库金额 ELSE 0 END) "
                                "FROM 库存明细表 GROUP BY 年度, 期间, 仓库ID, 货品ID"),
                 {ioflag::OpeningMarker, ioflag::OpeningMarker, ioflag::OpeningMarker, ioflag::OpeningMarker,
                  ioflag::OpeningMarker, ioflag::OpeningMarker})) {
        const QString k =
            keyText(r.value(0).toInt(), r.value(1).toInt(), r.value(2).toInt(), r.value(3).toInt());
        journal.insert(k, Figures{r.value(4).toDouble(), r.value(5).toDouble(), r.value(6).toDouble(),
                                  r.value(7).toDouble(), r.value(8).toDouble(), r.value(9).toDouble(), 0, 0});
    }
    for (auto it = summary.cbegin(); it != summary.cend(); ++it) {
        // value() gives all zeros for a summary key that has no journal rows, so that summary row
        // passes only if its in, out and opening figures are all zero.
        const Figures j = journal.value(it.key());
        const Figures& s = *it;
        if (differs(j.inQty, s.inQty) || differs(j.inAmt, s.inAmt) || differs(j.outQty, s.outQty) ||
            differs(j.outAmt, s.outAmt)) {
            add("明细合计=汇总", QStringLiteral("%1：明细 入 %2 / %3 出 %4 / %5，汇总 入 %6 / %7 出 %8 / %9")
                                     .arg(it.key(), num(j.inQty), num(j.inAmt), num(j.outQty), num(j.outAmt),
                                          num(s.inQty), num(s.inAmt), num(s.outQty), num(s.outAmt)));
        }
        if (differs(j.openQty, s.openQty) || differs(j.openAmt, s.openAmt)) {
            add("期初行=期初",
                QStringLiteral("%1：期初库存行 %2 / %3，汇总期初 %4 / %5")
                    .arg(it.key(), num(j.openQty), num(j.openAmt), num(s.openQty), num(s.openAmt)));
        }
    }
    for (auto it = journal.cbegin(); it != journal.cend(); ++it) {
        if (!summary.contains(it.key()))
            add("明细合计=汇总", QStringLiteral("%1：有明细，没有汇总记录").arg(it.key()));
    }

    // Journal rows for exactly the approved documents.
    QSet<QString> approvedNumbers;
    for (const PostingSource& s : sources) {
        // A source with no IOFlags is skipped entirely, so its approved numbers do not count for
        // the cost-adjustment check.
        if (s.ioFlags.isEmpty()) continue;
        QStringList marks;
        QVariantList codes;
        for (int c : s.ioFlags) {
            marks << QStringLiteral("?");
            codes << c;
        }
        // Approved numbers from every source go into one set, which the cost-adjustment check uses
        // later.
        for (const QSqlRecord& r :
             db.rows(QStringLiteral("SELECT 单号 FROM %1 WHERE 审核 = 1").arg(s.headerTable))) {
            approvedNumbers.insert(r.value(0).toString());
        }
        for (const QSqlRecord& r :
             db.rows(QStringLiteral("SELECT DISTINCT j.单号 FROM 库存明细表 j WHERE j.IOFlag IN (%1) AND "
                                    "NOT EXISTS (SELECT 1 FROM %2 h WHERE h.单号 = j.单号 AND h.审核 = 1)")
                         .arg(marks.join(','), s.headerTable),
                     codes)) {
            add("明细对应已审核单据", QStringLiteral("%1 %2 未审核或不存在，却有库存明细")
                                          .arg(s.headerTable, r.value(0).toString()));
        }
        // The count check is skipped when rowsPerLine is 0 or there is no detail table. For
        // example, an approved transfer with 3 lines needs 6 journal rows when rowsPerLine is 2.
        if (s.rowsPerLine > 0 && !s.detailTable.isEmpty()) {
            for (const QSqlRecord& r :
                 db.rows(QStringLiteral(
                             "SELECT h.单号, (SELECT COUNT(*) FROM %2 d WHERE d.单号 = h.单号), "
                             "(SELECT COUNT(*) FROM 库存明细表 j WHERE j.单号 = h.单号 AND j.IOFlag IN (%3)) "
                             "FROM %1 h WHERE h.审核 = 1")
                             .arg(s.headerTable, s.detailTable, marks.join(',')),
                         codes)) {
                const int lines = r.value(1).toInt(), rows = r.value(2).toInt();
                if (rows != lines * s.rowsPerLine) {
                    add("明细对应已审核单据", QStringLiteral("%1 %2：%3 行货品，%4 条库存明细")
                                                  .arg(s.headerTable, r.value(0).toString())
                                                  .arg(lines)
                                                  .arg(rows));
                }
            }
        }
    }
    // Paid counter tickets live only in the journals: stock rows and exactly one money row each.
    // A money row is a ticket's by its number, which no document table holds;
    // its 收支类型 is typed text that a voucher may share.
    {
        // Adds one NOT EXISTS per distinct header table. Money rows whose number belongs to any
        // document are thus left out, and the rest count as ticket rows.
        QStringList notDocument;
        QSet<QString> tables;
        for (const PostingSource& s : sources) {
            if (s.headerTable.isEmpty() || tables.contains(s.headerTable)) continue;
            tables.insert(s.headerTable);
            notDocument << QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM %1 h WHERE h.单号 = m.单号)")
                               .arg(s.headerTable);
        }
        QHash<QString, int> moneyRows;
        // The WHERE 1 = 1 lets the NOT EXISTS clauses, which start with AND, be joined on,
        // including when there are none.
        for (const QSqlRecord& r : db.rows(
                 QStringLiteral("SELECT m.单号, COUNT(*) FROM 帐户收支明细表 m WHERE 1 = 1%1 GROUP BY m.单号")
                     .arg(notDocument.join(QString())))) {
            moneyRows.insert(r.value(0).toString(), r.value(1).toInt());
        }
        QSet<QString> tickets;
        for (const QSqlRecord& r :
             db.rows(QStringLiteral(
                         "SELECT DISTINCT 单号 FROM 库存明细表 WHERE IOFlag IN (?, ?) AND 单号 IS NOT NULL"),
                     {ioflag::PosSale, ioflag::PosReturn})) {
            const QString no = r.value(0).toString();
            tickets.insert(no);
            // Ticket numbers count as approved, so a cost adjustment may belong to a ticket.
            approvedNumbers.insert(no);
            // value() gives 0 for a ticket that has no money row, so a missing row and several
            // rows are both reported, with the actual count.
            if (moneyRows.value(no) != 1) {
                add("小票对应收支",
                    QStringLiteral("小票 %1：%2 条收支明细").arg(no).arg(moneyRows.value(no)));
            }
        }
        // The reverse check: a money row belongs to neither a document nor a ticket that has stock
        // rows.
        for (auto it = moneyRows.cbegin(); it != moneyRows.cend(); ++it) {
            if (!tickets.contains(it.key()))
                add("小票对应收支", QStringLiteral("小票 %1 有收支明细，却没有库存明细").arg(it.key()));
        }
    }
    for (const QSqlRecord& r :
         db.rows(QStringLiteral("SELECT DISTINCT 单号 FROM 库存明细表 WHERE IOFlag = ? AND 单号 IS NOT NULL"),
                 {ioflag::CostAdjust})) {
        // A cost-adjustment row must carry the number of an approved document from a source with
        // IOFlags, or of a ticket.
        if (!approvedNumbers.contains(r.value(0).toString())) {
            add("明细对应已审核单据",
                QStringLiteral("成本调整 %1 不属于任何已审核单据").arg(r.value(0).toString()));
        }
    }
    // Balances: openings plus what approved documents added.
    if (live) {
        // No period is passed, so the effects cover every period, as the balances do.
        const QMap<int, PartnerEffect> pe = partnerEffects(db);
        QSet<int> seen;
        for (const QSqlRecord& r : db.rows(
                 QStringLiteral("SELECT 单位ID, 应收款, 应付款, 期初应收, 期初应付 FROM 当前应收应付表"))) {
            const int id = r.value(0).toInt();
            seen.insert(id);
            // A partner with no effects gets zeros, so its balance must equal its opening.
            const PartnerEffect e = pe.value(id);
            if (differs(r.value(3).toDouble() + e.receivable, r.value(1).toDouble()) ||
                differs(r.value(4).toDouble() + e.payable, r.value(2).toDouble())) {
                add("往来余额=期初+单据",
                    QStringLiteral("单位ID %1：应收 %2（期初 %3 + 单据 %4），应付 %5（期初 %6 + 单据 %7）")
                        .arg(id)
                        .arg(num(r.value(1).toDouble()), num(r.value(3).toDouble()), num(e.receivable),
                             num(r.value(2).toDouble()), num(r.value(4).toDouble()), num(e.payable)));
            }
        }
        for (auto it = pe.cbegin(); it != pe.cend(); ++it) {
            // Effects without a balance row count only when they are nonzero. Partner 0 is
            // reported this way unless a row for 单位ID 0 exists.
            if (!seen.contains(it.key()) && (differs(it->receivable, 0) || differs(it->payable, 0))) {
                add("往来余额=期初+单据",
                    QStringLiteral("单位ID %1：单据有发生额，却没有余额记录").arg(it.key()));
            }
        }
        const QMap<int, double> ae = accountEffects(db);
        QSet<int> accounts;
        for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT 帐户ID, 金额, 期初金额 FROM 当前帐户表"))) {
            const int id = r.value(0).toInt();
            accounts.insert(id);
            // For example, an opening of 1000 plus a net movement of 380 must equal a 金额 of 1380.
            if (differs(r.value(2).toDouble() + ae.value(id), r.value(1).toDouble())) {
                add("帐户余额=期初+收支",
                    QStringLiteral("帐户ID %1：余额 %2，期初 %3 + 收支 %4")
                        .arg(id)
                        .arg(num(r.value(1).toDouble()), num(r.value(2).toDouble()), num(ae.value(id))));
            }
        }
        for (auto it = ae.cbegin(); it != ae.cend(); ++it) {
            // As for partners: an account with nonzero movement but no balance row is reported.
            if (!accounts.contains(it.key()) && differs(it.value(), 0)) {
                add("帐户余额=期初+收支", QStringLiteral("帐户ID %1：有收支，却没有余额记录").arg(it.key()));
            }
        }
    }
    return issues;
}

}  // namespace lanyi
