/*
 * Runs the keyboard-only retail counter window: TfrmBillPOS builds the widgets, routes key and
 * button presses through one dispatcher, and leaves the ticket rules to the PosCounter it owns,
 * then redraws from that counter's ticket. PosLineModel keeps no rows of its own and reads the
 * same counter's ticket lines on each request, so after a change the window calls showTicket,
 * which resets the model and rewrites the header, totals and hint. Key presses from the child
 * widgets reach eventFilter: function keys go to handleKey, Enter in the input box goes to
 * runEnter, and Enter in a header box re-checks the warehouse or account. After most actions
 * FocusFirst sends the focus to the first missing header box, or else to the input box.
 */
#include "trade/frmbillpos.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "data/messages.h"
#include "data/session.h"
#include "framework/gui_host.h"
#include "framework/gui_screenlock.h"
#include "masterdata/gui_billpickers.h"
#include "trade/frmlistpos.h"
#include "trade/frmpossetup.h"
#include "trade/frmsaleinfo.h"
#include "trade/posprint.h"

namespace lanyi {

namespace {

// Nine column headings for the line grid; their order matches the switch in PosLineModel::data and
// the nine widths set in buildUi.
const QStringList kColumns{"序号", "货品编号", "货品名称", "单位", "数量", "单价", "折扣", "实价", "金额"};
// The title strip's colour, and red for a return ticket.
const QColor kTitleColour(123, 160, 206);
const QColor kReturnColour(220, 40, 40);

QString quantityText(double q) {
    return QString::number(q, 'g', 12);
}

}  // namespace

// An empty reset is enough because the model stores nothing: the view simply re-reads every row
// from the counter's ticket.
void PosLineModel::refresh() {
    beginResetModel();
    endResetModel();
}

int PosLineModel::rowCount(const QModelIndex& parent) const {
    // Flat table: only the invalid root index has children, one row per ticket line.
    return parent.isValid() ? 0 : int(m_counter.ticket().lines.size());
}

int PosLineModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(kColumns.size());
}

QVariant PosLineModel::headerData(int section, Qt::Orientation o, int role) const {
    // Vertical headers, other roles and sections past the last heading get an empty variant.
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section < kColumns.size()) return kColumns[section];
    return {};
}

QVariant PosLineModel::data(const QModelIndex& index, int role) const {
    const auto& lines = m_counter.ticket().lines;
    // An index beyond the ticket's lines yields an empty variant instead of reading past the list.
    if (!index.isValid() || index.row() >= lines.size()) return {};
    // Columns 4 to 8 (quantity, price, discount, net price, amount) are right-aligned as figures.
    if (role == Qt::TextAlignmentRole && index.column() >= 4)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    const PosLine& l = lines[index.row()];
    switch (index.column()) {
        case 0:
            // The row number is 1-based and computed here, not stored in the line.
            return index.row() + 1;
        case 1:
            return l.number;
        case 2:
            return l.name;
        case 3:
            return l.unit;
        case 4:
            return quantityText(l.quantity);
        case 5:
            // Line prices use posFigure's one-argument form, while the totals in showTicket pass
            // the counter's decimals.
            return posFigure(l.price);
        case 6:
            // The discount shows up to 6 significant digits with trailing zeros dropped.
            return QString::number(l.discount, 'g', 6);
        case 7:
            return posFigure(l.netPrice);
        case 8:
            return posFigure(l.amount);
    }
    return {};
}

// m_counter is built in the initialiser list before the body runs, because the model created below
// takes a reference to it.
TfrmBillPOS::TfrmBillPOS(Session& session, QWidget* parent)
    : TfrmBase(parent), m_session(session), m_counter(std::make_unique<PosCounter>(session)) {
    setObjectName(QStringLiteral("frmBillPOS"));
    setWindowTitle(QStringLiteral("POS单"));
    // The counter handles Enter itself, box by box.
    setProperty(KeyNavigator::kKeepEnter, true);
    // The model reads *m_counter on every request and is parented to the window.
    m_lines = new PosLineModel(*m_counter, this);
    buildUi();
    // Each child widget that exists after buildUi gets this window as its event filter, so key
    // presses from any box reach eventFilter first; widgets created after this point are not
    // filtered.
    const auto children = findChildren<QWidget*>();
    for (QWidget* w : children) w->installEventFilter(this);
    // Keys delivered to the window itself take the same path.
    installEventFilter(this);
    // A ticket the counter held when the program or the machine died comes
    // back first; a second counter of this workstation keeps no crash file.
    PosCounter::Recovery recovered = PosCounter::Recovery::None;
    // Recovery is tried only when keepOpenTicketIn accepts the crash-file path for this database;
    // otherwise recovered stays None.
    if (m_counter->keepOpenTicketIn(PosCounter::openTicketPath(session.db())))
        recovered = m_counter->recoverOpenTicket();
    // Forces code mode even for a recovered ticket; showTicket then re-applies the counter's mode,
    // which is now Code.
    SetInputMode(InputMode::Code);
    showTicket();
    // The recovery message is set after showTicket, because showTicket ends with SetInputMode,
    // which would overwrite m_LabHit with the mode hint.
    switch (recovered) {
        case PosCounter::Recovery::Recovered:
            m_LabHit->setText(QStringLiteral("已恢复上次未完成的交易，请继续收款或挂单"));
            break;
        case PosCounter::Recovery::AlreadyPaid:
            m_LabHit->setText(QStringLiteral("上次交易已收款，不再恢复"));
            break;
        case PosCounter::Recovery::HandledElsewhere:
            m_LabHit->setText(QStringLiteral("上次取出的挂单已被其他收银台处理，不再恢复"));
            break;
        case PosCounter::Recovery::None:
            break;
    }
    // Focus goes to the account box, the warehouse box or the input box, whichever FocusFirst
    // picks.
    FocusFirst();
}

