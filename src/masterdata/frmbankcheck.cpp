/*
 * A window that shows a bank account's journal and statement side by side. The user selects rows
 * on both sides and ticks or unticks them together. Refresh reloads both lists into m_journal and
 * m_statement and fills the grids from them, so grid row numbers index those lists. showSums
 * recomputes the selected net amounts whenever either selection changes. Each successful reconcile
 * or undo is followed by a Refresh.
 */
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
// Seven columns. fill writes the cells in this order, and makeGrid's width table has one entry per
// header.
const QStringList kHeaders = {QStringLiteral("日期"),     QStringLiteral("摘要"),
                              QStringLiteral("借方金额"), QStringLiteral("贷方金额"),
                              QStringLiteral("结算方式"), QStringLiteral("票据号"),
                              QStringLiteral("勾对")};

QTableWidget* makeGrid(QWidget* parent) {
    auto* g = new QTableWidget(0, int(kHeaders.size()), parent);
    g->setHorizontalHeaderLabels(kHeaders);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Extended selection lets several lines on a side be chosen and ticked in one go.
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
    m_cbbAccount = new QComboBox(this);
    m_cbbAccount->setObjectName(QStringLiteral("cbbAccount"));
    m_cbbAccount->setMinimumWidth(180);
    lbl->setBuddy(m_cbbAccount);
    m_chkOpenOnly = new QCheckBox(QStringLiteral("只显示未勾对(&O)"), this);
    m_chkOpenOnly->setObjectName(QStringLiteral("chkOpenOnly"));
    m_chkOpenOnly->setChecked(true);
    top->addWidget(lbl);
    top->addWidget(m_cbbAccount);
    top->addSpacing(16);
    top->addWidget(m_chkOpenOnly);
    top->addStretch();

    auto* split = new QSplitter(Qt::Horizontal, this);
    // Builds one side, a group box in the splitter that holds a grid and its sum label, and hands
    // both back through the reference parameters.
    auto side = [&](const QString& title, QTableWidget*& grid, QLabel*& sum) {
        auto* box = new QGroupBox(title, split);
        auto* v = new QVBoxLayout(box);
        grid = makeGrid(box);
        sum = new QLabel(box);
        v->addWidget(grid);
        v->addWidget(sum);
    };
    side(QStringLiteral("银行日记帐"), m_grdJournal, m_lblJournalSum);
    side(QStringLiteral("银行对帐单"), m_grdStatement, m_lblStatementSum);
    m_grdJournal->setObjectName(QStringLiteral("grdJournal"));
    m_lblJournalSum->setObjectName(QStringLiteral("lblJournalSum"));
    m_grdStatement->setObjectName(QStringLiteral("grdStatement"));
    m_lblStatementSum->setObjectName(QStringLiteral("lblStatementSum"));

    auto* buttons = new QHBoxLayout;
    m_btnCheck = new QPushButton(QStringLiteral("勾对(&G)"), this);
    m_btnCheck->setObjectName(QStringLiteral("btnCheck"));
    m_btnUndo = new QPushButton(QStringLiteral("取消勾对(&U)"), this);
    m_btnUndo->setObjectName(QStringLiteral("btnUndo"));
    m_btnRefresh = new QPushButton(QStringLiteral("刷新(&R)"), this);
    m_btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    m_btnExit = new QPushButton(QStringLiteral("关闭(&C)"), this);
    m_btnExit->setObjectName(QStringLiteral("btnExit"));
    buttons->addStretch();
    for (QPushButton* b : {m_btnCheck, m_btnUndo, m_btnRefresh, m_btnExit}) buttons->addWidget(b);

    auto* root = new QVBoxLayout(this);
    root->addLayout(top);
    root->addWidget(split, 1);
    root->addLayout(buttons);
    resize(1160, 540);

    // Accounts are loaded before the signals are connected, so filling the combo box triggers no
    // refresh; Refresh is called once at the end instead.
    for (const auto& [id, name] : m_logic.accounts()) m_cbbAccount->addItem(name, id);
    connect(m_cbbAccount, &QComboBox::currentIndexChanged, this, &TfrmBankCheck::Refresh);
    connect(m_chkOpenOnly, &QCheckBox::toggled, this, &TfrmBankCheck::Refresh);
    connect(m_grdJournal, &QTableWidget::itemSelectionChanged, this, &TfrmBankCheck::showSums);
    connect(m_grdStatement, &QTableWidget::itemSelectionChanged, this, &TfrmBankCheck::showSums);
    connect(m_btnCheck, &QPushButton::clicked, this, &TfrmBankCheck::Reconcile);
    connect(m_btnUndo, &QPushButton::clicked, this, &TfrmBankCheck::Undo);
    connect(m_btnRefresh, &QPushButton::clicked, this, &TfrmBankCheck::Refresh);
    connect(m_btnExit, &QPushButton::clicked, this, &QWidget::close);
    Refresh();
}

