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
    grid = new QTableWidget(0, 4, this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setHorizontalHeaderLabels({QStringLiteral("样式名称"), QStringLiteral("系统"), QStringLiteral("固定行打印"),
                                     QStringLiteral("固定行数")});
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grid->setColumnWidth(1, 50);
    grid->setColumnWidth(2, 80);
    grid->setColumnWidth(3, 70);
    root->addWidget(grid, 1);
    pnl2 = new QWidget(this);
    auto* form = new QFormLayout(pnl2);
    edtName = new QLineEdit(pnl2);
    chkFixed = new QCheckBox(QStringLiteral("固定行打印"), pnl2);
    edtRows = new QSpinBox(pnl2);
    edtRows->setRange(0, 999);
    form->addRow(QStringLiteral("样式名称"), edtName);
    form->addRow(QString(), chkFixed);
    form->addRow(QStringLiteral("固定行数"), edtRows);
    root->addWidget(pnl2);
    auto* buttons = new QHBoxLayout;
    auto button = [&](const QString& caption) {
        auto* b = new QPushButton(caption, this);
        buttons->addWidget(b);
        return b;
    };
    btnAdd = button(QStringLiteral("增加"));
    btnEdit = button(QStringLiteral("修改"));
    btnDel = button(QStringLiteral("删除"));
    btnSave = button(QStringLiteral("保存"));
    btnCancel = button(QStringLiteral("取消"));
    btnExit = button(QStringLiteral("退出"));
    root->addLayout(buttons);
    connect(grid, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!m_editor.editing()) {
            m_editor.setCurrent(row);
            refresh();
        }
    });
    connect(btnAdd, &QPushButton::clicked, this, [this] {
        m_editor.add();
        refresh();
        edtName->setFocus();
    });
    connect(btnEdit, &QPushButton::clicked, this, [this] {
        m_editor.edit();
        refresh();
        if (m_editor.editing()) edtName->setFocus();
    });
    connect(btnDel, &QPushButton::clicked, this, [this] {
        m_editor.remove();
        refresh();
    });
    connect(btnSave, &QPushButton::clicked, this, [this] {
        readBuffer();
        m_editor.save();
        refresh();
    });
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        m_editor.cancel();
        refresh();
    });
    connect(btnExit, &QPushButton::clicked, this, &TfrmPrintStyle::reject);
    resize(430, 340);
    refresh();
}

void TfrmPrintStyle::readBuffer() {
    m_editor.name = edtName->text();
    m_editor.fixedRows = chkFixed->isChecked();
    m_editor.fixedRowCount = edtRows->value();
}

void TfrmPrintStyle::refresh() {
    const QSignalBlocker block(grid);
    const auto& rows = m_editor.rows();
    grid->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const PrintStyle& s = rows.at(i);
        const QStringList cells{s.name, s.system ? QStringLiteral("是") : QStringLiteral("否"),
                                s.fixedRows ? QStringLiteral("是") : QStringLiteral("否"), QString::number(s.fixedRowCount)};
        for (int c = 0; c < 4; ++c) grid->setItem(i, c, new QTableWidgetItem(cells.at(c)));
    }
    if (m_editor.current() >= 0) grid->setCurrentCell(m_editor.current(), 0);
    const bool editing = m_editor.editing();
    btnAdd->setEnabled(!editing);
    btnEdit->setEnabled(!editing);
    btnDel->setEnabled(!editing);
    btnSave->setEnabled(editing);
    btnCancel->setEnabled(editing);
    pnl2->setEnabled(editing);
    grid->setEnabled(!editing);
    edtName->setText(m_editor.name);
    chkFixed->setChecked(m_editor.fixedRows);
    edtRows->setValue(m_editor.fixedRowCount);
}

void TfrmPrintStyle::reject() {
    // "退出", Esc and the window's close button all ask first while editing.
    readBuffer();
    if (!m_editor.exit()) return;
    refresh();
    QDialog::reject();
}

}  // namespace lanyi
