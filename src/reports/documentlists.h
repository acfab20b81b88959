#pragma once
// The document lists ("入库单查询" …), one per registered type that declares
// one (DocumentType::list): the type behind it, the header view read, and the
// boxes the user fills, each adding a code matched exactly or "<column> LIKE ?"
// in a fixed order, then the date range and the approval state. Opening, changing, approving and deleting go
// through the document type (its right, its window, DocumentService).

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "documents/documentservice.h"
#include "documents/documenttype.h"
#include "framework/listquery.h"

namespace lanyi {

class Database;
class Session;

struct DocumentListDef {
    QString title;            // "入库单查询": window title, grid layout, print category
    QString action;           // "actInvokeList"
    QString typeName;         // the document type (its right, header table, window): "入库单"
    QString view;             // "view入库单"
    QString columns;          // what the list shows, in order
    QList<DocListBox> boxes;  // in the order their conditions are added
};

struct DocListParams {
    QDate from, to;
    QMap<QString, QString> boxes;  // by key
    bool approved = false;         // "已审核": approved ones, else unapproved ones
    QString approver;              // "审核人：" (only with approved)
};

// In the order the types were registered; built again after a registration.
const QList<DocumentListDef>& documentListDefs();
const DocumentListDef* findDocumentList(const QString& titleOrAction);

// The list's condition: date range, the boxes, the approval state.
SqlCondition documentListCondition(const Database& db, const DocumentListDef& def, const DocListParams& p);
// The dates the list is of, as an export shows them above its header:
// "起始日期：2026-06-01 终止日期：2026-06-30".
QString documentListRangeText(const DocListParams& p);
// The list's query (opening empty until "查询").
ListQuery documentListQuery(const DocumentListDef& def);
QStringList docListChoices(Database& db, const DocListBox& box);

// Deletes an unapproved document with its lines (the type's right; approved
// ones are refused with "已审核单据不能删除！"); logs "删除单据" on success.
Outcome deleteListedDocument(const Session& session, const DocumentListDef& def, const QString& billNo);

}  // namespace lanyi
