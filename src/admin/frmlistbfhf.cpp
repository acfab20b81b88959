#include "admin/frmlistbfhf.h"

#include <QApplication>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QResizeEvent>
#include <QStyle>
#include <QVBoxLayout>

#include "data/datamodule.h"
#include "data/messages.h"
#include "data/refusal.h"
#include "data/session.h"
#include "framework/gui_common.h"
#include "framework/gui_host.h"
#include "framework/listmodel.h"

namespace lanyi {

namespace {

QPointer<TfrmListBFHF> g_list;

void readOnly(QLineEdit* e) {
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    QPalette p = e->palette();
    p.setColor(QPalette::Base, e->palette().color(QPalette::Button));
    e->setPalette(p);
}

}  // namespace

// ---- Backup dialog ----

TfrmEditBF::TfrmEditBF(BackupService& service, Session* session, const QString& database,
                       std::optional<BackupRecord> record, QWidget* parent)
    : TfrmBaseEdit(parent, session, nullptr, -1, record ? record->id : 0, QStringLiteral("数据备份"),
                   record ? EditMode::Change : EditMode::Add, QStringLiteral("数据备份表")),
      m_service(service),
      m_database(database),
      m_record(std::move(record)) {
    setObjectName(QStringLiteral("frmEditBF"));
    auto* form = new QFormLayout(body());
    form->setContentsMargins(12, 8, 12, 8);
    form->setVerticalSpacing(10);
    m_edtNumber = new QLineEdit(body());
    m_edtNumber->setObjectName(QStringLiteral("edtNumber"));
    m_btnPath = new QPushButton(body());
    m_btnPath->setObjectName(QStringLiteral("btnPath"));
    m_btnPath->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    m_btnPath->setFlat(true);
    m_btnPath->setFocusPolicy(Qt::NoFocus);  // a picture button beside the path, as a speed button
    m_btnPath->setFixedWidth(30);
    m_btnPath->setToolTip(QStringLiteral("选择备份文件"));
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(m_edtNumber, 1);
    pathRow->addWidget(m_btnPath);
    form->addRow(QStringLiteral("路径："), pathRow);
    m_edtName = new QLineEdit(body());
    m_edtName->setObjectName(QStringLiteral("edtName"));
    m_edtName->setMaxLength(50);
    form->addRow(QStringLiteral("备注："), m_edtName);
    m_edtPWD = new QLineEdit(body());
    m_edtPWD->setObjectName(QStringLiteral("edtPWD"));
    m_edtPWD->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("还原密码："), m_edtPWD);
    m_Button1->setText(QStringLiteral("确定(&O)"));
    resize(360, 219);
    if (!m_record) {
        try {
            m_edtNumber->setText(
                m_service.proposedFile(documentsFilePath(QString()), m_database, QDate::currentDate()));
        } catch (const DbError&) {
            // Without the catalog the clerk names the file, as before.
        }
    }

    connect(m_btnPath, &QPushButton::clicked, this, [this] {
        const QString f = QFileDialog::getSaveFileName(this, QStringLiteral("数据备份"), m_edtNumber->text(),
                                                       QStringLiteral("数据备份文件 (*.QZB)"), nullptr,
                                                       QFileDialog::DontConfirmOverwrite);
        if (!f.isEmpty()) m_edtNumber->setText(f);
    });
    // The backup runs before the save, and the backup writes its row itself.
    disconnect(m_Button1, &QPushButton::clicked, this, nullptr);
    connect(m_Button1, &QPushButton::clicked, this, &TfrmEditBF::Button1Click);
    start();
}

void TfrmEditBF::ClearForNew() {
    // Path and password stay: "continue" backs up into the same file.
    m_edtName->setText(BackupService::defaultRemark(QDateTime::currentDateTime()));
}

