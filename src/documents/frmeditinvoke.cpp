/*
 * The dialog that enters or changes one line of a document. A LineDraft holds the line being typed
 * and decides its figures. TProductBlock ties the product, quantity and price boxes to the draft
 * through its finder, its recalc hook and its productTaken signal. showDraft copies the draft back
 * into the boxes and the stock and last-price labels. addLine validates the draft and writes it
 * into the caller's Document, replacing the row when changing and appending otherwise. It then
 * calls the changed callback and either closes or clears for the next line.
 */
#include "documents/frmeditinvoke.h"

#include <QFormLayout>
#include <QHBoxLayout>

#include "data/database.h"
#include "data/messages.h"
#include "data/session.h"
#include "data/stockqueries.h"
#include "documents/linefacts.h"
#include "framework/gui_common.h"
#include "masterdata/gui_productblock.h"

namespace lanyi {

// The record id is the edited line's id when row points into doc.lines, else 0 for a new line; the
// warehouse is 0 when the type declares no line warehouse field.
TfrmEditInvoke::TfrmEditInvoke(QWidget* parent, Session& session, Document& doc, EditMode mode, int row,
                               const LineRules& rules, std::function<void()> changed)
    : TfrmBaseEdit(parent, &session, nullptr, -1, row >= 0 && row < doc.lines.size() ? doc.lines[row].id : 0,
                   QStringLiteral("商品明细"), mode, doc.type().detailTable),
      m_sessionRef(session),
      m_doc(doc),
      m_lineRow(row),
      m_rules(rules),
      m_warehouseID(doc.type().lineWarehouseField.isEmpty() ? 0 : doc.id(doc.type().lineWarehouseField)),
      m_changed(std::move(changed)) {
    setObjectName(QStringLiteral("frmEditInvoke"));
    m_draft = std::make_unique<LineDraft>(session.db(), doc, session.parameters());
    m_Button1->setText(QStringLiteral("加入(&A)"));
    // Drops the base dialog's own handler of the button so that a click only runs addLine.
    disconnect(m_Button1, &QPushButton::clicked, this, nullptr);
    connect(m_Button1, &QPushButton::clicked, this, &TfrmEditInvoke::addLine);

    auto* form = new QFormLayout(body());
    form->setContentsMargins(16, 8, 16, 8);
    form->setVerticalSpacing(8);
    m_edtNumber = TProductBlock::makeProductBox(body(), QStringLiteral("edtNumber"),
                                                QStringLiteral("btnGetProductType"));
    m_btnGetProductType = m_edtNumber->pickButton();
    m_edtName = makeShownBox(body(), QStringLiteral("edtName"));
    m_edtUnit = makeShownBox(body(), QStringLiteral("edtUnit"));
    m_edtSL = new QLineEdit(body());
    m_edtSL->setObjectName(QStringLiteral("edtSL"));
    m_edtDJ = new QLineEdit(body());
    m_edtDJ->setObjectName(QStringLiteral("edtDJ"));
    m_edtJE = makeShownBox(body(), QStringLiteral("edtJE"));
    m_edtMemo = new QLineEdit(body());
    m_edtMemo->setObjectName(QStringLiteral("edtMemo"));
    form->addRow(QStringLiteral("货品编号："), m_edtNumber);
    form->addRow(QStringLiteral("货品名称："), m_edtName);
    form->addRow(QStringLiteral("单位："), m_edtUnit);
    form->addRow(QStringLiteral("数量："), m_edtSL);
    m_lblStock = new QLabel(body());
    m_lblStock->setObjectName(QStringLiteral("lblStock"));
    m_lblLastPrice = new QLabel(body());
    m_lblLastPrice->setObjectName(QStringLiteral("lblLastPrice"));
    // Room for the widest figure from the start: the dialog does not grow as products change.
    const QFontMetrics fm(m_lblStock->font());
    m_lblStock->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("库存：-999999.99")));
    m_lblLastPrice->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("最近进价：999999.99")));
    auto* priceRow = new QHBoxLayout;
    priceRow->addWidget(m_edtDJ, 1);
    priceRow->addSpacing(8);
    priceRow->addWidget(m_lblStock);
    priceRow->addSpacing(8);
    priceRow->addWidget(m_lblLastPrice);
    form->addRow(QStringLiteral("单价："), priceRow);
    form->addRow(QStringLiteral("金额："), m_edtJE);
    form->addRow(QStringLiteral("备注："), m_edtMemo);
    for (QLineEdit* e : {m_edtNumber->lineEdit(), m_edtName, m_edtUnit, m_edtSL, m_edtDJ, m_edtJE, m_edtMemo})
        e->setMinimumWidth(220);
    m_edtDJ->setMinimumWidth(100);  // shares its row with the stock and the last price
    // The tab order passes over name, unit and amount, which only show what the draft decided.
    setTabOrder(m_edtNumber->lineEdit(), m_edtSL);
    setTabOrder(m_edtSL, m_edtDJ);
    setTabOrder(m_edtDJ, m_edtMemo);
    setTabOrder(m_edtMemo, m_Button1);
    setTabOrder(m_Button1, m_Button2);

    // The draft decides: a text naming the product held keeps its figures,
    // another product brings quantity 1 and the price the bill proposes.
    m_product = new TProductBlock(this, session,
                                  {m_edtNumber, m_edtName, m_edtUnit, nullptr, m_edtSL, m_edtDJ, m_edtJE});
    // A typed text goes to the draft first; no hit (nullopt) when the draft finds no product for
    // it, else a hit built from the draft's line.
    m_product->setFinder([this](const QString& text) -> std::optional<ProductHit> {
        bool found = true;
        runGuarded([&] { found = m_draft->setProductText(text); });
        if (!found) return std::nullopt;
        const DocumentLine& l = m_draft->line();
        return ProductHit{l.productID, l.productNumber, l.productName, QString(), l.unit};
    });
    m_product->setRecalc([this] { applyFigures(); });
    connect(m_product, &TProductBlock::productTaken, this, [this](const ProductHit& p, bool typed) {
        // A typed product was already put into the draft by the finder, so only a picked one is
        // handed to setProduct.
        if (!typed) runGuarded([&] { m_draft->setProduct(p); });
        showDraft();
    });
    // An emptied box shows the product held again; one naming nothing stays empty.
    connect(m_product, &TProductBlock::productCleared, this, &TfrmEditInvoke::showDraft);

    // The price box follows the bill's price mode (issues: only with 允许修改出库价).
    const bool editable = m_draft->priceEditable();
    m_edtDJ->setReadOnly(!editable);
    m_edtDJ->setFocusPolicy(editable ? Qt::StrongFocus : Qt::ClickFocus);
    if (!editable) m_edtDJ->setStyleSheet(QStringLiteral("QLineEdit { background: #f0f0f0; }"));
    if (!m_rules.productChangeable) {
        m_edtNumber->setEnabled(false);
        m_btnGetProductType->setVisible(false);
    }
    setMinimumWidth(340);
    start();
}

