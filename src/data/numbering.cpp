#include "data/numbering.h"

#include "data/database.h"
#include "data/identifiers.h"

namespace lanyi {

QString Numbering::NewBillNo(const QString& table, const QString& prefix, const QDate& date,
                             const QTime& now) {
    requireSqlName(table);
    const QString day = date.toString(QStringLiteral("yyyyMMdd"));
    if (table == QStringLiteral("POS单")) {
        // Two tickets in the same second get a suffix, the next after those
        // taken. Found by doubling, then halving, not one by one: a file of
        // tickets paid from the command line puts hundreds in one second.
        const QString base = prefix + day + now.toString(QStringLiteral("HHmmss"));
        const auto numbered = [&base](int k) {
            return k == 0 ? base : base + QString::number(k).rightJustified(2, '0');
        };
        if (!TicketNumberTaken(base)) return base;
        int taken = 0, free = 1;
        while (TicketNumberTaken(numbered(free))) {
            taken = free;
            free *= 2;
        }
        while (free - taken > 1) {
            const int mid = taken + (free - taken) / 2;
            (TicketNumberTaken(numbered(mid)) ? taken : free) = mid;
        }
        return numbered(free);
    }
    const int count =
        m_db.scalar(QStringLiteral("SELECT COUNT(ID) FROM %1 WHERE 日期 = ?").arg(table), {sqlDate(date)})
            .toInt();
    // At least four digits; past 9,999 a day the sequence widens instead of wrapping.
    for (int k = 1;; ++k) {
        const QString candidate = prefix + day + QString::number(count + k).rightJustified(4, '0');
        if (!m_db.exists(QStringLiteral("SELECT 1 FROM %1 WHERE 单号 = ?").arg(table), {candidate}))
            return candidate;
    }
}

bool Numbering::TicketNumberTaken(const QString& billNo) {
    // One statement for the three places a ticket's number shows: the search
    // for a free suffix asks this many times in a busy second.
    return m_db.exists(QStringLiteral("SELECT 1 FROM POS单 WHERE 单号 = ? UNION ALL "
                                      "SELECT 1 FROM POS单子表 WHERE 单号 = ? UNION ALL "
                                      "SELECT 1 FROM 帐户收支明细表 WHERE 单号 = ?"),
                       {billNo, billNo, billNo});
}

QString Numbering::SaveWithNewBillNo(const QString& table, const QString& prefix, const QDate& date,
                                     const std::function<void(const QString&)>& write, int attempts) {
    return SaveWithBillNo(table, prefix, date, QString(), write, attempts);
}

QString Numbering::SaveWithBillNo(const QString& table, const QString& prefix, const QDate& date,
                                  const QString& proposed, const std::function<void(const QString&)>& write,
                                  int attempts) {
    requireSqlName(table);
    const auto free = [&](const QString& no) {
        if (no.isEmpty() || !no.startsWith(prefix + date.toString(QStringLiteral("yyyyMMdd")))) return false;
        if (table == QStringLiteral("POS单")) return !TicketNumberTaken(no);
        return !m_db.exists(QStringLiteral("SELECT 1 FROM %1 WHERE 单号 = ?").arg(table), {no});
    };
    const auto draw = [&] {
        // Workstations drawing numbers for the same table queue here until
        // the one ahead commits (SQLite's BEGIN IMMEDIATE already does this);
        // the retry below stays for writers that bypass the lock.
        if (m_db.isPostgres()) {
            m_db.exec(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(?))"),
                      {QStringLiteral("单号:") + table});
        }
        // Checked under the lock: a number taken meanwhile gives way to a new one.
        const QString no = free(proposed) ? proposed : NewBillNo(table, prefix, date);
        write(no);
        return no;
    };
    if (m_db.inTransaction()) return draw();
    for (int attempt = 1;; ++attempt) {
        try {
            Transaction t(m_db);
            const QString no = draw();
            t.commit();
            return no;
        } catch (const DbError& e) {
            if (!e.isUniqueViolation() || attempt >= attempts) throw;
        }
    }
}

int Numbering::GetNextSort(const QString& table) {
    requireSqlName(table);
    // Two workstations adding at once must not both take MAX + 1. SQLite writes
    // one transaction at a time already; PostgreSQL holds other writers of the
    // table back until this transaction, which inserts the row, ends.
    if (m_db.isPostgres() && m_db.inTransaction())
        m_db.exec(QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE").arg(table));
    return m_db.scalar(QStringLiteral("SELECT COALESCE(MAX(排序), 0) FROM %1").arg(table)).toInt() + 1;
}

}  // namespace lanyi
