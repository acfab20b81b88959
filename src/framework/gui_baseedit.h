#pragma once
// The modal dialog in which one record of a master table is added or
// changed. A subclass supplies its controls and five small operations; the
// base runs the save (every statement bound, all in one transaction), the
// "continue adding" loop and the close question.

#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <optional>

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
    // the log entry, closing. For a dialog whose write is its own.
    void finishSave();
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
    QWidget* m_body;
    QString m_saveRefusal;

protected:
    QLabel* m_lblTitle;
    QPushButton* m_Button1;  // 保存(&S)
    QPushButton* m_Button2;  // 取消(&C)
};

}  // namespace lanyi