TfrmEditInvoke::~TfrmEditInvoke() = default;

void TfrmEditInvoke::showDraft() {
    const DocumentLine& l = m_draft->line();
    const QString number = m_draft->productText();
    // An empty product text shows no product (id 0) even if the draft's line still carries one.
    m_edtNumber->setChoice(number.isEmpty() ? 0 : l.productID, number);
    m_edtName->setText(l.productName);
    m_edtUnit->setText(l.unit);
    m_edtSL->setText(m_draft->quantityText());
    m_edtDJ->setText(m_draft->priceText());
    // The amount box stays blank only while both quantity and price texts are empty.
    m_edtJE->setText(m_draft->quantityText().isEmpty() && m_draft->priceText().isEmpty()
                         ? QString()
                         : figureText(l.amount));
    showFacts();
}

void TfrmEditInvoke::showFacts() {
    const int product = m_draft->line().productID;
    // Stock and last price are read again only when the product changes; m_factsFor remembers the
    // product last looked up.
    if (product == m_factsFor) return;
    m_factsFor = product;
    LineFacts f;
    runGuarded([&] { f = lineFacts(m_sessionRef.db(), m_doc, product); });
    const Parameters& p = m_draft->parameters();
    auto shown = [&](const std::optional<double>& v) {
        // No product shows nothing after the caption; a product without that figure shows 无.
        return product == 0 ? QString() : v ? figureText(p.round(*v)) : QStringLiteral("无");
    };
    m_lblStock->setText(QStringLiteral("库存：") + shown(f.onHand));
    // The stock label only appears when the document has a warehouse (documentWarehouse above 0).
    m_lblStock->setVisible(documentWarehouse(m_doc) > 0);
    const QString caption = partnerPriceCaption(f.side);
    m_lblLastPrice->setText(caption + QStringLiteral("：") + shown(f.lastPrice));
    // The last-price label is hidden when partnerPriceCaption gives no caption for the line's
    // side.
    m_lblLastPrice->setVisible(!caption.isEmpty());
}

