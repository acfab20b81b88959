/*
 * Shows the parked tickets in a read-only table where one whole row can be selected, and returns
 * the number of the ticket the cashier picks. The constructor fills six columns per ticket,
 * formats the two money columns with posFigure to the given decimals and right-aligns them, then
 * selects the first row. Enter on the table, a double click and the OK button all go to choose,
 * which stores the first cell of the current row and accepts. SelectParkedTicket runs the dialog
 * modally and hands that number back, or an empty string when it is cancelled.
 */
#include "trade/frmlistpos.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace lanyi {

TfrmListPOS::TfrmListPOS(const QList<ParkedTicket>& tickets, int decimals, QWidget* parent)
    : TfrmBase(parent) {
    setObjectName(QStringLiteral("frmListPOS"));
    setWindowTitle(QStringLiteral("零售挂单列表"));
    m_dbgrd1 = new QTableWidget(int(tickets.size()), 6, this);
    m_dbgrd1->setObjectName(QStringLiteral("dbgrd1"));
    m_dbgrd1->setHorizontalHeaderLabels({QStringLiteral("单号"), QStringLiteral("日期"),
                                         QStringLiteral("收银员"), QStringLiteral("应收金额"),
                                         QStringLiteral("折扣金额"), QStringLiteral("单据类型")});
    m_dbgrd1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_dbgrd1->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_dbgrd1->setSelectionMode(QAbstractItemView::SingleSelection);
    m_dbgrd1->verticalHeader()->hide();
    m_dbgrd1->setProperty(KeyNavigator::kKeepEnter, true);
    for (int r = 0; r < tickets.size(); ++r) {
        const ParkedTicket& t = tickets[r];
        const QStringList cells{t.billNo,
                                t.date.toString(QStringLiteral("yyyy-MM-dd")),
                                t.cashier,
                                posFigure(t.due, decimals),
                                posFigure(t.discount, decimals),
                                t.kind};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c == 3 || c == 4) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_dbgrd1->setItem(r, c, item);
        }
    }
    m_dbgrd1->resizeColumnsToContents();
    m_dbgrd1->horizontalHeader()->setStretchLastSection(true);
    // Selecting row 0 makes currentRow valid, so an immediate Enter picks the first ticket; with
    // an empty list currentRow stays -1.
    if (!tickets.isEmpty()) m_dbgrd1->selectRow(0);
    // The filter is what turns Enter on the table into a choice, instead of leaving the key to the
    // table.
    m_dbgrd1->installEventFilter(this);

    m_btnOK = new QPushButton(QStringLiteral("确定&O"), this);
    m_btnOK->setObjectName(QStringLiteral("btnOK"));
    m_btnCancel = new QPushButton(QStringLiteral("取消&C"), this);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    KeyNavigator::pressedByEnter(m_btnOK);
    connect(m_btnOK, &QPushButton::clicked, this, &TfrmListPOS::choose);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_dbgrd1, &QTableWidget::doubleClicked, this, &TfrmListPOS::choose);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);
    auto* v = new QVBoxLayout(this);
    v->addWidget(m_dbgrd1);
    v->addLayout(buttons);
    resize(720, 420);
    m_dbgrd1->setFocus();
}

bool TfrmListPOS::eventFilter(QObject* o, QEvent* e) {
    if (o == m_dbgrd1 && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Return and Enter both choose; returning true keeps the key from reaching the table or
        // the dialog.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            choose();
            return true;
        }
    }
    return TfrmBase::eventFilter(o, e);
}

void TfrmListPOS::choose() {
    const int row = m_dbgrd1->currentRow();
    // With no current row (an empty list), m_chosen stays empty but the dialog is still accepted,
    // so SelectParkedTicket returns an empty string.
    if (row >= 0 && m_dbgrd1->item(row, 0)) m_chosen = m_dbgrd1->item(row, 0)->text();
    accept();
}

QString SelectParkedTicket(const QList<ParkedTicket>& tickets, int decimals, QWidget* parent) {
    TfrmListPOS list(tickets, decimals, parent);
    // Cancel, Esc or closing the window gives an empty number, the same as choosing from an empty
    // list.
    if (list.exec() != QDialog::Accepted) return {};
    return list.chosen();
}

}  // namespace lanyi
