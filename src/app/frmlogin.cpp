#include "app/frmlogin.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "data/messages.h"
#include "data/session.h"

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
    cboUserList = new QComboBox(this);
    cboUserList->setMinimumWidth(220);
    // Names and IDs only: no password ever reaches this window.
    m_users = loginUsers(db);
    for (const LoginEntry& u : m_users) cboUserList->addItem(u.name, u.id);
    cboUserList->setCurrentIndex(-1);
    EdtPWD = new QLineEdit(this);
    EdtPWD->setEchoMode(QLineEdit::Password);
    auto* userLabel = new QLabel(QStringLiteral("用户(&U)"), this);
    userLabel->setBuddy(cboUserList);
    auto* pwdLabel = new QLabel(QStringLiteral("密码(&P)"), this);
    pwdLabel->setBuddy(EdtPWD);
    form->addRow(userLabel, cboUserList);
    form->addRow(pwdLabel, EdtPWD);
    layout->addLayout(form);
    addOkCancelRow(layout, this, btnOK, btnCancel);
    connect(btnOK, &QPushButton::clicked, this, &TfrmLogin::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(sizeHint());
}

void TfrmLogin::btnOKClick() {
    const int i = cboUserList->currentIndex();
    std::optional<LoginEntry> user;
    if (i >= 0 && i < m_users.size()) user = m_users.at(i);
    const LoginAttempts::Outcome o = m_attempts.attempt(user, EdtPWD->text());
    switch (o) {
        case LoginAttempts::Outcome::LoggedIn:
            m_chosen = user;
            accept();
            return;
        case LoginAttempts::Outcome::NoUser:
            ShowInfo(LoginAttempts::message(o));
            cboUserList->setFocus();
            return;
        case LoginAttempts::Outcome::WrongPassword:
            ShowInfo(LoginAttempts::message(o));
            EdtPWD->selectAll();
            EdtPWD->setFocus();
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
    TfrmLogin dlg(session.db(), parent);
    if (dlg.exec() != QDialog::Accepted || !dlg.chosen()) return false;
    session.setUser(loggedInUser(session.db(), *dlg.chosen()));
    return true;
}

}  // namespace lanyi