void TfrmEditBF::LoadRecord() {
    // Only the remark of a recorded backup changes.
    m_edtNumber->setText(m_record->path);
    m_edtNumber->setEnabled(false);
    m_btnPath->setEnabled(false);
    m_edtName->setText(m_record->remark);
    m_edtPWD->setEnabled(false);
    m_edtPWD->setPlaceholderText(m_record->hasPassword ? QStringLiteral("（已设置）") : QString());
}

void TfrmEditBF::FocusFirst() {
    (m_edtNumber->isEnabled() ? m_edtNumber : m_edtName)->setFocus();
}

bool TfrmEditBF::CheckData() {
    if (!m_edtNumber->text().trimmed().isEmpty()) return false;
    ShowInfo(QStringLiteral("请输入备份路径"));
    m_edtNumber->setFocus();
    return true;
}

void TfrmEditBF::Button1Click() {
    if (m_record) {
        try {
            m_service.changeRemark(m_record->id, m_edtName->text());
        } catch (const Refusal& r) {
            ShowInfo(r.message());
            return;
        } catch (const DbError&) {
            ShowInfo(QStringLiteral("保存出现错误!"));
            return;
        }
        finishSave();
        return;
    }
    if (CheckData()) return;
    m_edtNumber->setText(BackupService::withExtension(m_edtNumber->text().trimmed()));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString failure;
    try {
        // The path is kept as the backup recorded it: absolute.
        m_edtNumber->setText(
            m_service.backup(m_database, m_edtNumber->text(), m_edtName->text(), m_edtPWD->text()).path);
    } catch (const Refusal& r) {
        failure = r.message();
    } catch (const DbError& e) {
        // What went wrong (a full disk, a folder that cannot be written) is said.
        failure = QStringLiteral("备份出现错误!\n") + e.message();
    } catch (const std::exception&) {
        failure = QStringLiteral("备份出现错误!");
    }
    QApplication::restoreOverrideCursor();
    if (!failure.isEmpty()) {
        ShowInfo(failure);
        return;
    }
    ++saved;
    // A backup is not a record to go on adding: it says what it did and closes.
    ShowInfo(QStringLiteral("备份成功！"));
    AfterSave();
    if (m_session) m_session->log(m_lblTitle->text(), QStringLiteral("新增并保存记录"));
    m_mode = EditMode::Done;
    accept();
}

// ---- Restore dialog ----

