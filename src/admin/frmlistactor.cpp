/*
 * The role list over 角色表, the dialog that edits a role's code and name, and the dialog that grants
 * a role its modules. The list guards the built-in administrator role (kAdminRoleID) against
 * change and against rights editing, and sends the current role through EditRights. EditRights
 * makes the role's missing right rows before it opens TfrmSetRight modally. That dialog holds the
 * shown rows in m_rows and the IDs of rows flipped but not yet saved in m_pending. Single flips
 * stay in memory until savePending writes them in one transaction, while select all and unselect
 * all write at once. Changing the category and leaving the dialog first deal with unsaved flips.
 */
#include "admin/frmlistactor.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "data/messages.h"
#include "data/refusal.h"
#include "data/session.h"
#include "framework/gui_host.h"
#include "framework/listmodel.h"

namespace lanyi {

namespace {

// The module whose right lets the list change roles outside browse mode.
const QString kRolesModule = QStringLiteral("角色权限");

// Only the table is set; the columns and the order stay as ListQuery starts them.
ListQuery roleQuery() {
    ListQuery q;
    q.from = QStringLiteral("角色表");
    return q;
}

}  // namespace

// ---- Role list ----

TfrmListActor::TfrmListActor(Session& session, ListMode mode, QWidget* parent)
    : TfrmBaseList(parent, session, QStringLiteral("角色表"), roleQuery(), mode,
                   QStringLiteral("frmListActor")) {
    SetTitle(QStringLiteral("用户角色"));
    setNameColumn(QStringLiteral("角色名称"));
    setHelpTopic(QStringLiteral("系统管理\\用户角色.html"));
    SetMinWidth(474);
    SetMinHeight(400);
    // The select button only matters when the list is opened as a picker.
    m_btnSelect->setVisible(mode != ListMode::Browse);
    m_btnSetRight = new QPushButton(QStringLiteral("设置权限&R"), m_pnl3);
    m_btnSetRight->setObjectName(QStringLiteral("btnSetRight"));
    m_btnSetRight->setMinimumSize(75, 25);
    auto* row = static_cast<QHBoxLayout*>(m_pnl3->layout());
    row->insertWidget(row->indexOf(m_btnHelp), m_btnSetRight);
    connect(m_btnSetRight, &QPushButton::clicked, this, &TfrmListActor::SetRight);
    SetEditClass([](TfrmBaseList& list, EditMode m) -> TfrmBaseEdit* { return new TfrmEditActor(list, m); });
    // Worked out once, when the list is built: the write buttons keep this state while the window
    // is open.
    const bool write = mayWrite();
    for (QWidget* b : {static_cast<QWidget*>(m_btnAddNew), static_cast<QWidget*>(m_btnEdit),
                       static_cast<QWidget*>(m_btnDelete), static_cast<QWidget*>(m_btnSetRight),
                       static_cast<QWidget*>(m_btnUP), static_cast<QWidget*>(m_btnDown)}) {
        b->setEnabled(write);
    }
}

// In any mode but Browse, writing needs a session whose user holds the 角色权限 right; with no session
// it is false.
bool TfrmListActor::mayWrite() const {
    if (mode() == ListMode::Browse) return true;  // opened through the gate
    return session() && session()->hasRight(kRolesModule);
}

void TfrmListActor::ShowEditForm(EditMode mode) {
    // Only a change is refused for the built-in role; adding a new role goes through as usual.
    if (mode == EditMode::Change && model().keyAt(currentRow()) == kAdminRoleID) {
        ShowInfo(QStringLiteral("系统内置角色，不能修改！"));
        return;
    }
    TfrmBaseList::ShowEditForm(mode);
}

void TfrmListActor::Delete() {
    // Nothing happens on an empty list or without the write right.
    if (!mayWrite() || model().rowCount() == 0) return;
    const int row = currentRow();
    const qint64 id = model().keyAt(row);
    guarded([&] {
        // roleDeleteRefusal returns the reason a role cannot go, or empty text; it is checked
        // before the user is asked to confirm.
        if (const QString refusal = roleDeleteRefusal(session()->db(), id); !refusal.isEmpty()) {
            ShowInfo(refusal);
            return;
        }
        if (!AskYesNo(QStringLiteral("确定要删除吗"))) return;
        // The audit entry is built before the delete and handed to it, so the removal is logged
        // with this window's title.
        const AuditEntry log = auditEntry(*session(), title(), QStringLiteral("删除记录"));
        deleteRole(session()->db(), id, &log);
        // The row after the deleted one takes its place.
        const qint64 next = model().keyAt(row + 1 < model().rowCount() ? row + 1 : row - 1);
        // refreshKeeping reloads the rows and returns the row of the kept key: deleting row 2 of 5
        // keeps the key that was in row 3, and deleting row 4 (the last) keeps row 3's.
        setCurrentRow(controller().refreshKeeping(next));
        emit rowsChanged();
    });
}

void TfrmListActor::SetRight() {
    if (!mayWrite() || model().rowCount() == 0) return;
    const int row = currentRow();
    const qint64 id = model().keyAt(row);
    // The administrator role has every right, so there are no rows of its own to edit.
    if (id == kAdminRoleID) {
        ShowInfo(QStringLiteral("系统管理员角色，拥有所有权限！"));
        return;
    }
    // The row key is narrowed to int, the type EditRights and RoleRights take.
    EditRights(*session(), int(id), model().value(row, QStringLiteral("角色名称")).toString(), this);
}

// ---- Role dialog ----

TfrmEditActor::TfrmEditActor(TfrmBaseList& list, EditMode mode)
    : TfrmBaseEdit(&list, list.session(), &list.model(), list.currentRow(),
                   list.model().keyAt(list.currentRow()), QStringLiteral("用户角色"), mode,
                   QStringLiteral("角色表")) {
    setObjectName(QStringLiteral("TfrmEditActor"));
    auto* form = new QFormLayout(body());
    form->setContentsMargins(16, 8, 16, 8);
    form->setVerticalSpacing(10);
    m_edtNumber = new QLineEdit(body());
    m_edtNumber->setObjectName(QStringLiteral("edtNumber"));
    m_edtName = new QLineEdit(body());
    m_edtName->setObjectName(QStringLiteral("edtName"));
    for (QLineEdit* e : {m_edtNumber, m_edtName}) e->setMinimumWidth(160);
    form->addRow(QStringLiteral("角色代码："), m_edtNumber);
    form->addRow(QStringLiteral("角色名称："), m_edtName);
    resize(277, 200);
}

// Returns true when the data is refused and the save must stop. The built-in role is checked again
// here because this dialog can be reached without the list's check. Only the name is validated;
// the code is saved as typed, trimmed.
bool TfrmEditActor::CheckData() {
    if (mode() == EditMode::Change && recordID() == kAdminRoleID) {
        ShowInfo(QStringLiteral("系统内置角色，不能修改！"));
        return true;
    }
    const QString e = roleInputError(m_edtName->text());
    if (e.isEmpty()) return false;
    ShowInfo(e);
    m_edtName->setFocus();
    return true;
}

void TfrmEditActor::ClearForNew() {
    m_edtNumber->clear();
    m_edtName->clear();
}

void TfrmEditActor::LoadRecord() {
    m_edtName->setText(fieldValue(QStringLiteral("角色名称")).toString());
    m_edtNumber->setText(fieldValue(QStringLiteral("角色代码")).toString());
}

QList<SqlStatement> TfrmEditActor::BuildStatements(Database& db) {
    // One statement saves both fields. Both are trimmed, so surrounding spaces never reach the
    // table.
    return {
        roleStatement(db, *mode(), recordID(), m_edtNumber->text().trimmed(), m_edtName->text().trimmed())};
}

void TfrmEditActor::FocusFirst() {
    m_edtNumber->setFocus();
}

// ---- Rights dialog ----

TfrmSetRight::TfrmSetRight(Session& session, int roleID, const QString& roleName, QWidget* parent)
    : TfrmBase(parent), m_db(session.db()), m_rights(session.db(), roleID) {
    // m_rights works on the session's database for this one role; every read and write of the
    // dialog goes through it.
    setObjectName(QStringLiteral("frmSetRight"));
    setWindowTitle(QStringLiteral("权限设定"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(8, 4, 8, 8);
    m_lblActName = new QLabel(roleName + QStringLiteral(" 权限设置"), this);
    m_lblActName->setObjectName(QStringLiteral("lblActName"));
    m_lblActName->setAlignment(Qt::AlignCenter);
    m_lblActName->setMinimumHeight(33);
    m_lblActName->setStyleSheet(
        QStringLiteral("QLabel { background: #64c6f4; border: 1px solid black; border-radius: 8px;"
                       " font-weight: bold; padding: 0 10px; }"));
    v->addWidget(m_lblActName);
    auto* middle = new QHBoxLayout;
    m_tvRightType = new QTreeWidget(this);
    m_tvRightType->setObjectName(QStringLiteral("tvRightType"));
    m_tvRightType->setHeaderHidden(true);
    m_tvRightType->setFixedWidth(161);
    m_tvRightType->setEditTriggers(QAbstractItemView::NoEditTriggers);
    middle->addWidget(m_tvRightType);
    m_dbgrdRight = new QTableWidget(0, 2, this);
    m_dbgrdRight->setObjectName(QStringLiteral("dbgrdRight"));
    m_dbgrdRight->setHorizontalHeaderLabels({QStringLiteral("模块名称"), QStringLiteral("有权限")});
    m_dbgrdRight->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_dbgrdRight->setSelectionMode(QAbstractItemView::SingleSelection);
    m_dbgrdRight->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_dbgrdRight->verticalHeader()->hide();
    m_dbgrdRight->verticalHeader()->setDefaultSectionSize(22);
    m_dbgrdRight->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_dbgrdRight->setColumnWidth(1, 70);
    // Enter is kept for the grid, and the event filter below turns it into a flip rather than a
    // move to the next row.
    m_dbgrdRight->setProperty(KeyNavigator::kKeepEnter, true);
    m_dbgrdRight->installEventFilter(this);
    middle->addWidget(m_dbgrdRight, 1);
    v->addLayout(middle, 1);
    auto* buttons = new QHBoxLayout;
    auto button = [&](const QString& caption, const QString& name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setMinimumSize(75, 25);
        buttons->addWidget(b);
        return b;
    };
    m_btnSelectAll = button(QStringLiteral("选择全部"), QStringLiteral("btnSelectAll"));
    m_btnUnSelectALL = button(QStringLiteral("取消全部"), QStringLiteral("btnUnSelectALL"));
    m_btnSelect = button(QStringLiteral("修改权限"), QStringLiteral("btnSelect"));
    buttons->addStretch();
    m_btnCancel = button(QStringLiteral("退出(&E)"), QStringLiteral("btnCancel"));
    v->addLayout(buttons);
    resize(523, 378);

    connect(m_btnSelectAll, &QPushButton::clicked, this, [this] { setAllShown(true); });
    connect(m_btnUnSelectALL, &QPushButton::clicked, this, [this] { setAllShown(false); });
    connect(m_btnSelect, &QPushButton::clicked, this, &TfrmSetRight::changeCurrent);
    connect(m_btnCancel, &QPushButton::clicked, this, &TfrmSetRight::exitDialog);
    // A double click flips the row but does not save it.
    connect(m_dbgrdRight, &QTableWidget::cellDoubleClicked, this, [this](int, int) { flipCurrent(); });
    // m_filling mutes this while FillCategories clears and refills the tree, which moves the
    // current item several times.
    connect(m_tvRightType, &QTreeWidget::currentItemChanged, this, [this] {
        if (!m_filling) ShowRights();
    });
    FillCategories();
    // Called once here by hand, because the fill's own current-item change was muted.
    ShowRights();
}

void TfrmSetRight::FillCategories() {
    m_filling = true;
    m_tvRightType->clear();
    // The root has no parent, and ShowRights maps it to an empty category, which shows the rows of
    // every category.
    auto* root = new QTreeWidgetItem(m_tvRightType, {QStringLiteral("所有权限")});
    for (const QString& c : m_rights.categories()) new QTreeWidgetItem(root, {c});
    root->setExpanded(true);
    m_tvRightType->setCurrentItem(root);
    m_filling = false;
}

void TfrmSetRight::showRow(int row) {
    const RightRow& r = m_rows[row];
    auto* name = new QTableWidgetItem(r.module);
    // √ marks a granted module, × a denied one.
    auto* mark = new QTableWidgetItem(r.granted ? QStringLiteral("√") : QStringLiteral("×"));
    mark->setTextAlignment(Qt::AlignCenter);
    m_dbgrdRight->setItem(row, 0, name);
    m_dbgrdRight->setItem(row, 1, mark);
}

// True when nothing is pending or all of it was written. On false m_pending is kept, so the caller
// can stay in the dialog.
bool TfrmSetRight::savePending() {
    if (m_pending.isEmpty()) return true;
    QList<qint64> on;
    QList<qint64> off;
    for (const RightRow& r : m_rows) {
        // Pending IDs are split by each row's current state: a row flipped to granted goes into
        // on, one flipped to denied into off.
        if (m_pending.contains(r.id)) (r.granted ? on : off) << r.id;
    }
    try {
        // Both halves or neither.
        Transaction t(m_db);
        for (qint64 id : on) m_rights.setGranted(id, true);
        for (qint64 id : off) m_rights.setGranted(id, false);
        t.commit();
    } catch (const DbError& e) {
        ShowInfo(QStringLiteral("保存权限出现错误：") + e.message());
        return false;
    }
    m_pending.clear();
    return true;
}

void TfrmSetRight::ShowRights() {
    QTreeWidgetItem* node = m_tvRightType->currentItem();
    if (!node) return;
    // Whatever the answer, and even if the save fails, the pending set is dropped, because the
    // rows are about to be reloaded from the database.
    if (!m_pending.isEmpty()) {
        if (AskYesNo(QStringLiteral("数据已修改，是否保存?"))) {
            savePending();
        }
        m_pending.clear();
    }
    m_shownCategory = node->parent() ? node->text(0) : QString();
    try {
        m_rows = m_rights.rows(m_shownCategory);
    } catch (const DbError& e) {
        m_rows.clear();
        ShowInfo(QStringLiteral("读取权限出现错误：") + e.message());
    }
    m_dbgrdRight->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) showRow(r);
    // The first row is made current so that Space or Enter flips something at once.
    if (!m_rows.isEmpty()) m_dbgrdRight->setCurrentCell(0, 0);
}

void TfrmSetRight::flipCurrent() {
    const int row = m_dbgrdRight->currentRow();
    if (row < 0 || row >= m_rows.size()) return;
    RightRow& r = m_rows[row];
    r.granted = !r.granted;
    // Flipping twice is no change at all.
    if (!m_pending.remove(r.id)) m_pending.insert(r.id);
    showRow(row);
}

void TfrmSetRight::changeCurrent() {
    flipCurrent();
    // Saves every pending flip, not only this row's.
    savePending();
}

// Writes every shown row straight to the database, so the pending flips are dropped with it. On a
// failure the rows are read again to show what is stored.
void TfrmSetRight::setAllShown(bool granted) {
    QList<qint64> ids;
    for (RightRow& r : m_rows) {
        ids << r.id;
        r.granted = granted;
    }
    try {
        m_rights.setGranted(ids, granted);
        m_pending.clear();
    } catch (const DbError& e) {
        ShowInfo(QStringLiteral("保存权限出现错误：") + e.message());
        ShowRights();
        return;
    }
    for (int r = 0; r < m_rows.size(); ++r) showRow(r);
}

void TfrmSetRight::exitDialog() {
    // If the user declines, or the save fails, the dialog stays open.
    if (!m_pending.isEmpty()) {
        if (!AskYesNo(QStringLiteral("数据未保存，确定要退出吗？"))) return;
        if (!savePending()) return;
    }
    TfrmBase::reject();
}

// Esc and the title bar's close both come here through QDialog, so they ask about unsaved flips as
// the exit button does.
void TfrmSetRight::reject() {
    exitDialog();
}

bool TfrmSetRight::eventFilter(QObject* o, QEvent* e) {
    if (o == m_dbgrdRight && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // The key is consumed so the grid does not also act on it.
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            flipCurrent();
            return true;
        }
    }
    return TfrmBase::eventFilter(o, e);
}

// ---- Openers ----

void ShowRoleList(Session& session) {
    // showOrCreateChild looks the window up by this name, so a second call brings back the open
    // list.
    showOrCreateChild(QStringLiteral("TfrmListActor"),
                      [&] { return new TfrmListActor(session, ListMode::Browse); });
}

bool SelectRole(Session& session, QWidget* parent, int& id, QString& name) {
    TfrmListActor list(session, ListMode::Select, parent);
    // On cancel, or when nothing was chosen (ID 0), false is returned and id and name are left
    // untouched.
    if (list.exec() != QDialog::Accepted || list.SelectedID == 0) return false;
    id = int(list.SelectedID);
    name = list.SelectedName;
    return true;
}

void EditRights(Session& session, int roleID, const QString& roleName, QWidget* parent) {
    if (roleID == kAdminRoleID) {
        ShowInfo(QStringLiteral("系统管理员角色，拥有所有权限！"));
        return;
    }
    try {
        // Rows are made first, so every module has one for the dialog to show; on failure the
        // dialog does not open.
        RoleRights(session.db(), roleID).ensureRows();
    } catch (const DbError& e) {
        ShowInfo(QStringLiteral("创建角色权限出现错误：") + e.message());
        return;
    }
    TfrmSetRight dlg(session, roleID, roleName, parent);
    dlg.exec();
}

}  // namespace lanyi
