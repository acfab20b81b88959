/*
 * Builds the user windows: a browse list over view用户表, a dialog to add or change one user, and a
 * modal dialog for changing one's own password. The list gives the controller a reference check on
 * each table that names users, and a factory for TfrmEditUser. Its Delete first asks
 * userDeleteRefusal and only then falls back to the base delete. The user dialog keeps the role
 * box text and RoleID in step through lookUpRole and pickRole, and builds one UserInput from its
 * boxes for both CheckData and BuildStatements. The password dialog leaves all checking to
 * changeOwnPassword and only reacts to its result.
 */
#include "admin/frmlistuser.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "admin/frmlistactor.h"
#include "data/lookups.h"
#include "data/messages.h"
#include "data/session.h"
#include "framework/gui_host.h"
#include "framework/listmodel.h"

namespace lanyi {

namespace {

// Only the source is set; every other part of the query keeps its default.
ListQuery userQuery() {
    ListQuery q;
    q.from = QStringLiteral("view用户表");
    return q;
}

// The caption plate centred above the password form; the parent given takes ownership of the
// label.
QLabel* titlePlate(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QStringLiteral("lblTitle"));
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumSize(113, 33);
    l->setStyleSheet(
        QStringLiteral("QLabel { background: #64c6f4; border: 1px solid black; border-radius: 8px;"
                       " font-weight: bold; padding: 0 10px; }"));
    return l;
}

}  // namespace

// ---- User list ----

TfrmListUser::TfrmListUser(Session& session, QWidget* parent)
    : TfrmBaseList(parent, session, QStringLiteral("用户表"), userQuery(), ListMode::Browse,
                   QStringLiteral("frmListUser")) {
    SetTitle(QStringLiteral("用户"));
    setNameColumn(QStringLiteral("用户名"));
    SetMinWidth(474);
    SetMinHeight(400);
    // Users are described with the roles they belong to.
    setHelpTopic(QStringLiteral("系统管理\\用户角色.html"));
    QList<ReferenceCheck> checks;
    // Each table from tablesNamingUsers becomes a reference check on its 操作员ID column.
    for (const QString& t : tablesNamingUsers()) checks.append({t, QStringLiteral("操作员ID")});
    controller().setReferenceChecks(checks);
    // The base list calls this factory for add and change; the dialog reads the list's current row
    // and key itself.
    SetEditClass([](TfrmBaseList& list, EditMode m) -> TfrmBaseEdit* { return new TfrmEditUser(list, m); });
}

void TfrmListUser::Delete() {
    // With no rows there is no current key to read, so the delete does nothing.
    if (model().rowCount() == 0) return;
    const qint64 id = model().keyAt(currentRow());
    QString refusal;
    // If guarded returns false the delete stops here. A non-empty refusal is shown instead of
    // deleting, and only an empty one reaches the base delete.
    if (!guarded([&] { refusal = userDeleteRefusal(*session(), id); })) return;
    if (!refusal.isEmpty()) {
        ShowInfo(refusal);
        return;
    }
    TfrmBaseList::Delete();
}

// ---- User dialog ----

TfrmEditUser::TfrmEditUser(TfrmBaseList& list, EditMode mode)
    : TfrmBaseEdit(&list, list.session(), &list.model(), list.currentRow(),
                   list.model().keyAt(list.currentRow()), QStringLiteral("用户"), mode,
                   QStringLiteral("用户表")) {
    setObjectName(QStringLiteral("TfrmEditUser"));
    auto* form = new QFormLayout(body());
    form->setContentsMargins(16, 8, 16, 8);
    form->setVerticalSpacing(10);
    m_edtName = new QLineEdit(body());
    m_edtName->setObjectName(QStringLiteral("edtName"));
    m_edtName->setMinimumWidth(170);
    form->addRow(QStringLiteral("用户名："), m_edtName);
    m_chkPW = new QCheckBox(QStringLiteral("设置新密码"), body());
    m_chkPW->setObjectName(QStringLiteral("chkPW"));
    form->addRow(QString(), m_chkPW);
    m_edtPW = new QLineEdit(body());
    m_edtPW->setObjectName(QStringLiteral("edtPW"));
    m_edtPW2 = new QLineEdit(body());
    m_edtPW2->setObjectName(QStringLiteral("edtPW2"));
    for (QLineEdit* e : {m_edtPW, m_edtPW2}) e->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("密  码："), m_edtPW);
    form->addRow(QStringLiteral("确认密码："), m_edtPW2);
    auto* roleRow = new QWidget(body());
    auto* h = new QHBoxLayout(roleRow);
    h->setContentsMargins(0, 0, 0, 0);
    m_edtActor = new QLineEdit(roleRow);
    m_edtActor->setObjectName(QStringLiteral("edtActor"));
    // The filter routes a double click in the role box to the role picker; see eventFilter.
    m_edtActor->installEventFilter(this);
    m_btnActor = new QToolButton(roleRow);
    m_btnActor->setObjectName(QStringLiteral("btnActor"));
    m_btnActor->setText(QStringLiteral("…"));
    m_btnActor->setToolTip(QStringLiteral("选择角色"));
    h->addWidget(m_edtActor, 1);
    h->addWidget(m_btnActor);
    form->addRow(QStringLiteral("角  色："), roleRow);
    // Leaving the box or pressing Enter looks the typed text up; the button and a double click
    // open the picker instead.
    connect(m_edtActor, &QLineEdit::editingFinished, this, &TfrmEditUser::lookUpRole);
    connect(m_btnActor, &QToolButton::clicked, this, &TfrmEditUser::pickRole);
    // Ticking or unticking 设置新密码 enables the password boxes, or disables and clears them.
    connect(m_chkPW, &QCheckBox::toggled, this, &TfrmEditUser::passwordBoxesFollowMode);
    setMinimumWidth(300);
}

