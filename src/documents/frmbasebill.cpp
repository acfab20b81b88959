/*
 * Builds the modal entry window for documents of any registered type: a header panel made from the
 * type's field list, a read-only grid of lines over the document, a totals row and a button bar.
 * The window holds its document in an optional. showHeader and readHeader move values between the
 * controls and that document; showLines resets the line model and reapplies widths and the column
 * layout; RecalcTotal refreshes the total box and the totals row. SetMode loads or clears the
 * document and enables the controls, and it must run through start or startWith before exec. The
 * openers at the end check the type's right to change, build a registered or the base window, run
 * it modally and return its bill number.
 */
#include "documents/frmbasebill.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QProgressBar>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QVBoxLayout>
#include <memory>

#include "data/database.h"
#include "data/messages.h"
#include "data/session.h"
#include "documents/billprint.h"
#include "documents/clerkdefaults.h"
#include "documents/frmeditinvoke.h"
#include "framework/gridlayout.h"
#include "framework/gui_common.h"
#include "framework/gui_gridsetup.h"
#include "framework/gui_gridtotals.h"
#include "framework/gui_host.h"
#include "framework/gui_lookupbox.h"
#include "masterdata/gui_billpickers.h"
#include "masterdata/gui_productblock.h"
#include "printing/frmprint.h"

namespace lanyi {

// ---- Lines ------------------------------------------------------------------

namespace {

// The fixed line columns, in this order; fields() appends the type's own line columns after them,
// and data() treats every column index at or past this list's size as one of those.
const QStringList kLineFields{"序号", "货品编号", "货品名称", "单位", "数量", "单价", "金额", "备注"};

// From this many lines on, long work shows a progress bar.
constexpr int kLargeDocumentLines = 1000;

}  // namespace

// The model keeps only a pointer and owns nothing; the reset makes every view ask again for rows,
// columns and headers, so the column count follows the new type's line columns.
void BillLineModel::setDocument(const Document* doc) {
    beginResetModel();
    m_doc = doc;
    endResetModel();
}

// An empty reset for lines changed in place (by the line editor), so added or removed rows and new
// values appear without changing the document.
void BillLineModel::refresh() {
    beginResetModel();
    endResetModel();
}

// Built anew on every call, so columnCount, data and headerData always agree on the order.
// Example: a type with two line columns gives ten fields, and those two are at indices 8 and 9.
QStringList BillLineModel::fields() const {
    QStringList f = kLineFields;
    if (m_doc) {
        for (const LineColumn& c : m_doc->type().lineColumns) f << c.column;
    }
    return f;
}

int BillLineModel::rowCount(const QModelIndex& parent) const {
    // A flat table: no children under a valid parent, and zero rows while no document is set.
    return parent.isValid() || !m_doc ? 0 : int(m_doc->lines.size());
}

int BillLineModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(fields().size());
}

QVariant BillLineModel::data(const QModelIndex& index, int role) const {
    // The row check keeps a view from reading past the lines if it asks before the next reset.
    if (!m_doc || !index.isValid() || index.row() >= m_doc->lines.size()) return {};
    const DocumentLine& l = m_doc->lines[index.row()];
    const QString f = fields().value(index.column());
    // Quantity, price, amount and every type column count as figures and are right-aligned; all
    // other columns are left-aligned.
    const bool figure = f == QStringLiteral("数量") || f == QStringLiteral("单价") ||
                        f == QStringLiteral("金额") || index.column() >= kLineFields.size();
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(Qt::AlignVCenter | (figure ? Qt::AlignRight : Qt::AlignLeft));
    }
    if (role != Qt::DisplayRole) return {};
    // The line number is the row plus one and is not stored, so deleting a line renumbers those
    // below it.
    if (f == QStringLiteral("序号")) return index.row() + 1;
    if (f == QStringLiteral("货品编号")) return l.productNumber;
    if (f == QStringLiteral("货品名称")) return l.productName;
    if (f == QStringLiteral("单位")) return l.unit;
    if (f == QStringLiteral("数量")) return figureText(l.quantity);
    if (f == QStringLiteral("单价")) return figureText(l.price);
    if (f == QStringLiteral("金额")) return figureText(l.amount);
    if (f == QStringLiteral("备注")) return l.memo;
    // A type column's value comes from the line's extra hash by field name; a missing value gives
    // an empty cell rather than a zero.
    const QVariant v = l.extra.value(f);
    return v.isValid() ? QVariant(figureText(v.toDouble())) : QVariant();
}

// Captions are keyed by field name; the change is announced over all columns so the whole header
// repaints.
void BillLineModel::setCaptions(const QHash<QString, QString>& captions) {
    m_captions = captions;
    const int n = columnCount();
    if (n > 0) emit headerDataChanged(Qt::Horizontal, 0, n - 1);
}

QVariant BillLineModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o == Qt::Horizontal && role == Qt::DisplayRole) {
        const QString f = fields().value(section);
        // A field without a caption shows its own name.
        return m_captions.value(f, f);
    }
    return QAbstractTableModel::headerData(section, o, role);
}

// ---- Window -------------------------------------------------------------------

namespace {

// The box of a header field, named as the system's windows name it.
QString controlName(const HeaderField& f, QHash<QString, int>& used) {
    // An explicit control name is used as it stands and is never numbered. Otherwise the name
    // comes from the kind, and the second and later fields with the same base get a count: two
    // warehouse fields become edtCK and edtCK2. The counts in used are shared across the whole
    // header.
    QString base = f.control;
    if (base.isEmpty()) {
        switch (f.kind) {
            case FieldKind::Warehouse:
                base = QStringLiteral("edtCK");
                break;
            case FieldKind::Department:
                base = QStringLiteral("edtDepart");
                break;
            case FieldKind::Partner:
                base = QStringLiteral("edtWLDW");
                break;
            case FieldKind::Employee:
                base = QStringLiteral("edtYWY");
                break;
            case FieldKind::Account:
                base = QStringLiteral("edtZH");
                break;
            case FieldKind::Product:
                base = QStringLiteral("edtProduct");
                break;
            case FieldKind::Text:
                // The same test as in buildHeader: a text field with offered texts or fixed
                // choices is built as a combo box, so it takes the combo name.
                base = (f.offered || !f.choices.isEmpty()) ? QStringLiteral("cbbType")
                                                           : QStringLiteral("edtText");
                break;
            case FieldKind::Number:
                base = QStringLiteral("edtValue");
                break;
        }
        const int n = ++used[base];
        if (n > 1) base += QString::number(n);
    }
    return base;
}

// Every kind but Text and Number is a reference, built as a lookup box that resolves to an id.
bool isReference(FieldKind k) {
    return k != FieldKind::Text && k != FieldKind::Number;
}

}  // namespace

