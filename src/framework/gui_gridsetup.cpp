/*
 * Two dialogs edit a grid's stored column settings. TfrmGridSetup lists the rows loaded from a
 * GridColumnStore, showing each column's field, caption and visibility. 修改显示 or a double-click
 * opens a TfrmEditCol for the current row. An accepted edit is written back through the store by
 * the row's id, and the list is reloaded with the selected row kept where it can be.
 */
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

// Starts from the column's current caption and visibility; 确定 goes through confirm, and 取消
// rejects.
TfrmEditCol::TfrmEditCol(const QString& caption, bool visible, QWidget* parent) : TfrmBase(parent) {
    setWindowTitle(QStringLiteral("修改"));
    setObjectName(QStringLiteral("frmEditCol"));
    resize(284, 173);
    auto* v = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_edtDisplayLabel = new QLineEdit(caption, this);
    m_edtDisplayLabel->setObjectName(QStringLiteral("edtDisplayLabel"));
    form->addRow(QStringLiteral("显示名称："), m_edtDisplayLabel);
    m_chk1 = new QCheckBox(QStringLiteral("是否显示"), this);
    m_chk1->setObjectName(QStringLiteral("chk1"));
    m_chk1->setChecked(visible);
    form->addRow(QString(), m_chk1);
    v->addLayout(form);
    v->addStretch();
    auto* h = new QHBoxLayout;
    h->addStretch();
    m_btnOK = new QPushButton(QStringLiteral("确定"), this);
    m_btnOK->setObjectName(QStringLiteral("btnOK"));
    m_btnCancel = new QPushButton(QStringLiteral("取消"), this);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    h->addWidget(m_btnOK);
    h->addWidget(m_btnCancel);
    v->addLayout(h);
    connect(m_btnOK, &QPushButton::clicked, this, &TfrmEditCol::confirm);
    connect(m_btnCancel, &QPushButton::clicked, this, &TfrmEditCol::reject);
}

QString TfrmEditCol::caption() const {
    // Trimmed, so the caller gets the same text that confirm checked.
    return m_edtDisplayLabel->text().trimmed();
}

bool TfrmEditCol::shown() const {
    return m_chk1->isChecked();
}

void TfrmEditCol::confirm() {
    // A blank or whitespace-only caption is refused and the dialog stays open with the cursor in
    // the edit; only a non-blank one accepts.
    if (m_edtDisplayLabel->text().trimmed().isEmpty()) {
        ShowInfo(QStringLiteral("显示名称不能为空！"));
        m_edtDisplayLabel->setFocus();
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
    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("dbgrd1"));
    m_grid->setColumnCount(4);
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("序号"), QStringLiteral("字段"), QStringLiteral("显示名称"), QStringLiteral("显示")});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid is read-only: changes go only through the row dialog.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->setAlternatingRowColors(true);
    m_grid->setColumnWidth(0, 37);
    m_grid->setColumnWidth(1, 135);
    m_grid->setColumnWidth(2, 134);
    m_grid->setColumnWidth(3, 35);
    // The KeyNavigator then leaves Enter inside the grid alone instead of moving focus to the next
    // control.
    m_grid->setProperty(KeyNavigator::kKeepEnter, true);
    v->addWidget(m_grid, 1);
    auto* h = new QHBoxLayout;
    h->addStretch();
    m_btnEdit = new QPushButton(QStringLiteral("修改显示"), this);
    m_btnEdit->setObjectName(QStringLiteral("btnEdit"));
    m_btnExit = new QPushButton(QStringLiteral("退出"), this);
    m_btnExit->setObjectName(QStringLiteral("btnExit"));
    h->addWidget(m_btnEdit);
    h->addWidget(m_btnExit);
    v->addLayout(h);
    connect(m_btnEdit, &QPushButton::clicked, this, &TfrmGridSetup::editCurrent);
    // The double-click's row and column are dropped; editCurrent works from the grid's current
    // row.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, &TfrmGridSetup::editCurrent);
    connect(m_btnExit, &QPushButton::clicked, this, &TfrmGridSetup::accept);
    reload();
}

void TfrmGridSetup::reload() {
    // Remembered before the rows are rebuilt so the selection can be restored; it is -1 when no
    // row is current.
    const int keep = m_grid->currentRow();
    try {
        m_rows = m_store.load();
    } catch (const DbError& e) {
        ShowInfo(e.message());
        m_rows.clear();
    }
    m_grid->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        const StoredColumn& c = m_rows[r];
        // 序号 is the 1-based position in the loaded list, not a stored value.
        m_grid->setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
        m_grid->setItem(r, 1, new QTableWidgetItem(c.field));
        m_grid->setItem(r, 2, new QTableWidgetItem(c.caption));
        auto* shown = new QTableWidgetItem(c.visible ? QStringLiteral("是") : QStringLiteral("否"));
        shown->setTextAlignment(Qt::AlignCenter);
        m_grid->setItem(r, 3, shown);
    }
    // For example, with keep 5 and three rows now loaded, row 2 is selected; with keep -1, row 0
    // is selected.
    if (!m_rows.isEmpty()) m_grid->setCurrentCell(std::clamp(keep, 0, int(m_rows.size()) - 1), 0);
}

void TfrmGridSetup::editCurrent() {
    const int r = m_grid->currentRow();
    // Does nothing when there is no current row (-1) or the row lies past the list.
    if (r < 0 || r >= m_rows.size()) return;
    const StoredColumn c = m_rows[r];
    // The ID column is refused in any letter case, so "id" and "Id" are refused too.
    if (c.field.compare(QStringLiteral("ID"), Qt::CaseInsensitive) == 0) {
        ShowInfo(QStringLiteral("系统字段不允许修改！"));
        return;
    }
    TfrmEditCol dlg(c.caption, c.visible, this);
    if (dlg.exec() != QDialog::Accepted) return;
    // The change is keyed by the stored row's id. The list is reloaded after the guarded call
    // whatever its outcome.
    runGuarded([&] { m_store.change(c.id, dlg.caption(), dlg.shown()); }, QString());
    reload();
}

}  // namespace lanyi