TfrmBillPOS::~TfrmBillPOS() = default;

// Builds the widgets top to bottom (title strip, header grid, line grid with its sum and key
// buttons, amount row, input row), then sets the tab order and wires the header boxes and
// ticket-type buttons.
void TfrmBillPOS::buildUi() {
    QFont big = font();
    big.setPointSize(font().pointSize() + 6);
    big.setBold(true);
    QFont larger = font();
    larger.setPointSize(font().pointSize() + 3);

    m_Panel2 = new QFrame(this);
    m_Panel2->setObjectName(QStringLiteral("Panel2"));
    // Auto-fill lets the palette's Window colour, set in showTitleColour, paint the strip.
    m_Panel2->setAutoFillBackground(true);
    auto* title = new QHBoxLayout(m_Panel2);
    m_lbl2 = new QLabel(QStringLiteral("前台零售"), m_Panel2);
    m_lbl2->setObjectName(QStringLiteral("lbl2"));
    QFont titleFont = big;
    titleFont.setPointSize(font().pointSize() + 10);
    m_lbl2->setFont(titleFont);
    title->addWidget(m_lbl2);
    title->addStretch();

    // Display-only boxes take no focus, so Tab and FocusFirst never land on them; a width of 0
    // keeps the default minimum.
    auto readOnly = [this](int width) {
        auto* e = new QLineEdit(this);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        if (width) e->setMinimumWidth(width);
        return e;
    };
    m_edtNO = readOnly(200);
    m_edtNO->setObjectName(QStringLiteral("edtNO"));
    m_pDate = new QDateEdit(this);
    m_pDate->setObjectName(QStringLiteral("pDate"));
    m_pDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // The date is shown, not edited; showTicket fills it from the ticket.
    m_pDate->setEnabled(false);
    m_edtOper = readOnly(100);
    m_edtOper->setObjectName(QStringLiteral("edtOper"));
    m_edtCK = new QLineEdit(this);
    m_edtCK->setObjectName(QStringLiteral("edtCK"));
    m_edtCK->setMinimumWidth(120);
    m_SpeedButton3 = new QToolButton(this);
    m_SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    m_SpeedButton3->setText(QStringLiteral("…"));
    m_SpeedButton3->setFocusPolicy(Qt::NoFocus);
    m_edtZH = new QLineEdit(this);
    m_edtZH->setObjectName(QStringLiteral("edtZH"));
    m_edtZH->setMinimumWidth(120);
    m_SpeedButton1 = new QToolButton(this);
    m_SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    m_SpeedButton1->setText(QStringLiteral("…"));
    m_SpeedButton1->setFocusPolicy(Qt::NoFocus);
    m_rbSale = new QRadioButton(QStringLiteral("销货"), this);
    m_rbSale->setObjectName(QStringLiteral("rbSale"));
    m_rbReturn = new QRadioButton(QStringLiteral("退货"), this);
    m_rbReturn->setObjectName(QStringLiteral("rbReturn"));
    // Sale is checked at first; toggling Return changes the ticket kind through the handler wired
    // at the end of buildUi.
    m_rbSale->setChecked(true);

    auto label = [this](const QString& text) { return new QLabel(text, this); };
    auto* header = new QGridLayout;
    header->addWidget(label(QStringLiteral("单号：")), 0, 0);
    header->addWidget(m_edtNO, 0, 1);
    header->addWidget(label(QStringLiteral("日期：")), 0, 2);
    header->addWidget(m_pDate, 0, 3);
    header->addWidget(label(QStringLiteral("收银员：")), 0, 4);
    header->addWidget(m_edtOper, 0, 5);
    auto box = [this](QLineEdit* edit, QToolButton* pick) {
        auto* row = new QHBoxLayout;
        row->setSpacing(2);
        row->addWidget(edit, 1);
        row->addWidget(pick);
        return row;
    };
    header->addWidget(label(QStringLiteral("销售仓库：")), 1, 0);
    header->addLayout(box(m_edtCK, m_SpeedButton3), 1, 1);
    header->addWidget(label(QStringLiteral("收款帐户：")), 1, 2);
    header->addLayout(box(m_edtZH, m_SpeedButton1), 1, 3);
    auto* type = new QFrame(this);
    type->setFrameShape(QFrame::StyledPanel);
    auto* typeRow = new QHBoxLayout(type);
    typeRow->setContentsMargins(6, 2, 6, 2);
    typeRow->addWidget(m_rbSale);
    typeRow->addWidget(m_rbReturn);
    // The ticket-type frame spans grid columns 4 and 5; column 6 takes the spare width, so the
    // header stays packed to the left.
    header->addWidget(type, 1, 4, 1, 2, Qt::AlignLeft);
    header->setColumnStretch(6, 1);

    m_dbgrd1 = new QTableView(this);
    m_dbgrd1->setObjectName(QStringLiteral("dbgrd1"));
    m_dbgrd1->setModel(m_lines);
    m_dbgrd1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_dbgrd1->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_dbgrd1->setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid never takes focus; Up and Down move the current line through the counter, and the
    // grid only shows it as the selected row.
    m_dbgrd1->setFocusPolicy(Qt::NoFocus);
    m_dbgrd1->verticalHeader()->hide();
    QFont gridFont = font();
    gridFont.setPointSize(font().pointSize() + 2);
    m_dbgrd1->setFont(gridFont);
    m_dbgrd1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Column 2, the name, stretches; its entry in the widths below is 0, so no fixed width is set
    // for it.
    m_dbgrd1->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    const int widths[] = {36, 92, 0, 40, 52, 66, 48, 66, 78};
    // The loop runs over the same nine columns as kColumns.
    for (int c = 0; c < 9; ++c) {
        if (widths[c]) m_dbgrd1->setColumnWidth(c, widths[c]);
    }
    m_lblSum = new QLabel(this);
    m_lblSum->setObjectName(QStringLiteral("lblSum"));
    m_lblSum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_lblSum->setFont(larger);

    // The function keys, in two columns beside the lines.
    const QList<QPair<QString, int>> keys{
        {QStringLiteral("帮     助F1"), Qt::Key_F1},
        {QStringLiteral("赠送商品F2"), Qt::Key_F2},
        {QStringLiteral("删除商品F3"), Qt::Key_F3},
        {QStringLiteral("交易挂起F4"), Qt::Key_F4},
        {QStringLiteral("交易弹出F5"), Qt::Key_F5},
        {QStringLiteral("单品折扣F6"), Qt::Key_F6},
        {QStringLiteral("整单折扣F7"), Qt::Key_F7},
        {QStringLiteral("锁住屏幕F8"), Qt::Key_F8},
        {QStringLiteral("取消交易F9"), Qt::Key_F9},
        {QStringLiteral("换收银员F10"), Qt::Key_F10},
        {QStringLiteral("抹    零F11"), Qt::Key_F11},
        {QStringLiteral("收   款HOME"), Qt::Key_Home},
        {QStringLiteral("数    量<-"), Qt::Key_Left},
        {QStringLiteral("货号条码->"), Qt::Key_Right},
        {QStringLiteral("打印小票End"), Qt::Key_End},
        {QStringLiteral("退出零售Esc"), Qt::Key_Escape},
        // The printer of this till and the ticket's layout.
        {QStringLiteral("小票设置F12"), Qt::Key_F12},
        {QStringLiteral("开 钱 箱Ins"), Qt::Key_Insert},
    };
    auto* keyGrid = new QGridLayout;
    // Buttons fill two columns in list order: button i sits at row i / 2, column i % 2, so F1 and
    // F2 share row 0 and the eighteen buttons take nine rows.
    for (int i = 0; i < keys.size(); ++i) {
        auto* b = new QPushButton(keys[i].first, this);
        // With no focus, a click leaves the focus in the box where the cashier was typing.
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumSize(112, 38);
        b->setFont(larger);
        const int key = keys[i].second;
        // A click runs the same handleKey as the key itself, so a button always does what its key
        // does.
        connect(b, &QPushButton::clicked, this, [this, key] { handleKey(key); });
        keyGrid->addWidget(b, i / 2, i % 2);
    }
    // With 18 buttons, (18 + 1) / 2 is 9, the first empty row; stretching it pushes the buttons to
    // the top.
    keyGrid->setRowStretch(int((keys.size() + 1) / 2), 1);

    auto* amounts = new QHBoxLayout;
    // Each amount adds a caption and a large read-only box to the same row, and the lambda returns
    // the box.
    auto amount = [&](const QString& caption) {
        auto* l = new QLabel(caption, this);
        l->setFont(larger);
        auto* e = readOnly(90);
        e->setFont(big);
        e->setAlignment(Qt::AlignRight);
        amounts->addWidget(l);
        amounts->addWidget(e, 1);
        return e;
    };
    m_edtZJE = amount(QStringLiteral("总金额："));
    m_edtZJE->setObjectName(QStringLiteral("edtZJE"));
    m_edtZKJE = amount(QStringLiteral("折扣金额："));
    m_edtZKJE->setObjectName(QStringLiteral("edtZKJE"));
    m_edtMLJE = amount(QStringLiteral("抹零金额："));
    m_edtMLJE->setObjectName(QStringLiteral("edtMLJE"));
    m_edtYSJE = amount(QStringLiteral("应收："));
    m_edtYSJE->setObjectName(QStringLiteral("edtYSJE"));
    // The amount due stands out in dark red.
    m_edtYSJE->setStyleSheet(QStringLiteral("color: #c00000;"));

    m_LabCaption = new QLabel(this);
    m_LabCaption->setObjectName(QStringLiteral("LabCaption"));
    m_LabCaption->setFont(big);
    m_LabCaption->setMinimumWidth(140);
    m_edtCodeBar = new QLineEdit(this);
    m_edtCodeBar->setObjectName(QStringLiteral("edtCodeBar"));
    QFont input = big;
    input.setPointSize(font().pointSize() + 12);
    m_edtCodeBar->setFont(input);
    // Accepts digits with at most one decimal point, including an empty box, a lone point, "12."
    // or ".5"; SetInputMode attaches it and takes it off again with the mode.
    m_figures =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*\\.?\\d*")), m_edtCodeBar);
    m_LabHit = new QLabel(this);
    m_LabHit->setObjectName(QStringLiteral("LabHit"));
    m_LabHit->setFont(larger);
    auto* inputRow = new QGridLayout;
    inputRow->addWidget(m_LabCaption, 0, 0);
    inputRow->addWidget(m_edtCodeBar, 0, 1);
    inputRow->addWidget(m_LabHit, 1, 1);
    inputRow->setColumnStretch(1, 1);

    auto* middle = new QHBoxLayout;
    auto* linesColumn = new QVBoxLayout;
    linesColumn->addWidget(m_dbgrd1, 1);
    linesColumn->addWidget(m_lblSum);
    middle->addLayout(linesColumn, 1);
    middle->addLayout(keyGrid);

    auto* v = new QVBoxLayout(this);
    v->addWidget(m_Panel2);
    v->addLayout(header);
    v->addLayout(middle, 1);
    v->addLayout(amounts);
    v->addLayout(inputRow);

    // Tab runs from the input box through the warehouse, the account and the two type buttons; the
    // read-only boxes, the grid and the key buttons take no focus and stay out of it.
    setTabOrder(m_edtCodeBar, m_edtCK);
    setTabOrder(m_edtCK, m_edtZH);
    setTabOrder(m_edtZH, m_rbSale);
    setTabOrder(m_rbSale, m_rbReturn);

    // Leaving a header box by Tab or a click commits it through editingFinished; eventFilter also
    // calls the same handlers on Enter.
    connect(m_edtCK, &QLineEdit::editingFinished, this, &TfrmBillPOS::warehouseEntered);
    connect(m_edtZH, &QLineEdit::editingFinished, this, &TfrmBillPOS::accountEntered);
    connect(m_SpeedButton3, &QToolButton::clicked, this, &TfrmBillPOS::pickWarehouse);
    connect(m_SpeedButton1, &QToolButton::clicked, this, &TfrmBillPOS::pickAccount);
    // Only a user toggle reaches setKind: showTicket blocks these signals while it checks the
    // button matching the ticket, so a redraw does not feed back into the counter.
    connect(m_rbReturn, &QRadioButton::toggled, this, [this](bool on) {
        m_counter->setKind(on ? TicketKind::Return : TicketKind::Sale);
        showTitleColour();
    });
    resize(1200, 760);
}

