#include "framework/gui_gridsetup.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

#include "data/database.h"
#include "data/messages.h"
#include "data/refusal.h"
#include "framework/gui_common.h"

namespace lanyi {

TfrmEditCol::TfrmEditCol(const QString& caption, bool visible, QWidget* parent) : TfrmBase(parent) {
    setWindowTitle(QStringLiteral("修改"));
    setObjectName(QStringLiteral("frmEditCol"));
    resize(284, 173);
    auto* v = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edtDisplayLabel = new QLineEdit(caption, this);
    edtDisplayLabel->setObjectName(QStringLiteral("edtDisplayLabel"));
    form->addRow(QStringLiteral("显示名称："), edtDisplayLabel);
    chk1 = new QCheckBox(QStringLiteral("是否显示"), this);
    chk1->setObjectName(QStringLiteral("chk1"));
    chk1->setChecked(visible);
    form->addRow(QString(), chk1);
    v->addLayout(form);
    v->addStretch();
    auto* h = new QHBoxLayout;
    h->addStretch();
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    h->addWidget(btnOK);
    h->addWidget(btnCancel);
    v->addLayout(h);
    connect(btnOK, &QPushButton::clicked, this, &TfrmEditCol::confirm);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmEditCol::reject);
}

void TfrmEditCol::confirm() {
    if (edtDisplayLabel->text().trimmed().isEmpty()) {
        ShowInfo(QStringLiteral("显示名称不能为空！"));
        edtDisplayLabel->setFocus();
        return;
    }
    accept();
}

TfrmGridSetup::TfrmGridSetup(GridColumnStore& store, QWidget* parent) : TfrmBase(parent), m_store(store) {
    setWindowTitle(QStringLiteral("列配置"));
    setObjectName(QStringLiteral("frmGridSetup"));
    resize(383, 345);
    auto* v = new QVBoxLayout(this);
    v->addWidget(makeTitlePlate(QStringLiteral("列配置"), this), 0, Qt::AlignLeft);
    grid = new QTableWidget(this);
    grid->setObjectName(QStringLiteral("dbgrd1"));
    grid->setColumnCount(4);
    grid->setHorizontalHeaderLabels(
        {QStringLiteral("序号"), QStringLiteral("字段"), QStringLiteral("显示名称"), QStringLiteral("显示")});
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->setAlternatingRowColors(true);
    grid->setColumnWidth(0, 37);
    grid->setColumnWidth(1, 135);
    grid->setColumnWidth(2, 134);
    grid->setColumnWidth(3, 35);
    grid->setProperty(KeyNavigator::kKeepEnter, true);
    v->addWidget(grid, 1);
    auto* h = new QHBoxLayout;
    h->addStretch();
    btnEdit = new QPushButton(QStringLiteral("修改显示"), this);
    btnEdit->setObjectName(QStringLiteral("btnEdit"));
    btnExit = new QPushButton(QStringLiteral("退出"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    h->addWidget(btnEdit);
    h->addWidget(btnExit);
    v->addLayout(h);
    connect(btnEdit, &QPushButton::clicked, this, &TfrmGridSetup::editCurrent);
    connect(grid, &QTableWidget::cellDoubleClicked, this, &TfrmGridSetup::editCurrent);
    connect(btnExit, &QPushButton::clicked, this, &TfrmGridSetup::accept);
    reload();
}

void TfrmGridSetup::reload() {
    const int keep = grid->currentRow();
    try {
        m_rows = m_store.load();
    } catch (const DbError& e) {
        ShowInfo(e.message());
        m_rows.clear();
    }
    grid->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        const StoredColumn& c = m_rows[r];
        grid->setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
        grid->setItem(r, 1, new QTableWidgetItem(c.field));
        grid->setItem(r, 2, new QTableWidgetItem(c.caption));
        auto* shown = new QTableWidgetItem(c.visible ? QStringLiteral("是") : QStringLiteral("否"));
        shown->setTextAlignment(Qt::AlignCenter);
        grid->setItem(r, 3, shown);
    }
    if (!m_rows.isEmpty()) grid->setCurrentCell(std::clamp(keep, 0, int(m_rows.size()) - 1), 0);
}

void TfrmGridSetup::editCurrent() {
    const int r = grid->currentRow();
    if (r < 0 || r >= m_rows.size()) return;
    const StoredColumn c = m_rows[r];
    if (c.field.compare(QStringLiteral("ID"), Qt::CaseInsensitive) == 0) {
        ShowInfo(QStringLiteral("系统字段不允许修改！"));
        return;
    }
    TfrmEditCol dlg(c.caption, c.visible, this);
    if (dlg.exec() != QDialog::Accepted) return;
    runGuarded([&] { m_store.change(c.id, dlg.edtDisplayLabel->text().trimmed(), dlg.chk1->isChecked()); },
               QString());
    reload();
}

}  // namespace lanyi
