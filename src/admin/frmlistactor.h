#pragma once
// Roles: the list, the role dialog, the picker and the rights dialog.

#include <QLineEdit>
#include <QSet>
#include <QTableWidget>
#include <QTreeWidget>

#include "admin/usersroles.h"
#include "framework/gui_baseedit.h"
#include "framework/gui_baselist.h"

namespace lanyi {

class Session;

class TfrmListActor : public TfrmBaseList {
    Q_OBJECT
public:
    TfrmListActor(Session& session, ListMode mode, QWidget* parent = nullptr);
    void Delete() override;
    // The built-in role is refused whichever way the change is asked for.
    void ShowEditForm(EditMode mode) override;
    void SetRight();

protected:
    bool mayWrite() const override;

private:
    QPushButton* m_btnSetRight;
};

class TfrmEditActor : public TfrmBaseEdit {
    Q_OBJECT
public:
    TfrmEditActor(TfrmBaseList& list, EditMode mode);

protected:
    bool CheckData() override;
    void ClearForNew() override;
    void LoadRecord() override;
    QList<SqlStatement> BuildStatements(Database& db) override;
    void FocusFirst() override;

private:
    QLineEdit* m_edtNumber;
    QLineEdit* m_edtName;
};

// The rights of one role: categories on the left, its modules on the right.
class TfrmSetRight : public TfrmBase {
    Q_OBJECT
public:
    TfrmSetRight(Session& session, int roleID, const QString& roleName, QWidget* parent = nullptr);

    // Fills the tree from the role's rows ("所有权限" and its categories).
    void FillCategories();
    // Shows the rows of the chosen node, asking first about unsaved flips.
    void ShowRights();
    // Flips the current row without saving it (double click, Space, Enter).
    void flipCurrent();
    // "修改权限": flips the current row and saves.
    void changeCurrent();
    void setAllShown(bool granted);
    // "退出(&E)" and Esc.
    void exitDialog();
    bool hasUnsaved() const { return !m_pending.isEmpty(); }

protected:
    void reject() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool savePending();
    void showRow(int row);
    Database& m_db;
    RoleRights m_rights;
    QList<RightRow> m_rows;
    QSet<qint64> m_pending;  // rows flipped but not saved
    QString m_shownCategory;
    bool m_filling = false;

    QLabel* m_lblActName;
    QTreeWidget* m_tvRightType;
    QTableWidget* m_dbgrdRight;
    QPushButton* m_btnSelectAll;
    QPushButton* m_btnUnSelectALL;
    QPushButton* m_btnSelect;
    QPushButton* m_btnCancel;
};

// Opens the list of roles (one at a time).
void ShowRoleList(Session& session);
// The role picker; true with ID and name when the user chose one.
bool SelectRole(Session& session, QWidget* parent, int& id, QString& name);
// The rights dialog of a role (not role 1): its rows are made first, all
// denied, for the modules it has none of; a failure there is reported and
// the dialog does not open.
void EditRights(Session& session, int roleID, const QString& roleName, QWidget* parent);

}  // namespace lanyi
