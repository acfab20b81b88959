#include "masterdata/frmbankcheck.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSplitter>
#include <QVBoxLayout>
#include <set>

#include "data/messages.h"
#include "data/refusal.h"
#include "data/session.h"
#include "framework/gui_common.h"
#include "framework/gui_host.h"

namespace lanyi {

namespace {
const QStringList kHeaders = {QStringLiteral("日期"),     QStringLiteral("摘要"),
                              QStringLiteral("借方金额"), QStringLiteral("贷方金额"),
                              QStringLiteral("结算方式"), QStringLiteral("票据号"),
                              QStringLiteral("勾对")};

QTableWidget* makeGrid(QWidget* parent) {
    auto* g = new QTableWidget(0, int(kHeaders.size()), parent);
    g->setHorizontalHeaderLabels(kHeaders);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::ExtendedSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setAlternatingRowColors(true);
    g->verticalHeader()->setDefaultSectionSize(24);
    g->horizontalHeader()->setStretchLastSection(true);
    const int widths[] = {86, 110, 78, 78, 64, 64, 40};
    for (int c = 0; c < 7; ++c) g->setColumnWidth(c, widths[c]);
    return g;
}
}  // namespace

TfrmBankCheck::TfrmBankCheck(Session& session, QWidget* parent)
    : TfrmBase(parent), m_session(session), m_logic(session.db()) {
    setObjectName(QStringLiteral("frmBankCheck"));
    setWindowTitle(QStringLiteral("银行对帐"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* top = new QHBoxLayout;
    auto* lbl = new QLabel(QStringLiteral("帐户(&A)："), this);
    cbbAccount = new QComboBox(this);
    cbbAccount->setMinimumWidth(180);
    lbl->setBuddy(cbbAccount);
    chkOpenOnly = new QCheckBox(QStringLiteral("只显示未勾对(&O)"), this);
    chkOpenOnly->setChecked(true);
    top->addWidget(lbl);
    top->addWidget(cbbAccount);
    top->addSpacing(16);
    top->addWidget(chkOpenOnly);
    top->addStretch();

    auto* split = new QSplitter(Qt::Horizontal, this);
    auto side = [&](const QString& title, QTableWidget*& grid, QLabel*& sum) {
        auto* box = new QGroupBox(title, split);
        auto* v = new QVBoxLayout(box);
        grid = makeGrid(box);
        sum = new QLabel(box);
        v->addWidget(grid);
        v->addWidget(sum);
    };
    side(QStringLiteral("银行日记帐"), grdJournal, lblJournalSum);
    side(QStringLiteral("银行对帐单"), grdStatement, lblStatementSum);

    auto* buttons = new QHBoxLayout;
    btnCheck = new QPushButton(QStringLiteral("勾对(&G)"), this);
    btnUndo = new QPushButton(QStringLiteral("取消勾对(&U)"), this);
    btnRefresh = new QPushButton(QStringLiteral("刷新(&R)"), this);
    btnExit = new QPushButton(QStringLiteral("关闭(&C)"), this);
    buttons->addStretch();
    for (QPushButton* b : {btnCheck, btnUndo, btnRefresh, btnExit}) buttons->addWidget(b);

    auto* root = new QVBoxLayout(this);
    root->addLayout(top);
    root->addWidget(split, 1);
    root->addLayout(buttons);
    resize(1160, 540);

    for (const auto& [id, name] : m_logic.accounts()) cbbAccount->addItem(name, id);
    connect(cbbAccount, &QComboBox::currentIndexChanged, this, &TfrmBankCheck::Refresh);
    connect(chkOpenOnly, &QCheckBox::toggled, this, &TfrmBankCheck::Refresh);
    connect(grdJournal, &QTableWidget::itemSelectionChanged, this, &TfrmBankCheck::showSums);
    connect(grdStatement, &QTableWidget::itemSelectionChanged, this, &TfrmBankCheck::showSums);
    connect(btnCheck, &QPushButton::clicked, this, &TfrmBankCheck::Reconcile);
    connect(btnUndo, &QPushButton::clicked, this, &TfrmBankCheck::Undo);
    connect(btnRefresh, &QPushButton::clicked, this, &TfrmBankCheck::Refresh);
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    Refresh();
}

void TfrmBankCheck::fill(QTableWidget* grid, const QList<BankLine>& lines) {
    grid->clearContents();
    grid->setRowCount(int(lines.size()));
    const int n = m_decimals;
    for (int r = 0; r < lines.size(); ++r) {
        const BankLine& l = lines.at(r);
        const QStringList cells = {l.date.toString(QStringLiteral("yyyy-MM-dd")),
                                   l.summary,
                                   QString::number(l.debit, 'f', n),
                                   QString::number(l.credit, 'f', n),
                                   l.payType,
                                   l.voucher,
                                   l.reconciled ? QStringLiteral("√") : QString()};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells.at(c));
            if (c == 2 || c == 3) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (c == 6) item->setTextAlignment(Qt::AlignCenter);
            grid->setItem(r, c, item);
        }
    }
}

QList<BankLine> TfrmBankCheck::chosen(QTableWidget* grid) const {
    const QList<BankLine>& lines = grid == grdJournal ? m_journal : m_statement;
    std::set<int> rows;
    for (const QModelIndex& i : grid->selectionModel()->selectedRows()) rows.insert(i.row());
    QList<BankLine> out;
    for (int r : rows) out << lines.at(r);
    return out;
}

QList<qint64> TfrmBankCheck::idsOf(const QList<BankLine>& lines) {
    QList<qint64> ids;
    for (const BankLine& l : lines) ids << l.id;
    return ids;
}

void TfrmBankCheck::showSums() {
    lblJournalSum->setText(QStringLiteral("选中净额：%1")
                               .arg(BankReconciliation::netOf(chosen(grdJournal)), 0, 'f', m_decimals));
    lblStatementSum->setText(QStringLiteral("选中净额：%1")
                                 .arg(BankReconciliation::netOf(chosen(grdStatement)), 0, 'f', m_decimals));
}

void TfrmBankCheck::Refresh() {
    const int account = cbbAccount->currentData().toInt();
    try {
        m_decimals = m_session.parameters().decimals;
        m_journal = m_logic.journal(account, chkOpenOnly->isChecked());
        m_statement = m_logic.statement(account, chkOpenOnly->isChecked());
        fill(grdJournal, m_journal);
        fill(grdStatement, m_statement);
    } catch (const DbError& e) {
        ShowInfo(QStringLiteral("读取对帐数据出现错误：") + e.message());
    }
    showSums();
}

void TfrmBankCheck::Reconcile() {
    const bool done = runGuarded(
        [&] {
            m_logic.reconcile(idsOf(chosen(grdJournal)), idsOf(chosen(grdStatement)), m_decimals);
            m_session.log(windowTitle(), QStringLiteral("勾对"));
        },
        QStringLiteral("勾对失败："));
    if (done) Refresh();
}

void TfrmBankCheck::Undo() {
    const bool done = runGuarded(
        [&] {
            m_logic.undo(idsOf(chosen(grdJournal)), idsOf(chosen(grdStatement)));
            m_session.log(windowTitle(), QStringLiteral("取消勾对"));
        },
        QStringLiteral("取消勾对失败："));
    if (done) Refresh();
}

void registerBankCheckAction() {
    registerAction(QStringLiteral("actBankCheck"), [](Session& session) {
        showOrCreateChild(QStringLiteral("TfrmBankCheck"), [&session] { return new TfrmBankCheck(session); });
    });
}

}  // namespace lanyi
