#include "period/frmqckc.h"

#include <QFormLayout>

#include "data/bookstate.h"
#include "data/database.h"
#include "data/lookups.h"
#include "data/messages.h"
#include "data/session.h"
#include "documents/document.h"
#include "documents/gui_billpickers.h"
#include "documents/gui_productblock.h"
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
    // The books may have gone live on another workstation while "确定要删除吗" was open.
    controller().setDeleter([&session](qint64 id) { return GoLive(session).deleteOpening(int(id)).message; });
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

    edtNumber =
        TProductBlock::makeProductBox(body(), QStringLiteral("edtNumber"), QStringLiteral("SpeedButton1"));
    SpeedButton1 = edtNumber->button;
    edtProductName = makeShownBox(body(), QStringLiteral("edtProductName"));
    edtProductType = makeShownBox(body(), QStringLiteral("edtProductType"));
    edtProductUnit = makeShownBox(body(), QStringLiteral("edtProductUnit"));
    edtSL = new QLineEdit(body());
    edtSL->setObjectName(QStringLiteral("edtSL"));
    edtDJ = new QLineEdit(body());
    edtDJ->setObjectName(QStringLiteral("edtDJ"));
    edtJE = makeShownBox(body(), QStringLiteral("edtJE"));
    m_product = new TProductBlock(
        this, *s, {edtNumber, edtProductName, edtProductUnit, edtProductType, edtSL, edtDJ, edtJE});
    form->addRow(QStringLiteral("仓库名称："), edtCK);
    form->addRow(QStringLiteral("货品编号："), edtNumber);
    form->addRow(QStringLiteral("货品名称："), edtProductName);
    form->addRow(QStringLiteral("货品类别："), edtProductType);
    form->addRow(QStringLiteral("单位："), edtProductUnit);
    form->addRow(QStringLiteral("数量："), edtSL);
    form->addRow(QStringLiteral("成本价："), edtDJ);
    form->addRow(QStringLiteral("金额："), edtJE);
    for (QWidget* w : {static_cast<QWidget*>(edtCK), static_cast<QWidget*>(edtNumber),
                       static_cast<QWidget*>(edtSL), static_cast<QWidget*>(edtDJ)}) {
        w->setMinimumWidth(220);
    }
    setTabOrder(edtCK->edit, edtNumber->edit);
    setTabOrder(edtNumber->edit, edtSL);
    setTabOrder(edtSL, edtDJ);
    setTabOrder(edtDJ, Button1);

    // A product taken proposes its 采购价 as the cost; quantity and a typed cost stay as they are.
    connect(m_product, &TProductBlock::productTaken, this, [this](const ProductHit& p) {
        double cost = 0;
        if (!runGuarded([&] { cost = proposedOpeningCost(m_session->db(), m_session->parameters(), p.id); }))
            return;
        edtDJ->setText(figureText(cost));
        m_product->recalc();
    });

    // The uniqueness check and the write are the logic's; its refusals keep the dialog open.
    disconnect(Button1, &QPushButton::clicked, this, nullptr);
    connect(Button1, &QPushButton::clicked, this, &TfrmEditQCKC::saveEntry);
    setMinimumWidth(360);
}

void TfrmEditQCKC::RecalcAmount() {
    m_product->recalc();
}

bool TfrmEditQCKC::CheckData() {
    if (edtCK->pending() && !edtCK->lookUp()) return true;
    if (!m_product->takeTyped()) return true;
    if (edtCK->text().trimmed().isEmpty() || edtCK->id() == 0) {
        ShowInfo(QStringLiteral("请输入仓库"));
        edtCK->setFocus();
        return true;
    }
    if (edtNumber->text().trimmed().isEmpty() || m_product->productID() == 0) {
        ShowInfo(QStringLiteral("请输入货品"));
        edtNumber->setFocus();
        return true;
    }
    return false;
}

void TfrmEditQCKC::saveEntry() {
    if (CheckData()) return;
    const LineFigures f = m_product->figures();
    m_product->showFigures(f);
    OpeningEntry e;
    e.warehouseID = int(edtCK->id());
    e.productID = m_product->productID();
    e.quantity = f.quantity;
    e.cost = f.price;
    e.amount = f.amount;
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
    m_product->showProduct(std::nullopt);
    m_product->showFigures({});
}

void TfrmEditQCKC::LoadRecord() {
    edtCK->setChoice(fieldValue(QStringLiteral("仓库ID")).toInt(),
                     fieldValue(QStringLiteral("仓库名称")).toString());
    m_product->showProduct(ProductHit{
        fieldValue(QStringLiteral("货品ID")).toInt(), fieldValue(QStringLiteral("货品编号")).toString(),
        fieldValue(QStringLiteral("货品名称")).toString(), fieldValue(QStringLiteral("类别")).toString(),
        fieldValue(QStringLiteral("单位")).toString()});
    m_product->showFigures({fieldValue(QStringLiteral("数量")).toDouble(),
                            fieldValue(QStringLiteral("成本价")).toDouble(),
                            fieldValue(QStringLiteral("金额")).toDouble()});
}

void TfrmEditQCKC::FocusFirst() {
    if (edtCK->text().isEmpty()) {
        edtCK->setFocus();
    } else {
        edtNumber->edit->setFocus();
    }
}

void ShowListQCKC(Session& session) {
    showOrCreateChild(QStringLiteral("TfrmListQCKC"), [&] { return new TfrmListQCKC(session); });
}

}  // namespace lanyi
