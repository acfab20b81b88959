#include "period/frmqckc.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QRegularExpressionValidator>

#include "data/bookstate.h"
#include "data/database.h"
#include "data/lookups.h"
#include "data/messages.h"
#include "data/session.h"
#include "documents/document.h"
#include "documents/gui_billpickers.h"
#include "framework/gui_common.h"
#include "framework/gui_host.h"
#include "framework/gui_lookupbox.h"
#include "period/golive.h"

namespace lanyi {

namespace {
const QString kTable = QStringLiteral("期初库存表");

ListQuery openingQuery() {
    ListQuery q;
    q.from = QStringLiteral("view期初库存表");
    q.orderBy = QStringLiteral("排序");
    return q;
}

QLineEdit* display(QWidget* parent, const QString& name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::ClickFocus);
    e->setStyleSheet(QStringLiteral("QLineEdit { background: #f0f0f0; }"));
    return e;
}
}  // namespace

// ---- List ----

TfrmListQCKC::TfrmListQCKC(Session& session, QWidget* parent)
    : TfrmBaseList(parent, session, kTable, openingQuery(), BrowseMode, QStringLiteral("frmListQCKC")) {
    setObjectName(QStringLiteral("frmListQCKC"));
    SetMinWidth(635);
    SetMinHeight(400);
    SetTitle(QStringLiteral("期初库存"));
    setWindowTitle(QStringLiteral("期初库存"));
    setNameColumn(QStringLiteral("货品名称"));
    setHelpTopic(QStringLiteral("期初设置\\期初库存设置.html"));
    Search(QStringLiteral("view期初库存表"));
    SetEditClass([](TfrmBaseList& list, int mode) -> TfrmBaseEdit* { return new TfrmEditQCKC(list, mode); });
}

bool TfrmListQCKC::CanDelete() const {
    bool open = false;
    runGuarded([&] { open = !BookState(m_db).IsQcOver(); });
    return open;
}

void TfrmListQCKC::Delete() {
    if (!CanDelete()) return;
    TfrmBaseList::Delete();
}

void TfrmListQCKC::showEvent(QShowEvent* e) {
    TfrmBaseList::showEvent(e);
    const bool open = CanDelete();
    for (QWidget* b :
         {static_cast<QWidget*>(btnAddNew), static_cast<QWidget*>(btnEdit), static_cast<QWidget*>(btnDelete),
          static_cast<QWidget*>(btnUP), static_cast<QWidget*>(btnDown)}) {
        b->setEnabled(open);
    }
}

// ---- Entry dialog ----

