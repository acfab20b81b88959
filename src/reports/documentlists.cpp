/*
 * Builds the document list definitions from the registered document types and turns a list's
 * filled-in boxes into one SQL condition. documentListDefs() caches the built list and rebuilds it
 * when DocumentTypes::generation() changes. Pointers from findDocumentList therefore hold only
 * until a new registration. The initial query matches no rows; documentListCondition supplies the
 * real filter when the user queries.
 */
#include "reports/documentlists.h"

#include "data/database.h"
#include "data/session.h"
#include "data/textlimits.h"
#include "documents/documenttype.h"

namespace lanyi {

namespace {

QList<DocumentListDef> buildLists() {
    QList<DocumentListDef> out;
    for (const DocumentType* t : DocumentTypes::all()) {
        const DocumentListDecl& l = t->list;
        // Types with an empty list title declare no list and are skipped; the view read is "view"
        // plus the type's header table.
        if (l.title.isEmpty()) continue;
        out << DocumentListDef{l.title,   l.action, t->name, QStringLiteral("view") + t->headerTable,
                               l.columns, l.boxes};
    }
    return out;
}

}  // namespace

// The same static object is returned every time; a rebuild replaces its contents, so references
// into it last only until the generation changes.
const QList<DocumentListDef>& documentListDefs() {
    static QList<DocumentListDef> lists;
    static int builtAt = -1;
    if (builtAt != DocumentTypes::generation()) {
        lists = buildLists();
        builtAt = DocumentTypes::generation();
    }
    return lists;
}

const DocumentListDef* findDocumentList(const QString& titleOrAction) {
    for (const DocumentListDef& d : documentListDefs()) {
        if (d.title == titleOrAction || d.action == titleOrAction) return &d;
    }
    return nullptr;
}

SqlCondition documentListCondition(const Database& db, const DocumentListDef& def, const DocListParams& p) {
    QList<SqlCondition> parts;
    // Both ends of the date range are included.
    parts << SqlCondition{QStringLiteral("日期 >= ? AND 日期 <= ?"), {sqlDate(p.from), sqlDate(p.to)}};
    for (const DocListBox& box : def.boxes) {
        const QString text = p.boxes.value(box.key).trimmed();
        if (text.isEmpty()) continue;
        QString field = box.label;
        // The label without its full-width colon names the field, e.g. "仓库：" → "仓库".
        field.remove(QStringLiteral("："));
        requireLookupText(box.table.isEmpty() ? def.view : box.table, {box.codeColumn, box.column}, text,
                          field);
        if (box.codeColumn.isEmpty()) {
            parts << SqlCondition{db.likeExpr(box.column), {Database::containsPattern(text)}};
            continue;
        }
        // Text equal to a code in box.table, ignoring case, matches rows by id exactly; only when
        // no such code exists does a contains match on the column apply. The text is bound once
        // per placeholder, three times.
        parts << SqlCondition{
            QStringLiteral(
                "(%1 IN (SELECT ID FROM %2 WHERE lower(%3) = lower(?)) OR (NOT EXISTS (SELECT 1 FROM "
                "%2 WHERE lower(%3) = lower(?)) AND %4))")
                .arg(box.idColumn, box.table, box.codeColumn, db.likeExpr(box.column)),
            {text, text, Database::containsPattern(text)}};
    }
    // The approver narrows only approved documents; for unapproved ones it is ignored.
    if (p.approved) {
        parts << SqlCondition{QStringLiteral("审核 = 1"), {}};
        if (!p.approver.trimmed().isEmpty())
            parts << SqlCondition{QStringLiteral("审核人 = ?"), {p.approver.trimmed()}};
    } else {
        parts << SqlCondition{QStringLiteral("审核 = 0"), {}};
    }
    return andConditions(parts);
}

QString documentListRangeText(const DocListParams& p) {
    return QStringLiteral("起始日期：%1 终止日期：%2")
        .arg(p.from.toString(Qt::ISODate), p.to.toString(Qt::ISODate));
}

ListQuery documentListQuery(const DocumentListDef& def) {
    ListQuery q;
    q.from = def.view;
    q.columns = def.columns;
    q.keyColumn = QStringLiteral("ID");
    q.filter = SqlCondition{QStringLiteral("1=0"), {}};  // empty until "查询"
    q.orderBy.clear();
    return q;
}

// Keeps the first column's non-empty values once each, in the query's order.
QStringList docListChoices(Database& db, const DocListBox& box) {
    QStringList out;
    QSqlQuery q = db.exec(box.choicesSql);
    while (q.next()) {
        const QString t = q.value(0).toString();
        if (!t.isEmpty() && !out.contains(t)) out << t;
    }
    return out;
}

// The type is looked up by name again; the log entry is written only when removal succeeds.
Outcome deleteListedDocument(const Session& session, const DocumentListDef& def, const QString& billNo) {
    const DocumentType* type = DocumentTypes::find(def.typeName);
    if (!type) return Outcome::refused(QStringLiteral("单据不存在！"));
    const Outcome o = DocumentService(session).remove(*type, billNo);
    if (o.ok) session.log(def.title, QStringLiteral("删除单据"));
    return o;
}

}  // namespace lanyi