void TfrmEditUser::passwordBoxesFollowMode() {
    // A new user always gets a password; a changed one only when asked for.
    m_chkPW->setVisible(mode() == EditMode::Change);
    // Add mode: the tick box is hidden and both boxes stay on. Change mode: they follow the tick,
    // and turning them off clears what was typed so it cannot reach input().
    const bool on = mode() != EditMode::Change || m_chkPW->isChecked();
    m_edtPW->setEnabled(on);
    m_edtPW2->setEnabled(on);
    if (!on) {
        m_edtPW->clear();
        m_edtPW2->clear();
    }
}

bool TfrmEditUser::eventFilter(QObject* o, QEvent* e) {
    if (o == m_edtActor && e->type() == QEvent::MouseButtonDblClick) {
        pickRole();
        // Returning true consumes the double click, so the line edit does not also handle it.
        return true;
    }
    return TfrmBaseEdit::eventFilter(o, e);
}

void TfrmEditUser::lookUpRole() {
    // m_lookingUp blocks re-entry while this look-up is still running, e.g. when ShowInfo or
    // setFocus below brings another editingFinished. Without a session there is nothing to look
    // up.
    if (m_lookingUp || !m_session) return;
    const QString text = m_edtActor->text().trimmed();
    // An empty box means no role: RoleID goes back to 0 and no message is shown.
    if (text.isEmpty()) {
        RoleID = 0;
        return;
    }
    m_lookingUp = true;
    std::optional<Found> hit;
    // A database error is treated as no match: hit stays empty and the not-found message is shown.
    try {
        hit = Lookups(m_session->db()).FindRole(text);
    } catch (const DbError&) {
    }
    if (hit) {
        RoleID = hit->id;
        // The box is rewritten with the found name, so box and RoleID describe the same role.
        m_edtActor->setText(hit->name);
    } else {
        // RoleID is reset, but the typed text stays in the box for the user to correct.
        RoleID = 0;
        ShowInfo(QStringLiteral("无此角色代码或名称！"));
        m_edtActor->setFocus();
    }
    m_lookingUp = false;
}

void TfrmEditUser::pickRole() {
    int id = 0;
    QString name;
    // Only an accepted pick changes RoleID and the box; a cancelled picker leaves both as they
    // were.
    if (m_session && SelectRole(*m_session, this, id, name)) {
        RoleID = id;
        m_edtActor->setText(name);
    }
}

UserInput TfrmEditUser::input() const {
    UserInput in;
    in.name = m_edtName->text();
    in.roleID = RoleID;
    in.roleText = m_edtActor->text();
    // Matches passwordBoxesFollowMode: add mode always sets the password, change mode only when
    // the box is ticked.
    in.setPassword = mode() != EditMode::Change || m_chkPW->isChecked();
    in.password = m_edtPW->text();
    in.passwordAgain = m_edtPW2->text();
    return in;
}

