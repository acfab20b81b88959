/*
 * Checks that figures stay inside the range doubles keep exactly, and names offending rows by what
 * the user typed. The schema resource is parsed once for each table's {MONEY} columns.
 * storedFiguresOutOfRange queries every such table present for values outside ±figureLimit and
 * writes one line per hit.
 */
#include "data/figures.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>

#include "data/database.h"
#include "data/refusal.h"

namespace lanyi {

namespace {
// Decimals outside 0..8 are pinned to the nearest end, so figureLimit stays between 10^7 and
// 10^15.
int clampDecimals(int decimals) {
    return std::clamp(decimals, 0, 8);
}

// Table and column are pasted into the text and only the ID is bound. An empty or missing name, as
// when the row is gone, falls back to "ID 42".
QString nameOf(Database& db, const char* table, const char* column, qint64 id) {
    const QString name = db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE ID = ?")
                                       .arg(QString::fromUtf8(column), QString::fromUtf8(table)),
                                   {id})
                             .toString();
    return name.isEmpty() ? QStringLiteral("ID %1").arg(id) : name;
}

// One CREATE TABLE of the schema: every column it declares, and those whose type begins with
// {MONEY}.
struct SchemaTable {
    QString name;
    QStringList columns;  // all of them, lower case not applied: as the schema writes them
    QStringList figures;  // the {MONEY} ones
};

// The account set's tables with their figure columns, read once from the schema.
const QList<SchemaTable>& schemaTables() {
    // Built on the first call and kept for the program's life; when the resource cannot be opened
    // the list stays empty and no table is checked.
    static const QList<SchemaTable> all = [] {
        QList<SchemaTable> out;
        QFile f(QStringLiteral(":/schema/account.sql"));
        if (!f.open(QIODevice::ReadOnly)) return out;
        const QString text = QString::fromUtf8(f.readAll());
        // A lazy match of the body up to the first line that begins with ")", so each table ends
        // at its own closing line.
        static const QRegularExpression table(
            QStringLiteral("CREATE TABLE\\s+(\\S+)\\s*\\(([\\s\\S]*?)\\n\\)"),
            QRegularExpression::CaseInsensitiveOption);
        // The first word of a line, optionally double-quoted, is the column name and the second
        // its type; constraint lines are dropped below.
        static const QRegularExpression column(QStringLiteral("^\\s*\"?([^\\s\",()]+)\"?\\s+(\\S+)"));
        for (auto it = table.globalMatch(text); it.hasNext();) {
            const auto tm = it.next();
            SchemaTable t{tm.captured(1), {}, {}};
            for (const QString& line : tm.captured(2).split('\n')) {
                const auto cm = column.match(line);
                if (!cm.hasMatch()) continue;
                const QString name = cm.captured(1);
                if (name.compare(QStringLiteral("PRIMARY"), Qt::CaseInsensitive) == 0 ||
                    name.compare(QStringLiteral("UNIQUE"), Qt::CaseInsensitive) == 0 ||
                    name.compare(QStringLiteral("CONSTRAINT"), Qt::CaseInsensitive) == 0)
                    continue;
                t.columns << name;
                if (cm.captured(2).startsWith(QStringLiteral("{MONEY}"))) t.figures << name;
            }
            if (!t.figures.isEmpty()) out << t;
        }
        return out;
    }();
    return all;
}

}  // namespace

// Example: two decimals give 10^(15-2) = 10^13, which is 10000000000000.
double figureLimit(int decimals) {
    return std::pow(10.0, kFigureDigits - clampDecimals(decimals));
}

// The bound is strict: exactly the limit is out of range, as are inf and nan.
bool figureInRange(double value, int decimals) {
    return std::isfinite(value) && std::fabs(value) < figureLimit(decimals);
}

QString figureLimitText(int decimals) {
    return QString::number(figureLimit(decimals), 'f', 0);
}

std::optional<QString> figureProblem(const QString& field, double value, int decimals) {
    if (figureInRange(value, decimals)) return std::nullopt;
    return QStringLiteral("%1超出范围：必须是有限的数字，绝对值小于%2！")
        .arg(field, figureLimitText(decimals));
}

void requireFigure(const QString& field, double value, int decimals) {
    if (auto p = figureProblem(field, value, decimals)) throw Refusal(*p);
}

QString stockRowName(Database& db, qint64 warehouseID, qint64 productID) {
    return QStringLiteral("货品“%1”在仓库“%2”")
        .arg(nameOf(db, "货品表", "货品名称", productID), nameOf(db, "仓库表", "仓库名称", warehouseID));
}

