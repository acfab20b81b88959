#include "masterdata/masterimport.h"

#include <QHash>
#include <QSet>
#include <QSqlError>

#include "data/database.h"
#include "data/figures.h"
#include "data/numbering.h"
#include "data/parameters.h"
#include "data/session.h"

namespace lanyi {

namespace {

// Columns of our own exports and lists that an import passes over.
bool ignoredHeader(const QString& h) {
    static const QSet<QString> ignored = {"ID", "序号", "排序", "类别ID", "币种ID"};
    return ignored.contains(h);
}

// Header aliases users write: the dialog's captions without the colon.
QString canonicalHeader(const MasterTableDecl& decl, const QString& caption) {
    const QString h = importCaption(caption);
    if (decl.kind == MasterKind::Product && h == QStringLiteral("货品类别")) return QStringLiteral("类别");
    if (decl.kind == MasterKind::Account && (h == QStringLiteral("货币") || h == QStringLiteral("货币名称")))
        return QStringLiteral("币种");
    return h;
}

std::optional<bool> flagOf(const QString& text) {
    static const QSet<QString> yes = {"1", "是", "true", "yes", "y", "√", "✓", "x"};
    static const QSet<QString> no = {"", "0", "否", "false", "no", "n"};
    const QString t = text.trimmed().toLower();
    if (yes.contains(t)) return true;
    if (no.contains(t)) return false;
    return std::nullopt;
}

// name (lower case) -> ID of a small table, the oldest row first.
QHash<QString, int> namesOf(Database& db, const QString& sql) {
    QHash<QString, int> m;
    QSqlQuery q = db.exec(sql);
    while (q.next()) {
        for (int c = 1; c < q.record().count(); ++c) {
            const QString k = q.value(c).toString().trimmed().toLower();
            if (!k.isEmpty() && !m.contains(k)) m.insert(k, q.value(0).toInt());
        }
    }
    return m;
}

struct Planned {
    qint64 id = -1;  // -1: a new record
    MasterValues values;
    int line = 0;
};

// A bar code belongs to one product, as the books stand after the import:
// a row may take the code another row gives up, but not one that a product
// outside the file keeps or that an earlier row already claims.
void checkBarcodes(Database& db, const QList<Planned>& plan, QList<ImportProblem>& problems) {
    const QString column = QStringLiteral("条形码");
    auto codeOf = [](const QVariant& v) { return v.toString().trimmed().toLower(); };
    struct Held {
        QString number, name, code;
    };
    QHash<qint64, Held> held;  // existing product -> its bar code after the import
    QSqlQuery q = db.exec(QStringLiteral("SELECT ID, 货品编号, 货品名称, 条形码 FROM 货品表 ORDER BY ID"));
    while (q.next())
        held.insert(q.value(0).toLongLong(),
                    {q.value(1).toString(), q.value(2).toString(), codeOf(q.value(3))});
    for (const Planned& p : plan) {
        if (p.id >= 0 && p.values.contains(column)) held[p.id].code = codeOf(p.values.value(column));
    }
    QMultiHash<QString, qint64> owners;
    for (auto it = held.cbegin(); it != held.cend(); ++it) {
        if (!it->code.isEmpty()) owners.insert(it->code, it.key());
    }
    QHash<QString, int> claimedBy;  // bar code -> the row that first gave it
    for (const Planned& p : plan) {
        if (!p.values.contains(column)) continue;
        const QString code = codeOf(p.values.value(column));
        if (code.isEmpty()) continue;
        if (claimedBy.contains(code)) {
            problems << ImportProblem{p.line, column,
                                      QStringLiteral("条码与第%1行重复").arg(claimedBy.value(code))};
            continue;
        }
        claimedBy.insert(code, p.line);
        qint64 other = -1;
        for (qint64 id : owners.values(code)) {
            if (id != p.id && (other < 0 || id < other)) other = id;
        }
        if (other >= 0)
            problems << ImportProblem{p.line, column,
                                      barcodeTakenMessage(held.value(other).number, held.value(other).name)};
    }
}

// A file may move bar codes between products (give A01's to a new product,
// swap two): the products that change theirs let them go first, so that the
// unique index never sees one code twice on the way to the file's end state.
void letGoMovingBarcodes(Database& db, const QList<Planned>& plan) {
    const QString column = QStringLiteral("条形码");
    QHash<qint64, QString> stored;
    bool any = false;
    for (const Planned& p : plan) any = any || (p.id >= 0 && p.values.contains(column));
    if (!any) return;
    QSqlQuery q = db.exec(QStringLiteral("SELECT ID, 条形码 FROM 货品表 WHERE trim(条形码) <> ''"));
    while (q.next()) stored.insert(q.value(0).toLongLong(), q.value(1).toString());
    for (const Planned& p : plan) {
        if (p.id < 0 || !p.values.contains(column) || !stored.contains(p.id)) continue;
        if (p.values.value(column).toString() == stored.value(p.id)) continue;
        db.exec(QStringLiteral("UPDATE 货品表 SET 条形码 = '' WHERE ID = ?"), {p.id});
    }
}

// Whether the values hold every column the record check reads, so that an
// update need not read the record first.
bool coversCheck(const MasterTableDecl& decl, const MasterValues& v) {
    QStringList need = {decl.nameColumn};
    if (decl.kind == MasterKind::Product)
        need << "货品编号"
             << "类别ID";
    if (decl.kind == MasterKind::Account)
        need << "币种ID"
             << "帐户类型"
             << "开户银行"
             << "银行帐号";
    for (const QString& c : need) {
        if (!v.contains(c)) return false;
    }
    return true;
}

// Runs a statement on a query prepared once per statement text: thousands
// of rows of one shape cost one prepare.
void execPrepared(Database& db, QHash<QString, QSqlQuery>& prepared, const SqlStatement& s) {
    auto it = prepared.find(s.sql);
    if (it == prepared.end()) {
        QSqlQuery q(db.handle());
        if (!q.prepare(s.sql)) throw engineError(db.dialect(), q.lastError(), s.sql);
        it = prepared.insert(s.sql, q);
    }
    for (int i = 0; i < s.binds.size(); ++i) it->bindValue(i, s.binds.at(i));
    if (!it->exec()) throw engineError(db.dialect(), it->lastError(), s.sql);
}

}  // namespace

QStringList requiredCaptions(const MasterTableDecl& decl) {
    QStringList captions = {decl.column(decl.nameColumn)->headerOf()};
    if (decl.codeRequired) captions << decl.column(decl.codeColumn)->headerOf();
    return captions;
}

ImportTable readMasterImportFile(const MasterTableDecl& decl, const QString& path, TextEncoding encoding) {
    return readImportFile(path, encoding, requiredCaptions(decl));
}

QString describeProblem(const ImportProblem& p) {
    return visibleText(QStringLiteral("第%1行 %2：%3").arg(p.line).arg(p.column, p.reason));
}

ImportOutcome importMasterData(Session& session, const MasterTableDecl& decl, const ImportTable& table,
                               const ImportProgress& progress) {
    ImportOutcome out;
    Database& db = session.db();
    const Parameters parameters = session.parameters();

    // The header: which file column fills which table column.
    QList<QPair<int, const MasterColumn*>> map;  // in the file's column order
    QSet<QString> seen;
    for (int i = 0; i < table.header.size(); ++i) {
        const QString h = canonicalHeader(decl, table.header[i]);
        if (h.isEmpty() || ignoredHeader(h)) continue;
        const MasterColumn* col = nullptr;
        for (const MasterColumn& c : decl.columns) {
            if (c.headerOf() == h) col = &c;
        }
        if (!col) {
            out.problems << ImportProblem{table.headerLine, table.header[i], QStringLiteral("没有这一列")};
        } else if (seen.contains(col->column)) {
            out.problems << ImportProblem{table.headerLine, table.header[i], QStringLiteral("列名重复")};
        } else {
            seen.insert(col->column);
            map.append({i, col});
        }
    }
    for (const QString& need : {decl.nameColumn, decl.codeRequired ? decl.codeColumn : QString()}) {
        if (!need.isEmpty() && !seen.contains(need))
            out.problems << ImportProblem{table.headerLine, need, QStringLiteral("缺少这一列")};
    }
    for (const UnreadableRow& u : table.unreadable) out.problems << ImportProblem{u.line, u.column, u.reason};
    if (!out.problems.isEmpty()) return out;

    // What the rows name: existing codes, types and currencies.
    QHash<QString, qint64> existing;  // lower-case code -> the oldest record with it
    QHash<QString, qint64> exact;     // the code as spelled -> the oldest record with it
    {
        QSqlQuery q =
            db.exec(QStringLiteral("SELECT ID, %1 FROM %2 ORDER BY ID").arg(decl.codeColumn, decl.table));
        while (q.next()) {
            const QString code = q.value(1).toString().trimmed();
            if (code.isEmpty()) continue;
            if (!exact.contains(code)) exact.insert(code, q.value(0).toLongLong());
            if (!existing.contains(code.toLower())) existing.insert(code.toLower(), q.value(0).toLongLong());
        }
    }
    const QHash<QString, int> types = decl.kind == MasterKind::Product
                                          ? namesOf(db, "SELECT ID, 类别名称 FROM 货品类别表 ORDER BY ID")
                                          : QHash<QString, int>();
    const QHash<QString, int> currencies =
        decl.kind == MasterKind::Account
            ? namesOf(db, "SELECT ID, 货币名称, 货币代码, 货币符号 FROM 币种表 ORDER BY ID")
            : QHash<QString, int>();

    QList<Planned> plan;
    QHash<QString, int> codeLine;  // code -> the line that first named it
    for (int r = 0; r < table.rows.size(); ++r) {
        const QStringList& row = table.rows[r];
        const int line = table.lines.value(r);
        const int before = int(out.problems.size());
        auto bad = [&](const MasterColumn& c, const QString& reason) {
            out.problems << ImportProblem{line, c.headerOf(), reason};
        };
        MasterValues v;
        for (const auto& [index, column] : map) {
            const MasterColumn& c = *column;
            const QString cell = row.value(index).trimmed();
            switch (c.kind) {
                case MasterColumnKind::Text:
                    v.insert(c.column, cell);
                    break;
                case MasterColumnKind::Number: {
                    QString t = cell;
                    t.remove(',');
                    const auto n = numberOf(t);
                    if (!n) {
                        bad(c, QStringLiteral("“%1”不是有效的数字").arg(cell));
                    } else if (auto m = figureProblem(c.column, *n, parameters.decimals)) {
                        bad(c, *m);
                    } else if (*n < 0) {
                        bad(c, QStringLiteral("不能为负数"));
                    } else {
                        v.insert(c.column, *n);
                    }
                    break;
                }
                case MasterColumnKind::Flag: {
                    const auto f = flagOf(cell);
                    if (!f) {
                        bad(c, QStringLiteral("“%1”应为“是”或“否”").arg(cell));
                    } else {
                        v.insert(c.column, *f);
                    }
                    break;
                }
                case MasterColumnKind::ProductType:
                    if (cell.isEmpty()) {
                        v.insert(c.column, 0);  // the record check names it
                    } else if (!types.contains(cell.toLower())) {
                        bad(c, QStringLiteral("无此货品类别“%1”").arg(cell));
                    } else {
                        v.insert(c.column, types.value(cell.toLower()));
                    }
                    break;
                case MasterColumnKind::Currency:
                    if (cell.isEmpty()) {
                        v.insert(c.column, 0);
                    } else if (!currencies.contains(cell.toLower())) {
                        bad(c, QStringLiteral("无此货币类型“%1”").arg(cell));
                    } else {
                        v.insert(c.column, currencies.value(cell.toLower()));
                    }
                    break;
                case MasterColumnKind::AccountType:
                    if (cell.isEmpty() || cell == QStringLiteral("银行") ||
                        cell == QStringLiteral("银行帐户")) {
                        v.insert(c.column, QStringLiteral("银行"));
                    } else if (cell == QStringLiteral("现金") || cell == QStringLiteral("现金帐户")) {
                        v.insert(c.column, QStringLiteral("现金"));
                    } else {
                        bad(c, QStringLiteral("帐户类型应为“现金”或“银行”"));
                    }
                    break;
            }
        }
        if (out.problems.size() > before) continue;

        Planned p;
        p.values = v;
        p.line = line;
        const QString spelled = v.value(decl.codeColumn).toString().trimmed();
        const QString code = spelled.toLower();
        if (!code.isEmpty()) {
            if (codeLine.contains(code)) {
                out.problems << ImportProblem{line, decl.column(decl.codeColumn)->headerOf(),
                                              QStringLiteral("编号与第%1行重复").arg(codeLine.value(code))};
                continue;
            }
            codeLine.insert(code, line);
            // The record spelled as in the file first (two codes may differ in
            // case only), else the one matching whatever its case, which keeps
            // its own spelling.
            p.id = exact.value(spelled, existing.value(code, -1));
            if (p.id >= 0) p.values.remove(decl.codeColumn);
        }
        if (decl.kind == MasterKind::Partner && p.id == kRetailPartnerID) {
            out.problems << ImportProblem{line, decl.codeColumn, QStringLiteral("系统保留帐户,不能被修改!")};
            continue;
        }
        // The record as it will stand: an update keeps the columns the file leaves out.
        MasterValues whole = v;
        if (p.id >= 0 && !coversCheck(decl, whole)) {
            if (auto rec = db.row(QStringLiteral("SELECT * FROM %1 WHERE ID = ?").arg(decl.table), {p.id})) {
                for (const MasterColumn& c : decl.columns) {
                    if (!whole.contains(c.column)) whole.insert(c.column, rec->value(c.column));
                }
            }
        } else if (decl.kind == MasterKind::Account && !whole.contains("帐户类型")) {
            whole.insert("帐户类型", QStringLiteral("银行"));
            p.values.insert("帐户类型", QStringLiteral("银行"));
        }
        if (auto problem = checkMasterRecord(decl, whole, parameters.decimals)) {
            const MasterColumn* c = decl.column(problem->column);
            out.problems << ImportProblem{line, c ? c->headerOf() : problem->column, problem->message};
            continue;
        }
        plan << p;
    }
    if (decl.kind == MasterKind::Product) checkBarcodes(db, plan, out.problems);
    if (!out.problems.isEmpty()) return out;

    // Declared before the transaction: a statement that failed inside it is
    // freed only after the rollback.
    QHash<QString, QSqlQuery> prepared;
    Transaction t(db);
    int sort = Numbering(db).GetNextSort(decl.table);
    if (decl.kind == MasterKind::Product) letGoMovingBarcodes(db, plan);
    for (int i = 0; i < plan.size(); ++i) {
        const Planned& p = plan[i];
        const bool insert = p.id < 0;
        const SqlStatement s = masterRecordStatement(decl, insert ? EditMode::Add : EditMode::Change, p.id,
                                                     p.values, parameters, insert ? sort++ : 0);
        execPrepared(db, prepared, s);
        ++(insert ? out.inserted : out.updated);
        if (progress && (i % 200 == 0 || i + 1 == plan.size())) progress(i + 1, int(plan.size()));
    }
    prepared.clear();
    t.commit();
    session.log(decl.title, QStringLiteral("导入%1条记录").arg(plan.size()));
    return out;
}

}  // namespace lanyi
