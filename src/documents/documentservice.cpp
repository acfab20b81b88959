/*
 * DocumentService creates, loads, checks, saves, deletes, approves and unapproves documents for
 * the session's user, and refuses every change without the type's module right. A save runs
 * contentProblem, the type's extraCheck and then check. It then either inserts the header through
 * Numbering's SaveWithNewBillNo or updates it only while unapproved. Its lines are always deleted
 * and re-inserted, and afterwards the document is reloaded from the views. Approval and unapproval
 * hand runPosting a set of steps. The claim step flips 审核 in one UPDATE through claimDocument,
 * which also returns the header and the lines the type's posting rule reads.
 */
#include "documents/documentservice.h"

#include <QSet>

#include "data/auditlog.h"
#include "data/bookstate.h"
#include "data/database.h"
#include "data/figures.h"
#include "data/lookups.h"
#include "data/numbering.h"
#include "data/refusal.h"
#include "data/session.h"
#include "data/textlimits.h"
#include "ledger/batch.h"
#include "ledger/postingunit.h"

namespace lanyi {

namespace {

const QString kNoRight = QStringLiteral("无此项目操作权限！");
const QString kMissing = QStringLiteral("单据不存在！");

// Another workstation got in between (a number taken, a first movement of the
// same product, a deadlock the server broke): the whole unit runs again.

QVariant nullDate() {
    // A null of string type, bound where a date is cleared.
    return QVariant(QMetaType(QMetaType::QString));
}

// A header field as its refusals name it: the window's caption without "：".
QString fieldName(const HeaderField& f) {
    QString label = f.label.trimmed();
    // Both the full-width and the ASCII colon are dropped, so "仓库：" gives "仓库". An empty label
    // falls back to the column name.
    if (label.endsWith(QStringLiteral("：")) || label.endsWith(u':')) label.chop(1);
    return label.isEmpty() ? f.column : label;
}

// What the books cannot hold: a figure out of range (or a typed text that is
// no figure), a text longer than its column. A message or nothing.
std::optional<QString> contentProblem(const Document& doc, const Parameters& p) {
    const DocumentType& t = doc.type();
    const int d = p.decimals;
    // The header memo is measured against the header table's 备注 column.
    if (auto m = textProblem(t.headerTable, QStringLiteral("备注"), doc.memo)) return m;
    for (const HeaderField& f : t.fields) {
        if (f.kind == FieldKind::Text) {
            if (auto m = textProblem(t.headerTable, f.column, doc.text(f.column), fieldName(f))) return m;
        } else if (f.kind == FieldKind::Number) {
            const QVariant v = doc.value(f.column);
            // A blank figure is not checked here; check() decides whether it is required.
            const bool empty = !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty();
            if (empty) continue;
            const std::optional<double> n = doc.number(f.column);
            if (!n) {
                if (!f.requiredMessage.isEmpty()) continue;  // check() refuses it with its own words
                return QStringLiteral("%1不是有效的数字！").arg(fieldName(f));
            }
            // The figure is range-checked at the session's decimals.
            if (auto m = figureProblem(fieldName(f), *n, d)) return m;
        }
    }
    for (int i = 0; i < doc.lines.size(); ++i) {
        const DocumentLine& l = doc.lines[i];
        const QString row = QStringLiteral("第%1行").arg(i + 1);
        if (auto m = lineFigureProblem(l, d, row)) return m;
        for (const LineColumn& c : t.lineColumns) {
            // Only line columns written on save are checked, since the books hold only those.
            if (!c.writtenOnSave) continue;
            // A missing extra value converts to 0 and always passes.
            if (auto m = figureProblem(row + c.column, l.extra.value(c.column).toDouble(), d)) return m;
        }
        if (auto m = textProblem(t.detailTable, QStringLiteral("备注"), l.memo, row + QStringLiteral("备注")))
            return m;
    }
    // Each line may be in range and their sum not.
    if (t.hasTotal) {
        if (auto m = figureProblem(QStringLiteral("总金额"), doc.total(p), d)) return m;
    }
    return std::nullopt;
}

}  // namespace

// The failure's own words, and for a fault (the server cannot be reached,
// the books are busy) what happened after them.
QString failureText(const QString& failed, const DbError& e) {
    // A plain refusal keeps only its own words, so "保存出现错误!" alone. A fault appends the database
    // error's message.
    return e.fault() == DbFault::None ? failed : failed + e.message();
}

Document DocumentService::create(const DocumentType& type) const {
    Document d(type);
    d.date = QDate::currentDate();
    // Only a proposal: an insert takes the number Numbering assigns at save time, and saveIn
    // adopts it.
    d.billNo = proposeNumber(type, d.date);
    d.operatorID = m_session.user().UserID;
    d.operatorName = m_session.user().UserName;
    return d;
}

QString DocumentService::proposeNumber(const DocumentType& type, const QDate& date) const {
    return Numbering(m_session.db()).NewBillNo(type.headerTable, type.prefix, date);
}

std::optional<Document> DocumentService::load(const DocumentType& type, const QString& billNo) const {
    return loadIn(type, billNo);
}

namespace {

// A document from its header row (the base table's or the view's columns).
Document fromHeader(const DocumentType& type, const QSqlRecord& h) {
    Document d(type);
    d.headerID = fieldInt(h, "ID");
    d.billNo = fieldText(h, "单号");
    d.date = toDate(h.value("日期"));
    d.operatorID = fieldInt(h, "操作员ID");
    d.operatorName = fieldText(h, "操作员");
    d.memo = fieldText(h, "备注");
    d.approved = fieldBool(h, "审核");
    d.approver = fieldText(h, "审核人");
    d.approvedOn = toDate(h.value("审核日期"));
    d.year = fieldInt(h, "年度");
    d.period = fieldInt(h, "期间");
    if (type.hasTotal) d.storedTotal = fieldDouble(h, "总金额");
    for (const HeaderField& f : type.fields) {
        // The name comes from the header row's own name column, which only the view carries.
        d.set(f.column, h.value(f.column), f.nameColumn.isEmpty() ? QString() : fieldText(h, f.nameColumn));
    }
    return d;
}

void loadLines(Database& db, Document& d) {
    const DocumentType& type = d.type();
    // A type without a detail table has no lines.
    if (type.detailTable.isEmpty()) return;
    for (const QSqlRecord& r :
         db.runRows(QStringLiteral("SELECT * FROM view%1 WHERE 单号 = ? ORDER BY ID").arg(type.detailTable),
                    {d.billNo})) {
        DocumentLine l;
        l.id = fieldInt(r, "ID");
        l.productID = fieldInt(r, "货品ID");
        l.productNumber = fieldText(r, "货品编号");
        l.productName = fieldText(r, "货品名称");
        l.unit = fieldText(r, "单位");
        l.quantity = fieldDouble(r, "数量");
        l.price = fieldDouble(r, "单价");
        l.amount = fieldDouble(r, "金额");
        l.memo = fieldText(r, "备注");
        for (const LineColumn& c : type.lineColumns) l.extra.insert(c.column, r.value(c.column));
        d.lines << l;
    }
}

// The line columns a posting rule reads: the figures and the type's own line
// columns. The view's product names, memo and sort order are for windows; no
// rule reads them.
QString postingLineColumns(const DocumentType& type, const QString& prefix) {
    // Positions 0–4 are fixed, and postingLine reads them by offset, with the type's line columns
    // from offset 5 on. Both must change together.
    QStringList columns{"ID", "货品ID", "数量", "单价", "金额"};
    for (const LineColumn& c : type.lineColumns) columns << c.column;
    for (int i = 0; i < columns.size(); ++i) {
        // With a prefix, each column is aliased lanyi_l<i> so joined columns cannot clash with
        // lanyi_h.*. For example, "l.货品ID AS lanyi_l1".
        columns[i] = prefix.isEmpty() ? columns[i]
                                      : QStringLiteral("%1%2 AS lanyi_l%3").arg(prefix, columns[i]).arg(i);
    }
    return columns.join(QStringLiteral(", "));
}

// A line of postingLineColumns() from the query's current row, from column `at` on.
DocumentLine postingLine(const QSqlQuery& q, int at, const DocumentType& type) {
    DocumentLine l;
    l.id = q.value(at).toInt();
    l.productID = q.value(at + 1).toInt();
    l.quantity = q.value(at + 2).toDouble();
    l.price = q.value(at + 3).toDouble();
    l.amount = q.value(at + 4).toDouble();
    for (int i = 0; i < type.lineColumns.size(); ++i)
        l.extra.insert(type.lineColumns[i].column, q.value(at + 5 + i));
    return l;
}

// The header changed by `update` (which must find exactly one row), handed
// back as a document with its lines as a posting rule reads them; nothing
// when the update found no row. PostgreSQL writes the log entry `log` and
// reads the lines in the same statement, two round trips less per posting;
// SQLite, which has no INSERT or UPDATE inside WITH, reads the lines next
// (its log entry rides in the commit).
std::optional<Document> claimDocument(Database& db, const DocumentType& type, const QString& update,
                                      const QVariantList& binds, const QVariantList& log) {
    // Lines are joined into the claiming statement only on PostgreSQL and only when the type has
    // lines.
    const bool joined = db.isPostgres() && !type.detailTable.isEmpty();
    const int lineColumns = 5 + int(type.lineColumns.size());
    QString sql = update + QStringLiteral(" RETURNING *");
    QVariantList values = binds;
    if (db.isPostgres()) {
        // The log CTE comes before the header CTE, so its bound values come first too (values =
        // log + binds).
        sql = QStringLiteral("WITH lanyi_log AS (%1), lanyi_h AS (%2) SELECT lanyi_h.*")
                  .arg(AuditLog::entrySql(), sql);
        if (joined) sql += QStringLiteral(", ") + postingLineColumns(type, QStringLiteral("l."));
        sql += QStringLiteral(" FROM lanyi_h");
        // A LEFT JOIN keeps a header with no lines as one row with null line columns, which the
        // isNull(at) check skips.
        if (joined)
            sql += QStringLiteral(" LEFT JOIN %1 l ON l.单号 = lanyi_h.单号 ORDER BY l.ID")
                       .arg(type.detailTable);
        values = log + binds;
    }
    QSqlQuery& q = db.run(sql, values);
    std::optional<Document> doc;
    int rows = 0, at = 0;  // at: the first line column of a joined row
    while (q.next()) {
        // Every joined row repeats the header, so only the first row builds the document.
        if (rows++ == 0) {
            const QSqlRecord header = q.record();
            doc = fromHeader(type, header);
            // The record is lanyi_h.* followed by the line columns, so they start lineColumns from
            // the end. A 20-column header with 5+2 line columns gives 27 columns and at = 20.
            at = int(header.count()) - lineColumns;
        }
        if (joined && !q.isNull(at)) doc->lines << postingLine(q, at, type);
    }
    // The query is finished before another statement runs on the connection.
    q.finish();
    // Without the join, exactly one updated row is required. With it, the row count is the line
    // count, and zero rows leaves doc empty.
    if (!joined && rows != 1) return std::nullopt;
    // Reached on SQLite for a type with lines: the lines are read in a second statement.
    if (doc && !joined && !type.detailTable.isEmpty()) {
        QSqlQuery& l = db.run(QStringLiteral("SELECT %1 FROM %2 WHERE 单号 = ? ORDER BY ID")
                                  .arg(postingLineColumns(type, QString()), type.detailTable),
                              {doc->billNo});
        while (l.next()) doc->lines << postingLine(l, 0, type);
        l.finish();
    }
    return doc;
}

}  // namespace

std::optional<Document> DocumentService::loadIn(const DocumentType& type, const QString& billNo) const {
    Database& db = m_session.db();
    const auto headers =
        db.runRows(QStringLiteral("SELECT * FROM view%1 WHERE 单号 = ?").arg(type.headerTable), {billNo});
    // No header row means no such document.
    if (headers.isEmpty()) return std::nullopt;
    Document d = fromHeader(type, headers.first());
    loadLines(db, d);
    return d;
}

Outcome DocumentService::openForChange(const DocumentType& type, const QString& billNo) const {
    if (!m_session.hasRight(type.module)) return Outcome::refused(kNoRight);
    // An empty bill number is a new document, which needs only the right.
    if (billNo.isEmpty()) return Outcome::success();
    const auto approved = m_session.db().scalar(
        QStringLiteral("SELECT 审核 FROM %1 WHERE 单号 = ?").arg(type.headerTable), {billNo});
    // An invalid result means no row has that number.
    if (!approved.isValid()) return Outcome::refused(kMissing);
    // Any non-zero 审核 counts as approved.
    if (approved.toInt() != 0) return Outcome::refused(QStringLiteral("已审核单据不能修改！"));
    return Outcome::success(billNo);
}

std::optional<QString> DocumentService::check(const Document& doc) const {
    const DocumentType& t = doc.type();
    if (doc.billNo.trimmed().isEmpty()) return QStringLiteral("请输入单号!");
    for (const HeaderField& f : t.fields) {
        if (f.requiredMessage.isEmpty()) continue;
        // A figure must be a number: an empty box is not 0.
        const bool empty = (f.kind == FieldKind::Text)     ? doc.text(f.column).trimmed().isEmpty()
                           : (f.kind == FieldKind::Number) ? !doc.number(f.column).has_value()
                                                           : doc.id(f.column) == 0;
        if (empty) return f.requiredMessage;
        // A text with a fixed choices list must equal one of them. Otherwise the same required
        // message refuses it.
        if (f.kind == FieldKind::Text && !f.choices.isEmpty() && !f.choices.contains(doc.text(f.column))) {
            return f.requiredMessage;
        }
    }
    if (!t.detailTable.isEmpty()) {
        // The message for having no lines comes from the document type.
        if (doc.lines.isEmpty()) return t.noLinesMessage;
        for (const DocumentLine& l : doc.lines) {
            if (l.productID == 0) return QStringLiteral("请输入货品");
        }
    }
    return std::nullopt;
}

void DocumentService::requireReferences(const Document& doc) const {
    Database& db = m_session.db();
    for (const HeaderField& f : doc.type().fields) {
        const QString table = referenceTable(f.kind);
        if (table.isEmpty()) continue;
        const int id = doc.stored(f).toInt();
        if (id <= 0) continue;  // none (or the retail customer, which is never deleted)
        // One existence query per reference field, and a missing row refuses with that kind's
        // not-found message.
        if (Lookups(db).existingIDs(table, {id}).isEmpty()) throw Refusal(notFoundMessage(f.kind));
    }
    if (doc.type().detailTable.isEmpty() || doc.lines.isEmpty()) return;
    QList<int> ids;
    for (const DocumentLine& l : doc.lines) ids << l.productID;
    // All products are checked in one query, and duplicate IDs on several lines are harmless.
    const QSet<int> found = Lookups(db).existingIDs(QStringLiteral("货品表"), ids);
    for (const DocumentLine& l : doc.lines) {
        // The refusal names the product number the line carries.
        if (!found.contains(l.productID))
            throw Refusal(QStringLiteral("货品%1已被删除！").arg(l.productNumber));
    }
}

void DocumentService::writeLines(const Document& doc, const QString& billNo) const {
    const DocumentType& t = doc.type();
    if (t.detailTable.isEmpty()) return;
    Database& db = m_session.db();
    // Existing line rows are always deleted and inserted again, never updated in place.
    db.run(QStringLiteral("DELETE FROM %1 WHERE 单号 = ?").arg(t.detailTable), {billNo});
    if (doc.lines.isEmpty()) return;
    QStringList columns{"单号", "货品ID", "数量", "单价", "金额", "备注", "排序"};
    for (const LineColumn& c : t.lineColumns) {
        if (c.writtenOnSave) columns << c.column;
    }
    const Parameters p = m_session.parameters();
    QList<QVariantList> rows;
    int sort = 0;
    for (const DocumentLine& l : doc.lines) {
        // 排序 numbers the lines from 1 in list order. The figures are rounded again at the
        // session's decimals.
        QVariantList row{billNo, l.productID, p.round(l.quantity), p.round(l.price), p.round(l.amount),
                         l.memo, ++sort};
        for (const LineColumn& c : t.lineColumns) {
            if (c.writtenOnSave) row << p.round(l.extra.value(c.column).toDouble());
        }
        rows << row;
    }
    batchInsert(db, QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(t.detailTable, columns.join(", ")),
                QString(), rows);
}

Outcome DocumentService::save(Document& doc) const {
    return saveIn(doc, false);
}

Outcome DocumentService::saveWithin(Document& doc) const {
    return saveIn(doc, true);
}

Outcome DocumentService::saveIn(Document& doc, bool within) const {
    const DocumentType& t = doc.type();
    Database& db = m_session.db();
    if (!m_session.hasRight(t.module)) return Outcome::refused(kNoRight);
    // A date before the current period's start is refused before any content check.
    if (!BookState(db).IsOnOrAfterPeriodStart(doc.date)) {
        return Outcome::refused(QStringLiteral("单据日期不在本期间内，请重新输入日期!"));
    }
    const Parameters p = m_session.parameters();
    // Before the type's own checks, which compare figures the books may not hold.
    if (auto m = contentProblem(doc, p)) return Outcome::refused(*m);
    if (t.extraCheck) {
        if (auto m = t.extraCheck(doc, p)) return Outcome::refused(*m);
    }
    if (auto m = check(doc)) return Outcome::refused(*m);

    // The total is taken after all checks and stored only when the type has one.
    const double total = doc.total(p);
    QStringList columns{"日期", "备注"};
    QVariantList values{sqlDate(doc.date), doc.memo};
    for (const HeaderField& f : t.fields) {
        columns << f.column;
        // Figure fields are rounded. Other fields go through stored(), so an empty reference
        // writes the field's emptyValue.
        values << (f.kind == FieldKind::Number ? QVariant(p.round(doc.stored(f).toDouble())) : doc.stored(f));
    }
    // Fixed columns go into both the insert and the update.
    for (auto it = t.fixedColumns.cbegin(); it != t.fixedColumns.cend(); ++it) {
        columns << it.key();
        values << it.value();
    }
    if (t.hasTotal) {
        columns << QStringLiteral("总金额");
        values << total;
    }
    QString billNo = doc.billNo;
    try {
        if (doc.headerID == 0) {
            int year = 0, period = 0;
            // The year and period are set only on insert; an update keeps the ones already stored.
            BookState(db).GetCurrentPeriod(year, period);
            QStringList insertColumns = columns;
            // These four names must match, in order, the four values appended inside the callback.
            insertColumns << QStringLiteral("单号") << QStringLiteral("操作员ID") << QStringLiteral("年度")
                          << QStringLiteral("期间");
            QStringList marks;
            for (int i = 0; i < insertColumns.size(); ++i) marks << QStringLiteral("?");
            const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                    .arg(t.headerTable, insertColumns.join(", "), marks.join(", "));
            // The callback receives the number Numbering assigns, and billNo takes what
            // SaveWithNewBillNo returns. References are checked inside the callback, just before
            // the rows are written.
            billNo =
                Numbering(db).SaveWithNewBillNo(t.headerTable, t.prefix, doc.date, [&](const QString& no) {
                    requireReferences(doc);
                    db.run(sql, values + QVariantList{no, m_session.user().UserID, year, period});
                    writeLines(doc, no);
                });
        } else {
            std::optional<Transaction> tx;
            // Within a caller's unit, no transaction of its own is opened, and a DbError is
            // rethrown for the caller to handle.
            if (!within) tx.emplace(db);
            requireReferences(doc);
            QStringList sets;
            for (const QString& c : columns) sets << c + QStringLiteral(" = ?");
            // Only an unapproved document changes, checked in the same statement.
            const int n = db.run(QStringLiteral("UPDATE %1 SET %2 WHERE 单号 = ? AND 审核 = 0")
                                     .arg(t.headerTable, sets.join(", ")),
                                 values + QVariantList{billNo})
                              .numRowsAffected();
            // No matching unapproved row gives this message, whether the document is approved or
            // its number matches nothing.
            if (n != 1) return Outcome::refused(QStringLiteral("已审核单据不能修改！"));
            writeLines(doc, billNo);
            if (tx) tx->commit();
        }
    } catch (const Refusal& r) {
        // A Refusal from the reference checks or from numbering becomes a refused outcome with its
        // own message.
        return Outcome::refused(r.message());
    } catch (const DbError& e) {
        if (within) throw;
        return Outcome::refused(failureText(QStringLiteral("保存出现错误!"), e));
    }
    // The reload brings the new number, line IDs and view names. If it finds nothing, doc stays as
    // it was.
    if (auto reloaded = loadIn(t, billNo)) doc = *reloaded;
    return Outcome::success(billNo);
}

Outcome DocumentService::remove(const DocumentType& type, const QString& billNo) const {
    if (!m_session.hasRight(type.module)) return Outcome::refused(kNoRight);
    Database& db = m_session.db();
    try {
        Transaction tx(db);
        // Only an unapproved header is deleted. A miss runs a second query to tell an approved
        // document from a missing one.
        const int n =
            db.run(QStringLiteral("DELETE FROM %1 WHERE 单号 = ? AND 审核 = 0").arg(type.headerTable),
                   {billNo})
                .numRowsAffected();
        if (n != 1) {
            const bool exists =
                db.exists(QStringLiteral("SELECT 1 FROM %1 WHERE 单号 = ?").arg(type.headerTable), {billNo});
            return Outcome::refused(exists ? QStringLiteral("已审核单据不能删除！") : kMissing);
        }
        // The lines are deleted in the same transaction, after their header.
        if (!type.detailTable.isEmpty())
            db.run(QStringLiteral("DELETE FROM %1 WHERE 单号 = ?").arg(type.detailTable), {billNo});
        tx.commit();
    } catch (const DbError& e) {
        return Outcome::refused(failureText(QStringLiteral("单据删除失败！"), e));
    }
    return Outcome::success(billNo);
}

Outcome DocumentService::approve(const DocumentType& type, const QString& billNo) const {
    return post(type, billNo, true);
}

Outcome DocumentService::unapprove(const DocumentType& type, const QString& billNo) const {
    return post(type, billNo, false);
}

PostingPlan postingPlan(const Document& doc, const PostingContext& ctx) {
    const DocumentType& type = doc.type();
    // A type without a rule still gets a plan carrying the bill number and a date.
    PostingPlan plan = type.rule ? type.rule(doc, ctx) : PostingPlan{};
    plan.billNo = doc.billNo;
    // A rule may set its own date; otherwise the document's date is used.
    if (!plan.date.isValid()) plan.date = doc.date;
    return plan;
}

Outcome DocumentService::post(const DocumentType& type, const QString& billNo, bool approving) const {
    if (!m_session.hasRight(type.module)) return Outcome::stopped(kNoRight);
    Database& db = m_session.db();
    const QString logText = approving ? QStringLiteral("审核单据") : QStringLiteral("反审核单据");
    std::optional<Document> claimed;
    // PostgreSQL binds the log entry into claimDocument's statement. SQLite gets an empty list and
    // logs in beforeCommit.
    const QVariantList logEntry =
        db.isPostgres() ? AuditLog(db, m_session.user().UserName).entryValues(type.caption, logText)
                        : QVariantList();
    PostingSteps steps;
    // The steps capture locals by reference and are valid only while runPosting runs inside this
    // call.
    steps.admit = [&](const BookRow& book) -> std::optional<Outcome> {
        if (!book.live) return Outcome::stopped(QStringLiteral("期初设置尚未完成！不能对单据进行审核！"));
        // A stocktaking type posts only while a count is running, and every other type only while
        // none is.
        if (book.counting && !type.stocktaking) {
            return Outcome::stopped(
                QStringLiteral("系统处于盘点进行状态,不能进行审核与反审核,请先结束盘点!"));
        }
        if (!book.counting && type.stocktaking) {
            return Outcome::stopped(
                QStringLiteral("系统处于非盘点进行状态,不能进行审核与反审核,请先启动盘点!"));
        }
        return std::nullopt;
    };
    // The header changes state in one statement that must find exactly one
    // row, and hands back what the rule needs.
    steps.claim = [&](const BookRow& book) -> std::optional<Outcome> {
        // Approval sets the approver, today's date and the book's current year and period, and
        // only on an unapproved row. Unapproval clears them, and only on a row approved in the
        // book's current year and period.
        claimed =
            approving
                ? claimDocument(db, type,
                                QStringLiteral("UPDATE %1 SET 审核 = 1, 审核人 = ?, 审核日期 = ?, 年度 = ?, "
                                               "期间 = ? WHERE 单号 = ? AND 审核 = 0")
                                    .arg(type.headerTable),
                                {m_session.user().UserName, sqlDate(QDate::currentDate()), book.year,
                                 book.period, billNo},
                                logEntry)
                : claimDocument(db, type,
                                QStringLiteral("UPDATE %1 SET 审核 = 0, 审核人 = '', 审核日期 = ? "
                                               "WHERE 单号 = ? AND 审核 = 1 AND 年度 = ? AND 期间 = ?")
                                    .arg(type.headerTable),
                                {nullDate(), billNo, book.year, book.period}, logEntry);
        if (claimed) return std::nullopt;
        // No row was claimed, so the current state tells why: missing, another period (unapproval
        // only), or someone else got there first.
        const auto now = db.runRows(
            QStringLiteral("SELECT 审核, 年度, 期间 FROM %1 WHERE 单号 = ?").arg(type.headerTable), {billNo});
        if (now.isEmpty()) return Outcome::refused(kMissing);
        if (!approving && (now[0].value(1).toInt() != book.year || now[0].value(2).toInt() != book.period)) {
            return Outcome::stopped(QStringLiteral("非本期单据不能反审核！"));
        }
        return Outcome::refused(approving ? QStringLiteral("单据已被他人审核！")
                                          : QStringLiteral("单据已被他人反审核！"));
    };
    steps.plan = [&](const BookRow& book, const ClosingFigures& closing) {
        // Dereferences claimed, so the plan step relies on running only after claim returned
        // nothing.
        return postingPlan(*claimed, PostingContext{book.params, book.year, book.period, closing, approving});
    };
    if (!approving) steps.takeBack = type.ioFlags;
    // SQLite: the log entry rides in the posting's commit (one disk sync, not
    // two); a failed insert there leaves the transaction usable. PostgreSQL
    // writes it with the header (claimDocument).
    steps.beforeCommit = [&](const PostingPlan&) {
        // Only SQLite logs here; PostgreSQL's entry was already written by the claiming statement.
        if (!db.isPostgres()) m_session.log(type.caption, logText);
    };
    steps.failed = [&](const DbError& e) {
        return Outcome::refused(
            failureText(approving ? QStringLiteral("审核失败！") : QStringLiteral("反审核失败！"), e));
    };
    const Outcome done = runPosting(db, steps);
    if (!done.ok) return done;
    // A successful run is reported with the bill number, not with runPosting's own outcome.
    return Outcome::success(billNo);
}

}  // namespace lanyi