// The strip colour follows the counter's ticket kind, not the radio buttons, so a recovered or
// fetched return turns red on redraw.
void TfrmBillPOS::showTitleColour() {
    QPalette p = m_Panel2->palette();
    p.setColor(QPalette::Window,
               m_counter->ticket().kind == TicketKind::Return ? kReturnColour : kTitleColour);
    m_Panel2->setPalette(p);
}

// The counter's mode is set first; the caption, the hint and the validator then follow it.
// showTicket ends by calling this with the counter's own mode.
void TfrmBillPOS::SetInputMode(InputMode mode) {
    m_counter->setMode(mode);
    m_LabCaption->setText(inputCaption(mode));
    // What is missing is said before anything is scanned.
    const QString missing = m_counter->headerMissing();
    // A missing header item replaces the mode hint and turns the hint red; once nothing is
    // missing, the style sheet is cleared again.
    m_LabHit->setText(missing.isEmpty() ? inputHint(mode) : missing);
    m_LabHit->setStyleSheet(missing.isEmpty() ? QString() : QStringLiteral("color: #c00000;"));
    // Code mode drops the validator; every other mode gets the figures-only one.
    m_edtCodeBar->setValidator(mode == InputMode::Code ? nullptr : m_figures);
}

// Redraws the whole window from the counter's ticket after any action; it must not write back into
// the counter, hence the signal blockers below.
void TfrmBillPOS::showTicket() {
    const PosTicket& t = m_counter->ticket();
    const int d = m_counter->decimals();
    m_edtNO->setText(t.billNo);
    m_pDate->setDate(t.date);
    m_edtOper->setText(t.cashierName);
    // A header box being edited keeps the text typed in it, so a redraw does not overwrite it.
    if (!m_edtCK->hasFocus()) m_edtCK->setText(t.warehouseName);
    if (!m_edtZH->hasFocus()) m_edtZH->setText(t.accountName);
    {
        // The blockers end at the closing brace, before the colour is repainted.
        const QSignalBlocker b1(m_rbSale), b2(m_rbReturn);
        (t.kind == TicketKind::Return ? m_rbReturn : m_rbSale)->setChecked(true);
    }
    showTitleColour();
    m_edtZJE->setText(posFigure(t.total, d));
    m_edtZKJE->setText(posFigure(t.discount, d));
    m_edtMLJE->setText(posFigure(t.roundOff, d));
    m_edtYSJE->setText(posFigure(t.due, d));
    m_lines->refresh();
    // The sum line adds up the quantities and amounts of all lines; for an empty ticket both are
    // 0.
    double qty = 0, amount = 0;
    for (const PosLine& l : t.lines) {
        qty += l.quantity;
        amount += l.amount;
    }
    m_lblSum->setText(
        QStringLiteral("合计  数量：%1    金额：%2").arg(quantityText(qty), posFigure(amount, d)));
    // The model reset cleared the selection, so a negative current line leaves no row selected.
    if (m_counter->currentLine() >= 0) m_dbgrd1->selectRow(m_counter->currentLine());
    // This comes last, so the caption, hint and validator match the mode the counter ended in
    // after the action.
    SetInputMode(m_counter->mode());
}

