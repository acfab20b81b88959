#pragma once
// The code tables: small master tables that documents and other records
// point to by ID. Each is declared here once; the list window, the edit
// dialog, the picker and the save all follow from the declaration.

#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

#include "framework/listcontroller.h"
#include "masterdata/references.h"

namespace lanyi {

class Database;

// The currency list's action keeps the name it was given long ago, spelling
// and all; this is the one place that spells it.
inline const QString kCurrencyActionName = QStringLiteral("actMoenyType");

enum class CodeFieldKind {
    Text,        // a text box
    Choice,      // two radio buttons, written as the chosen word
    Rate,        // a number box; empty means 0
    Department,  // the employee's department: a box with look-up and picker, written as 部门ID
};

struct CodeField {
    QString column;   // column written (部门ID for the department box)
    QString label;    // "部门代码："
    QString control;  // object name of the box: edtNumber, edtName, …
    CodeFieldKind kind = CodeFieldKind::Text;
    QStringList choices;  // Choice: the two words, the first checked at first
};

struct CodeTableDecl {
    QString key;      // "Depart": TfrmListDepart, frmListDepart, SelectDepart
    QString title;    // list title and edit-dialog title
    QString caption;  // window caption (usually the title)
    QString table;    // table written
    QString source;   // table or view listed
    QList<CodeField> fields;
    QString nameColumn;       // required; also the picker's name
    QString requiredMessage;  // "请输入部门名称"
    QList<ReferenceCheck> deleteChecks;
    // Rows the books and the documents name (warehouses): asked when deleting,
    // so that a document type registered later is asked about too.
    std::optional<MasterKind> namedByBooks;
    bool hasSelect = false;  // the select button (pickers)
    bool hasExport = false;
    bool hasSearch = false;  // search bar and filter button
    QSize minSize{474, 400};
    QSize pickerMinSize;  // empty: minSize
    QString helpTopic;
    QString actionName;  // the main window's action
    QString module;      // the right checked: the action's caption

    QString listClass() const { return QStringLiteral("TfrmList") + key; }
    QString editClass() const { return QStringLiteral("TfrmEdit") + key; }
    QString formName() const { return QStringLiteral("frmList") + key; }
    // Where typing starts: the code box when there is one, otherwise the name box.
    QString focusFirstControl() const;
    // What a delete asks: deleteChecks and, where named by the books, their references.
    QList<ReferenceCheck> currentDeleteChecks() const;
};

const QList<CodeTableDecl>& codeTables();
// Throws std::out_of_range for an unknown key.
const CodeTableDecl& codeTable(const QString& key);

// The input check: the message when the record must not be saved, else empty.
QString checkCodeRecord(const CodeTableDecl& decl, const QVariantMap& values);
// The statement that saves a record, every value bound (Add: an insert with
// the next 排序, read inside the caller's transaction; Change: an update by ID).
SqlStatement codeRecordStatement(Database& db, const CodeTableDecl& decl, EditMode mode, qint64 id,
                                 const QVariantMap& values);

ListQuery codeTableQuery(const CodeTableDecl& decl);

}  // namespace lanyi
