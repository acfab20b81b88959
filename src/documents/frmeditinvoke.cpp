#include "documents/frmeditinvoke.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QRegularExpressionValidator>

#include "data/database.h"
#include "data/messages.h"
#include "data/session.h"
#include "data/stockqueries.h"
#include "documents/gui_billpickers.h"
#include "framework/gui_common.h"

namespace lanyi {

namespace {

QLineEdit* display(QWidget* parent, const QString& name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    // Shown, not typed: Enter passes them by.
    e->setFocusPolicy(Qt::ClickFocus);
    e->setStyleSheet(QStringLiteral("QLineEdit { background: #f0f0f0; }"));
    return e;
}

}  // namespace

TfrmEditInvoke::TfrmEditInvoke(QWidget* parent, Session& session, Document& doc, int mode, int row,
                               bool productChangeable_, bool withBookQty_, std::function<void()> changed)
    : TfrmBaseEdit(parent, &session, nullptr, -1, row >= 0 && row < doc.lines.size() ? doc.lines[row].id : 0,
                   QStringLiteral("商品明细"), mode, doc.type().detailTable, doc.type().priceMode,
                   doc.type().lineWarehouseField.isEmpty() ? 0 : doc.id(doc.type().lineWarehouseField),
                   productChangeable_, withBookQty_),
      m_sessionRef(session),
      m_doc(doc),
      m_lineRow(row),
      m_changed(std::move(changed)) {
    setObjectName(QStringLiteral("frmEditInvoke"));
    m_draft = std::make_unique<LineDraft>(session.db(), doc, session.parameters());
    Button1->setText(QStringLiteral("加入(&A)"));
    disconnect(Button1, &QPushButton::clicked, this, nullptr);
    connect(Button1, &QPushButton::clicked, this, &TfrmEditInvoke::addLine);

    auto* form = new QFormLayout(body());
    form->setContentsMargins(16, 8, 16, 8);
    form->setVerticalSpacing(8);
    auto* numberRow = new QWidget(body());
    auto* h = new QHBoxLayout(numberRow);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(1);
    edtNumber = new QLineEdit(numberRow);
    edtNumber->setObjectName(QStringLiteral("edtNumber"));
    edtNumber->setToolTip(QStringLiteral("货品编号、条形码或名称（F4 选择）"));
    btnGetProductType = new QToolButton(numberRow);
    btnGetProductType->setObjectName(QStringLiteral("btnGetProductType"));
    btnGetProductType->setText(QStringLiteral("…"));
    btnGetProductType->setToolTip(QStringLiteral("选择货品"));
    btnGetProductType->setFocusPolicy(Qt::NoFocus);
    h->addWidget(edtNumber, 1);
    h->addWidget(btnGetProductType);
    edtName = display(body(), QStringLiteral("edtName"));
    edtUnit = display(body(), QStringLiteral("edtUnit"));
    const auto figures = QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*"));
    edtSL = new QLineEdit(body());
    edtSL->setObjectName(QStringLiteral("edtSL"));
    edtSL->setValidator(new QRegularExpressionValidator(figures, edtSL));
    edtDJ = new QLineEdit(body());
    edtDJ->setObjectName(QStringLiteral("edtDJ"));
    edtDJ->setValidator(new QRegularExpressionValidator(figures, edtDJ));
    edtJE = display(body(), QStringLiteral("edtJE"));
    edtMemo = new QLineEdit(body());
    edtMemo->setObjectName(QStringLiteral("edtMemo"));
    form->addRow(QStringLiteral("货品编号："), numberRow);
    form->addRow(QStringLiteral("货品名称："), edtName);
    form->addRow(QStringLiteral("单位："), edtUnit);
    form->addRow(QStringLiteral("数量："), edtSL);
    form->addRow(QStringLiteral("单价："), edtDJ);
    form->addRow(QStringLiteral("金额："), edtJE);
    form->addRow(QStringLiteral("备注："), edtMemo);
    for (QLineEdit* e : {edtNumber, edtName, edtUnit, edtSL, edtDJ, edtJE, edtMemo}) e->setMinimumWidth(220);
    setTabOrder(edtNumber, edtSL);
    setTabOrder(edtSL, edtDJ);
    setTabOrder(edtDJ, edtMemo);
    setTabOrder(edtMemo, Button1);
    setTabOrder(Button1, Button2);

    edtNumber->installEventFilter(this);
    connect(edtNumber, &QLineEdit::editingFinished, this, [this] {
        if (edtNumber->text() != m_draft->productText()) productEntered();
    });
    connect(btnGetProductType, &QToolButton::clicked, this, &TfrmEditInvoke::pickProduct);
    connect(edtSL, &QLineEdit::editingFinished, this, &TfrmEditInvoke::applyFigures);
    connect(edtDJ, &QLineEdit::editingFinished, this, &TfrmEditInvoke::applyFigures);

    // The price box follows the bill's price mode (issues: only with 允许修改出库价).
    const bool editable = m_draft->priceEditable();
    edtDJ->setReadOnly(!editable);
    edtDJ->setFocusPolicy(editable ? Qt::StrongFocus : Qt::ClickFocus);
    if (!editable) edtDJ->setStyleSheet(QStringLiteral("QLineEdit { background: #f0f0f0; }"));
    if (!productChangeable) {
        edtNumber->setEnabled(false);
        btnGetProductType->setVisible(false);
    }
    setMinimumWidth(340);
    start();
}

TfrmEditInvoke::~TfrmEditInvoke() = default;

void TfrmEditInvoke::showDraft() {
    const DocumentLine& l = m_draft->line();
    edtNumber->setText(m_draft->productText());
    edtName->setText(l.productName);
    edtUnit->setText(l.unit);
    edtSL->setText(m_draft->quantityText());
    edtDJ->setText(m_draft->priceText());
    edtJE->setText(m_draft->quantityText().isEmpty() && m_draft->priceText().isEmpty()
                       ? QString()
                       : figureText(l.amount));
}

void TfrmEditInvoke::ClearForNew() {
    m_draft->startNew();
    edtMemo->clear();
    showDraft();
}

void TfrmEditInvoke::LoadRecord() {
    if (m_lineRow < 0 || m_lineRow >= m_doc.lines.size()) return;
    const DocumentLine& l = m_doc.lines[m_lineRow];
    m_draft->startEdit(l);
    edtMemo->setText(l.memo);
    showDraft();
}

void TfrmEditInvoke::FocusFirst() {
    if (edtNumber->isEnabled()) {
        edtNumber->setFocus();
        edtNumber->selectAll();
    } else {
        edtSL->setFocus();
        edtSL->selectAll();
    }
}

bool TfrmEditInvoke::productEntered() {
    if (m_busy) return true;
    bool found = true;
    runGuarded([&] { found = m_draft->setProductText(edtNumber->text()); });
    if (!found) {
        m_busy = true;
        ShowInfo(QStringLiteral("无此商品编号！"));
        m_busy = false;
        // Whatever was chosen before stays chosen; the box shows what is held.
        edtNumber->clear();
        edtNumber->setFocus();
        return false;
    }
    const QString memo = edtMemo->text();
    showDraft();
    edtMemo->setText(memo);
    return true;
}

void TfrmEditInvoke::pickProduct() {
    if (!edtNumber->isEnabled()) return;
    m_busy = true;
    std::optional<ProductHit> hit;
    runGuarded([&] { hit = lanyi::pickProduct(m_sessionRef, this); });
    m_busy = false;
    if (!hit) return;
    runGuarded([&] { m_draft->setProduct(*hit); });
    const QString memo = edtMemo->text();
    showDraft();
    edtMemo->setText(memo);
    edtSL->setFocus();
    edtSL->selectAll();
}

void TfrmEditInvoke::applyFigures() {
    m_draft->setQuantityText(edtSL->text());
    m_draft->setPriceText(edtDJ->text());
    showDraft();
}

bool TfrmEditInvoke::CheckData() {
    if (edtNumber->text() != m_draft->productText() && !productEntered()) return true;
    applyFigures();
    const auto message = m_draft->validate();
    if (!message) return false;
    ShowInfo(*message);
    if (*message == QStringLiteral("请输入货品数量")) {
        edtSL->setFocus();
    } else if (*message == QStringLiteral("请输入货品单价")) {
        edtDJ->setFocus();
    } else {
        FocusFirst();
    }
    return true;
}

void TfrmEditInvoke::addLine() {
    if (CheckData()) return;
    DocumentLine line = m_draft->line();
    line.memo = edtMemo->text();
    const bool written = runGuarded(
        [&] {
            if (withBookQty) {
                const StockFigure book =
                    StockQueries(m_sessionRef.db()).GetStock(warehouseID, line.productID);
                line.extra.insert(QStringLiteral("帐面数量"), book.quantity);
                line.extra.insert(QStringLiteral("帐面金额"), book.amount);
            }
        },
        QStringLiteral("添加货品出现错误!"));
    if (!written) return;
    if (mode() == Change && m_lineRow >= 0 && m_lineRow < m_doc.lines.size()) {
        const DocumentLine& old = m_doc.lines[m_lineRow];
        line.id = old.id;
        QVariantMap extra = old.extra;  // the type's own columns stay unless refreshed here
        extra.insert(line.extra);
        line.extra = extra;
        m_doc.lines[m_lineRow] = line;
    } else {
        m_doc.lines.append(line);
    }
    if (m_changed) m_changed();
    if (mode() == Change) {
        ShowInfo(QStringLiteral("货品添加成功！"));
        m_mode = Done;
        accept();
        return;
    }
    if (AskYesNo(QStringLiteral("添加成功是否继续添加！"))) {
        ClearForNew();
        FocusFirst();
        return;
    }
    m_mode = Done;
    accept();
}

bool TfrmEditInvoke::eventFilter(QObject* o, QEvent* e) {
    if (o == edtNumber && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F4) {
        pickProduct();
        return true;
    }
    if (o == edtNumber && e->type() == QEvent::MouseButtonDblClick) {
        pickProduct();
        return true;
    }
    return TfrmBaseEdit::eventFilter(o, e);
}

}  // namespace lanyi
