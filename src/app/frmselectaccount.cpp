/*
 * Two dialogs manage account sets at program start. TfrmSelectAccount fills a read-only grid from
 * AccountSets::list and keeps the same rows in m_rows, so current() can turn the grid's current
 * row into a record. Each button sends the current record to AccountSets: add or change through
 * TfrmAccountDetail, delete, set default, backup or restore through openBackupList, or choose,
 * which stores the name and database and accepts. TfrmAccountDetail only validates with checkNew
 * or checkRename; edit() reads the trimmed boxes afterwards and does the create or rename itself.
 * Every change ends in loadList, so the grid and m_rows always come from the same read.
 */
#include "app/frmselectaccount.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QProgressDialog>
#include <QVBoxLayout>

#include "admin/frmlistbfhf.h"
#include "app/login.h"
#include "data/messages.h"
#include "data/refusal.h"
#include "framework/gui_keynav.h"

namespace lanyi {

// sets is held by reference, so the AccountSets must outlive the dialog. editMode and oldCode
// decide in btnOKClick whether checkRename, keyed by oldCode, or checkNew runs.
TfrmAccountDetail::TfrmAccountDetail(AccountSets& sets, bool editMode, const QString& oldCode,
                                     QWidget* parent)
    : QDialog(parent), EditMode(editMode), m_sets(sets), m_oldCode(oldCode) {
    // Enter moves to the next field as in every window; Esc cancels.
    new KeyNavigator(this);
    auto* layout = new QVBoxLayout(this);
    m_lblTitle = new QLabel(this);
    m_lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont big = m_lblTitle->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    m_lblTitle->setFont(big);
    layout->addWidget(m_lblTitle);
    auto* form = new QFormLayout;
    m_edtNo = new QLineEdit(this);
    m_edtNo->setObjectName(QStringLiteral("edtNo"));
    // These lengths only cap typing. The rules checked on OK belong to AccountSets.
    m_edtNo->setMaxLength(20);
    m_edtName = new QLineEdit(this);
    m_edtName->setObjectName(QStringLiteral("edtName"));
    m_edtName->setMaxLength(30);
    m_edtDbName = new QLineEdit(this);
    m_edtDbName->setObjectName(QStringLiteral("edtDbName"));
    m_edtDbName->setMaxLength(30);
    form->addRow(QStringLiteral("帐套编号："), m_edtNo);
    form->addRow(QStringLiteral("帐套名称："), m_edtName);
    form->addRow(QStringLiteral("数据库名："), m_edtDbName);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("(数据库名请使用字母或数字而不要使用汉字)"), this));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_btnOK = new QPushButton(QStringLiteral("确定(&S)"), this);
    m_btnOK->setObjectName(QStringLiteral("btnOK"));
    m_BtnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    m_BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_BtnCancel);
    layout->addLayout(buttons);
    connect(m_btnOK, &QPushButton::clicked, this, &TfrmAccountDetail::btnOKClick);
    connect(m_BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    KeyNavigator::clearAutoDefaults(this);
    // This title is only the default; edit() sets its own title for both adding and changing.
    SetDetailTitle(QStringLiteral("新增帐套"));
    // A change can rename only the code and the name, and checkRename and rename get no database,
    // so the box is read-only then.
    m_edtDbName->setEnabled(!editMode);
    setMinimumWidth(380);
}

void TfrmAccountDetail::showSet(const QString& code, const QString& name, const QString& database) {
    m_edtNo->setText(code);
    m_edtName->setText(name);
    m_edtDbName->setText(database);
}

QString TfrmAccountDetail::typedCode() const {
    return m_edtNo->text().trimmed();
}
QString TfrmAccountDetail::typedName() const {
    return m_edtName->text().trimmed();
}
QString TfrmAccountDetail::typedDatabase() const {
    return m_edtDbName->text().trimmed();
}

// Does nothing when the heading already shows the text. Otherwise the window title and the heading
// change together.
void TfrmAccountDetail::SetDetailTitle(const QString& text) {
    if (text == m_lblTitle->text()) return;
    setWindowTitle(text);
    m_lblTitle->setText(text);
}