QString partnerRowName(Database& db, qint64 partnerID) {
    return QStringLiteral("往来单位“%1”").arg(nameOf(db, "往来单位表", "单位名称", partnerID));
}

QString accountRowName(Database& db, qint64 accountID) {
    return QStringLiteral("帐户“%1”").arg(nameOf(db, "帐户表", "帐户名称", accountID));
}

QStringList storedFiguresOutOfRange(Database& db, int decimals, int most) {
    QStringList found;
    const double limit = figureLimit(decimals);
    const QStringList have = db.tables();
    // The columns that say which row it is, in the order they are named.
    const QStringList keys{QStringLiteral("单号"),   QStringLiteral("仓库ID"),     QStringLiteral("货品ID"),
                           QStringLiteral("单位ID"), QStringLiteral("往来单位ID"), QStringLiteral("帐户ID")};
    for (const SchemaTable& t : schemaTables()) {
        // The count is checked per table, per row and per column, so the list never grows past
        // most.
        if (found.size() >= most) break;
        // The parameters' own figures are judged with the new value itself.
        if (t.name == QStringLiteral("参数表") || !have.contains(t.name, Qt::CaseInsensitive)) continue;
        QStringList rowKeys;
        for (const QString& k : keys) {
            if (t.columns.contains(k)) rowKeys << k;
        }
        const bool hasID = t.columns.contains(QStringLiteral("ID"));
        QStringList outside;
        QVariantList binds;
        for (const QString& f : t.figures) {
            // NULL counts as outside, and both ends are excluded as in figureInRange. Each figure
            // binds -limit then limit, in placeholder order.
            outside << QStringLiteral("%1 IS NULL OR NOT (%1 > ? AND %1 < ?)").arg(f);
            binds << -limit << limit;
        }
        QStringList selected = rowKeys + t.figures;
        // When there is an ID it becomes column 0, which r.value(0) reads below.
        if (hasID) selected.prepend(QStringLiteral("ID"));
        // The LIMIT bind comes after every figure's pair; at most `most` rows are read per table.
        binds << most;
        for (const QSqlRecord& r : db.rows(
                 QStringLiteral("SELECT %1 FROM %2 WHERE %3%4 LIMIT ?")
                     .arg(selected.join(QStringLiteral(", ")), t.name, outside.join(QStringLiteral(" OR ")),
                          hasID ? QStringLiteral(" ORDER BY ID") : QString()),
                 binds)) {
            QStringList names;
            // A product-table row is named by the product name found through its own ID.
            if (t.name == QStringLiteral("货品表"))
                names << QStringLiteral("货品“%1”")
                             .arg(nameOf(db, "货品表", "货品名称", r.value(0).toLongLong()));
            for (const QString& k : rowKeys) {
                const QVariant v = r.value(k);
                if (v.isNull() || v.toString().isEmpty()) continue;
                if (k == QStringLiteral("单号")) {
                    names << QStringLiteral("单号 %1").arg(v.toString());
                } else if (k == QStringLiteral("仓库ID")) {
                    names << QStringLiteral("仓库“%1”").arg(nameOf(db, "仓库表", "仓库名称", v.toLongLong()));
                } else if (k == QStringLiteral("货品ID")) {
                    names << QStringLiteral("货品“%1”").arg(nameOf(db, "货品表", "货品名称", v.toLongLong()));
                } else if (k == QStringLiteral("帐户ID")) {
                    names << accountRowName(db, v.toLongLong());
                } else if (v.toLongLong() > 0) {
                    names << partnerRowName(db, v.toLongLong());
                }
            }
            // With no name found the row falls back to its ID; a table without ID leaves the
            // parentheses empty.
            if (names.isEmpty() && hasID) names << QStringLiteral("ID %1").arg(r.value(0).toString());
            for (const QString& f : t.figures) {
                if (found.size() >= most) break;
                const QVariant v = r.value(f);
                // The SQL picked the row because at least one figure was outside, so each column
                // is tested again and only the offending ones are listed.
                if (!v.isNull() && figureInRange(v.toDouble(), decimals)) continue;
                found << QStringLiteral("%1（%2）%3 = %4")
                             .arg(t.name, names.join(QStringLiteral("，")), f,
                                  v.isNull() ? QStringLiteral("空值")
                                             : QString::number(v.toDouble(), 'g', 15));
            }
            if (found.size() >= most) break;
        }
    }
    return found;
}

}  // namespace lanyi