// The construction order matters: wireButtons needs every button built, and setEntryOrder needs
// the date, the header controls and the memo. No document is loaded here and no mode is set;
// start() or startWith() does that.
TfrmBaseBill::TfrmBaseBill(Session& session, const DocumentType& type, BillMode mode, const QString& billNo,
                           QWidget* parent)
    : TfrmBase(parent),
      BillNo(billNo),
      BillTitle(type.caption),
      m_session(session),
      m_type(type),
      m_service(session),
      m_startMode(mode) {
    // A type without its own window name gets the shared name.
    setObjectName(type.windowName.isEmpty() ? QStringLiteral("frmBaseBill") : type.windowName);
    setWindowTitle(type.caption);
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMaximizeButtonHint);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(6, 6, 6, 6);
    v->setSpacing(4);

    buildTitleStrip(v);
    m_Panel3 = new QFrame(this);
    m_Panel3->setObjectName(QStringLiteral("Panel3"));
    m_Panel3->setFrameShape(QFrame::StyledPanel);
    v->addWidget(m_Panel3);
    buildHeader();
    buildGrid(v);
    buildButtonBar(v);
    wireButtons();
    setEntryOrder(v);
}

TfrmBaseBill::~TfrmBaseBill() = default;

// The title strip: the line tools, the title and the approval mark.
void TfrmBaseBill::buildTitleStrip(QVBoxLayout* v) {
    m_Panel2 = new QFrame(this);
    m_Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* p2 = new QHBoxLayout(m_Panel2);
    p2->setContentsMargins(0, 0, 0, 0);
    // The line tools take no focus, so Enter and Tab pass over them.
    auto tool = [this](const QString& name, const QString& text, const QString& hint) {
        auto* b = new QToolButton(m_Panel2);
        b->setObjectName(name);
        b->setText(text);
        b->setToolTip(hint);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    m_BtnaddItem =
        tool(QStringLiteral("BtnaddItem"), QStringLiteral("增加"), QStringLiteral("增加货品（Ins）"));
    m_BtneditItem =
        tool(QStringLiteral("BtneditItem"), QStringLiteral("修改"), QStringLiteral("修改货品（Enter）"));
    m_BtndelItem =
        tool(QStringLiteral("BtndelItem"), QStringLiteral("删除"), QStringLiteral("删除货品（Del）"));
    m_SpeedButton4 =
        tool(QStringLiteral("SpeedButton4"), QStringLiteral("列"), QStringLiteral("设置显示的列"));
    p2->addWidget(m_BtnaddItem);
    p2->addWidget(m_BtneditItem);
    p2->addWidget(m_BtndelItem);
    p2->addWidget(m_SpeedButton4);
    p2->addStretch();
    m_lblTitle = makeTitlePlate(QString(), m_Panel2);
    m_lblTitle->setObjectName(QStringLiteral("lblTitle"));
    p2->addWidget(m_lblTitle);
    p2->addStretch();
    // The mark starts unapproved; LoadRecord and ApproveOrUnapprove set it from the document.
    m_LBLSH = new QLabel(QStringLiteral("未审核"), m_Panel2);
    m_LBLSH->setObjectName(QStringLiteral("LBLSH"));
    m_LBLSH->setStyleSheet(QStringLiteral("QLabel { color: #c00000; font-weight: bold; }"));
    p2->addWidget(m_LBLSH);
    v->addWidget(m_Panel2);
}

void TfrmBaseBill::buildGrid(QVBoxLayout* v) {
    m_dbgrd1 = new QTableView(this);
    m_dbgrd1->setObjectName(QStringLiteral("dbgrd1"));
    // The model is a child of the grid and is deleted with it.
    m_lines = new BillLineModel(m_dbgrd1);
    m_dbgrd1->setModel(m_lines);
    m_dbgrd1->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_dbgrd1->setSelectionMode(QAbstractItemView::SingleSelection);
    // The lines are never edited in place; every change goes through the line editor dialog.
    m_dbgrd1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_dbgrd1->setAlternatingRowColors(true);
    m_dbgrd1->verticalHeader()->setVisible(false);
    m_dbgrd1->verticalHeader()->setDefaultSectionSize(22);
    m_dbgrd1->horizontalHeader()->setStretchLastSection(true);
    m_dbgrd1->setProperty(KeyNavigator::kKeepEnter, true);
    // Key presses on the grid reach eventFilter below before the grid sees them.
    m_dbgrd1->installEventFilter(this);
    v->addWidget(m_dbgrd1, 1);
    // The totals row under the grid, filled by RecalcTotal.
    grdTotals = new TGridTotals(m_dbgrd1, this);
    v->addWidget(grdTotals);
}

// The button bar, with the place where long work shows its progress.
void TfrmBaseBill::buildButtonBar(QVBoxLayout* v) {
    m_Panel1 = new QFrame(this);
    m_Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* p1 = new QHBoxLayout(m_Panel1);
    p1->setContentsMargins(0, 0, 0, 0);
    auto button = [this, p1](const QString& name, const QString& text) {
        auto* b = new QPushButton(text, m_Panel1);
        b->setObjectName(name);
        b->setMinimumSize(80, 26);
        p1->addWidget(b);
        return b;
    };
    // Label and bar stay hidden until runLong shows them for a large document.
    m_lblLong = new QLabel(m_Panel1);
    m_lblLong->setObjectName(QStringLiteral("lblLong"));
    m_lblLong->hide();
    m_pbLong = new QProgressBar(m_Panel1);
    m_pbLong->setObjectName(QStringLiteral("pbLong"));
    m_pbLong->setTextVisible(false);
    m_pbLong->setFixedWidth(160);
    m_pbLong->hide();
    p1->addWidget(m_lblLong);
    p1->addWidget(m_pbLong);
    p1->addStretch();
    m_btnSave = button(QStringLiteral("btnSave"), QStringLiteral("保存(&S)"));
    m_btnSH = button(QStringLiteral("btnSH"), QStringLiteral("审核(&C)"));
    m_btnDelete = button(QStringLiteral("btnDelete"), QStringLiteral("删除(&D)"));
    m_btnPrint = button(QStringLiteral("btnPrint"), QStringLiteral("打印(&P)"));
    m_btnHelp = button(QStringLiteral("btnHelp"), QStringLiteral("帮助(&H)"));
    m_btnCancel = button(QStringLiteral("btnCancel"), QStringLiteral("退出(&X)"));
    v->addWidget(m_Panel1);
}

void TfrmBaseBill::wireButtons() {
    // SaveBill returns whether it saved; the button has no use for that, so a lambda drops it.
    connect(m_btnSave, &QPushButton::clicked, this, [this] { SaveBill(); });
    connect(m_btnSH, &QPushButton::clicked, this, &TfrmBaseBill::ApproveOrUnapprove);
    connect(m_btnDelete, &QPushButton::clicked, this, &TfrmBaseBill::DeleteBill);
    connect(m_btnPrint, &QPushButton::clicked, this, &TfrmBaseBill::PrintBill);
    connect(m_btnHelp, &QPushButton::clicked, this, &TfrmBaseBill::ShowHelp);
    // Cancel goes through the overridden reject, which asks before discarding entries.
    connect(m_btnCancel, &QPushButton::clicked, this, &TfrmBaseBill::reject);
    connect(m_BtnaddItem, &QToolButton::clicked, this, &TfrmBaseBill::AddLine);
    connect(m_BtneditItem, &QToolButton::clicked, this, [this] { EditLine(true); });
    connect(m_BtndelItem, &QToolButton::clicked, this, &TfrmBaseBill::DeleteLine);
    connect(m_SpeedButton4, &QToolButton::clicked, this, &TfrmBaseBill::SetupGridColumns);
    // A double-click edits only outside View; EditLine checks the mode itself as well.
    connect(m_dbgrd1, &QTableView::doubleClicked, this, [this] {
        if (Mode != BillMode::View) EditLine(true);
    });
    // Insert works anywhere in the window, but only while the add tool is enabled, so it follows
    // the mode as the button does.
    auto* ins = new QShortcut(QKeySequence(Qt::Key_Insert), this);
    connect(ins, &QShortcut::activated, this, [this] {
        if (m_BtnaddItem->isEnabled()) AddLine();
    });
}

// Enter's way through the window, and the size that fits the type's lines.
void TfrmBaseBill::setEntryOrder(QVBoxLayout* v) {
    // Enter walks the header, the memo, then into the lines.
    QWidget* previous = m_pDate;
    // The walk starts at the date and follows the header fields in the type's order; a lookup box
    // with a focus proxy is entered at that proxy.
    for (const auto& [f, w] : m_fieldControls) {
        QWidget* target = w->focusProxy() ? w->focusProxy() : w;
        setTabOrder(previous, target);
        previous = target;
    }
    setTabOrder(previous, m_mMemo);
    // Without lines the stretch, put in before the button bar, keeps the header at the top of the
    // window.
    if (headerOnly()) {
        // Nothing but the header: the grid and the line tools have no part.
        m_dbgrd1->hide();
        grdTotals->hide();
        m_BtnaddItem->hide();
        m_BtneditItem->hide();
        m_BtndelItem->hide();
        v->insertStretch(v->indexOf(m_Panel1), 1);
        setTabOrder(m_mMemo, m_btnSave);
        resize(640, 300);
        return;
    }
    setTabOrder(m_mMemo, m_dbgrd1);
    // Width example: three type line columns give 740 + 240 = 980; none or one gives the minimum
    // of 820.
    setTabOrder(m_dbgrd1, m_btnSave);
    // Room for the type's own line columns beside the usual ones.
    resize(std::max(820, 740 + 80 * int(m_type.lineColumns.size())), 560);
}

// Header cells are placed three to a row, each as a label column and a control column, counted by
// slot. After number, date and the type's fields, the cells left in the last row are kept for
// placeInHeader; operator, approver and total take a row of their own and the memo the row after.
void TfrmBaseBill::buildHeader() {
    auto* g = new QGridLayout(m_Panel3);
    g->setContentsMargins(8, 6, 8, 6);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(5);
    int slot = 0;
    auto place = [&](const QString& label, QWidget* w) {
        // Slot to cell: slot 4 gives row 1, label column 2, control column 3.
        const int row = slot / 3, col = (slot % 3) * 2;
        auto* l = new QLabel(label, m_Panel3);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->addWidget(l, row, col);
        g->addWidget(w, row, col + 1);
        ++slot;
    };
    // The bill number is shown but not typed.
    m_edtNO = makeShownBox(m_Panel3, QStringLiteral("edtNO"));
    place(QStringLiteral("单号："), m_edtNO);
    m_pDate = new QDateEdit(m_Panel3);
    m_pDate->setObjectName(QStringLiteral("pDate"));
    m_pDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_pDate->setCalendarPopup(true);
    place(QStringLiteral("日期："), m_pDate);
    // A date change redraws the proposed number in New mode; showHeader blocks this signal when it
    // sets the date.
    connect(m_pDate, &QDateEdit::dateChanged, this, &TfrmBaseBill::dateChanged);

    QHash<QString, int> used;
    for (const HeaderField& f : m_type.fields) {
        const QString name = controlName(f, used);
        QWidget* control = nullptr;
        if (isReference(f.kind)) {
            // The hint drops a trailing full-width colon from the label; the button's name is btn
            // plus the control name from its fourth character on, so edtCK gets btnCK.
            const QString hint = f.label.endsWith(QStringLiteral("：")) ? f.label.chopped(1) : f.label;
            auto* box = new TLookupBox(m_Panel3, name, QStringLiteral("btn") + name.mid(3),
                                       QStringLiteral("选择") + hint);
            // The kind is copied into both lambdas. The finder resolves typed text and the picker
            // opens a chooser; when the guarded call fails, hit stays empty and the box gets
            // nothing.
            const FieldKind kind = f.kind;
            box->setFinder([this, kind](const QString& text) {
                std::optional<Found> hit;
                runGuarded([&] { hit = findReference(m_session.db(), kind, text); });
                return hit;
            });
            box->setPicker([this, kind] {
                std::optional<Found> hit;
                runGuarded([&] { hit = pickReference(m_session, kind, this); });
                return hit;
            });
            box->setNotFoundMessage(notFoundMessage(f.kind));
            // Text that finds nothing clears the box instead of being kept.
            box->setClearWhenNotFound(true);
            box->setF4Picks(true);
            control = box;
        } else if (f.kind == FieldKind::Text && (f.offered || !f.choices.isEmpty())) {
            auto* c = new QComboBox(m_Panel3);
            c->setObjectName(name);
            // Offered texts are a proposal (any text may be typed); fixed choices are not.
            c->setEditable(f.choices.isEmpty());
            c->setInsertPolicy(QComboBox::NoInsert);
            QStringList items = f.choices;
            // Offered texts are read from the database and replace the fixed choices; if the read
            // fails, the fixed choices remain.
            if (f.offered) runGuarded([&] { items = f.offered(m_session.db()); });
            c->addItems(items);
            // No item is chosen at first; showHeader picks the document's text.
            c->setCurrentIndex(-1);
            control = c;
        } else {
            auto* e = new QLineEdit(m_Panel3);
            e->setObjectName(name);
            if (f.kind == FieldKind::Number) {
                // The pattern also lets partial input such as a lone minus or dot through;
                // readHeader keeps such input as text.
                e->setValidator(new QRegularExpressionValidator(
                    QRegularExpression(QStringLiteral("-?[0-9]*\\.?[0-9]*")), e));
            }
            control = e;
        }
        control->setMinimumWidth(150);
        place(f.label, control);
        // Controls are listed in field order; fieldControl, showHeader, readHeader, SetMode and
        // setEntryOrder all walk this list.
        m_fieldControls << qMakePair(&f, control);
    }
    // The cells left free in the last row of fields take what a window adds.
    for (int free = slot; free % 3 != 0; ++free) m_freeSlots << free;
    // The figures the window shows but nobody types.
    m_edtOper = makeShownBox(m_Panel3, QStringLiteral("edtOper"));
    m_edtChecker = makeShownBox(m_Panel3, QStringLiteral("edtChecker"));
    m_edtZJE = makeShownBox(m_Panel3, QStringLiteral("edtZJE"));
    m_edtZJE->setAlignment(Qt::AlignRight);
    // Rounds slot up to the next multiple of three. Example: number, date and three fields use
    // slots 0 to 4, slot 5 is left free, and (5 + 2) / 3 * 3 = 6 starts row 2; a slot already at 6
    // stays 6.
    slot = (slot + 2) / 3 * 3;  // a row of their own
    place(QStringLiteral("操作员："), m_edtOper);
    place(QStringLiteral("审核人："), m_edtChecker);
    // Without a total the box is hidden but still exists, since RecalcTotal writes to it in every
    // case.
    if (m_type.hasTotal) {
        place(QStringLiteral("总金额："), m_edtZJE);
    } else {
        m_edtZJE->hide();
    }
    // The memo gets the next row of its own and spans all five columns after its label.
    slot = (slot + 2) / 3 * 3;
    m_mMemo = new QLineEdit(m_Panel3);
    m_mMemo->setObjectName(QStringLiteral("mMemo"));
    auto* memoLabel = new QLabel(QStringLiteral("备注："), m_Panel3);
    memoLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    g->addWidget(memoLabel, slot / 3, 0);
    g->addWidget(m_mMemo, slot / 3, 1, 1, 5);
    // Only the control columns stretch, so labels keep their width.
    for (int c : {1, 3, 5}) g->setColumnStretch(c, 1);
}

// Free cells left in the last row of fields are used first, in order; once they are used up, each
// control starts a new row at the bottom, below the memo, in the first label and control columns.
void TfrmBaseBill::placeInHeader(const QString& label, QWidget* control) {
    auto* g = static_cast<QGridLayout*>(m_Panel3->layout());
    int row = 0, col = 0;
    if (!m_freeSlots.isEmpty()) {
        const int slot = m_freeSlots.takeFirst();
        row = slot / 3;
        col = (slot % 3) * 2;
    } else {
        row = g->rowCount();
    }
    auto* l = new QLabel(label, m_Panel3);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    g->addWidget(l, row, col);
    g->addWidget(control, row, col + 1);
}

// Null when no field has this column or when its control is of another kind; the same holds for
// choiceBox and textBox.
TLookupBox* TfrmBaseBill::lookup(const QString& column) const {
    return qobject_cast<TLookupBox*>(fieldControl(column));
}

QComboBox* TfrmBaseBill::choiceBox(const QString& column) const {
    return qobject_cast<QComboBox*>(fieldControl(column));
}

QLineEdit* TfrmBaseBill::textBox(const QString& column) const {
    return qobject_cast<QLineEdit*>(fieldControl(column));
}

// A linear search by column name; the first field with that column wins.
QWidget* TfrmBaseBill::fieldControl(const QString& column) const {
    for (const auto& [f, w] : m_fieldControls) {
        if (f->column == column) return w;
    }
    return nullptr;
}

// Must run before exec. The snapshot is taken after SetMode has filled the controls, so reject can
// tell whether anything was typed since.
void TfrmBaseBill::start() {
    SetMode(m_startMode);
    FocusFirst();
    markUntouched();
}

// Combo boxes count by index; an editable combo's typed text is caught through its inner line
// edit. Fields are joined by the unit separator, so texts cannot run into each other and match by
// accident.
QString TfrmBaseBill::entryText() const {
    // Everything a clerk can type or choose, as text: boxes (those inside
    // combo and date boxes included), choice lists, check boxes, the lines.
    QStringList parts;
    const auto edits = findChildren<QLineEdit*>();
    for (const QLineEdit* e : edits) parts << e->text();
    const auto combos = findChildren<QComboBox*>();
    for (const QComboBox* c : combos) parts << QString::number(c->currentIndex());
    const auto buttons = findChildren<QAbstractButton*>();
    for (const QAbstractButton* b : buttons) {
        if (b->isCheckable()) parts << (b->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    }
    parts << QString::number(m_doc ? m_doc->lines.size() : 0);
    return parts.join(QChar(0x1f));
}

void TfrmBaseBill::markUntouched() {
    // Only a new document gets a snapshot; reject compares it in New mode only.
    m_untouchedText = Mode == BillMode::New ? entryText() : QString();
}

// start() makes a fresh new document, and the draft then replaces it. The snapshot was taken
// before the draft was shown, so a draft that differs from a blank document asks before closing.
void TfrmBaseBill::startWith(const Document& draft) {
    start();
    m_doc = draft;
    BillNo = m_doc->billNo;
    showHeader();
    showLines();
    RecalcTotal();
}

// Setting the mode the window already has does nothing, so reloading the same mode needs
// LoadRecord directly. The date is open only in New and Edit, approval only in View and printing
// everywhere but New; deletion needs a saved, unapproved document.
void TfrmBaseBill::SetMode(BillMode mode) {
    if (mode == Mode) return;
    Mode = mode;
    const bool entering = mode != BillMode::View;
    if (mode == BillMode::New) {
        ClearForNew();
        m_lblTitle->setText(QStringLiteral("新增") + BillTitle);
    } else {
        LoadRecord();
        m_lblTitle->setText((mode == BillMode::Edit ? QStringLiteral("修改") : QStringLiteral("审核")) +
                            BillTitle);
    }
    m_pDate->setEnabled(mode == BillMode::New || mode == BillMode::Edit);
    // The title strip stays readable; its line tools follow the mode.
    m_BtnaddItem->setEnabled(entering);
    m_BtneditItem->setEnabled(entering);
    m_BtndelItem->setEnabled(entering);
    for (const auto& [f, w] : m_fieldControls) w->setEnabled(entering);
    m_mMemo->setEnabled(entering);
    m_btnSave->setEnabled(entering);
    m_btnSH->setEnabled(mode == BillMode::View);
    m_btnPrint->setEnabled(mode != BillMode::New);
    // Read after LoadRecord or ClearForNew, so the button text follows the document just shown.
    const bool approved = m_doc && m_doc->approved;
    m_btnSH->setText(approved ? QStringLiteral("取消审核&C") : QStringLiteral("审核&C"));
    m_btnDelete->setEnabled(mode != BillMode::New && m_doc && m_doc->headerID != 0 && !approved);
    markUntouched();
}

// The previous document is moved out first. When the service cannot create a document, a bare
// document of the type is used. With a previous document every header field's value and name and
// the memo carry over; with none, the user's remembered choices are proposed.
void TfrmBaseBill::ClearForNew() {
    // Warehouse, department, partner, type and memo stay for the next document.
    std::optional<Document> previous = std::move(m_doc);
    bool made = runGuarded([&] { m_doc = m_service.create(m_type); });
    if (!made) m_doc.emplace(m_type);
    if (previous) {
        for (const HeaderField& f : m_type.fields) {
            m_doc->set(f.column, previous->value(f.column), previous->name(f.column));
        }
        m_doc->memo = previous->memo;
    } else {
        runGuarded([&] { proposeRememberedChoices(m_session.db(), m_session.user().UserID, *m_doc); });
    }
    // The number of the new document, which dateChanged may redraw later.
    BillNo = m_doc->billNo;
    showHeader();
    showLines();
}

// Loading runs under runLong. A missing document shows a message and keeps the one already held,
// or makes an empty one, so later code can always dereference m_doc.
void TfrmBaseBill::LoadRecord() {
    std::optional<Document> loaded;
    runLong(QStringLiteral("正在读取单据……"),
            [&] { runGuarded([&] { loaded = m_service.load(m_type, BillNo); }); });
    if (!loaded) {
        ShowInfo(QStringLiteral("单据不存在！"));
        if (!m_doc) m_doc.emplace(m_type);
    } else {
        m_doc = std::move(loaded);
    }
    m_LBLSH->setText(m_doc->approved ? QStringLiteral("已审核") : QStringLiteral("未审核"));
    showHeader();
    showLines();
}

// The date is enabled only in New and Edit, so View starts in the grid.
void TfrmBaseBill::FocusFirst() {
    if (m_pDate->isEnabled()) {
        m_pDate->setFocus();
    } else {
        m_dbgrd1->setFocus();
    }
}

// Needs a document; every caller has made or loaded one first.
void TfrmBaseBill::showHeader() {
    const Document& d = *m_doc;
    m_edtNO->setText(d.billNo);
    {
        // The blocker keeps a shown date from drawing a new number through dateChanged; a document
        // without a valid date shows today.
        const QSignalBlocker block(m_pDate);
        m_pDate->setDate(d.date.isValid() ? d.date : QDate::currentDate());
    }
    m_edtOper->setText(d.operatorName);
    m_edtChecker->setText(d.approver);
    m_mMemo->setText(d.memo);
    for (const auto& [f, w] : m_fieldControls) {
        if (auto* box = qobject_cast<TLookupBox*>(w)) {
            const int id = d.id(f->column);
            // A lookup box without a positive id shows no name.
            box->setChoice(id, id > 0 ? d.name(f->column) : QString());
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            const QString t = d.text(f->column);
            // A text not in the list gives index -1, that is no choice, but an editable combo
            // still shows the text.
            c->setCurrentIndex(c->findText(t));
            if (c->isEditable()) c->setEditText(t);
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // A number field shows its value through figureText; a value stored as text (or any
            // other field) shows its text as it is.
            e->setText(f->kind == FieldKind::Number && d.value(f->column).isValid()
                           ? figureText(d.value(f->column).toDouble())
                           : d.text(f->column));
        }
    }
}

// Returns false only when a lookup box holds typed text that lookUp cannot resolve; date, memo and
// the fields before that box are written already. Callers stop at false.
bool TfrmBaseBill::readHeader() {
    Document& d = *m_doc;
    d.date = m_pDate->date();
    d.memo = m_mMemo->text();
    for (const auto& [f, w] : m_fieldControls) {
        if (auto* box = qobject_cast<TLookupBox*>(w)) {
            if (box->pending() && !box->lookUp()) return false;
            // No choice is stored as a null value with an empty name.
            d.set(f->column, box->id() > 0 ? QVariant(int(box->id())) : QVariant(),
                  box->id() > 0 ? box->text() : QString());
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            d.set(f->column, c->currentText().trimmed());
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            if (f->kind == FieldKind::Number) {
                // A text that is no number stays text, and the check refuses it.
                const QString t = e->text().trimmed();
                bool ok = false;
                const double v = t.toDouble(&ok);
                // Examples: "12.5" stores 12.5 as a number, an empty box stores null, and "-"
                // stores the text "-".
                d.set(f->column, t.isEmpty() ? QVariant() : ok ? QVariant(v) : QVariant(t));
            } else {
                d.set(f->column, e->text().trimmed());
            }
        }
    }
    return true;
}

// The current row is taken before the reset, which loses it. Saved or default widths are applied
// only once per window, marked by the widthsApplied property, and never after saveGridWidths has
// run.
void TfrmBaseBill::showLines() {
    const int row = m_dbgrd1->currentIndex().row();
    m_lines->setDocument(&*m_doc);
    if (!headerOnly() && !m_widthsSaved && !property("widthsApplied").toBool()) {
        setProperty("widthsApplied", true);
        std::optional<QList<int>> widths;
        runGuarded([&] {
            // The store is asked for as many widths as the model has columns; when it has none or
            // the read fails, the defaults below are used.
            widths = GridWidthStore(m_session.db(), m_type.detailTable).load(m_lines->columnCount());
        });
        if (widths) {
            for (int i = 0; i < widths->size(); ++i) m_dbgrd1->setColumnWidth(i, widths->at(i));
        } else {
            // Wide enough for their contents, narrow enough that a type's own
            // columns (帐面数量, 帐面金额 …) fit beside them.
            const QStringList f = m_lines->fields();
            for (int i = 0; i < f.size(); ++i) {
                const QString& c = f[i];
                m_dbgrd1->setColumnWidth(i, c == QStringLiteral("序号")       ? 40
                                            : c == QStringLiteral("货品编号") ? 90
                                            : c == QStringLiteral("货品名称") ? 160
                                            : c == QStringLiteral("单位")     ? 50
                                            : c == QStringLiteral("备注")     ? 100
                                                                              : 80);
            }
        }
    }
    // A reset of the lines shows every column again: hide what is hidden once more.
    if (!headerOnly()) applyColumnLayout();
    const int rows = m_lines->rowCount();
    // Keeps the selection in range: deleting the last of five lines moves row 4 to row 3, and no
    // current row (-1) becomes row 0.
    if (rows > 0) m_dbgrd1->setCurrentIndex(m_lines->index(std::clamp(row, 0, rows - 1), 0));
    RecalcTotal();
}

// The session parameters are read under guard; when that fails, default parameters serve. The
// total box is set before the return, so header-only types still show a total.
void TfrmBaseBill::RecalcTotal() {
    Parameters p;
    runGuarded([&] { p = m_session.parameters(); });
    Total = m_doc ? m_doc->total(p) : 0;
    m_edtZJE->setText(figureText(Total));
    if (headerOnly() || !m_doc) return;
    // The 合计 row: quantities and amounts of every line (a price is not added up).
    const QStringList fields = m_lines->fields();
    grdTotals->showTotals([&](int c) -> QString {
        const QString f = fields.value(c);
        // A column is summed only when isTotalledField accepts it and its name contains 数量 or 金额,
        // so 单价 never is, while type columns such as 帐面数量 are summed from each line's extra
        // values.
        if (!isTotalledField(f) ||
            !(f.contains(QStringLiteral("数量")) || f.contains(QStringLiteral("金额"))))
            return {};
        double sum = 0;
        for (const DocumentLine& l : m_doc->lines) {
            sum += f == QStringLiteral("数量")   ? l.quantity
                   : f == QStringLiteral("金额") ? l.amount
                                                 : l.extra.value(f).toDouble();
        }
        // The sum is rounded as the parameters say before it is shown.
        return figureText(p.round(sum));
    });
}

// Only a new document's number follows the date; a loaded document keeps its number.
void TfrmBaseBill::dateChanged() {
    if (Mode != BillMode::New || !m_doc) return;
    // The number shown follows the date; saving draws it again.
    runGuarded([&] { m_doc->billNo = m_service.proposeNumber(m_type, m_pDate->date()); });
    BillNo = m_doc->billNo;
    m_edtNO->setText(BillNo);
}

// A call made while one is already running runs its work directly, so nested work shares one bar.
// The range 0 to 0 shows a busy bar without steps.
void TfrmBaseBill::runLong(const QString& label, const std::function<void()>& work) {
    // Small documents take no time worth showing.
    const bool large = largeDocuments() || (m_doc && m_doc->lines.size() >= kLargeDocumentLines);
    if (!large || m_longRunning) {
        work();
        return;
    }
    m_longRunning = true;
    // A bar of the window's own: nothing modal comes between the clerk and the window.
    m_lblLong->setText(label);
    m_pbLong->setRange(0, 0);
    m_lblLong->show();
    m_pbLong->show();
    emit longWorkStarted(label);
    // Window and bar are painted before the work holds the event loop.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    work();
    // The bar is set to full before it is hidden.
    m_pbLong->setRange(0, 1);
    m_pbLong->setValue(1);
    m_pbLong->hide();
    m_lblLong->hide();
    m_longRunning = false;
}

// Sends focus where a refusal points: the period date message to the date, a field's own required
// message to that field, the type's no-lines message or 请输入货品 to the grid. Any other message
// leaves focus where it is.
void TfrmBaseBill::focusForMessage(const QString& message) {
    if (message == QStringLiteral("单据日期不在本期间内，请重新输入日期!")) {
        m_pDate->setFocus();
        return;
    }
    for (const auto& [f, w] : m_fieldControls) {
        if (!f->requiredMessage.isEmpty() && f->requiredMessage == message) {
            w->setFocus();
            return;
        }
    }
    if (message == m_type.noLinesMessage || message == QStringLiteral("请输入货品")) m_dbgrd1->setFocus();
}

// Only New and Edit save. A true CheckData stops the save. Whether the document is new is taken
// before the save, since saving gives it a header id.
bool TfrmBaseBill::SaveBill() {
    if (Mode != BillMode::New && Mode != BillMode::Edit) return false;
    if (!readHeader()) return false;
    if (CheckData()) return false;
    const bool wasNew = m_doc->headerID == 0;
    // A refusal or a failed write leaves the document as it was entered.
    Outcome o = Outcome::refused(QStringLiteral("保存出现错误!"));
    runLong(QStringLiteral("正在保存单据……"), [&] { runGuarded([&] { o = m_service.save(*m_doc); }); });
    if (!o.ok) {
        ShowInfo(o.message);
        focusForMessage(o.message);
        return false;
    }
    // The saved number comes from the outcome, since saving may draw a new one.
    BillNo = o.billNo;
    m_edtNO->setText(BillNo);
    // The choices are kept for the next new document of this user; ClearForNew proposes them when
    // it has no previous document.
    rememberDocumentChoices(m_session.db(), m_session.user().UserID, *m_doc);
    if (!wasNew) {
        m_session.log(windowTitle(), QStringLiteral("修改并保存单据"));
        ShowInfo(QStringLiteral("保存成功！"));
        SetMode(BillMode::View);
        return true;
    }
    m_session.log(windowTitle(), QStringLiteral("新增并保存单据"));
    // Yes keeps New mode and starts over through ClearForNew, since SetMode(New) would do nothing;
    // no switches to View, which reloads the saved document by its new number.
    if (AskYesNo(QStringLiteral("保存成功是否继续新增！"))) {
        ClearForNew();
        FocusFirst();
        // The fresh document counts as untouched, so closing it now asks nothing.
        markUntouched();
        return true;
    }
    SetMode(BillMode::View);
    FocusFirst();
    return true;
}

// Approves or unapproves by the state the shown document holds.
void TfrmBaseBill::ApproveOrUnapprove() {
    if (Mode != BillMode::View || !m_doc) return;
    const bool approved = m_doc->approved;
    // The preset refusal covers a guarded call that fails without an outcome.
    Outcome o = Outcome::refused(approved ? QStringLiteral("反审核失败！") : QStringLiteral("审核失败！"));
    runLong(approved ? QStringLiteral("正在反审核单据……") : QStringLiteral("正在审核单据……"), [&] {
        runGuarded(
            [&] { o = approved ? m_service.unapprove(m_type, BillNo) : m_service.approve(m_type, BillNo); });
    });
    if (!o.ok) {
        const QString failed = approved ? QStringLiteral("反审核失败！") : QStringLiteral("审核失败！");
        if (!o.message.isEmpty()) ShowInfo(o.message);
        // The generic failure text follows the outcome's message unless the refusal was a
        // precondition or the message already begins with it.
        if (!o.precondition && !o.message.startsWith(failed)) ShowInfo(failed);
        // Another workstation may have changed it: show what holds now.
        LoadRecord();
        // The mode is still View, so SetMode returns at once; the button text and the delete state
        // are set by hand after the reload.
        SetMode(BillMode::View);
        m_btnSH->setText(m_doc->approved ? QStringLiteral("取消审核&C") : QStringLiteral("审核&C"));
        m_btnDelete->setEnabled(m_doc->headerID != 0 && !m_doc->approved);
        return;
    }
    if (approved) {
        ShowInfo(QStringLiteral("反审核成功！"));
        m_LBLSH->setText(QStringLiteral("未审核"));
        m_btnSH->setText(QStringLiteral("审核&C"));
        // After unapproval the window turns to Edit, which reloads the document and opens the
        // controls.
        SetMode(BillMode::Edit);
        FocusFirst();
        return;
    }
    if (AskYesNo(QStringLiteral("审核成功！是否继续新增单据？"))) {
        // A new document of the same type: the type's right is asked again.
        const Outcome may = m_service.openForChange(m_type);
        if (may.ok) {
            SetMode(BillMode::New);
            FocusFirst();
            return;
        }
        ShowInfo(may.message);
    }
    // Staying in View: the reload shows the approver, and the marks are set by hand since the mode
    // does not change.
    LoadRecord();
    m_LBLSH->setText(QStringLiteral("已审核"));
    m_btnSH->setText(QStringLiteral("取消审核&C"));
    m_btnDelete->setEnabled(false);
}

// Only a saved document can be deleted; the delete button is also disabled for approved documents.
void TfrmBaseBill::DeleteBill() {
    if (Mode == BillMode::New || !m_doc || m_doc->headerID == 0) return;
    if (!AskYesNo(QStringLiteral("确定要删除单据吗？"))) return;
    Outcome o = Outcome::refused(QStringLiteral("单据删除失败！"));
    runGuarded([&] { o = m_service.remove(m_type, BillNo); });
    if (!o.ok) {
        ShowInfo(o.message);
        return;
    }
    ShowInfo(BillNo + QStringLiteral("单据删除完成！"));
    // m_closing makes the overridden reject return at once, so the base reject closes without the
    // cancel question; widths are saved before closing.
    m_closing = true;
    saveGridWidths();
    TfrmBase::reject();
}

// The header is read first so the line editor sees the current choices. A type that names a line
// warehouse field needs that field chosen before any line is added.
void TfrmBaseBill::AddLine() {
    if (Mode == BillMode::View || !m_doc || headerOnly()) return;
    if (!readHeader()) return;
    const QString& wf = m_type.lineWarehouseField;
    if (!wf.isEmpty() && m_doc->id(wf) == 0) {
        ShowInfo(m_type.addLineWarning);
        if (QWidget* w = fieldControl(wf)) w->setFocus();
        return;
    }
    // Row -1: a new line has no row yet.
    runLineEditor(EditMode::Add, -1, true);
}

void TfrmBaseBill::EditLine(bool productChangeable) {
    if (Mode == BillMode::View || !m_doc || m_doc->lines.isEmpty() || headerOnly()) return;
    // With no current row the first line is edited.
    const int row = m_dbgrd1->currentIndex().isValid() ? m_dbgrd1->currentIndex().row() : 0;
    // The price proposal of a changed product follows the warehouse now chosen.
    if (!readHeader()) return;
    runLineEditor(EditMode::Change, row, productChangeable);
}

// The dialog runs modally on the stack; after each change it reports, the grid is refreshed, the
// totals recomputed and the last line selected. m_lineEditor points at the dialog only while it
// runs.
void TfrmBaseBill::runLineEditor(EditMode mode, int row, bool productChangeable) {
    TfrmEditInvoke dialog(this, m_session, *m_doc, mode, row, LineRules{productChangeable, withBookQty()}, [this] {
        const int rows = int(m_doc->lines.size());
        m_lines->refresh();
        RecalcTotal();
        if (rows > 0) m_dbgrd1->setCurrentIndex(m_lines->index(rows - 1, 0));
    });
    m_lineEditor = &dialog;
    dialog.exec();
    m_lineEditor = nullptr;
    // After a change the edited row is selected again, as long as it still exists.
    if (mode == EditMode::Change && row >= 0 && row < m_lines->rowCount())
        m_dbgrd1->setCurrentIndex(m_lines->index(row, 0));
    // The keys come back to this window at once: a window manager may hand
    // the activation to another window when the dialog (or its last
    // question) closes, and the clerk's Alt+S would then go nowhere.
    activateWindow();
    m_dbgrd1->setFocus();
}

// After removal showLines renumbers the lines, keeps the selection in range and recomputes the
// totals.
void TfrmBaseBill::DeleteLine() {
    if (Mode == BillMode::View || !m_doc || m_doc->lines.isEmpty() || headerOnly()) return;
    const int row = m_dbgrd1->currentIndex().isValid() ? m_dbgrd1->currentIndex().row() : 0;
    if (!AskYesNo(QStringLiteral("确定要删除货品吗？"))) return;
    m_doc->lines.removeAt(row);
    showLines();
}

// Printing uses Total as RecalcTotal last computed it.
void TfrmBaseBill::PrintBill() {
    if (Mode == BillMode::New || !m_doc) return;
    const BillPrintData data = billPrintData(m_type, *m_doc, Total);
    runGuarded([&] {
        PrintDataSets(m_session, m_type.printCategory(), data.master, &data.detail, {}, {}, {}, {}, {}, this);
    });
}

void TfrmBaseBill::ShowHelp() {
    showHelpTopic(m_type.helpTopic);
}

// Does nothing for a type without a detail table. The layout is read on first use or on reload and
// kept in m_columnLayout; a failed read keeps what was there. A column shows only when
// mayShowLineField allows it and the layout, if it lists the field, marks it visible.
void TfrmBaseBill::applyColumnLayout(bool reload) {
    if (m_type.detailTable.isEmpty()) return;
    const QStringList names = m_lines->fields();
    if (reload || !m_columnLayout) {
        QList<ListColumn> fields;
        // Every field is offered with its own name as caption and as visible.
        for (const QString& f : names) fields << ListColumn{f, f, true};
        QList<ListColumn> layout;
        if (runGuarded(
                [&] { layout = GridColumnStore(m_session.db(), m_type.detailTable).layoutFor(fields); })) {
            m_columnLayout = layout;
        }
    }
    QHash<QString, QString> captions;
    for (const ListColumn& c : m_columnLayout.value_or(QList<ListColumn>()))
        captions.insert(c.field, c.caption);
    for (int i = 0; i < names.size(); ++i) {
        bool visible = mayShowLineField(names[i]);
        for (const ListColumn& c : m_columnLayout.value_or(QList<ListColumn>())) {
            if (c.field == names[i]) visible = visible && c.visible;
        }
        m_dbgrd1->setColumnHidden(i, !visible);
    }
    m_lines->setCaptions(captions);
}

// The store lives only for the dialog; the reload after the dialog shows what the clerk set.
void TfrmBaseBill::SetupGridColumns() {
    if (m_type.detailTable.isEmpty()) return;
    GridColumnStore store(m_session.db(), m_type.detailTable);
    // The first rows are written before the dialog shows them.
    applyColumnLayout(true);
    TfrmGridSetup dlg(store, this);
    dlg.exec();
    applyColumnLayout(true);
}

// Runs at most once per window, for each model column in order; header-only types have no grid to
// save.
void TfrmBaseBill::saveGridWidths() {
    if (m_widthsSaved || headerOnly()) return;
    m_widthsSaved = true;
    QList<int> widths;
    for (int i = 0; i < m_lines->columnCount(); ++i) widths << m_dbgrd1->columnWidth(i);
    runGuarded([&] { GridWidthStore(m_session.db(), m_type.detailTable).save(widths); });
}

// Closing asks nothing in View or for an untouched new document; otherwise AskBeforeClosing must
// agree. m_closing stops a second round once closing has begun.
void TfrmBaseBill::reject() {
    if (m_closing) return;
    // A new document nobody typed in has nothing to lose.
    const bool untouched = Mode == BillMode::New && entryText() == m_untouchedText;
    if (Mode != BillMode::View && !untouched && !AskBeforeClosing(QStringLiteral("确定要取消编辑吗？")))
        return;
    m_closing = true;
    saveGridWidths();
    TfrmBase::reject();
}

// Only plain or keypad keys on the grid are taken; keys with other modifiers go on untouched. Each
// key handled here is consumed; the rest go to the base filter.
bool TfrmBaseBill::eventFilter(QObject* o, QEvent* e) {
    if (o == m_dbgrd1 && e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        if (ke->modifiers() != Qt::NoModifier && ke->modifiers() != Qt::KeypadModifier) return false;
        switch (ke->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // Into the lines: an empty document starts with a new line.
                if (Mode == BillMode::View) {
                    // In View, Enter moves focus on instead of opening a line.
                    focusNextChild();
                } else if (m_doc && m_doc->lines.isEmpty()) {
                    AddLine();
                } else {
                    EditLine(true);
                }
                return true;
            case Qt::Key_Delete:
                DeleteLine();
                return true;
            case Qt::Key_F2:
                EditLine(true);
                return true;
            default:
                break;
        }
    }
    return TfrmBase::eventFilter(o, e);
}

// ---- Openers ------------------------------------------------------------------

namespace {
// Factories by type name, in a function-local static, so registration works before any window
// exists.
QHash<QString, BillWindowFactory>& billWindows() {
    static QHash<QString, BillWindowFactory> h;
    return h;
}
}  // namespace

// An unknown type name stops the program through qFatal instead of returning.
const DocumentType& billType(const QString& typeName) {
    const DocumentType* t = DocumentTypes::find(typeName);
    if (!t) qFatal("document type not registered: %s", qPrintable(typeName));
    return *t;
}

// An empty factory removes the registration, so the type falls back to the base window.
void setBillWindow(const QString& typeName, BillWindowFactory factory) {
    if (factory) {
        billWindows().insert(typeName, std::move(factory));
    } else {
        billWindows().remove(typeName);
    }
}

// An unknown type returns an empty string. New and Edit must first pass the type's right, Edit for
// this number; a refusal shows its message and opens nothing. The window is deleted after exec,
// and the number it held at the end is returned.
QString ShowBill(Session& session, const QString& typeName, BillMode mode, const QString& billNo,
                 QWidget* parent) {
    const DocumentType* type = DocumentTypes::find(typeName);
    if (!type) return {};
    // The type's own right, whoever opens it for entry or change.
    if (mode == BillMode::New || mode == BillMode::Edit) {
        Outcome may = Outcome::refused(QStringLiteral("单据不存在！"));
        runGuarded([&] {
            may = DocumentService(session).openForChange(*type, mode == BillMode::Edit ? billNo : QString());
        });
        if (!may.ok) {
            ShowInfo(may.message);
            return {};
        }
    }
    // With no parent given, the active window becomes the parent.
    if (!parent) parent = QApplication::activeWindow();
    const BillWindowFactory factory = billWindows().value(typeName);
    std::unique_ptr<TfrmBaseBill> w(factory ? factory(session, *type, mode, billNo, parent)
                                            : new TfrmBaseBill(session, *type, mode, billNo, parent));
    w->start();
    w->exec();
    return w->BillNo;
}

// Each type with an action name gets an action that opens a new document of that type.
void registerBillActions() {
    for (const DocumentType* t : DocumentTypes::all()) {
        if (t->action.isEmpty()) continue;
        registerAction(t->action, [name = t->name](Session& s) { ShowBill(s, name, BillMode::New); });
    }
}

// A draft always opens as a new document, after the type's right for new documents. The number is
// returned only when the document was saved, that is when it has a header id; otherwise the string
// is empty.
QString ShowDraftBill(Session& session, const Document& draft, QWidget* parent) {
    const DocumentType& type = draft.type();
    Outcome may = Outcome::refused(QStringLiteral("单据不存在！"));
    runGuarded([&] { may = DocumentService(session).openForChange(type); });
    if (!may.ok) {
        ShowInfo(may.message);
        return {};
    }
    if (!parent) parent = QApplication::activeWindow();
    const BillWindowFactory factory = billWindows().value(type.name);
    std::unique_ptr<TfrmBaseBill> w(factory ? factory(session, type, BillMode::New, {}, parent)
                                            : new TfrmBaseBill(session, type, BillMode::New, {}, parent));
    w->startWith(draft);
    w->exec();
    return w->document().headerID ? w->BillNo : QString();
}

// The type is found from the number itself; a number of no known type shows that the document does
// not exist.
QString ShowBillByNumber(Session& session, BillMode mode, const QString& billNo, QWidget* parent) {
    const DocumentType* type = DocumentTypes::forNumber(billNo);
    if (!type) {
        ShowInfo(QStringLiteral("单据不存在！"));
        return {};
    }
    return ShowBill(session, type->name, mode, billNo, parent);
}

}  // namespace lanyi
