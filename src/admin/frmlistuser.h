#pragma once
// Users: the list, the user dialog and the change of one's own password.

#include <QCheckBox>
#include <QLineEdit>
#include <QToolButton>

#include "admin/usersroles.h"
#include "framework/gui_baseedit.h"
#include "framework/gui_baselist.h"

namespace lanyi {

class Session;

class TfrmListUser : public TfrmBaseList {
    Q_OBJECT
public:
    explicit TfrmListUser(Session& session, QWidget* parent = nullptr);
    void Delete() override;
};

// The password is never loaded: a new user is given one (typed twice, empty
// allowed), a changed user keeps his unless "设置新密码" is ticked.
class TfrmEditUser : public TfrmBaseEdit {
    Q_OBJECT
public:
    TfrmEditUser(TfrmBaseList& list, EditMode mode);
    int RoleID = 0;
    // The role box: look the typed text up (Enter or leaving the box).
    void lookUpRole();
    void pickRole();

protected:
    bool CheckData() override;
    void ClearForNew() override;
    void LoadRecord() override;
    QList<SqlStatement> BuildStatements(Database& db) override;
    void FocusFirst() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    UserInput input() const;
    void passwordBoxesFollowMode();
    bool m_lookingUp = false;

    QLineEdit* m_edtName;
    QCheckBox* m_chkPW;  // change mode only
    QLineEdit* m_edtPW;
    QLineEdit* m_edtPW2;
    QLineEdit* m_edtActor;
    QToolButton* m_btnActor;
};

class TfrmChangePWD : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmChangePWD(Session& session, QWidget* parent = nullptr);
    void confirm();

private:
    Session& m_session;

    QLineEdit* m_edtOldPWD;
    QLineEdit* m_edtNewPWD1;
    QLineEdit* m_edtNewPWD2;
    QPushButton* m_Button1;  // 确定(&O)
    QPushButton* m_Button2;  // 取消(&C)
};

void ShowUserList(Session& session);

}  // namespace lanyi