TfrmEditHF::TfrmEditHF(BackupService& service, const BackupHooks& hooks, const BackupRecord& record,
                       QWidget* parent)
    : TfrmBase(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint),
      m_service(service),
      m_hooks(hooks),
      m_record(record) {
    setWindowTitle(QStringLiteral("数据恢复"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_edtPWD = new QLineEdit(this);
    m_edtPWD->setObjectName(QStringLiteral("edtPWD"));
    m_edtPWD->setEchoMode(QLineEdit::Password);
    m_Edit1 = new QLineEdit(record.date, this);
    m_Edit1->setObjectName(QStringLiteral("Edit1"));
    m_Edit2 = new QLineEdit(record.path, this);
    m_Edit2->setObjectName(QStringLiteral("Edit2"));
    m_Edit3 = new QLineEdit(record.remark, this);
    m_Edit3->setObjectName(QStringLiteral("Edit3"));
    for (QLineEdit* e : {m_Edit1, m_Edit2, m_Edit3}) readOnly(e);
    form->addRow(QStringLiteral("还原密码："), m_edtPWD);
    form->addRow(QStringLiteral("备份日期："), m_Edit1);
    form->addRow(QStringLiteral("备份路径："), m_Edit2);
    form->addRow(QStringLiteral("备注："), m_Edit3);
    layout->addLayout(form);
    auto* note = new QLabel(QStringLiteral("点击确定将执行数据恢复，点击取消退出本次操作！"), this);
    note->setWordWrap(true);
    layout->addWidget(note);
    addOkCancelRow(layout, this, m_Button1, m_Button2);
    m_Button1->setObjectName(QStringLiteral("Button1"));
    m_Button2->setObjectName(QStringLiteral("Button2"));
    setMinimumWidth(400);
    setFixedHeight(sizeHint().height());
    m_Button1->setEnabled(!record.hasPassword);
    m_edtPWD->setFocus();
    // Once the right password was typed the button stays enabled; it checks again.
    connect(m_edtPWD, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!m_Button1->isEnabled() && m_service.passwordMatches(m_record.id, text))
            m_Button1->setEnabled(true);
    });
    connect(m_Button1, &QPushButton::clicked, this, &TfrmEditHF::Button1Click);
    connect(m_Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmEditHF::Button1Click() {
    if (m_record.hasPassword && m_edtPWD->text().isEmpty()) {
        ShowInfo(QStringLiteral("请输入还原密码"));
        m_edtPWD->setFocus();
        return;
    }
    if (!m_service.passwordMatches(m_record.id, m_edtPWD->text())) {
        ShowInfo(QStringLiteral("还原密码不正确！"));
        m_edtPWD->selectAll();
        m_edtPWD->setFocus();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The program's own connection to the set it is about to replace goes
    // first: nothing of it may be written into the old file after the swap,
    // nor through it into the new one.
    const bool openSet = m_hooks.openDatabase.compare(m_record.database, Qt::CaseInsensitive) == 0;
    if (openSet && m_hooks.release) m_hooks.release();
    QString failure;
    try {
        m_service.restore(m_record.id, m_edtPWD->text());
    } catch (const Refusal& r) {
        failure = r.message();
    } catch (const DbError& e) {
        failure = restoreFailureText(e.message());
    } catch (const std::exception& e) {
        failure = restoreFailureText(QString::fromLocal8Bit(e.what()));
    }
    QApplication::restoreOverrideCursor();
    if (!failure.isEmpty()) {
        // The database is as it was; the program keeps working in it.
        if (openSet && m_hooks.reconnect) m_hooks.reconnect();
        ShowInfo(failure);
        return;
    }
    ShowInfo(QStringLiteral("数据恢复完成,请重新启动系统！"));
    accept();
    if (m_hooks.exitProgram) m_hooks.exitProgram();
}

// ---- The list ----

namespace {

const QString kTable = QStringLiteral("数据备份表");

// The password column says only whether one was set (有/无); the stored hash
// never reaches the grid, the export or the search.
ListQuery backupQuery(const QString& database) {
    ListQuery q;
    q.columns = QStringLiteral(
        "ID, 备份日期, 路径, 备注, 数据库, "
        "CASE WHEN 还原密码 IS NULL OR 还原密码 = '' THEN '无' ELSE '有' END AS 还原密码");
    q.from = kTable;
    q.base = SqlCondition{QStringLiteral("数据库 = ?"), {database}};
    q.orderBy.clear();  // by ID
    return q;
}

}  // namespace

TfrmListBFHF::TfrmListBFHF(const QString& database, ServerAdmin& admin, Database& catalog, ListMode mode,
                           BackupHooks hooks, QWidget* parent)
    : TfrmBaseList(parent, catalog, hooks.session, kTable, backupQuery(database), mode,
                   QStringLiteral("frmListBFHF")),
      m_database(database),
      m_admin(admin),
      m_service(admin, catalog),
      m_hooks(std::move(hooks)) {
    SetMinWidth(500);
    SetMinHeight(400);
    // Wide enough for a path and the columns after it at first sight.
    if (!placementRestored()) resize(860, 420);
    SetTitle(QStringLiteral("数据备份表"));
    setWindowTitle(QStringLiteral("数据备份与恢复"));
    setHelpTopic(QStringLiteral("系统管理\\备份与恢复.html"));
    m_btnAddNew->setText(QStringLiteral("备份&B"));
    m_btnEdit->setText(QStringLiteral("恢复&R"));
    for (QPushButton* b : {m_btnAddNew, m_btnEdit, m_btnDelete, m_btnHelp, m_btnexit})
        b->setFixedSize(75, 25);
    // No printing, no 排序 to move by, nothing to pick.
    for (QWidget* w :
         {static_cast<QWidget*>(m_btnPrint), static_cast<QWidget*>(m_btnUP), static_cast<QWidget*>(m_btnDown),
          static_cast<QWidget*>(m_btnSelect), static_cast<QWidget*>(m_btnFilter)}) {
        w->hide();
    }
    disconnect(m_btnEdit, &QPushButton::clicked, this, nullptr);
    connect(m_btnEdit, &QPushButton::clicked, this, &TfrmListBFHF::Restore);
    m_dbgrd1->horizontalHeader()->setStretchLastSection(false);
    m_dbgrd1->setWordWrap(false);
    SetEditClass([this](TfrmBaseList&, EditMode editMode) -> TfrmBaseEdit* {
        std::optional<BackupRecord> record;
        if (editMode == EditMode::Change) {
            record = current();
            if (!record) return nullptr;
        }
        return new TfrmEditBF(m_service, m_hooks.session, m_database, record, this);
    });
    setKind(BackupListKind::Backup);
    // The base opened the rows before this list's own widths could apply.
    startingWidths();
}

void TfrmListBFHF::setKind(BackupListKind kind) {
    m_kind = kind;
    m_btnAddNew->setVisible(kind == BackupListKind::Backup);
    m_btnEdit->setVisible(kind == BackupListKind::Restore);
}

void TfrmListBFHF::setDatabase(const QString& database) {
    if (database == m_database) return;
    m_database = database;
    model().query().base = SqlCondition{QStringLiteral("数据库 = ?"), {database}};
    Refresh();
}

void TfrmListBFHF::reload() {
    RefreshAndKeep();
    fitColumns();
}

void TfrmListBFHF::OpenData() {
    TfrmBaseList::OpenData();
    startingWidths();
}

void TfrmListBFHF::startingWidths() {
    // Until widths are stored, the columns start from what they hold.
    try {
        if (!controller().widthStore().load(model().columnCount())) m_dbgrd1->resizeColumnsToContents();
    } catch (const DbError&) {
        // The base's widths stay.
    }
    fitColumns();
}

void TfrmListBFHF::fitColumns() {
    // Before the window is laid out the grid has no width of its own to fit.
    if (!isVisible()) return;
    const QList<int> cols = model().visibleColumns();
    const int room = m_dbgrd1->viewport()->width();
    if (cols.isEmpty() || room <= 0) return;
    QList<int> widths;
    int total = 0;
    for (int c : cols) {
        const int w = std::max(m_dbgrd1->columnWidth(c), 20);
        widths << w;
        total += w;
    }
    // Too narrow: all grow in proportion to fill the width. Too wide: a path
    // cut off says nothing, so the columns keep what they hold and the grid
    // scrolls sideways.
    if (total >= room) return;
    int used = 0;
    for (int i = 0; i < cols.size(); ++i) {
        int w;
        if (i + 1 == cols.size()) {
            w = room - used;
        } else {
            w = int(double(widths[i]) * room / total);
        }
        w = std::max(w, 20);
        m_dbgrd1->setColumnWidth(cols[i], w);
        used += w;
    }
}

void TfrmListBFHF::resizeEvent(QResizeEvent* e) {
    TfrmBaseList::resizeEvent(e);
    fitColumns();
}

void TfrmListBFHF::showEvent(QShowEvent* e) {
    TfrmBaseList::showEvent(e);
    fitColumns();
}

std::optional<BackupRecord> TfrmListBFHF::current() {
    const int row = currentRow();
    if (row < 0) return std::nullopt;
    try {
        return m_service.record(model().keyAt(row));
    } catch (const DbError&) {
        return std::nullopt;
    }
}

void TfrmListBFHF::Select() {
    const int row = currentRow();
    if (row >= 0) SelectedID = model().keyAt(row);
}

void TfrmListBFHF::ShowEditForm(EditMode mode) {
    // In the restore list a row is opened to be restored, as its one button does.
    if (m_kind == BackupListKind::Restore && mode == EditMode::Change) {
        Restore();
        return;
    }
    const int before = model().rowCount();
    TfrmBaseList::ShowEditForm(mode);
    // A new backup becomes the current row.
    if (mode == EditMode::Add && model().rowCount() > before) setCurrentRow(model().rowCount() - 1);
}

void TfrmListBFHF::Restore() {
    const auto r = current();
    if (!r) return;
    TfrmEditHF d(m_service, m_hooks, *r, this);
    d.exec();
}

void TfrmListBFHF::Delete() {
    const int row = currentRow();
    if (row < 0) return;
    if (!AskYesNo(QStringLiteral("确定要删除吗"))) return;
    const qint64 id = model().keyAt(row);
    // The row after the deleted one takes its place.
    const qint64 next = model().keyAt(row + 1 < model().rowCount() ? row + 1 : row - 1);
    bool removed = false;
    try {
        removed = m_service.remove(id);
    } catch (const DbError&) {
        removed = false;
    }
    // A file that is not there (or not ours) keeps its row, silently.
    if (!removed) return;
    guarded([&] {
        setCurrentRow(controller().refreshKeeping(next));
        applyColumnLayout();
        emit rowsChanged();
    });
    fitColumns();
    if (m_hooks.session) m_hooks.session->log(m_title, QStringLiteral("删除记录"));
}

void ShowBackupList(const QString& databaseName, ServerAdmin& admin, Database& catalog, ListMode mode,
                    BackupListKind kind, const BackupHooks& hooks, QWidget* parent) {
    if (!g_list) g_list = new TfrmListBFHF(databaseName, admin, catalog, mode, hooks, parent);
    g_list->setDatabase(databaseName);
    g_list->setKind(kind);
    if (mode == ListMode::Browse) {
        if (ChildHost* host = childHost()) {
            if (host->findChildWindow(QStringLiteral("TfrmListBFHF"))) {
                host->activateChildWindow(g_list);
            } else {
                host->showChildWindow(g_list, QStringLiteral("TfrmListBFHF"));
            }
        } else {
            g_list->show();
            g_list->raise();
            g_list->activateWindow();
        }
        return;
    }
    g_list->exec();
    delete g_list;
}

BackupHooks openSetHooks(TDM& books, const QString& database, std::function<void()> exitProgram) {
    BackupHooks h;
    h.openDatabase = database;
    h.reconnect = [&books] { books.EnsureConnected(); };
    h.exitProgram = std::move(exitProgram);
    h.release = [&books] {
        // Closed for good: the exit entry "退出" is not written through it either.
        if (books.connected()) books.db().close();
    };
    return h;
}

void registerBackupActions(const ServerConfig& server, const BackupHooks& hooks) {
    // The main window's own connection to the catalog, made on first use.
    struct Catalog {
        std::unique_ptr<ServerAdmin> admin;
        std::unique_ptr<Database> db;
    };
    auto catalog = std::make_shared<Catalog>();
    auto open = [catalog, server, hooks](Session& session, BackupListKind kind) {
        try {
            if (!catalog->db) {
                catalog->admin = std::make_unique<ServerAdmin>(server);
                catalog->db = catalog->admin->openCheckedCatalog();
            }
            BackupHooks h = hooks;
            h.session = &session;
            ShowBackupList(hooks.openDatabase, *catalog->admin, *catalog->db, ListMode::Browse, kind, h,
                           QApplication::activeWindow());
        } catch (const DbError&) {
            catalog->db.reset();
            ShowInfo(QStringLiteral("连接服务器出现错误!"));
        }
    };
    registerAction(QStringLiteral("actBF"), [open](Session& s) { open(s, BackupListKind::Backup); });
    registerAction(QStringLiteral("actHF"), [open](Session& s) { open(s, BackupListKind::Restore); });
}

}  // namespace lanyi
