/*
 * The opening-stock list and its entry dialog. TfrmListQCKC browses view期初库存表 in 排序 order, opens
 * TfrmEditQCKC to add and change, and sends deletes through GoLive.deleteOpening. Once the opening
 * setup is complete, its add, edit, delete and move buttons are disabled each time it is shown,
 * and Delete does nothing. TfrmEditQCKC pairs a warehouse lookup with a TProductBlock that holds
 * the product, quantity, cost and amount boxes. 确定 runs CheckData, hands an OpeningEntry to
 * GoLive.saveOpening, and calls finishSave only when the save succeeds.
 */
#include "period/frmqckc.h"

#include <QFormLayout>

#include "data/bookstate.h"
#include "data/database.h"
#include "data/lookups.h"
#include "data/messages.h"
#include "data/session.h"
#include "framework/gui_common.h"
#include "framework/gui_host.h"
#include "framework/gui_lookupbox.h"
#include "masterdata/gui_billpickers.h"
#include "masterdata/gui_productblock.h"
#include "period/golive.h"

namespace lanyi {

namespace {
// The table that the list edits and the edit dialog saves to; the list itself reads view期初库存表.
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
    : TfrmBaseList(parent, session, kTable, openingQuery(), ListMode::Browse, QStringLiteral("frmListQCKC")) {
    setObjectName(QStringLiteral("frmListQCKC"));
    SetMinWidth(635);
    SetMinHeight(400);
    SetTitle(QStringLiteral("期初库存"));
    setWindowTitle(QStringLiteral("期初库存"));
    setNameColumn(QStringLiteral("货品名称"));
    setHelpTopic(QStringLiteral("期初设置\\期初库存设置.html"));
    Search(QStringLiteral("view期初库存表"));
    SetEditClass(
        [](TfrmBaseList& list, EditMode mode) -> TfrmBaseEdit* { return new TfrmEditQCKC(list, mode); });
    // The books may have gone live on another workstation while "确定要删除吗" was open.
    controller().setDeleter([&session](qint64 id, const AuditEntry* log) {
        // GoLive checks the book state again at delete time, and only its outcome's message goes
        // back to the controller.
        return GoLive(session).deleteOpening(int(id), log).message;
    });
}

bool TfrmListQCKC::CanDelete() const {
    bool open = false;
    // open starts false, so a read that does not complete counts as gone live, and the buttons are
    // disabled.
    runGuarded([&] { open = !BookState(m_db).IsQcOver(); });
    return open;
}

void TfrmListQCKC::Delete() {
    // Checked again at the moment of deletion, because the buttons were last set when the window
    // was shown.
    if (!CanDelete()) return;
    TfrmBaseList::Delete();
}

void TfrmListQCKC::showEvent(QShowEvent* e) {
    TfrmBaseList::showEvent(e);
    // Read again on every show, so returning to the window after the books went live disables the
    // editing and ordering buttons.
    const bool open = CanDelete();
    for (QWidget* b : {static_cast<QWidget*>(m_btnAddNew), static_cast<QWidget*>(m_btnEdit),
                       static_cast<QWidget*>(m_btnDelete), static_cast<QWidget*>(m_btnUP),
                       static_cast<QWidget*>(m_btnDown)}) {
        b->setEnabled(open);
    }
}

// ---- Entry dialog ----

TfrmEditQCKC::TfrmEditQCKC(TfrmBaseList& list, EditMode mode)
    : TfrmBaseEdit(&list, list.session(), &list.model(), list.currentRow(),
                   mode == EditMode::Change ? list.model().keyAt(list.currentRow()) : 0,
                   QStringLiteral("期初库存"), mode, kTable) {
    setObjectName(QStringLiteral("frmEditQCKC"));
    auto* form = new QFormLayout(body());
    form->setContentsMargins(16, 8, 16, 8);
    form->setVerticalSpacing(8);
    m_edtCK = new TLookupBox(body(), QStringLiteral("edtCK"), QStringLiteral("btnGetDepart"),
                             QStringLiteral("选择仓库"));
    Session* s = m_session;
    // A lookup that does not complete gives nullopt, the same as no match; the box then shows the
    // not-found message and is cleared.
    m_edtCK->setFinder([s](const QString& text) {
        std::optional<Found> hit;
        runGuarded([&] { hit = Lookups(s->db()).FindWarehouse(text); });
        return hit;
    });
    m_edtCK->setPicker([this, s] {
        std::optional<Found> hit;
        runGuarded([&] { hit = pickReference(*s, FieldKind::Warehouse, this); });
        return hit;
    });
    m_edtCK->setNotFoundMessage(QStringLiteral("无此仓库请检查输入！"));
    m_edtCK->setClearWhenNotFound(true);
    m_edtCK->setF4Picks(true);

    m_edtNumber =
        TProductBlock::makeProductBox(body(), QStringLiteral("edtNumber"), QStringLiteral("SpeedButton1"));
    m_SpeedButton1 = m_edtNumber->pickButton();
    m_edtProductName = makeShownBox(body(), QStringLiteral("edtProductName"));
    m_edtProductType = makeShownBox(body(), QStringLiteral("edtProductType"));
    m_edtProductUnit = makeShownBox(body(), QStringLiteral("edtProductUnit"));
    m_edtSL = new QLineEdit(body());
    m_edtSL->setObjectName(QStringLiteral("edtSL"));
    m_edtDJ = new QLineEdit(body());
    m_edtDJ->setObjectName(QStringLiteral("edtDJ"));
    m_edtJE = makeShownBox(body(), QStringLiteral("edtJE"));
    // The block takes its boxes in this order: number, name, unit, type, quantity, price, amount.
    // The form below lists type before unit.
    m_product = new TProductBlock(
        this, *s,
        {m_edtNumber, m_edtProductName, m_edtProductUnit, m_edtProductType, m_edtSL, m_edtDJ, m_edtJE});
    form->addRow(QStringLiteral("仓库名称："), m_edtCK);
    form->addRow(QStringLiteral("货品编号："), m_edtNumber);
    form->addRow(QStringLiteral("货品名称："), m_edtProductName);
    form->addRow(QStringLiteral("货品类别："), m_edtProductType);
    form->addRow(QStringLiteral("单位："), m_edtProductUnit);
    form->addRow(QStringLiteral("数量："), m_edtSL);
    form->addRow(QStringLiteral("成本价："), m_edtDJ);
    form->addRow(QStringLiteral("金额："), m_edtJE);
    for (QWidget* w : {static_cast<QWidget*>(m_edtCK), static_cast<QWidget*>(m_edtNumber),
                       static_cast<QWidget*>(m_edtSL), static_cast<QWidget*>(m_edtDJ)}) {
        w->setMinimumWidth(220);
    }
    // Tab moves only through the four inputs and 确定; the display-only boxes are skipped.
    setTabOrder(m_edtCK->lineEdit(), m_edtNumber->lineEdit());
    setTabOrder(m_edtNumber->lineEdit(), m_edtSL);
    setTabOrder(m_edtSL, m_edtDJ);
    setTabOrder(m_edtDJ, m_Button1);

    // A product taken proposes its 采购价 as the cost; quantity and a typed cost stay as they are.
    connect(m_product, &TProductBlock::productTaken, this, [this](const ProductHit& p) {
        double cost = 0;
        // If the proposal cannot be read, the cost box keeps what it had and the amount is not
        // recalculated.
        if (!runGuarded([&] { cost = proposedOpeningCost(m_session->db(), m_session->parameters(), p.id); }))
            return;
        m_edtDJ->setText(figureText(cost));
        // Recalculated after the cost changes, so the amount follows the proposed cost and the
        // quantity already typed.
        m_product->recalc();
    });

    // The uniqueness check and the write are the logic's; its refusals keep the dialog open.
    disconnect(m_Button1, &QPushButton::clicked, this, nullptr);
    connect(m_Button1, &QPushButton::clicked, this, &TfrmEditQCKC::saveEntry);
    setMinimumWidth(360);
}

void TfrmEditQCKC::RecalcAmount() {
    m_product->recalc();
}

bool TfrmEditQCKC::CheckData() {
    // Returns true when the save must stop. Warehouse text typed but not yet looked up is resolved
    // first, and a failed lookup or a typed product the block cannot take stops without a message
    // from this method.
    if (m_edtCK->pending() && !m_edtCK->lookUp()) return true;
    if (!m_product->takeTyped()) return true;
    // An empty text and an ID of 0 both count as no warehouse, so leftover text without a choice
    // cannot pass.
    if (m_edtCK->text().trimmed().isEmpty() || m_edtCK->id() == 0) {
        ShowInfo(QStringLiteral("请输入仓库"));
        m_edtCK->setFocus();
        return true;
    }
    if (m_edtNumber->text().trimmed().isEmpty() || m_product->productID() == 0) {
        ShowInfo(QStringLiteral("请输入货品"));
        m_edtNumber->setFocus();
        return true;
    }
    return false;
}

void TfrmEditQCKC::saveEntry() {
    if (CheckData()) return;
    const LineFigures f = m_product->figures();
    // The figures are read once and shown back, so the boxes display the very numbers that are
    // written.
    m_product->showFigures(f);
    OpeningEntry e;
    e.warehouseID = int(m_edtCK->id());
    e.productID = m_product->productID();
    e.quantity = f.quantity;
    e.cost = f.price;
    e.amount = f.amount;
    // If the save call does not complete, this generic refusal is shown and the dialog stays open.
    Outcome o = Outcome::refused(QStringLiteral("保存出现错误!"));
    runGuarded([&] {
        o = GoLive(*m_session)
                .saveOpening(mode() == EditMode::Change ? int(recordID()) : 0, e, saveLogEntry());
    });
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
    m_edtCK->setChoice(fieldValue(QStringLiteral("仓库ID")).toInt(),
                       fieldValue(QStringLiteral("仓库名称")).toString());
    // Built from the current row's fields, so the block shows the product without looking it up
    // again.
    m_product->showProduct(ProductHit{
        fieldValue(QStringLiteral("货品ID")).toInt(), fieldValue(QStringLiteral("货品编号")).toString(),
        fieldValue(QStringLiteral("货品名称")).toString(), fieldValue(QStringLiteral("类别")).toString(),
        fieldValue(QStringLiteral("单位")).toString()});
    m_product->showFigures({fieldValue(QStringLiteral("数量")).toDouble(),
                            fieldValue(QStringLiteral("成本价")).toDouble(),
                            fieldValue(QStringLiteral("金额")).toDouble()});
}

void TfrmEditQCKC::FocusFirst() {
    // Since ClearForNew keeps the warehouse, a follow-on entry starts at the product box.
    if (m_edtCK->text().isEmpty()) {
        m_edtCK->setFocus();
    } else {
        m_edtNumber->lineEdit()->setFocus();
    }
}

void ShowListQCKC(Session& session) {
    showOrCreateChild(QStringLiteral("TfrmListQCKC"), [&] { return new TfrmListQCKC(session); });
}

}  // namespace lanyi