TfrmEditQCKC::TfrmEditQCKC(TfrmBaseList& list, int mode)
    : TfrmBaseEdit(&list, list.session(), &list.model(), list.currentRow(),
                   mode == Change ? list.model().keyAt(list.currentRow()) : 0, QStringLiteral("期初库存"),
                   mode, kTable) {
    setObjectName(QStringLiteral("frmEditQCKC"));
    auto* form = new QFormLayout(body());
    form->setContentsMargins(16, 8, 16, 8);
    form->setVerticalSpacing(8);
    edtCK = new TLookupBox(body(), QStringLiteral("edtCK"), QStringLiteral("btnGetDepart"),
                           QStringLiteral("选择仓库"));
    Session* s = m_session;
    edtCK->setFinder([s](const QString& text) {
        std::optional<Found> hit;
        runGuarded([&] { hit = Lookups(s->db()).FindWarehouse(text); });
        return hit;
    });
    edtCK->setPicker([this, s] {
        std::optional<Found> hit;
        runGuarded([&] { hit = pickReference(*s, FieldKind::Warehouse, this); });
        return hit;
    });
    edtCK->setNotFoundMessage(QStringLiteral("无此仓库请检查输入！"));
    edtCK->setClearWhenNotFound(true);
    edtCK->setF4Picks(true);

    auto* numberRow = new QWidget(body());
    auto* h = new QHBoxLayout(numberRow);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(1);
    edtNumber = new QLineEdit(numberRow);
    edtNumber->setObjectName(QStringLiteral("edtNumber"));
    edtNumber->setToolTip(QStringLiteral("货品编号、条形码或名称（F4 选择）"));
    SpeedButton1 = new QToolButton(numberRow);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("…"));
    SpeedButton1->setToolTip(QStringLiteral("选择货品"));
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    h->addWidget(edtNumber, 1);
    h->addWidget(SpeedButton1);
    edtProductName = display(body(), QStringLiteral("edtProductName"));
    edtProductType = display(body(), QStringLiteral("edtProductType"));
    edtProductUnit = display(body(), QStringLiteral("edtProductUnit"));
    const auto figures = QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*"));
    edtSL = new QLineEdit(body());
    edtSL->setObjectName(QStringLiteral("edtSL"));
    edtSL->setValidator(new QRegularExpressionValidator(figures, edtSL));
    edtDJ = new QLineEdit(body());
    edtDJ->setObjectName(QStringLiteral("edtDJ"));
    edtDJ->setValidator(new QRegularExpressionValidator(figures, edtDJ));
    edtJE = display(body(), QStringLiteral("edtJE"));
    form->addRow(QStringLiteral("仓库名称："), edtCK);
    form->addRow(QStringLiteral("货品编号："), numberRow);
    form->addRow(QStringLiteral("货品名称："), edtProductName);
    form->addRow(QStringLiteral("货品类别："), edtProductType);
    form->addRow(QStringLiteral("单位："), edtProductUnit);
    form->addRow(QStringLiteral("数量："), edtSL);
    form->addRow(QStringLiteral("成本价："), edtDJ);
    form->addRow(QStringLiteral("金额："), edtJE);
    for (QWidget* w : {static_cast<QWidget*>(edtCK), static_cast<QWidget*>(numberRow),
                       static_cast<QWidget*>(edtSL), static_cast<QWidget*>(edtDJ)}) {
        w->setMinimumWidth(220);
    }
    setTabOrder(edtCK->edit, edtNumber);
    setTabOrder(edtNumber, edtSL);
    setTabOrder(edtSL, edtDJ);
    setTabOrder(edtDJ, Button1);

    edtNumber->installEventFilter(this);
    connect(edtNumber, &QLineEdit::editingFinished, this, [this] {
        if (edtNumber->text().trimmed() != m_productNumber) lookUpProduct();
    });
    connect(SpeedButton1, &QToolButton::clicked, this, &TfrmEditQCKC::pickProduct);
    connect(edtSL, &QLineEdit::editingFinished, this, &TfrmEditQCKC::RecalcAmount);
    connect(edtDJ, &QLineEdit::editingFinished, this, &TfrmEditQCKC::RecalcAmount);
    // The uniqueness check and the write are the logic's; its refusals keep the dialog open.
    disconnect(Button1, &QPushButton::clicked, this, nullptr);
    connect(Button1, &QPushButton::clicked, this, &TfrmEditQCKC::saveEntry);
    setMinimumWidth(360);
}

bool TfrmEditQCKC::lookUpProduct() {
    if (m_busy) return true;
    const QString t = edtNumber->text().trimmed();
    if (t.isEmpty()) return true;
    std::optional<ProductHit> hit;
    runGuarded([&] { hit = Lookups(m_session->db()).FindProduct(t); });
    if (!hit) {
        m_busy = true;
        ShowInfo(QStringLiteral("无此商品编号！"));
        m_busy = false;
        m_productID = 0;
        m_productNumber.clear();
        edtNumber->clear();
        edtNumber->setFocus();
        return false;
    }
    m_productID = hit->id;
    m_productNumber = hit->number;
    edtNumber->setText(hit->number);
    edtProductName->setText(hit->name);
    edtProductType->setText(hit->category);
    edtProductUnit->setText(hit->unit);
    return true;
}