// The account is checked before the warehouse, so a ticket missing both starts in the account box.
void TfrmBillPOS::FocusFirst() {
    // A ticket without its account or warehouse starts there.
    if (m_counter->ticket().accountID == 0) {
        m_edtZH->setFocus();
    } else if (m_counter->ticket().warehouseID == 0) {
        m_edtCK->setFocus();
    } else {
        m_edtCodeBar->setFocus();
    }
}

// Returns true after reporting, while the counter still lacks a header item; runEnter then stops
// before the text reaches the counter.
bool TfrmBillPOS::headerMissing() {
    const QString missing = m_counter->headerMissing();
    if (missing.isEmpty()) return false;
    // Said after the scan's Enter, never in the middle of it (the scanner's
    // Enter would close the message unread); the code stays in the box, to
    // be taken with Enter once the account is there.
    SetInputMode(m_counter->mode());
    ShowInfo(missing);
    m_edtCodeBar->selectAll();
    FocusFirst();
    return true;
}

// Shared ending of a refused entry: it shows the counter's message if there is one, then clears
// the box or selects its text so the next keystroke replaces it, and refocuses.
void TfrmBillPOS::afterRefusal(const PosResult& r, bool clear) {
    if (!r.message.isEmpty()) ShowInfo(r.message);
    // runEnter asks for a clear only in code mode, so a refused figure stays selected for
    // correction.
    if (clear) {
        m_edtCodeBar->clear();
    } else {
        m_edtCodeBar->selectAll();
    }
    FocusFirst();
}

