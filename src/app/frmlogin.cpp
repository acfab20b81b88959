#include "app/frmlogin.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "data/messages.h"
#include "data/session.h"
#include "data/workstation.h"

namespace lanyi {

TfrmLogin::TfrmLogin(Database& db, QWidget* parent)
    : TfrmBase(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint),
      m_db(db),
      m_attempts(db) {
    setWindowTitle(QStringLiteral("用户登录"));
    auto* layout = new QVBoxLayout(this);
    auto* header = new QLabel(QStringLiteral("登录"), this);
    QFont big = header->font();
    big.setPointSize(big.pointSize() + 8);
    big.setBold(true);
    header->setFont(big);
    header->setStyleSheet(QStringLiteral("color: #1f4e79; padding: 6px 0;"));
    layout->addWidget(header);
    auto* form = new QFormLayout;
    m_cboUserList = new QComboBox(this);
    m_cboUserList->setObjectName(QStringLiteral("cboUserList"));
    m_cboUserList->setMinimumWidth(220);
    // Names and IDs only: no password ever reaches this window.
    m_users = loginUsers(db);
    for (const LoginEntry& u : m_users) m_cboUserList->addItem(u.name, u.id);
    // The last user of this workstation is proposed; only the password remains to type.
    m_cboUserList->setCurrentIndex(m_cboUserList->findData(WorkstationMemory(db).lastUser()));
    m_EdtPWD = new QLineEdit(this);
    m_EdtPWD->setObjectName(QStringLiteral("EdtPWD"));
    m_EdtPWD->setEchoMode(QLineEdit::Password);
    auto* userLabel = new QLabel(QStringLiteral("用户(&U)"), this);
    userLabel->setBuddy(m_cboUserList);
    auto* pwdLabel = new QLabel(QStringLiteral("密码(&P)"), this);
    pwdLabel->setBuddy(m_EdtPWD);
    form->addRow(userLabel, m_cboUserList);
    form->addRow(pwdLabel, m_EdtPWD);
    layout->addLayout(form);
    addOkCancelRow(layout, this, m_btnOK, m_btnCancel);
    m_btnOK->setObjectName(QStringLiteral("btnOK"));
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(m_btnOK, &QPushButton::clicked, this, &TfrmLogin::btnOKClick);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The password is the last thing typed: Enter there logs in.
    onEnter(m_EdtPWD, [this] { m_btnOK->click(); });
    setFixedSize(sizeHint());
    if (m_cboUserList->currentIndex() >= 0) m_EdtPWD->setFocus();
}

void TfrmLogin::btnOKClick() {
    const int i = m_cboUserList->currentIndex();
    std::optional<LoginEntry> user;
    if (i >= 0 && i < m_users.size()) user = m_users.at(i);
    LoginAttempts::Outcome o = LoginAttempts::Outcome::WrongPassword;
    try {
        o = m_attempts.attempt(user, m_EdtPWD->text());
    } catch (const DbError& e) {
        // The connection may come back: the dialog stays for another try.
        // A fault (the server cannot be reached) says itself what happened.
        ShowInfo(e.fault() == DbFault::None ? QStringLiteral("连接数据库出现错误：") + e.message()
                                            : e.message());
        try {
            m_db.reopen();
        } catch (const DbError&) {
            // Still gone; the next try says so again.
        }
        return;
    }
    switch (o) {
        case LoginAttempts::Outcome::LoggedIn:
            m_chosen = user;
            WorkstationMemory(m_db).setLastUser(user->id);
            accept();
            return;
        case LoginAttempts::Outcome::NoUser:
            ShowInfo(LoginAttempts::message(o));
            m_cboUserList->setFocus();
            return;
        case LoginAttempts::Outcome::WrongPassword:
            ShowInfo(LoginAttempts::message(o));
            m_EdtPWD->selectAll();
            m_EdtPWD->setFocus();
            return;
        case LoginAttempts::Outcome::TooManyFailures:
            ShowInfo(LoginAttempts::message(LoginAttempts::Outcome::WrongPassword));
            ShowInfo(LoginAttempts::message(o));
            reject();
            terminateProgram();
            return;
    }
}

bool Login(Session& session, QWidget* parent) {
    // A connection ended meanwhile (a restore elsewhere, a server restart) is
    // opened again once before the user is told.
    for (int attempt = 1;; ++attempt) {
        try {
            TfrmLogin dlg(session.db(), parent);
            if (dlg.exec() != QDialog::Accepted || !dlg.chosen()) return false;
            session.setUser(loggedInUser(session.db(), *dlg.chosen()));
            return true;
        } catch (const DbError& e) {
            if (attempt == 1) {
                try {
                    session.db().reopen();
                    continue;
                } catch (const DbError&) {
                    // Reported below with the first failure.
                }
            }
            ShowInfo(e.fault() == DbFault::None ? QStringLiteral("连接数据库出现错误：") + e.message()
                                                : e.message());
            return false;
        }
    }
}

}  // namespace lanyi