// Validates without saving anything. When a problem comes back, its message is shown and the
// dialog stays open with the offending box focused and selected. For example, checkNew reporting
// AccountField::Database puts the cursor in the database box.
void TfrmAccountDetail::btnOKClick() {
    const auto problem =
        EditMode ? m_sets.checkRename(m_oldCode, m_edtNo->text().trimmed(), m_edtName->text().trimmed())
                 : m_sets.checkNew(m_edtNo->text().trimmed(), m_edtName->text().trimmed(),
                                   m_edtDbName->text().trimmed());
    if (problem) {
        ShowInfo(problem->message);
        // Any field other than Name or Database falls back to the code box.
        QLineEdit* field = problem->field == AccountField::Name       ? m_edtName
                           : problem->field == AccountField::Database ? m_edtDbName
                                                                      : m_edtNo;
        field->setFocus();
        field->selectAll();
        return;
    }
    accept();
}

TfrmSelectAccount::TfrmSelectAccount(ServerAdmin& admin, Database& catalog, QWidget* parent)
    : QDialog(parent), m_admin(admin), m_catalog(catalog), m_sets(admin, catalog) {
    setWindowTitle(QStringLiteral("帐套管理"));
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("请选择帐套"), this);
    QFont big = heading->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    heading->setFont(big);
    layout->addWidget(heading);
    layout->addWidget(new QLabel(QStringLiteral("选择您要登录的帐套，也可以新建或删除您不需要的帐套"), this));

    auto* body = new QHBoxLayout;
    m_DBGrid1 = new QTableWidget(0, 5, this);
    m_DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    m_DBGrid1->setHorizontalHeaderLabels({QStringLiteral("帐套编号"), QStringLiteral("帐套名称"),
                                          QStringLiteral("数据库名称"), QStringLiteral("帐套类型"),
                                          QStringLiteral("默认帐套")});
    // With no editing, whole-row selection and a single selection, the grid's current row is
    // exactly an index into m_rows.
    m_DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    m_DBGrid1->verticalHeader()->hide();
    m_DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Only the name column stretches into spare width; the others fit their content.
    m_DBGrid1->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_DBGrid1->setMinimumSize(480, 260);
    body->addWidget(m_DBGrid1, 1);
    auto* side = new QVBoxLayout;
    m_btnNew = new QPushButton(QStringLiteral("新增(&A)"), this);
    m_btnNew->setObjectName(QStringLiteral("btnNew"));
    m_btnEdit = new QPushButton(QStringLiteral("修改(&E)"), this);
    m_btnEdit->setObjectName(QStringLiteral("btnEdit"));
    m_btnDel = new QPushButton(QStringLiteral("删除(&D)"), this);
    m_btnDel->setObjectName(QStringLiteral("btnDel"));
    m_Button2 = new QPushButton(QStringLiteral("备份(&B)"), this);
    m_Button2->setObjectName(QStringLiteral("Button2"));
    m_Button3 = new QPushButton(QStringLiteral("恢复(&R)"), this);
    m_Button3->setObjectName(QStringLiteral("Button3"));
    m_Button5 = new QPushButton(QStringLiteral("设为默认帐套"), this);
    m_Button5->setObjectName(QStringLiteral("Button5"));
    m_Button4 = new QPushButton(QStringLiteral("选择(&S)"), this);
    m_Button4->setObjectName(QStringLiteral("Button4"));
    m_Button1 = new QPushButton(QStringLiteral("取消(Esc)"), this);
    m_Button1->setObjectName(QStringLiteral("Button1"));
    for (QPushButton* b : {m_btnNew, m_btnEdit, m_btnDel, m_Button2, m_Button3, m_Button5})
        side->addWidget(b);
    side->addStretch();
    side->addWidget(m_Button4);
    side->addWidget(m_Button1);
    body->addLayout(side);
    layout->addLayout(body);

    // Enter chooses, Esc cancels (a QDialog rejects on Esc; the caption only names the key).
    for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
    // With auto-default cleared on every button, Enter presses only the choose button.
    m_Button4->setDefault(true);

    // The default shows the detail dialog modally; edit() stores nothing unless this returns
    // QDialog::Accepted.
    runDetail = [](TfrmAccountDetail& d) { return d.exec(); };
    // Opens the backup list in select mode for one database. Of the hooks it passes, only the
    // program exit is filled in.
    openBackupList = [this](const QString& database, BackupListKind kind) {
        // No account set is open yet: a restore here only has to end the program.
        ShowBackupList(database, m_admin, m_catalog, ListMode::Select, kind,
                       BackupHooks{nullptr, {}, {}, terminateProgram}, this);
    };
    connect(m_btnNew, &QPushButton::clicked, this, [this] { edit(EditMode::Add); });
    connect(m_btnEdit, &QPushButton::clicked, this, [this] { edit(EditMode::Change); });
    connect(m_btnDel, &QPushButton::clicked, this, &TfrmSelectAccount::btnDelClick);
    connect(m_Button1, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_Button4, &QPushButton::clicked, this, &TfrmSelectAccount::Button4Click);
    connect(m_Button5, &QPushButton::clicked, this, &TfrmSelectAccount::Button5Click);
    // Double-clicking any cell does the same as the choose button.
    connect(m_DBGrid1, &QTableWidget::cellDoubleClicked, this, &TfrmSelectAccount::Button4Click);
    // Backup and restore share one handler that differs only in the list kind. Without a current
    // row it does nothing.
    for (auto [button, kind] :
         {std::pair{m_Button2, BackupListKind::Backup}, std::pair{m_Button3, BackupListKind::Restore}}) {
        connect(button, &QPushButton::clicked, this, [this, kind] {
            const auto set = current();
            if (!set) return;
            openBackupList(set->database, kind);
        });
    }
    loadList();
}