// Blank input does nothing; otherwise the trimmed text goes to the counter in its current mode.
void TfrmBillPOS::runEnter() {
    const QString text = m_edtCodeBar->text().trimmed();
    if (text.isEmpty()) return;
    if (headerMissing()) return;
    // The mode is read before enter runs, because the error text and the printing after a payment
    // depend on the mode the text was entered in, not the one the counter ends in.
    const InputMode mode = m_counter->mode();
    PosResult r;
    try {
        r = m_counter->enter(text);
    } catch (const DbError&) {
        r = PosResult::refused(mode == InputMode::Payment ? QStringLiteral("收款失败！")
                                                          : QStringLiteral("数据库操作出现错误！"));
    }
    if (!r.ok) {
        // The ticket is redrawn on a refusal too, before its message is shown.
        showTicket();
        afterRefusal(r, mode == InputMode::Code);
        return;
    }
    // The box is cleared before showTicket, so it is empty when the mode hint returns.
    m_edtCodeBar->clear();
    showTicket();
    if (mode == InputMode::Payment) {
        // A payment works on a local copy of lastPaid; the reprint callback captures that copy by
        // value, so a reprint prints the paid ticket, not whatever the counter shows next.
        const PosTicket paid = m_counter->lastPaid();
        printTicket(m_session, paid);  // a missing printer stays silent
        openCashDrawerAfterPayment(m_session,
                                   paid);  // so does a drawer that does not answer: the sale is done
        // The change dialog shows due and paid with the counter's decimals; exec blocks until it
        // closes, and focus is restored afterwards.
        TfrmSaleInfo info(
            paid.due, paid.paid, m_counter->decimals(), [this, paid] { printTicket(m_session, paid); }, this);
        info.exec();
    }
    FocusFirst();
}