void TfrmEditQCKC::pickProduct() {
    m_busy = true;
    std::optional<ProductHit> hit;
    runGuarded([&] { hit = lanyi::pickProduct(*m_session, this); });
    m_busy = false;
    if (!hit) return;
    m_productID = hit->id;
    m_productNumber = hit->number;
    edtNumber->setText(hit->number);
    edtProductName->setText(hit->name);
    edtProductType->setText(hit->category);
    edtProductUnit->setText(hit->unit);
    edtSL->setFocus();
}

void TfrmEditQCKC::RecalcAmount() {
    Parameters p;
    runGuarded([&] { p = m_session->parameters(); });
    const OpeningEntry e = GoLive::figures(p, edtSL->text().toDouble(), edtDJ->text().toDouble());
    edtSL->setText(figureText(e.quantity));
    edtDJ->setText(figureText(e.cost));
    edtJE->setText(figureText(e.amount));
}

bool TfrmEditQCKC::CheckData() {
    if (edtCK->pending() && !edtCK->lookUp()) return true;
    if (edtNumber->text().trimmed() != m_productNumber && !lookUpProduct()) return true;
    if (edtCK->text().trimmed().isEmpty() || edtCK->id() == 0) {
        ShowInfo(QStringLiteral("请输入仓库"));
        edtCK->setFocus();
        return true;
    }
    if (edtNumber->text().trimmed().isEmpty() || m_productID == 0) {
        ShowInfo(QStringLiteral("请输入货品"));
        edtNumber->setFocus();
        return true;
    }
    return false;
}

void TfrmEditQCKC::saveEntry() {
    if (CheckData()) return;
    RecalcAmount();
    OpeningEntry e;
    e.warehouseID = int(edtCK->id());
    e.productID = m_productID;
    e.quantity = edtSL->text().toDouble();
    e.cost = edtDJ->text().toDouble();
    e.amount = edtJE->text().toDouble();
    Outcome o = Outcome::refused(QStringLiteral("保存出现错误!"));
    runGuarded([&] { o = GoLive(*m_session).saveOpening(mode() == Change ? int(recordID()) : 0, e); });
    if (!o.ok) {
        ShowInfo(o.message);
        return;
    }
    finishSave();
}

void TfrmEditQCKC::ClearForNew() {
    // The warehouse stays: the next product usually goes into the same one.
    m_productID = 0;
    m_productNumber.clear();
    for (QLineEdit* e : {edtNumber, edtProductName, edtProductType, edtProductUnit}) e->clear();
    for (QLineEdit* e : {edtSL, edtDJ, edtJE}) e->setText(QStringLiteral("0"));
}

void TfrmEditQCKC::LoadRecord() {
    edtCK->setChoice(fieldValue(QStringLiteral("仓库ID")).toInt(),
                     fieldValue(QStringLiteral("仓库名称")).toString());
    m_productID = fieldValue(QStringLiteral("货品ID")).toInt();
    m_productNumber = fieldValue(QStringLiteral("货品编号")).toString();
    edtNumber->setText(m_productNumber);
    edtProductName->setText(fieldValue(QStringLiteral("货品名称")).toString());
    edtProductType->setText(fieldValue(QStringLiteral("类别")).toString());
    edtProductUnit->setText(fieldValue(QStringLiteral("单位")).toString());
    edtSL->setText(figureText(fieldValue(QStringLiteral("数量")).toDouble()));
    edtDJ->setText(figureText(fieldValue(QStringLiteral("成本价")).toDouble()));
    edtJE->setText(figureText(fieldValue(QStringLiteral("金额")).toDouble()));
}

void TfrmEditQCKC::FocusFirst() {
    if (edtCK->text().isEmpty()) {
        edtCK->setFocus();
    } else {
        edtNumber->setFocus();
    }
}

bool TfrmEditQCKC::eventFilter(QObject* o, QEvent* e) {
    if (o == edtNumber &&
        ((e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F4) ||
         e->type() == QEvent::MouseButtonDblClick)) {
        pickProduct();
        return true;
    }
    return TfrmBaseEdit::eventFilter(o, e);
}

void ShowListQCKC(Session& session) {
    showOrCreateChild(QStringLiteral("TfrmListQCKC"), [&] { return new TfrmListQCKC(session); });
}

}  // namespace lanyi