bool TfrmEditUser::CheckData() {
    const UserInput in = input();
    // The field checks run first; the name query runs only when they found nothing.
    std::optional<InputError> e = userInputError(in);
    if (!e && m_session) {
        try {
            // In change mode the record's own ID is passed, so the user's unchanged name does not
            // count as taken; in add mode 0 is passed.
            if (userNameTaken(m_session->db(), in.name, mode() == EditMode::Change ? recordID() : 0))
                e = InputError{QStringLiteral("用户名已存在！"), QStringLiteral("edtName")};
        } catch (const DbError&) {
            // The save itself reports what is wrong with the connection.
        }
    }
    // CheckData returns true when something is wrong; false lets the base form go on to save.
    if (!e) return false;
    ShowInfo(e->message);
    // The error names its control by object name, e.g. edtName, so the boxes' object names must
    // stay as set in the constructor.
    if (auto* w = findChild<QLineEdit*>(e->control)) w->setFocus();
    return true;
}

void TfrmEditUser::ClearForNew() {
    m_edtName->clear();
    m_edtPW->clear();
    m_edtPW2->clear();
    // Runs after clearing so the tick box and password boxes match the mode again.
    passwordBoxesFollowMode();
}

void TfrmEditUser::LoadRecord() {
    m_edtName->setText(fieldValue(QStringLiteral("用户名")).toString());
    m_edtActor->setText(fieldValue(QStringLiteral("角色")).toString());
    RoleID = fieldValue(QStringLiteral("角色ID")).toInt();
    // Each load starts unticked; passwordBoxesFollowMode then disables and empties the password
    // boxes.
    m_chkPW->setChecked(false);
    passwordBoxesFollowMode();
}

QList<SqlStatement> TfrmEditUser::BuildStatements(Database& db) {
    // One statement, built from the same input() that CheckData checked.
    return {userStatement(db, *mode(), recordID(), input())};
}

void TfrmEditUser::FocusFirst() {
    m_edtName->setFocus();
}

// ---- Change of password ----

TfrmChangePWD::TfrmChangePWD(Session& session, QWidget* parent) : TfrmBase(parent), m_session(session) {
    setObjectName(QStringLiteral("frmChangePWD"));
    setWindowTitle(QStringLiteral("修改密码"));
    // A fixed-size dialog frame with only a title and a close button.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(12, 6, 12, 10);
    auto* top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(titlePlate(QStringLiteral("修改密码"), this));
    top->addStretch();
    v->addLayout(top);
    auto* form = new QFormLayout;
    form->setVerticalSpacing(10);
    m_edtOldPWD = new QLineEdit(this);
    m_edtOldPWD->setObjectName(QStringLiteral("edtOldPWD"));
    m_edtNewPWD1 = new QLineEdit(this);
    m_edtNewPWD1->setObjectName(QStringLiteral("edtNewPWD1"));
    m_edtNewPWD2 = new QLineEdit(this);
    m_edtNewPWD2->setObjectName(QStringLiteral("edtNewPWD2"));
    for (QLineEdit* e : {m_edtOldPWD, m_edtNewPWD1, m_edtNewPWD2}) {
        e->setEchoMode(QLineEdit::Password);
        e->setMinimumWidth(160);
    }
    form->addRow(QStringLiteral("旧  密  码："), m_edtOldPWD);
    form->addRow(QStringLiteral("输入新密码："), m_edtNewPWD1);
    form->addRow(QStringLiteral("确认新密码："), m_edtNewPWD2);
    v->addLayout(form);
    addOkCancelRow(v, this, m_Button1, m_Button2);
    m_Button1->setObjectName(QStringLiteral("Button1"));
    m_Button2->setObjectName(QStringLiteral("Button2"));
    connect(m_Button1, &QPushButton::clicked, this, &TfrmChangePWD::confirm);
    connect(m_Button2, &QPushButton::clicked, this, &TfrmChangePWD::reject);
    m_edtOldPWD->setFocus();
}

void TfrmChangePWD::confirm() {
    // changeOwnPassword does all the checking; the dialog shows its message for every result.
    const PasswordChange r =
        changeOwnPassword(m_session, m_edtOldPWD->text(), m_edtNewPWD1->text(), m_edtNewPWD2->text());
    ShowInfo(passwordChangeMessage(r));
    // Mismatch puts focus on the first new box and WrongOld on the old box. Failed leaves the
    // dialog as it is. Only Changed closes it through accept().
    switch (r) {
        case PasswordChange::Mismatch:
            m_edtNewPWD1->setFocus();
            break;
        case PasswordChange::WrongOld:
            m_edtOldPWD->setFocus();
            break;
        case PasswordChange::Failed:
            break;
        case PasswordChange::Changed:
            accept();
            break;
    }
}

void ShowUserList(Session& session) {
    // The class name is the key passed to showOrCreateChild, together with the factory for a new
    // list.
    showOrCreateChild(QStringLiteral("TfrmListUser"), [&] { return new TfrmListUser(session); });
}

}  // namespace lanyi