void TfrmBankCheck::fill(QTableWidget* grid, const QList<BankLine>& lines) {
    grid->clearContents();
    grid->setRowCount(int(lines.size()));
    // Amounts are shown at the decimals read in the last Refresh.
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
            // Columns 2 and 3 are the amounts and are right-aligned; column 6 holds the tick mark
            // and is centred.
            if (c == 2 || c == 3) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (c == 6) item->setTextAlignment(Qt::AlignCenter);
            grid->setItem(r, c, item);
        }
    }
}

QList<BankLine> TfrmBankCheck::chosen(QTableWidget* grid) const {
    // Selected rows map to list entries by index. The std::set keeps each row once, in ascending
    // order, so lines come back in grid order.
    const QList<BankLine>& lines = grid == m_grdJournal ? m_journal : m_statement;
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

// Shows the net of the selected lines on each side. For example, two journal lines of 500 in and
// 200 out show 300.00 at 2 decimals.
void TfrmBankCheck::showSums() {
    m_lblJournalSum->setText(QStringLiteral("选中净额：%1")
                                 .arg(BankReconciliation::netOf(chosen(m_grdJournal)), 0, 'f', m_decimals));
    m_lblStatementSum->setText(
        QStringLiteral("选中净额：%1")
            .arg(BankReconciliation::netOf(chosen(m_grdStatement)), 0, 'f', m_decimals));
}

void TfrmBankCheck::Refresh() {
    const int account = m_cbbAccount->currentData().toInt();
    try {
        // The decimals are reread on each refresh; that value is also what Reconcile passes for
        // rounding the comparison.
        m_decimals = m_session.parameters().decimals;
        m_journal = m_logic.journal(account, m_chkOpenOnly->isChecked());
        m_statement = m_logic.statement(account, m_chkOpenOnly->isChecked());
        fill(m_grdJournal, m_journal);
        fill(m_grdStatement, m_statement);
    } catch (const DbError& e) {
        ShowInfo(QStringLiteral("读取对帐数据出现错误：") + e.message());
    }
    showSums();
}

// The tick and its log entry run under runGuarded with the failure prefix. The lists are reloaded
// only when it reports success, so a refused tick leaves the grids and selection as they were.
void TfrmBankCheck::Reconcile() {
    const bool done = runGuarded(
        [&] {
            m_logic.reconcile(idsOf(chosen(m_grdJournal)), idsOf(chosen(m_grdStatement)), m_decimals);
            m_session.log(windowTitle(), QStringLiteral("勾对"));
        },
        QStringLiteral("勾对失败："));
    if (done) Refresh();
}

// Same shape as Reconcile: the lists are reloaded only after a successful undo and its log entry.
void TfrmBankCheck::Undo() {
    const bool done = runGuarded(
        [&] {
            m_logic.undo(idsOf(chosen(m_grdJournal)), idsOf(chosen(m_grdStatement)));
            m_session.log(windowTitle(), QStringLiteral("取消勾对"));
        },
        QStringLiteral("取消勾对失败："));
    if (done) Refresh();
}

void registerBankCheckAction() {
    registerAction(QStringLiteral("actBankCheck"), [](Session& session) {
        // The action opens the window through showOrCreateChild under the class name
        // TfrmBankCheck, with a factory that builds it for the session.
        showOrCreateChild(QStringLiteral("TfrmBankCheck"), [&session] { return new TfrmBankCheck(session); });
    });
}

}  // namespace lanyi
