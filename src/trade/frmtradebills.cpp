/*
 * Provides the windows of the four purchase and sales document types and registers them. The
 * shared base reads once, at construction, whether the user holds the gross-profit right, and
 * hides the two line cost fields from anyone who lacks it. The shipment window adds a label to
 * Panel1 that shows cost and gross profit and is refreshed after every load and every clear.
 * registerTradeActions binds three types to the base window and the shipment to its own class,
 * then registers the bill actions.
 */
#include "trade/frmtradebills.h"

#include <QHBoxLayout>

#include "data/session.h"
#include "framework/gui_common.h"
#include "framework/gui_host.h"
#include "trade/tradebills.h"

namespace lanyi {

namespace {
const QString kReceipt = QStringLiteral("采购收货单");
const QString kReturn = QStringLiteral("采购退货单");
const QString kShipment = QStringLiteral("销售出货单");
const QString kSalesReturn = QStringLiteral("销售退货单");
}  // namespace

TfrmBillCGXSBase::TfrmBillCGXSBase(Session& session, const QString& typeName, BillMode mode,
                                   const QString& billNo, QWidget* parent)
    : TfrmBaseBill(session, billType(typeName), mode, billNo, parent) {
    // m_seesCost keeps its false default unless this check runs through and sets it.
    runGuarded([&] { m_seesCost = session.hasRight(kGrossProfitRight); });
}

bool TfrmBillCGXSBase::mayShowLineField(const QString& field) const {
    if (field == QStringLiteral("成本价") || field == QStringLiteral("成本金额")) return m_seesCost;
    return true;
}

TfrmBillXSCHD::TfrmBillXSCHD(Session& session, BillMode mode, const QString& billNo, QWidget* parent)
    : TfrmBillCGXSBase(session, kShipment, mode, billNo, parent) {
    m_lblGrossProfit = new QLabel(m_Panel1);
    m_lblGrossProfit->setObjectName(QStringLiteral("lblGrossProfit"));
    m_lblGrossProfit->setStyleSheet(QStringLiteral("QLabel { color: #004080; }"));
    m_lblGrossProfit->hide();
    // The panel's layout must be a QHBoxLayout; index 0 puts the label before the panel's other
    // widgets.
    static_cast<QHBoxLayout*>(m_Panel1->layout())->insertWidget(0, m_lblGrossProfit);
}

void TfrmBillXSCHD::LoadRecord() {
    TfrmBillCGXSBase::LoadRecord();
    showGrossProfit();
}

void TfrmBillXSCHD::ClearForNew() {
    TfrmBillCGXSBase::ClearForNew();
    showGrossProfit();
}

void TfrmBillXSCHD::showGrossProfit() {
    std::optional<GrossProfit> g;
    // If grossProfit gives nothing, or the guarded call does not complete, g stays empty and the
    // label is hidden and cleared.
    runGuarded([&] { g = grossProfit(session(), document()); });
    m_lblGrossProfit->setVisible(g.has_value());
    if (!g) {
        m_lblGrossProfit->clear();
        return;
    }
    m_lblGrossProfit->setText(
        QStringLiteral("成本：%1    毛利：%2").arg(figureText(g->cost), figureText(g->profit)));
}

void registerTradeActions() {
    // These three types share the base window; the factory returns it as TfrmBaseBill, the type
    // setBillWindow takes.
    for (const QString& t : {kReceipt, kReturn, kSalesReturn}) {
        setBillWindow(
            t, [](Session& s, const DocumentType& type, BillMode mode, const QString& no, QWidget* parent) {
                return static_cast<TfrmBaseBill*>(new TfrmBillCGXSBase(s, type.name, mode, no, parent));
            });
    }
    setBillWindowClass<TfrmBillXSCHD>(kShipment);
    // Runs after all four window classes are bound.
    registerBillActions();
}

}  // namespace lanyi