// Asks the counter to make the current line a give-away, then redraws.
void TfrmBillPOS::GiveAway() {
    m_counter->giveAway();
    showTicket();
    FocusFirst();
}

void TfrmBillPOS::DeleteLine() {
    // With no current line nothing is asked; a declined prompt still redraws and refocuses.
    if (m_counter->currentLine() < 0) return;
    if (AskYesNo(QStringLiteral("确定要删除货品吗？"))) m_counter->deleteLine();
    showTicket();
    FocusFirst();
}

// A database error while parking becomes a save-failure message; any message the counter returns
// is shown whether the park succeeded or not.
void TfrmBillPOS::Park() {
    PosResult r;
    try {
        r = m_counter->park();
    } catch (const DbError&) {
        r = PosResult::refused(QStringLiteral("保存出现错误!"));
    }
    if (!r.message.isEmpty()) ShowInfo(r.message);
    showTicket();
    FocusFirst();
}

void TfrmBillPOS::Fetch() {
    // A ticket with lines must be finished or parked before another one can be fetched.
    if (!m_counter->ticket().lines.isEmpty()) {
        ShowInfo(QStringLiteral("当前交易未完成!"));
        FocusFirst();
        return;
    }
    try {
        // The picker lists the counter's parked tickets and returns the chosen number; an empty
        // number fetches nothing.
        const QString no = SelectParkedTicket(m_counter->parkedTickets(), m_counter->decimals(), this);
        if (!no.isEmpty()) {
            const PosResult r = m_counter->fetch(no);
            if (!r.ok) ShowInfo(r.message);
        }
    } catch (const DbError&) {
        ShowInfo(QStringLiteral("数据库操作出现错误！"));
    }
    showTicket();
    FocusFirst();
}

void TfrmBillPOS::LockCounter() {
    // The lock covers the whole screen; the counter stays open beneath it.
    LockScreen(m_session);
    FocusFirst();
}

void TfrmBillPOS::CancelTicket() {
    m_counter->cancel();
    showTicket();
    FocusFirst();
}

// Only a successful login changes anything: the counter is told of the new cashier, userChanged
// runs, and the redraw shows the new name.
void TfrmBillPOS::ChangeCashier() {
    if (runLogin(this)) {
        m_counter->cashierChanged();
        userChanged();
        showTicket();
        // The counter stays open, but takes no money for a user without the right.
        if (!m_session.hasRight(QStringLiteral("前台零售"))) ShowInfo(QStringLiteral("无此项目操作权限！"));
    }
    FocusFirst();
}

void TfrmBillPOS::OpenDrawer() {
    // The counter stays open after F10; the drawer only for a cashier with the right.
    if (!m_session.hasRight(QStringLiteral("前台零售"))) {
        ShowInfo(QStringLiteral("无此项目操作权限！"));
    } else {
        const DrawerResult r = openCashDrawer(m_session);
        // A missing drawer points the cashier to the F12 setup and a failed one shows the problem
        // text; any other outcome shows nothing.
        if (r.outcome == DrawerOutcome::NoDrawer)
            ShowInfo(QStringLiteral("本工作站没有设置钱箱，请在小票设置（F12）中设置！"));
        else if (r.outcome == DrawerOutcome::Failed)
            ShowInfo(QStringLiteral("钱箱打不开：") + r.problem);
    }
    FocusFirst();
}

