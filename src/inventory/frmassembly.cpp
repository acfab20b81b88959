/*
 * The assembly slip's window. It reuses the base window's lookup and text boxes for the header
 * product, adds shown name and unit boxes, and hands them all to a product block that does the
 * lookup and the recalculation. The block asks productRefusal before it accepts a product, and
 * productTaken then sets the price from the warehouse's stock cost and a default quantity.
 * Clearing and loading keep the block's display in step with the document's product.
 */
#include "inventory/frmassembly.h"

#include <QComboBox>

#include "data/messages.h"
#include "data/session.h"
#include "framework/gui_common.h"
#include "framework/gui_host.h"
#include "framework/gui_lookupbox.h"
#include "ledger/costing.h"
#include "masterdata/gui_productblock.h"

namespace lanyi {

namespace {
const QString kAssembly = QStringLiteral("组装拆卸单");
}  // namespace

TfrmBillZZCXD::TfrmBillZZCXD(Session& session, BillMode mode, const QString& billNo, QWidget* parent)
    : TfrmBaseBill(session, billType(kAssembly), mode, billNo, parent) {
    m_edtNumber = lookup(QStringLiteral("货品ID"));
    m_edtSL = textBox(QStringLiteral("数量"));
    m_edtDJ = textBox(QStringLiteral("单价"));
    m_edtJE = textBox(QStringLiteral("金额"));
    // Name and unit boxes are made here rather than taken from declared fields, and are placed in
    // the header under their own labels.
    m_edtName = makeShownBox(m_Panel3, QStringLiteral("edtName"));
    m_edtUnit = makeShownBox(m_Panel3, QStringLiteral("edtUnit"));
    placeInHeader(QStringLiteral("货品名称："), m_edtName);
    placeInHeader(QStringLiteral("单位："), m_edtUnit);
    m_product = new TProductBlock(this, session,
                                  {m_edtNumber, m_edtName, m_edtUnit, nullptr, m_edtSL, m_edtDJ, m_edtJE});
    acceptFiguresOnly(m_edtJE);
    for (QLineEdit* e : {m_edtSL, m_edtDJ, m_edtJE}) e->setAlignment(Qt::AlignRight);
    m_product->setRefusal([this] { return productRefusal(); });
    connect(m_product, &TProductBlock::productTaken, this, &TfrmBillZZCXD::productChosen);
}

std::optional<QString> TfrmBillZZCXD::productRefusal() const {
    const TLookupBox* w = lookup(QStringLiteral("仓库ID"));
    // A warehouse that is typed but not yet resolved (pending) still counts as given.
    if (!w || (w->id() == 0 && !w->pending())) return QStringLiteral("请输入仓库！");
    if (const QComboBox* k = choiceBox(QStringLiteral("业务类型"));
        !k || k->currentText().trimmed().isEmpty())
        return QStringLiteral("请输入类型！");
    return std::nullopt;
}

void TfrmBillZZCXD::productChosen(const ProductHit& p) {
    // The warehouse's average cost, whichever way the product goes; stock
    // worth less than nothing (or none) at the last known cost, as for lines.
    const int w = int(lookup(QStringLiteral("仓库ID"))->id());
    double cost = 0;
    // If the guarded call does not complete, cost keeps its 0 and the price shows 0.
    runGuarded([&] { cost = stockUnitCost(session().db(), session().parameters(), w, p.id); });
    m_edtDJ->setText(figureText(cost));
    // A blank or zero quantity becomes 1; an existing quantity such as 3 is kept, and the
    // recalculation makes the amount 3 × cost.
    if (m_edtSL->text().trimmed().toDouble() == 0.0) m_edtSL->setText(QStringLiteral("1"));
    RecalcProduct();
}

void TfrmBillZZCXD::RecalcProduct() {
    m_product->recalc();
}

void TfrmBillZZCXD::AddLine() {
    if (Mode == BillMode::View) return;
    const QComboBox* k = choiceBox(QStringLiteral("业务类型"));
    const TLookupBox* w = lookup(QStringLiteral("仓库ID"));
    // A missing type is reported here only when the warehouse is set and resolved; a missing
    // warehouse is left to the base AddLine.
    if (w && w->id() != 0 && !w->pending() && k && k->currentText().trimmed().isEmpty()) {
        ShowInfo(QStringLiteral("请输入类型！"));
        choiceBox(QStringLiteral("业务类型"))->setFocus();
        return;
    }
    TfrmBaseBill::AddLine();
}

void TfrmBillZZCXD::ClearForNew() {
    TfrmBaseBill::ClearForNew();
    // Warehouse, type, department and partner stay; the product does not.
    Document& d = document();
    // The document values are cleared as well as the boxes, so the next slip does not carry the
    // previous product.
    for (const char* c : {"货品ID", "数量", "单价", "金额"}) d.set(QString::fromUtf8(c), QVariant());
    m_product->showProduct(std::nullopt);
    for (QLineEdit* e : {m_edtSL, m_edtDJ, m_edtJE}) e->clear();
}

void TfrmBillZZCXD::LoadRecord() {
    TfrmBaseBill::LoadRecord();
    const int id = document().id(QStringLiteral("货品ID"));
    std::optional<ProductHit> p;
    // Only a positive ID is looked up; otherwise, or if the lookup does not complete, the block
    // shows no product.
    if (id > 0) runGuarded([&] { p = Lookups(session().db()).ProductByID(id); });
    m_product->showProduct(p);
}

void registerAssemblyWindow() {
    setBillWindowClass<TfrmBillZZCXD>(kAssembly);
}

}  // namespace lanyi
