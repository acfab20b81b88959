/*
 * Runs one posting as a unit of work that is run again whole when it fails in a way worth
 * retrying. Each attempt opens a transaction, reads the book state and lets the caller's steps
 * admit, claim and plan. It then writes the plan's write-backs, has a Ledger post the plan or take
 * it back, and commits. A Refusal ends the unit at once with its message, while a DbError judged
 * worth retrying starts a fresh attempt, up to kAttempts in all.
 */
#include "ledger/postingunit.h"

#include <QStringList>

#include "data/database.h"
#include "data/identifiers.h"
#include "data/refusal.h"
#include "ledger/batch.h"
#include "ledger/ledger.h"

namespace lanyi {

namespace {

// The total number of attempts, the first included; a DbError on the last attempt goes to the
// failed step.
constexpr int kAttempts = 4;

// Rows match when they name the same table and the same columns in the same order; their IDs and
// values may differ.
bool sameColumns(const WriteBack& a, const WriteBack& b) {
    if (a.table != b.table || a.values.size() != b.values.size()) return false;
    for (int i = 0; i < a.values.size(); ++i) {
        if (a.values[i].first != b.values[i].first) return false;
    }
    return true;
}

// The type a VALUES list names for a value (PostgreSQL needs it, SQLite ignores it).
QString sqlType(const QVariant& v) {
    // A string, or a value of any other type, is named TEXT; a bool is named BIGINT.
    switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
            return QStringLiteral("DOUBLE PRECISION");
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Bool:
            return QStringLiteral("BIGINT");
        default:
            return QStringLiteral("TEXT");
    }
}

}  // namespace

// Only neighbouring rows with the same table and columns are grouped, so the order of the writes
// is kept. A lone row becomes a plain UPDATE by ID. A group becomes one batched UPDATE whose
// VALUES rows are (id, value1, value2, …). Example: three rows on 盘点单子表 setting A and B give "A =
// v.column2, B = v.column3".
void writeBack(Database& db, const QList<WriteBack>& rows) {
    int i = 0;
    while (i < rows.size()) {
        const WriteBack& first = rows[i];
        int j = i + 1;
        while (j < rows.size() && sameColumns(rows[j], first)) ++j;
        // The table and column names go into the SQL text itself, so each is checked before it is
        // used.
        requireSqlName(first.table);
        QStringList sets;
        for (const auto& [column, value] : first.values) {
            requireSqlName(column);
            sets << column;
        }
        if (j - i == 1) {
            QVariantList binds;
            for (QString& s : sets) s += QStringLiteral(" = ?");
            for (const auto& [column, value] : first.values) binds << value;
            binds << first.id;
            db.write(QStringLiteral("UPDATE %1 SET %2 WHERE ID = ?").arg(first.table, sets.join(", ")), binds);
        } else {
            QStringList types{QStringLiteral("BIGINT")};
            for (int k = 0; k < sets.size(); ++k) {
                sets[k] += QStringLiteral(" = v.column%1").arg(k + 2);
                // The types come from the first row of the group only.
                types << sqlType(first.values[k].second);
            }
            QList<QVariantList> values;
            for (int r = i; r < j; ++r) {
                QVariantList row{rows[r].id};
                for (const auto& [column, value] : rows[r].values) row << value;
                values << row;
            }
            batchUpdate(db,
                        QStringLiteral("UPDATE %1 SET %2 FROM (VALUES ").arg(first.table, sets.join(", ")),
                        QStringLiteral(") AS v WHERE %1.ID = v.column1").arg(first.table), types, values);
        }
        i = j;
    }
}

Outcome runPosting(Database& db, const PostingSteps& steps, PostingPlan* applied) {
    PostingPlan plan;
    // The plan lives outside the attempts, so the last one's plan is still there after the break.
    for (int attempt = 1;; ++attempt) {
        try {
            postingStep(QStringLiteral("before-begin"), db);
            Transaction tx(db);
            if (steps.opened) steps.opened();
            const BookRow book = readBook(db);
            if (steps.admit) {
                // A refusal from admit or claim returns before the ledger is built or anything is
                // posted.
                if (auto refused = steps.admit(book)) return *refused;
            }
            if (steps.claim) {
                if (auto refused = steps.claim(book)) return *refused;
            }
            postingStep(QStringLiteral("header-marked"), db);
            Ledger ledger(db, book.params, book.year, book.period);
            const ClosingFigures closing = [&ledger](const QList<std::pair<int, int>>& keys) {
                return ledger.closing(keys);
            };
            // Without a plan step an empty plan is posted. The rule reads the closing figures
            // through the ledger, so the rows it reads are locked by this posting.
            plan = steps.plan ? steps.plan(book, closing) : PostingPlan{};
            // The write-backs go in before any move is applied.
            writeBack(db, plan.writeBacks);
            if (steps.takeBack) {
                ledger.takeBack(plan.billNo, *steps.takeBack, plan);
            } else {
                ledger.post(plan);
            }
            postingStep(QStringLiteral("posted"), db);
            // A DbError thrown here is handled like any other in the attempt and may run the whole
            // unit again.
            if (steps.beforeCommit) steps.beforeCommit(plan);
            tx.commit();
            break;
        } catch (const Refusal& r) {
            return Outcome::refused(r.message());
        } catch (const DbError& e) {
            // The next attempt opens a new transaction and builds the plan again from the start.
            if (attempt < kAttempts && worthRetrying(e)) continue;
            return steps.failed ? steps.failed(e) : Outcome::refused(e.message());
        }
    }
    // Outside the retries: what is committed never runs again.
    postingStep(QStringLiteral("committed"), db);
    // The number is taken before the plan is moved out to the caller.
    const QString billNo = plan.billNo;
    if (applied) *applied = std::move(plan);
    return Outcome::success(billNo);
}

}  // namespace lanyi
