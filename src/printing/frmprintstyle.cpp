/*
 * Lists one category's print styles in a read-only grid and edits one of them at a time through
 * PrintStyleEditor, which holds the rows, the current index, the edit buffer (name, fixedRows,
 * fixedRowCount) and whether an edit is open. Every button calls one editor action and then
 * refresh, which redraws the grid from the editor's rows, shows the buffer in the panel and
 * switches the controls between browsing and editing. readBuffer copies the panel into the buffer
 * and must run before save and before exit.
 */
#include "printing/frmprintstyle.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace lanyi {

TfrmPrintStyle::TfrmPrintStyle(Database& db, const QString& category, QWidget* parent)
    : TfrmBase(parent), m_editor(db, category) {
    setWindowTitle(QStringLiteral("打印样式"));
    auto* root = new QVBoxLayout(this);
    // Four columns, filled by refresh in this order: name, system, fixed rows, row count.
    m_grid = new QTableWidget(0, 4, this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("样式名称"), QStringLiteral("系统"),
                                       QStringLiteral("固定行打印"), QStringLiteral("固定行数")});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Nothing is edited in the grid itself; changes go through the panel and the editor.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_grid->setColumnWidth(1, 50);
    m_grid->setColumnWidth(2, 80);
    m_grid->setColumnWidth(3, 70);
    root->addWidget(m_grid, 1);
    m_pnl2 = new QWidget(this);
    m_pnl2->setObjectName(QStringLiteral("pnl2"));
    auto* form = new QFormLayout(m_pnl2);
    m_edtName = new QLineEdit(m_pnl2);
    m_edtName->setObjectName(QStringLiteral("edtName"));
    m_chkFixed = new QCheckBox(QStringLiteral("固定行打印"), m_pnl2);
    m_chkFixed->setObjectName(QStringLiteral("chkFixed"));
    m_edtRows = new QSpinBox(m_pnl2);
    m_edtRows->setObjectName(QStringLiteral("edtRows"));
    // The box limits the fixed row count to 0..999.
    m_edtRows->setRange(0, 999);
    form->addRow(QStringLiteral("样式名称"), m_edtName);
    form->addRow(QString(), m_chkFixed);
    form->addRow(QStringLiteral("固定行数"), m_edtRows);
    root->addWidget(m_pnl2);
    auto* buttons = new QHBoxLayout;
    auto button = [&](const QString& caption, const QString& name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        buttons->addWidget(b);
        return b;
    };
    m_btnAdd = button(QStringLiteral("增加"), QStringLiteral("btnAdd"));
    m_btnEdit = button(QStringLiteral("修改"), QStringLiteral("btnEdit"));
    m_btnDel = button(QStringLiteral("删除"), QStringLiteral("btnDel"));
    m_btnSave = button(QStringLiteral("保存"), QStringLiteral("btnSave"));
    m_btnCancel = button(QStringLiteral("取消"), QStringLiteral("btnCancel"));
    m_btnExit = button(QStringLiteral("退出"), QStringLiteral("btnExit"));
    root->addLayout(buttons);
    // Only the new row is used. Moves are ignored while editing, so the record being edited stays
    // current; refresh blocks this signal, so its own setCurrentCell does not come back here.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!m_editor.editing()) {
            m_editor.setCurrent(row);
            refresh();
        }
    });
    connect(m_btnAdd, &QPushButton::clicked, this, [this] {
        m_editor.add();
        refresh();
        m_edtName->setFocus();
    });
    connect(m_btnEdit, &QPushButton::clicked, this, [this] {
        m_editor.edit();
        refresh();
        // edit() may leave editing off, as it does for a style it refuses; focus moves to the name
        // only when an edit actually started.
        if (m_editor.editing()) m_edtName->setFocus();
    });
    connect(m_btnDel, &QPushButton::clicked, this, [this] {
        m_editor.remove();
        refresh();
    });
    connect(m_btnSave, &QPushButton::clicked, this, [this] {
        // The panel's values go into the buffer first, otherwise save would write what the buffer
        // held before the user typed.
        readBuffer();
        m_editor.save();
        refresh();
    });
    connect(m_btnCancel, &QPushButton::clicked, this, [this] {
        m_editor.cancel();
        refresh();
    });
    // Exit goes through reject, the same path as Esc and the close button.
    connect(m_btnExit, &QPushButton::clicked, this, &TfrmPrintStyle::reject);
    resize(430, 340);
    refresh();
}

void TfrmPrintStyle::readBuffer() {
    m_editor.name = m_edtName->text();
    m_editor.fixedRows = m_chkFixed->isChecked();
    m_editor.fixedRowCount = m_edtRows->value();
}

void TfrmPrintStyle::refresh() {
    // Without the blocker, resizing the grid and setCurrentCell would fire currentCellChanged,
    // which calls setCurrent and refresh again.
    const QSignalBlocker block(m_grid);
    const auto& rows = m_editor.rows();
    m_grid->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const PrintStyle& s = rows.at(i);
        const QStringList cells{s.name, s.system ? QStringLiteral("是") : QStringLiteral("否"),
                                s.fixedRows ? QStringLiteral("是") : QStringLiteral("否"), QString::number(s.fixedRowCount)};
        // setItem replaces an existing item, and the table deletes the one it replaces, so
        // rebuilding each refresh leaves no old items behind.
        for (int c = 0; c < 4; ++c) m_grid->setItem(i, c, new QTableWidgetItem(cells.at(c)));
    }
    // A negative current (for example no rows) leaves the grid's selection untouched.
    if (m_editor.current() >= 0) m_grid->setCurrentCell(m_editor.current(), 0);
    const bool editing = m_editor.editing();
    m_btnAdd->setEnabled(!editing);
    m_btnEdit->setEnabled(!editing);
    m_btnDel->setEnabled(!editing);
    m_btnSave->setEnabled(editing);
    m_btnCancel->setEnabled(editing);
    // The panel is enabled only while editing and the grid only while not, so the user either
    // browses or edits, never both.
    m_pnl2->setEnabled(editing);
    m_grid->setEnabled(!editing);
    // The panel always shows the editor's buffer, so after save or cancel it shows whatever the
    // editor kept.
    m_edtName->setText(m_editor.name);
    m_chkFixed->setChecked(m_editor.fixedRows);
    m_edtRows->setValue(m_editor.fixedRowCount);
}

void TfrmPrintStyle::reject() {
    // "退出", Esc and the window's close button all ask first while editing.
    readBuffer();
    // When exit() refuses, the dialog stays open with the edit still going.
    if (!m_editor.exit()) return;
    refresh();
    QDialog::reject();
}

}  // namespace lanyi