// When the catalog can't be read, the grid is emptied and the error shown. The row selected is the
// first whose database matches selectDatabase ignoring case, or with no name given the first
// default set, else row 0. Example: databases "A", "b" and selectDatabase "B" select row 1; a name
// that matches nothing selects row 0; an empty list selects nothing.
void TfrmSelectAccount::loadList(const QString& selectDatabase) {
    try {
        m_rows = m_sets.list();
    } catch (const DbError& e) {
        m_rows.clear();
        ShowInfo(e.message());
    }
    // setRowCount also drops rows left from a longer earlier list.
    m_DBGrid1->setRowCount(int(m_rows.size()));
    int select = -1;
    for (int i = 0; i < m_rows.size(); ++i) {
        const AccountSetInfo& a = m_rows.at(i);
        const QStringList cells{a.code, a.name, a.database, a.type,
                                a.isDefault ? QStringLiteral("是") : QStringLiteral("否")};
        for (int c = 0; c < cells.size(); ++c) m_DBGrid1->setItem(i, c, new QTableWidgetItem(cells.at(c)));
        const bool wanted = selectDatabase.isEmpty()
                                ? a.isDefault
                                : a.database.compare(selectDatabase, Qt::CaseInsensitive) == 0;
        // select < 0 keeps the first hit when several rows match or are marked default.
        if (wanted && select < 0) select = i;
    }
    if (select < 0 && !m_rows.isEmpty()) select = 0;
    if (select >= 0) m_DBGrid1->selectRow(select);
}

// Returns nullopt when there is no current row (-1, as on an empty grid) or the row lies beyond
// m_rows.
std::optional<AccountSetInfo> TfrmSelectAccount::current() const {
    const int row = m_DBGrid1->currentRow();
    if (row < 0 || row >= m_rows.size()) return std::nullopt;
    return m_rows.at(row);
}

