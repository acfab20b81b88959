#pragma once
// The log-in dialog and the log-in of the session.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/login.h"
#include "framework/gui_keynav.h"

namespace lanyi {

class TfrmLogin : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmLogin(Database& db, QWidget* parent = nullptr);
    // The user who logged in (after OK).
    std::optional<LoginEntry> chosen() const { return m_chosen; }

private:
    void btnOKClick();
    Database& m_db;
    QList<LoginEntry> m_users;
    LoginAttempts m_attempts;
    std::optional<LoginEntry> m_chosen;

    QComboBox* m_cboUserList;
    QLineEdit* m_EdtPWD;
    QPushButton* m_btnOK;
    QPushButton* m_btnCancel;
};

// Runs the log-in on the session's connection; on success the session's user
// is the user who logged in. A cancelled log-in keeps the session as it was.
bool Login(Session& session, QWidget* parent);

}  // namespace lanyi