// Prints the ticket now on screen, not the last paid one; after a payment runEnter does the
// printing.
void TfrmBillPOS::PrintTicket() {
    printTicket(m_session, m_counter->ticket());
    FocusFirst();
}

void TfrmBillPOS::ShowHelp() {
    showHelpTopic(QStringLiteral("销售管理\\前台零售.html"));
}

// Commits the warehouse box. It runs from editingFinished and again from Enter in eventFilter, so
// an unchanged name that already has an id returns at once.
void TfrmBillPOS::warehouseEntered() {
    const QString text = m_edtCK->text().trimmed();
    if (text == m_counter->ticket().warehouseName && m_counter->ticket().warehouseID != 0) return;
    // An emptied box resets the warehouse to id 0, which headerMissing and FocusFirst then treat
    // as missing.
    if (text.isEmpty()) {
        m_counter->setWarehouse(0, QString());
        SetInputMode(m_counter->mode());
        return;
    }
    // The counter looks the typed text up; on success the box shows the counter's name for it,
    // which may differ from what was typed.
    const PosResult r = m_counter->setWarehouse(text);
    if (!r.ok) {
        // Emptied first: the message box takes the focus, and the box is checked again then.
        m_edtCK->clear();
        SetInputMode(m_counter->mode());
        ShowInfo(r.message);
        // Focus stays in the emptied box until a valid warehouse is given or the cashier moves on.
        m_edtCK->setFocus();
        return;
    }
    m_edtCK->setText(m_counter->ticket().warehouseName);
    SetInputMode(m_counter->mode());
    FocusFirst();
}

void TfrmBillPOS::accountEntered() {
    const QString text = m_edtZH->text().trimmed();
    // Same early return as for the warehouse: an unchanged name that already has an id is not
    // looked up again.
    if (text == m_counter->ticket().accountName && m_counter->ticket().accountID != 0) return;
    if (text.isEmpty()) {
        m_counter->setAccount(0, QString());
        SetInputMode(m_counter->mode());
        return;
    }
    const PosResult r = m_counter->setAccount(text);
    if (!r.ok) {
        // Emptied first: the message box takes the focus, and the box is checked again then.
        m_edtZH->clear();
        SetInputMode(m_counter->mode());
        ShowInfo(r.message);
        m_edtZH->setFocus();
        return;
    }
    m_edtZH->setText(m_counter->ticket().accountName);
    // keepAccount runs only after a successful account choice, here and in pickAccount; the
    // warehouse has no such step.
    m_counter->keepAccount();
    SetInputMode(m_counter->mode());
    FocusFirst();
}

// A picker choice skips the text lookup: the counter gets the id and name directly and the box
// shows the name; if the picker returns nothing, nothing changes.
void TfrmBillPOS::pickWarehouse() {
    if (const auto f = pickReference(m_session, FieldKind::Warehouse, this)) {
        m_counter->setWarehouse(f->id, f->name);
        m_edtCK->setText(f->name);
        SetInputMode(m_counter->mode());
    }
    FocusFirst();
}

void TfrmBillPOS::pickAccount() {
    if (const auto f = pickReference(m_session, FieldKind::Account, this)) {
        m_counter->setAccount(f->id, f->name);
        m_edtZH->setText(f->name);
        m_counter->keepAccount();
        SetInputMode(m_counter->mode());
    }
    FocusFirst();
}