void TfrmSelectAccount::edit(EditMode mode) {
    const auto set = current();
    if (mode == EditMode::Change && !set) return;
    // When adding, the current code is passed too but never used, because editMode is false and
    // btnOKClick then calls checkNew.
    TfrmAccountDetail d(m_sets, mode == EditMode::Change, set ? set->code : QString(), this);
    if (mode == EditMode::Add) {
        d.SetDetailTitle(QStringLiteral("新建帐套"));
    } else {
        d.SetDetailTitle(QStringLiteral("修改帐套"));
        d.showSet(set->code, set->name, set->database);
    }
    // A cancelled dialog leaves the catalog and the grid as they were.
    if (runDetail(d) != QDialog::Accepted) return;
    const QString code = d.typedCode();
    const QString name = d.typedName();
    const QString db = d.typedDatabase();
    if (mode == EditMode::Change) {
        try {
            m_sets.rename(set->code, code, name);
        } catch (const Refusal& r) {
            ShowInfo(r.message());
        } catch (const DbError&) {
            ShowInfo(QStringLiteral("保存出现错误!"));
        }
        // The list is reloaded after success or failure alike. The database never changes in a
        // rename, so the same set stays selected.
        loadList(set->database);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // An empty cancel text gives the progress dialog no cancel button; creation can't be stopped
    // halfway.
    QProgressDialog progress(QStringLiteral("正在创建帐套 %1……").arg(name), QString(), 0, 100, this);
    progress.setWindowTitle(QStringLiteral("新建帐套"));
    // A minimum duration of 0 shows the dialog at once instead of after Qt's usual delay.
    progress.setMinimumDuration(0);
    progress.setWindowModality(Qt::WindowModal);
    QString failure;
    try {
        // Each report resets the maximum, so any number of steps works. done 3 of total 12 shows
        // 25%.
        m_sets.create(code, name, db, [&](int done, int total) {
            progress.setMaximum(total);
            progress.setValue(done);
        });
    } catch (const Refusal& r) {
        failure = r.message();
    } catch (const std::exception&) {
        // Whatever was made is gone again and the catalog is unchanged.
        failure = db + QStringLiteral("保存失败！");
    }
    // Progress and cursor are cleared before any message box. failure stays empty only when create
    // returned normally.
    progress.close();
    QApplication::restoreOverrideCursor();
    if (!failure.isEmpty()) {
        ShowInfo(failure);
        return;
    }
    ShowInfo(db + QStringLiteral("保存成功!"));
    // Reloads with the new database selected.
    loadList(db);
}

// Deletes the current set after a yes/no question. The list is reloaded even after an error, and
// the selection goes back to the default set.
void TfrmSelectAccount::btnDelClick() {
    const auto set = current();
    if (!set) return;
    if (!AskYesNo(QStringLiteral("确定要删除") + set->name + QStringLiteral("帐套吗？"))) return;
    try {
        m_sets.remove(set->code);
    } catch (const DbError&) {
        ShowInfo(QStringLiteral("删除出现错误!"));
    }
    loadList();
}

// SelectAccountSet reads AccountSetName and DatabaseName once the dialog is accepted. With no row
// there is only a message.
void TfrmSelectAccount::Button4Click() {
    const auto set = current();
    if (!set) {
        ShowInfo(QStringLiteral("没有选择帐套！"));
        return;
    }
    AccountSetName = set->name;
    DatabaseName = set->database;
    accept();
}

// The default flag is set by database name. On an error it returns without reloading, so the grid
// keeps its old flags.
void TfrmSelectAccount::Button5Click() {
    const auto set = current();
    if (!set) return;
    try {
        m_sets.setDefault(set->database);
    } catch (const Refusal& r) {
        ShowInfo(r.message());
        return;
    } catch (const DbError&) {
        ShowInfo(QStringLiteral("设置默认帐套出现错误！"));
        return;
    }
    // Said only once it is stored; the grid shows the new flags.
    loadList(set->database);
    ShowInfo(set->name + QStringLiteral("已设为默认帐套！"));
}

// Returns false when the manager is cancelled, and then leaves both output strings untouched.
bool SelectAccountSet(ServerAdmin& admin, Database& catalog, QString& accountSetName, QString& databaseName,
                      QWidget* parent) {
    TfrmSelectAccount dlg(admin, catalog, parent);
    if (dlg.exec() != QDialog::Accepted) return false;
    accountSetName = dlg.AccountSetName;
    databaseName = dlg.DatabaseName;
    return true;
}

}  // namespace lanyi