void TfrmEditInvoke::ClearForNew() {
    m_draft->startNew();
    m_edtMemo->clear();
    showDraft();
}

void TfrmEditInvoke::LoadRecord() {
    // A row outside doc.lines leaves the boxes as they are.
    if (m_lineRow < 0 || m_lineRow >= m_doc.lines.size()) return;
    const DocumentLine& l = m_doc.lines[m_lineRow];
    m_draft->startEdit(l);
    m_edtMemo->setText(l.memo);
    showDraft();
}

void TfrmEditInvoke::FocusFirst() {
    if (m_edtNumber->isEnabled()) {
        m_edtNumber->lineEdit()->setFocus();
        m_edtNumber->lineEdit()->selectAll();
    } else {
        m_edtSL->setFocus();
        m_edtSL->selectAll();
    }
}

void TfrmEditInvoke::applyFigures() {
    // m_draft is null while the dialog is being destroyed, when a box may still report being left.
    if (!m_draft) return;  // a box left while the dialog is destroyed
    m_draft->setQuantityText(m_edtSL->text());
    m_draft->setPriceText(m_edtDJ->text());
    showDraft();
}

bool TfrmEditInvoke::CheckData() {
    // Returns true to refuse the line, as in the base hook; a typed product text that is not taken
    // refuses it.
    if (!m_product->takeTyped()) return true;
    // The boxes' latest texts go into the draft before validate checks it.
    applyFigures();
    const auto message = m_draft->validate();
    if (!message) return false;
    ShowInfo(*message);
    // Focus follows the refusal: the quantity or price box for their messages, else the first box.
    if (*message == QStringLiteral("请输入货品数量")) {
        m_edtSL->setFocus();
    } else if (*message == QStringLiteral("请输入货品单价")) {
        m_edtDJ->setFocus();
    } else {
        FocusFirst();
    }
    return true;
}

void TfrmEditInvoke::addLine() {
    if (CheckData()) return;
    DocumentLine line = m_draft->line();
    line.memo = m_edtMemo->text();
    const bool written = runGuarded(
        [&] {
            // For stocktaking, the book quantity and amount are read at the moment the line is
            // added and stored among the line's own columns.
            if (m_rules.withBookQty) {
                const StockFigure book =
                    StockQueries(m_sessionRef.db()).GetStock(m_warehouseID, line.productID);
                line.extra.insert(QStringLiteral("帐面数量"), book.quantity);
                line.extra.insert(QStringLiteral("帐面金额"), book.amount);
            }
        },
        QStringLiteral("添加货品出现错误!"));
    // When the stock read fails, runGuarded gets the message 添加货品出现错误!, and the document is left
    // unchanged.
    if (!written) return;
    if (mode() == EditMode::Change && m_lineRow >= 0 && m_lineRow < m_doc.lines.size()) {
        const DocumentLine& old = m_doc.lines[m_lineRow];
        line.id = old.id;
        QVariantMap extra = old.extra;  // the type's own columns stay unless refreshed here
        // Keys of the new line overwrite the old ones. Example: an old line with 帐面数量 5 and one
        // type column, re-added with a book quantity of 7, keeps the type column and holds 7.
        extra.insert(line.extra);
        line.extra = extra;
        m_doc.lines[m_lineRow] = line;
    } else {
        m_doc.lines.append(line);
    }
    // The callback runs only after doc.lines has been changed, so the caller sees the new line.
    if (m_changed) m_changed();
    // Changing a line closes the dialog after one save; entering new lines offers to go on with an
    // emptied draft.
    if (mode() == EditMode::Change) {
        ShowInfo(QStringLiteral("货品添加成功！"));
        m_mode = EditMode::Done;
        accept();
        return;
    }
    if (AskYesNoProposingYes(QStringLiteral("添加成功是否继续添加！"))) {
        ClearForNew();
        FocusFirst();
        return;
    }
    // Declining to continue closes the dialog in Done mode, like a change.
    m_mode = EditMode::Done;
    accept();
}

}  // namespace lanyi