// Maps one key to its action and returns false only for keys it does not handle, so eventFilter
// passes those on. Action keys return at once; mode keys break out to the shared ending below.
bool TfrmBillPOS::handleKey(int key) {
    switch (key) {
        case Qt::Key_F1:
            ShowHelp();
            return true;
        case Qt::Key_F2:
            GiveAway();
            return true;
        case Qt::Key_F3:
            DeleteLine();
            return true;
        case Qt::Key_F4:
            Park();
            return true;
        case Qt::Key_F5:
            Fetch();
            return true;
        case Qt::Key_F6:
            SetInputMode(InputMode::LineDiscount);
            break;
        case Qt::Key_F7:
            SetInputMode(InputMode::TicketDiscount);
            break;
        case Qt::Key_F8:
            LockCounter();
            return true;
        case Qt::Key_F9:
            CancelTicket();
            return true;
        case Qt::Key_F10:
            ChangeCashier();
            return true;
        case Qt::Key_F11:
            SetInputMode(InputMode::RoundOff);
            break;
        case Qt::Key_Home:
            SetInputMode(InputMode::Payment);
            break;
        case Qt::Key_Left:
            SetInputMode(InputMode::Quantity);
            break;
        case Qt::Key_Right:
            SetInputMode(InputMode::Code);
            break;
        // The current index plus or minus one is passed to the counter, and the row shown is
        // whatever current line the counter then reports.
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (!m_counter->ticket().lines.isEmpty()) {
                m_counter->setCurrentLine(m_counter->currentLine() + (key == Qt::Key_Up ? -1 : 1));
                m_dbgrd1->selectRow(m_counter->currentLine());
            }
            return true;
        case Qt::Key_End:
            PrintTicket();
            return true;
        case Qt::Key_Insert:
            OpenDrawer();
            return true;
        // The setup dialog is modal; focus is restored when it closes.
        case Qt::Key_F12: {
            TfrmPosSetup setup(m_session, this);
            setup.exec();
            FocusFirst();
            return true;
        }
        case Qt::Key_Escape:
            // Esc goes through reject, which parks an unsaved ticket before closing.
            reject();
            return true;
        default:
            return false;
    }
    // Shared ending of the mode keys: whatever was typed under the old mode is dropped.
    m_edtCodeBar->clear();
    FocusFirst();
    return true;
}

bool TfrmBillPOS::eventFilter(QObject* o, QEvent* e) {
    // Non-key events go to the base filter unchanged.
    if (e->type() != QEvent::KeyPress) return TfrmBase::eventFilter(o, e);
    auto* w = qobject_cast<QWidget*>(o);
    if (w && w->window() != this) return false;  // the change window, a picker, the lock
    auto* ke = static_cast<QKeyEvent*>(e);
    const int key = ke->key();
    // The two header boxes and the two type buttons are the four widgets where the arrows, Home
    // and End keep their usual meaning.
    const bool inHeaderBox = o == m_edtCK || o == m_edtZH || o == m_rbSale || o == m_rbReturn;
    // The arrows move the cursor in the header boxes and choose the ticket
    // type on its buttons; everywhere else they are the counter's.
    const bool arrow =
        key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    const bool home = key == Qt::Key_Home || key == Qt::Key_End;
    // Every other key goes to handleKey first, so the F-keys work in any box: Left in the input
    // box switches to quantity mode, while Left in the warehouse box moves the cursor.
    if (!(inHeaderBox && (arrow || home)) && handleKey(key)) return true;
    if (o == m_edtCodeBar) {
        // Enter in the input box is the keyboard's only way into runEnter.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            runEnter();
            return true;
        }
    }
    if (inHeaderBox && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        // editingFinished checks the box; Enter then goes back to the input box.
        if (o == m_edtCK) warehouseEntered();
        if (o == m_edtZH) accountEntered();
        if (o == m_rbSale || o == m_rbReturn) FocusFirst();
        // Once both header ids are set, Enter in any header box returns to the input box.
        if (m_counter->ticket().warehouseID != 0 && m_counter->ticket().accountID != 0) FocusFirst();
        return true;
    }
    // Everything else, such as ordinary typing, reaches the widget.
    return false;
}

// Closing with an unsaved ticket parks it first; the window closes only when nothing is unsaved or
// the park succeeds.
void TfrmBillPOS::reject() {
    if (m_counter->unsaved()) {
        PosResult r;
        try {
            r = m_counter->park();
        } catch (const DbError&) {
            r = PosResult::refused(QStringLiteral("保存出现错误!"));
        }
        if (!r.ok) {
            // Stays open: the cashier decides (F9 discards, F4 parks).
            if (!r.message.isEmpty()) ShowInfo(r.message);
            showTicket();
            FocusFirst();
            return;
        }
    }
    TfrmBase::reject();
}

// The mode and number are ignored: the counter always opens on a new or recovered ticket.
void ShowBillPOS(Session& session, BillMode mode, const QString& billNo, QWidget* parent) {
    Q_UNUSED(mode);
    Q_UNUSED(billNo);
    // Without a parent, the active window is used, so the modal counter opens over the window that
    // launched it.
    TfrmBillPOS w(session, parent ? parent : QApplication::activeWindow());
    // Maximised as it opens: shown before exec() it would not be modal.
    w.setWindowState(w.windowState() | Qt::WindowMaximized);
    w.exec();
}

// Registers actPOS; a database error thrown while the counter opens or runs is shown as a message
// and does not propagate out of the action.
void registerPosActions() {
    registerAction(QStringLiteral("actPOS"), [](Session& s) {
        try {
            ShowBillPOS(s);
        } catch (const DbError&) {
            ShowInfo(QStringLiteral("数据库操作出现错误！"));
        }
    });
}

}  // namespace lanyi
