/*
 * Lists bank accounts and their lines, and sets or clears the reconciled flag. journal and
 * statement both go through lines, which selects from a view for one account. reconcile and undo
 * write the 已勾对 flag of the base tables 日记帐 and 对帐单 directly. reconcile totals the chosen IDs from
 * the database, not from the caller's lines, so the amounts compared are the stored ones at the
 * time of the write.
 */
#include "masterdata/bankcheck.h"

#include "data/database.h"
#include "data/refusal.h"
#include "data/rounding.h"

namespace lanyi {

QList<QPair<int, QString>> BankReconciliation::accounts() {
    QList<QPair<int, QString>> out;
    for (const QSqlRecord& r : m_db.rows(
             QStringLiteral("SELECT ID, 帐户名称 FROM 帐户表 WHERE 帐户类型 = '银行' ORDER BY 排序, ID"))) {
        out.append({fieldInt(r, "ID"), fieldText(r, "帐户名称")});
    }
    return out;
}

QList<BankLine> BankReconciliation::lines(const QString& view, int accountID, bool openOnly) {
    QList<BankLine> out;
    // The view name is put into the text rather than bound. openOnly adds the filter on unticked
    // lines, and lines of the same date come in ID order.
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE 帐户ID = ?%2 ORDER BY 日期, ID")
                            .arg(view, openOnly ? QStringLiteral(" AND 已勾对 = 0") : QString());
    for (const QSqlRecord& r : m_db.rows(sql, {accountID})) {
        BankLine l;
        l.id = r.value("ID").toLongLong();
        l.date = toDate(r.value("日期"));
        l.summary = fieldText(r, "摘要");
        l.debit = fieldDouble(r, "借方金额");
        l.credit = fieldDouble(r, "贷方金额");
        l.reconciled = fieldBool(r, "已勾对");
        l.project = fieldText(r, "项目");
        l.payType = fieldText(r, "结算方式");
        l.voucher = fieldText(r, "票据号");
        out.append(l);
    }
    return out;
}

QList<BankLine> BankReconciliation::journal(int accountID, bool openOnly) {
    return lines(QStringLiteral("view日记帐"), accountID, openOnly);
}

QList<BankLine> BankReconciliation::statement(int accountID, bool openOnly) {
    return lines(QStringLiteral("view对帐单"), accountID, openOnly);
}

// Builds one ? per ID, so three IDs give IN (?,?,?); COALESCE turns a match of no rows into 0
// rather than NULL. reconcile refuses empty lists before it calls this.
double BankReconciliation::netOf(const QString& table, const QList<qint64>& ids) {
    QStringList marks;
    QVariantList binds;
    for (qint64 id : ids) {
        marks << QStringLiteral("?");
        binds << id;
    }
    return m_db
        .scalar(QStringLiteral("SELECT COALESCE(SUM(借方金额 - 贷方金额), 0) FROM %1 WHERE ID IN (%2)")
                    .arg(table, marks.join(',')),
                binds)
        .toDouble();
}

double BankReconciliation::netOf(const QList<BankLine>& lines) {
    double sum = 0;
    for (const BankLine& l : lines) sum += l.net();
    return sum;
}

void BankReconciliation::reconcile(const QList<qint64>& journalIDs, const QList<qint64>& statementIDs,
                                   int decimals) {
    if (journalIDs.isEmpty() || statementIDs.isEmpty()) {
        throw Refusal(QStringLiteral("请同时选择要勾对的日记帐和对帐单记录！"));
    }
    Transaction t(m_db);
    // Both sides are rounded to the amounts' decimals before comparing. For example, at 2 decimals
    // a journal net of 100.004 and a statement net of 100.0 both become 100.00 and match.
    if (roundHalfAway(netOf(QStringLiteral("日记帐"), journalIDs), decimals) !=
        roundHalfAway(netOf(QStringLiteral("对帐单"), statementIDs), decimals)) {
        throw Refusal(QStringLiteral("所选日记帐与对帐单的金额不相等，不能勾对！"));
    }
    // Each line must still be open: another workstation may have ticked it meanwhile.
    for (const auto& [table, ids] : {std::pair{QStringLiteral("日记帐"), journalIDs},
                                     std::pair{QStringLiteral("对帐单"), statementIDs}}) {
        for (qint64 id : ids) {
            // The 已勾对 = 0 condition makes the update hit no row for a line already ticked; the
            // refusal is then thrown before commit.
            if (m_db.execute(
                    QStringLiteral("UPDATE %1 SET 已勾对 = 1 WHERE ID = ? AND 已勾对 = 0").arg(table),
                    {id}) != 1) {
                throw Refusal(QStringLiteral("所选记录中有已经勾对的记录，不能重复勾对！"));
            }
        }
    }
    t.commit();
}

void BankReconciliation::undo(const QList<qint64>& journalIDs, const QList<qint64>& statementIDs) {
    if (journalIDs.isEmpty() && statementIDs.isEmpty())
        throw Refusal(QStringLiteral("请选择要取消勾对的记录！"));
    Transaction t(m_db);
    // No open-state check here: unticking a line that is already open just writes the same value
    // again.
    for (qint64 id : journalIDs) m_db.exec(QStringLiteral("UPDATE 日记帐 SET 已勾对 = 0 WHERE ID = ?"), {id});
    for (qint64 id : statementIDs)
        m_db.exec(QStringLiteral("UPDATE 对帐单 SET 已勾对 = 0 WHERE ID = ?"), {id});
    t.commit();
}

}  // namespace lanyi
