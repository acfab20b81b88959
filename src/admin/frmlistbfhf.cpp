#include "admin/frmlistbfhf.h"

#include <QApplication>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include "app/login.h"
#include "app/startupvalues.h"
#include "data/datamodule.h"
#include "data/messages.h"
#include "data/refusal.h"
#include "framework/gui_host.h"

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

void log(const QString& module, const QString& operation) {
    if (DM) DM->WriteLog(module, operation);
}

}  // namespace

// ---- Backup dialog ----

TfrmEditBF::TfrmEditBF(BackupService& service, const QString& database, std::optional<BackupRecord> record,
                       QWidget* parent)
    : TfrmBase(parent), m_service(service), m_database(database), m_record(std::move(record)) {
    setWindowTitle(QStringLiteral("数据备份"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edtNumber = new QLineEdit(this);
    btnPath = new QPushButton(QStringLiteral("…"), this);
    btnPath->setFlat(true);
    btnPath->setFocusPolicy(Qt::NoFocus);  // a picture button beside the path, as a speed button
    btnPath->setFixedWidth(30);
    btnPath->setToolTip(QStringLiteral("选择备份文件"));
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(edtNumber, 1);
    pathRow->addWidget(btnPath);
    form->addRow(QStringLiteral("路径："), pathRow);
    edtName = new QLineEdit(this);
    edtName->setMaxLength(50);
    form->addRow(QStringLiteral("备注："), edtName);
    edtPWD = new QLineEdit(this);
    edtPWD->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("还原密码："), edtPWD);
    layout->addLayout(form);
    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Button1 = new QPushButton(QStringLiteral("确定(&O)"), this);
    Button2 = new QPushButton(QStringLiteral("取消(&C)"), this);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons);
    resize(360, 219);

    if (m_record) {
        // Only the remark of a recorded backup changes.
        edtNumber->setText(m_record->path);
        edtNumber->setEnabled(false);
        btnPath->setEnabled(false);
        edtName->setText(m_record->remark);
        edtPWD->setEnabled(false);
        edtPWD->setPlaceholderText(m_record->hasPassword ? QStringLiteral("（已设置）") : QString());
        edtName->setFocus();
    } else {
        ClearForNew();
        edtNumber->setFocus();
    }
    connect(btnPath, &QPushButton::clicked, this, [this] {
        const QString f = QFileDialog::getSaveFileName(this, QStringLiteral("数据备份"), edtNumber->text(),
                                                       QStringLiteral("数据备份文件 (*.QZB)"), nullptr,
                                                       QFileDialog::DontConfirmOverwrite);
        if (!f.isEmpty()) edtNumber->setText(f);
    });
    connect(Button1, &QPushButton::clicked, this, &TfrmEditBF::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmEditBF::ClearForNew() { edtName->setText(BackupService::defaultRemark(QDateTime::currentDateTime())); }

void TfrmEditBF::Button1Click() {
    if (m_record) {
        try {
            m_service.changeRemark(m_record->id, edtName->text());
        } catch (const DbError&) {
            ShowInfo(QStringLiteral("保存出现错误!"));
            return;
        }
        ShowInfo(QStringLiteral("保存成功！"));
        log(QStringLiteral("修改数据备份"), QStringLiteral("修改并保存记录"));
        accept();
        return;
    }
    if (edtNumber->text().trimmed().isEmpty()) {
        ShowInfo(QStringLiteral("请输入备份路径"));
        edtNumber->setFocus();
        return;
    }
    edtNumber->setText(BackupService::withExtension(edtNumber->text().trimmed()));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool ok = true;
    try {
        m_service.backup(m_database, edtNumber->text(), edtName->text(), edtPWD->text());
    } catch (const std::exception&) {
        ok = false;
    }
    QApplication::restoreOverrideCursor();
    if (!ok) {
        ShowInfo(QStringLiteral("备份出现错误!"));
        return;
    }
    ++saved;
    if (AskYesNo(QStringLiteral("保存成功是否继续新增！"))) {
        // The path stays: the next backup goes into the same file.
        ClearForNew();
        edtNumber->setFocus();
        return;
    }
    log(QStringLiteral("新增数据备份"), QStringLiteral("新增并保存记录"));
    accept();
}

// ---- Restore dialog ----

TfrmEditHF::TfrmEditHF(BackupService& service, ServerAdmin& admin, const BackupRecord& record, QWidget* parent)
    : TfrmBase(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_service(service),
      m_admin(admin),
      m_record(record) {
    setWindowTitle(QStringLiteral("数据恢复"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edtPWD = new QLineEdit(this);
    edtPWD->setEchoMode(QLineEdit::Password);
    Edit1 = new QLineEdit(record.date, this);
    Edit2 = new QLineEdit(record.path, this);
    Edit3 = new QLineEdit(record.remark, this);
    for (QLineEdit* e : {Edit1, Edit2, Edit3}) readOnly(e);
    form->addRow(QStringLiteral("还原密码："), edtPWD);
    form->addRow(QStringLiteral("备份日期："), Edit1);
    form->addRow(QStringLiteral("备份路径："), Edit2);
    form->addRow(QStringLiteral("备注："), Edit3);
    layout->addLayout(form);
    auto* note = new QLabel(QStringLiteral("点击确定将执行数据恢复，点击取消退出本次操作！"), this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Button1 = new QPushButton(QStringLiteral("确定(&O)"), this);
    Button2 = new QPushButton(QStringLiteral("取消(&C)"), this);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons);
    setMinimumWidth(400);
    setFixedHeight(sizeHint().height());
    Button1->setEnabled(!record.hasPassword);
    edtPWD->setFocus();
    // Once the right password was typed the button stays enabled; it checks again.
    connect(edtPWD, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!Button1->isEnabled() && m_service.passwordMatches(m_record.id, text)) Button1->setEnabled(true);
    });
    connect(Button1, &QPushButton::clicked, this, &TfrmEditHF::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmEditHF::Button1Click() {
    if (!m_service.passwordMatches(m_record.id, edtPWD->text())) {
        ShowInfo(QStringLiteral("还原密码不正确！"));
        edtPWD->selectAll();
        edtPWD->setFocus();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString failure;
    try {
        m_service.restore(m_record.id, edtPWD->text());
    } catch (const Refusal& r) {
        failure = r.message();
    } catch (const std::exception&) {
        failure = QStringLiteral("数据恢复失败！");
    }
    QApplication::restoreOverrideCursor();
    if (!failure.isEmpty()) {
        // The database is as it was; the program keeps working in it.
        if (DM && Startup.DatabaseName.compare(m_record.database, Qt::CaseInsensitive) == 0) {
            try {
                DM->db().scalar(QStringLiteral("SELECT 1"));
            } catch (const DbError&) {
                DM->ConnectAccountSet(m_admin, m_record.database);
            }
        }
        ShowInfo(failure);
        return;
    }
    ShowInfo(QStringLiteral("数据恢复完成,请重新启动系统！"));
    accept();
    terminateProgram();
}

// ---- The list ----

TfrmListBFHF::TfrmListBFHF(const QString& database, ServerAdmin& admin, Database& catalog, int mode, QWidget* parent)
    : TfrmBase(parent), m_database(database), m_admin(admin), m_service(admin, catalog), m_mode(mode) {
    setWindowTitle(QStringLiteral("数据备份与恢复"));
    setAttribute(Qt::WA_DeleteOnClose, mode == 1);
    auto* layout = new QVBoxLayout(this);
    lblTitle = new QLabel(QStringLiteral("数据备份表"), this);
    QFont big = lblTitle->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    lblTitle->setFont(big);
    lblTitle->setAlignment(Qt::AlignCenter);
    layout->addWidget(lblTitle);
    dbgrd1 = new QTableWidget(0, 6, this);
    dbgrd1->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("备份日期"), QStringLiteral("路径"),
                                       QStringLiteral("备注"), QStringLiteral("数据库"), QStringLiteral("还原密码")});
    dbgrd1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgrd1->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgrd1->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgrd1->verticalHeader()->hide();
    // The path takes the room that is left; the other columns fit their contents.
    dbgrd1->setWordWrap(false);
    dbgrd1->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    dbgrd1->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    dbgrd1->setProperty(KeyNavigator::kKeepEnter, true);
    layout->addWidget(dbgrd1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnAddNew = new QPushButton(QStringLiteral("备份&B"), this);
    btnEdit = new QPushButton(QStringLiteral("恢复&R"), this);
    btnDelete = new QPushButton(QStringLiteral("删除&D"), this);
    btnHelp = new QPushButton(QStringLiteral("帮助&H"), this);
    btnexit = new QPushButton(QStringLiteral("退出&X"), this);
    for (QPushButton* b : {btnAddNew, btnEdit, btnDelete, btnHelp, btnexit}) {
        b->setFixedSize(75, 25);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    setMinimumSize(500, 400);
    resize(500, 400);
    connect(btnAddNew, &QPushButton::clicked, this, &TfrmListBFHF::AddNew);
    connect(btnEdit, &QPushButton::clicked, this, &TfrmListBFHF::Restore);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmListBFHF::Delete);
    connect(btnHelp, &QPushButton::clicked, this,
            [] { showHelpTopic(QStringLiteral("系统管理\\备份与恢复.html")); });
    connect(btnexit, &QPushButton::clicked, this, &QWidget::close);
    connect(dbgrd1, &QTableWidget::cellDoubleClicked, this, [this] {
        if (m_mode == 1) EditCurrent();  // in the modal list a double-click only selects
    });
    reload();
}

void TfrmListBFHF::setKind(int kind) {
    btnAddNew->setVisible(kind == 0);
    btnEdit->setVisible(kind == 1);
}

void TfrmListBFHF::setDatabase(const QString& database) {
    if (database == m_database) return;
    m_database = database;
    reload();
}

void TfrmListBFHF::reload() {
    const qint64 keep = current() ? current()->id : 0;
    try {
        m_rows = m_service.list(m_database);
    } catch (const DbError&) {
        m_rows.clear();
        ShowInfo(QStringLiteral("连接服务器出现错误!"));
    }
    dbgrd1->setRowCount(int(m_rows.size()));
    int select = m_rows.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_rows.size(); ++i) {
        const BackupRecord& r = m_rows.at(i);
        // The restore password is never shown, not even its hash.
        const QStringList cells{QString::number(i + 1), r.date, r.path, r.remark, r.database, QStringLiteral("******")};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells.at(c));
            item->setToolTip(c == 5 ? QString() : cells.at(c));
            dbgrd1->setItem(i, c, item);
        }
        if (r.id == keep) select = i;
    }
    if (select >= 0) dbgrd1->selectRow(select);
}

std::optional<BackupRecord> TfrmListBFHF::current() const {
    const int row = dbgrd1->currentRow();
    if (row < 0 || row >= m_rows.size()) return std::nullopt;
    return m_rows.at(row);
}

void TfrmListBFHF::AddNew() {
    TfrmEditBF d(m_service, m_database, std::nullopt, this);
    d.exec();
    if (d.saved > 0) {
        reload();
        dbgrd1->selectRow(dbgrd1->rowCount() - 1);
    }
}

void TfrmListBFHF::EditCurrent() {
    const auto r = current();
    if (!r) return;
    TfrmEditBF d(m_service, m_database, r, this);
    if (d.exec() == QDialog::Accepted) reload();
}

void TfrmListBFHF::Restore() {
    const auto r = current();
    if (!r) return;
    TfrmEditHF d(m_service, m_admin, *r, this);
    d.exec();
}

void TfrmListBFHF::Delete() {
    const auto r = current();
    if (!r) return;
    if (!AskYesNo(QStringLiteral("确定要删除吗"))) return;
    bool removed = false;
    try {
        removed = m_service.remove(r->id);
    } catch (const DbError&) {
        removed = false;
    }
    // A file that is not there (or not ours) keeps its row, silently.
    if (!removed) return;
    reload();
    log(windowTitle(), QStringLiteral("删除记录"));
}

void ShowBackupList(const QString& databaseName, ServerAdmin& admin, Database& catalog, int mode, int kind,
                    QWidget* parent) {
    if (!g_list) g_list = new TfrmListBFHF(databaseName, admin, catalog, mode, parent);
    g_list->setDatabase(databaseName);
    g_list->setKind(kind);
    if (mode == 1) {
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

void registerBackupActions() {
    // The main window's own connection to the catalog, made on first use.
    static std::unique_ptr<ServerAdmin> admin;
    static std::unique_ptr<Database> catalog;
    auto open = [](int kind) {
        try {
            if (!catalog) {
                admin = std::make_unique<ServerAdmin>(Startup.Server);
                catalog = admin->openCatalog();
                admin->ensureCatalog(*catalog);
            }
            ShowBackupList(Startup.DatabaseName, *admin, *catalog, 1, kind, QApplication::activeWindow());
        } catch (const DbError&) {
            catalog.reset();
            ShowInfo(QStringLiteral("连接服务器出现错误!"));
        }
    };
    registerAction(QStringLiteral("actBF"), [open] { open(0); });
    registerAction(QStringLiteral("actHF"), [open] { open(1); });
}

}  // namespace lanyi
