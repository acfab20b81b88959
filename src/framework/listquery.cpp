/*
 * Builds the SQL a ListQuery runs and the WHERE conditions a filter produces. keySql, pageSql and
 * emptySql give the statements the list model uses for keys in list order, for rows by key and for
 * the column layout without rows. fieldKindOf classifies a column as text, number, date or yes/no
 * from the CREATE TABLE statements of the bundled schema resource, parsed once. comparisonsFor and
 * composeFilter turn filter rows of field, comparison and value into SQL whose values are all
 * bound, while field names must pass isSqlName before being written into the text.
 */
#include "framework/listquery.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include "data/database.h"
#include "data/identifiers.h"
#include "data/refusal.h"
#include "data/textlimits.h"

namespace lanyi {

// Empty parts are skipped; a single part is used as is, several are each parenthesised and joined
// by AND, and binds keep the parts' order, e.g. a=? and b=? OR c=? give (a=?) AND (b=? OR c=?).
SqlCondition andConditions(const QList<SqlCondition>& parts) {
    SqlCondition out;
    QStringList texts;
    for (const SqlCondition& p : parts) {
        if (p.isEmpty()) continue;
        texts << p.text.trimmed();
        out.binds += p.binds;
    }
    if (texts.size() == 1) {
        out.text = texts.first();
    } else if (!texts.isEmpty()) {
        out.text = '(' + texts.join(QStringLiteral(") AND (")) + ')';
    }
    return out;
}

QString ListQuery::keySql() const {
    const SqlCondition w = where();
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(keyColumn, from);
    if (!w.isEmpty()) sql += QStringLiteral(" WHERE ") + w.text;
    // The key column always ends the ORDER BY, so rows with equal sort values still come in one
    // fixed order and LIMIT/OFFSET chunks line up.
    sql += QStringLiteral(" ORDER BY ") +
           (orderBy.isEmpty() ? keyColumn : orderBy + QStringLiteral(", ") + keyColumn);
    return sql;
}

// The list's condition is not applied here: rows are picked only by the n keys bound to the
// placeholders.
QString ListQuery::pageSql(int n) const {
    QStringList marks;
    marks.reserve(n);
    for (int i = 0; i < n; ++i) marks << QStringLiteral("?");
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3 IN (%4)")
        .arg(columns, from, keyColumn, marks.join(','));
}

// Returns no rows, but its record still carries the column names and declared types.
QString ListQuery::emptySql() const {
    return QStringLiteral("SELECT %1 FROM %2 WHERE 1=0").arg(columns, from);
}

// ---- Field kinds from the schema ----

namespace {

using KindMap = QHash<QString, QHash<QString, ColumnKind>>;  // table (lower) -> column (lower) -> kind

ColumnKind kindOfType(const QString& column, const QString& type) {
    // Flags are INTEGER 0/1 on both engines; the schema marks them only by name.
    static const QStringList flags = {"审核",       "已勾对",     "系统",           "盘点",   "期初",
                                      "有权限",     "显示",       "客户",           "供应商", "外协厂商",
                                      "固定行打印", "允许负库存", "允许修改出库价", "停用"};
    const QString t = type.toUpper();
    // Matching is on the start of the upper-cased type, so DATETIME is a date and INTEGER a
    // number.
    if (t.startsWith("{DATE") || t.startsWith("DATE") || t.startsWith("TIMESTAMP")) return ColumnKind::Date;
    if (t.startsWith("{ID}") || t.startsWith("{MONEY}") || t.startsWith("INT") || t.startsWith("SMALLINT") ||
        t.startsWith("REAL") || t.startsWith("DOUBLE") || t.startsWith("NUMERIC") ||
        t.startsWith("DECIMAL") || t.startsWith("BIGINT") || t.startsWith("FLOAT")) {
        // A numeric column is a yes/no flag only when its name exactly matches an entry of the
        // list.
        return flags.contains(column) ? ColumnKind::YesNo : ColumnKind::Number;
    }
    return ColumnKind::Text;
}

const KindMap& schemaKinds() {
    static const KindMap map = [] {
        KindMap m;
        QFile f(QStringLiteral(":/schema/account.sql"));
        // If the resource cannot be read the map stays empty and every lookup falls back to Text.
        if (!f.open(QIODevice::ReadOnly)) return m;
        const QString text = QString::fromUtf8(f.readAll());
        static const QRegularExpression table(
            QStringLiteral("CREATE TABLE\\s+(\\S+)\\s*\\(([\\s\\S]*?)\\n\\)"),
            QRegularExpression::CaseInsensitiveOption);
        // The first word of a line, optionally double-quoted, is the column name and the next word
        // its type.
        static const QRegularExpression colLine(QStringLiteral("^\\s*\"?([^\\s\",()]+)\"?\\s+(\\S+)"));
        auto it = table.globalMatch(text);
        while (it.hasNext()) {
            const auto tm = it.next();
            auto& cols = m[tm.captured(1).toLower()];
            for (const QString& line : tm.captured(2).split('\n')) {
                const auto cm = colLine.match(line);
                if (!cm.hasMatch()) continue;
                const QString name = cm.captured(1);
                const QString upper = name.toUpper();
                // Table-level constraint lines start with a keyword rather than a column name.
                if (upper == "PRIMARY" || upper == "UNIQUE" || upper == "CONSTRAINT" || upper == "FOREIGN" ||
                    upper == "CHECK")
                    continue;
                cols.insert(name.toLower(), kindOfType(name, cm.captured(2)));
            }
        }
        return m;
    }();
    return map;
}

}  // namespace

ColumnKind fieldKindOf(const QString& source, const QString& column) {
    const KindMap& m = schemaKinds();
    const QString col = column.toLower();
    QString table = source.toLower();
    // Tries the source as given, then with a leading view removed, e.g. viewx then x; a source not
    // starting with view adds only an empty name.
    for (const QString& t : {table, table.startsWith("view") ? table.mid(4) : QString()}) {
        auto it = m.find(t);
        if (it != m.end() && it->contains(col)) return it->value(col);
    }
    // Failing that, the first table in the map holding a column of that name decides.
    for (auto it = m.begin(); it != m.end(); ++it) {
        if (it->contains(col)) return it->value(col);
    }
    return ColumnKind::Text;
}

QStringList comparisonsFor(ColumnKind kind) {
    switch (kind) {
        case ColumnKind::Text:
            return {"等于", "不等于", "包含", "不包含"};
        case ColumnKind::YesNo:
            return {"等于", "不等于"};
        default:
            // Numbers and dates take this default branch.
            return {"大于", "大于或等于", "等于", "小于", "小于或等于", "不等于"};
    }
}

namespace {

QString operatorOf(const QString& comparison) {
    static const QHash<QString, QString> ops = {{"等于", "="},        {"不等于", "<>"}, {"大于", ">"},
                                                {"大于或等于", ">="}, {"小于", "<"},    {"小于或等于", "<="}};
    // Containment comparisons have no operator here and map to an empty string.
    return ops.value(comparison);
}

}  // namespace

// Rows are ANDed in order until one marked orWithPrevious closes the group, and groups are ORed,
// e.g. A, B, C with C marked give ((A AND B) OR (C)). The first invalid row stops the work with
// its index, errorOnField being set only for a bad field.
FilterResult composeFilter(const Database& db, const QList<FilterRow>& rows) {
    FilterResult result;
    QStringList groups;
    QStringList current;
    QVariantList binds;
    for (int i = 0; i < rows.size(); ++i) {
        const FilterRow& r = rows[i];
        if (r.field.isEmpty() || !isSqlName(r.field)) {
            result.error = QStringLiteral("筛选项目不能为空！");
            result.errorRow = i;
            result.errorOnField = true;
            return result;
        }
        if (!comparisonsFor(r.kind).contains(r.comparison)) {
            result.error = QStringLiteral("比较符不能为空!");
            result.errorRow = i;
            return result;
        }
        if (i > 0 && r.orWithPrevious && !current.isEmpty()) {
            groups << current.join(QStringLiteral(" AND "));
            current.clear();
        }
        QString piece;
        if (r.kind == ColumnKind::Text &&
            (r.comparison == QStringLiteral("包含") || r.comparison == QStringLiteral("不包含"))) {
            // A Refusal from requireLookupText becomes this row's error.
            try {
                requireLookupText(QString(), {r.field}, r.value, r.field);
            } catch (const Refusal& refused) {
                result.error = refused.message();
                result.errorRow = i;
                return result;
            }
        }
        switch (r.kind) {
            case ColumnKind::Text:
                if (r.comparison == QStringLiteral("包含")) {
                    piece = db.likeExpr(r.field);
                    binds << Database::containsPattern(r.value);
                } else if (r.comparison == QStringLiteral("不包含")) {
                    // A NULL text contains nothing, so it passes "不包含".
                    piece = QStringLiteral("NOT (COALESCE(%1, '') %2)")
                                .arg(r.field, db.likeExpr(QString()).trimmed());
                    binds << Database::containsPattern(r.value);
                } else {
                    piece = r.field + ' ' + operatorOf(r.comparison) + QStringLiteral(" ?");
                    binds << r.value;
                }
                break;
            case ColumnKind::Date:
                piece = r.field + ' ' + operatorOf(r.comparison) + QStringLiteral(" ?");
                binds << sqlDate(QDate::fromString(r.value, Qt::ISODate));
                break;
            case ColumnKind::YesNo:
                piece = r.field + ' ' + operatorOf(r.comparison) + QStringLiteral(" ?");
                // Any value other than 是 binds 0.
                binds << (r.value == QStringLiteral("是") ? 1 : 0);
                break;
            case ColumnKind::Number: {
                piece = r.field + ' ' + operatorOf(r.comparison) + QStringLiteral(" ?");
                const QString v = r.value.trimmed().isEmpty() ? QStringLiteral("0") : r.value.trimmed();
                bool ok = false;
                const qlonglong n = v.toLongLong(&ok);
                if (ok) {
                    binds << n;
                } else {
                    binds << v.toDouble();
                }
                break;
            }
        }
        current << piece;
    }
    if (!current.isEmpty()) groups << current.join(QStringLiteral(" AND "));
    // No rows give an empty condition and no error.
    if (groups.isEmpty()) {
        result.condition = SqlCondition{};
        return result;
    }
    QString text;
    if (groups.size() == 1) {
        // The outer parentheses let the result be ANDed with other conditions without the ORs
        // spreading.
        text = '(' + groups.first() + ')';
    } else {
        text = QStringLiteral("((") + groups.join(QStringLiteral(") OR (")) + QStringLiteral("))");
    }
    result.condition = SqlCondition{text, binds};
    return result;
}

}  // namespace lanyi
