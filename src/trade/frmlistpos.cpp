#include "trade/frmlistpos.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace lanyi {

TfrmListPOS::TfrmListPOS(const QList<ParkedTicket>& tickets, int decimals, QWidget* parent)
    : TfrmBase(parent) {
    setObjectName(QStringLiteral("frmListPOS"));
    setWindowTitle(QStringLiteral("零售挂单列表"));
    dbgrd1 = new QTableWidget(int(tickets.size()), 6, this);
    dbgrd1->setHorizontalHeaderLabels({QStringLiteral("单号"), QStringLiteral("日期"),
                                       QStringLiteral("收银员"), QStringLiteral("应收金额"),
                                       QStringLiteral("折扣金额"), QStringLiteral("单据类型")});
    dbgrd1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgrd1->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgrd1->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgrd1->verticalHeader()->hide();
    dbgrd1->setProperty(KeyNavigator::kKeepEnter, true);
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
            dbgrd1->setItem(r, c, item);
        }
    }
    dbgrd1->resizeColumnsToContents();
    dbgrd1->horizontalHeader()->setStretchLastSection(true);
    if (!tickets.isEmpty()) dbgrd1->selectRow(0);
    dbgrd1->installEventFilter(this);

    btnOK = new QPushButton(QStringLiteral("确定&O"), this);
    btnCancel = new QPushButton(QStringLiteral("取消&C"), this);
    KeyNavigator::pressedByEnter(btnOK);
    connect(btnOK, &QPushButton::clicked, this, &TfrmListPOS::choose);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(dbgrd1, &QTableWidget::doubleClicked, this, &TfrmListPOS::choose);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* v = new QVBoxLayout(this);
    v->addWidget(dbgrd1);
    v->addLayout(buttons);
    resize(720, 420);
    dbgrd1->setFocus();
}

bool TfrmListPOS::eventFilter(QObject* o, QEvent* e) {
    if (o == dbgrd1 && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            choose();
            return true;
        }
    }
    return TfrmBase::eventFilter(o, e);
}

void TfrmListPOS::choose() {
    const int row = dbgrd1->currentRow();
    if (row >= 0 && dbgrd1->item(row, 0)) m_chosen = dbgrd1->item(row, 0)->text();
    accept();
}

QString SelectParkedTicket(const QList<ParkedTicket>& tickets, int decimals, QWidget* parent) {
    TfrmListPOS list(tickets, decimals, parent);
    if (list.exec() != QDialog::Accepted) return {};
    return list.chosen();
}

}  // namespace lanyi
