#pragma once
// The modal dialog in which one record of a master table is added or
// changed. A subclass supplies its controls and five small operations; the
// base runs the save (every statement bound, all in one transaction), the
// "continue adding" loop and the close question.

#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <optional>

#include "data/auditlog.h"
#include "framework/gui_keynav.h"
#include "framework/listquery.h"

namespace lanyi {

class Database;
class ListModel;
class Session;

class TfrmBaseEdit : public TfrmBase {
    Q_OBJECT
public:
    // dataSet/row: the list's rows and the current one (-1 when empty).
    // session: the account set's, for the log (none for a catalog record).
    TfrmBaseEdit(QWidget* parent, Session* session, ListModel* dataSet, int row, qint64 recordID,
                 const QString& title, EditMode mode, const QString& tableName);

    // Fills the controls for the mode; called once the subclass is built.
    void start();
    // Empty until start() has entered the mode given at construction.
    std::optional<EditMode> mode() const { return m_mode; }
    qint64 recordID() const { return m_recordID; }
    // The table the dialog writes.
    const QString& tableName() const { return m_tableName; }
    // Runs the save button's work.
    void save();

protected:
    // True when the input must NOT be saved (the subclass told the user why).
    virtual bool CheckData() { return false; }
    // Runs BuildStatements in one transaction; false on any database error, or
    // when a changed record is no longer there (deleted on another workstation).
    virtual bool SaveData();
    // Called by SaveData before it returns false: the message shown instead of
    // "保存出现错误!".
    void refuseSave(const QString& message) { m_saveRefusal = message; }
    virtual void ClearForNew() {}
    virtual void LoadRecord() {}
    // The statements of this save, built inside the save's transaction.
    virtual QList<SqlStatement> BuildStatements(Database& db) { return {}; }
    virtual void FocusFirst() {}
    virtual void AfterSave() {}

    // What follows a successful write: "保存成功！" or "保存成功是否继续新增！",
    // closing; the log entry when the write did not take it in. For a dialog
    // whose write is its own.
    void finishSave();
    // The log entry of this save (module: the title line; operation by the
    // mode), for the write to take into its transaction; nullptr without a
    // session. Once asked for, finishSave writes no entry of its own.
    const AuditEntry* saveLogEntry();
    // Takes what the box with the focus holds as leaving it would (a spin
    // box's figure, a look-up's text); false when a look-up refused it.
    bool commitTyping();
    // Remembers what the controls show: Esc asks only when it has changed.
    void markUnchanged();
    bool unchanged() const;
    void SetMode(EditMode mode);
    // A field of the list's current row.
    QVariant fieldValue(const QString& field) const;
    // Where the subclass puts its controls.
    QWidget* body() { return m_body; }
    void reject() override;

    Session* m_session;
    ListModel* m_dataSet;
    int m_row;
    qint64 m_recordID;
    QString m_title;
    QString m_tableName;
    std::optional<EditMode> m_mode;
    EditMode m_pendingMode;

private:
    // What the controls show, one text per control.
    QStringList controlState() const;
    // 保存 and 取消 after every box of the body; the focus in a box.
    void focusAnInput();

    QWidget* m_body;
    QString m_saveRefusal;
    std::optional<AuditEntry> m_saveLog;
    bool m_saveLogged = false;
    QStringList m_unchanged;

protected:
    QLabel* m_lblTitle;
    QPushButton* m_Button1;  // 保存(&S)
    QPushButton* m_Button2;  // 取消(&C)
};

}  // namespace lanyi
