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

TfrmBillCGXSBase::TfrmBillCGXSBase(Session& session, const QString& typeName, int mode, const QString& billNo,
                                   QWidget* parent)
    : TfrmBaseBill(session, billType(typeName), mode, billNo, parent) {
    setObjectName(QStringLiteral("frmBillCGXSBase"));
    runGuarded([&] { m_seesCost = session.hasRight(kGrossProfitRight); });
}

bool TfrmBillCGXSBase::mayShowLineField(const QString& field) const {
    if (field == QStringLiteral("成本价") || field == QStringLiteral("成本金额")) return m_seesCost;
    return true;
}

TfrmBillCGSHD::TfrmBillCGSHD(Session& session, int mode, const QString& billNo, QWidget* parent)
    : TfrmBillCGXSBase(session, kReceipt, mode, billNo, parent) {
    setObjectName(QStringLiteral("frmBillCGSHD"));
}

TfrmBillCGTHD::TfrmBillCGTHD(Session& session, int mode, const QString& billNo, QWidget* parent)
    : TfrmBillCGXSBase(session, kReturn, mode, billNo, parent) {
    setObjectName(QStringLiteral("frmBillCGTHD"));
}

TfrmBillXSCHD::TfrmBillXSCHD(Session& session, int mode, const QString& billNo, QWidget* parent)
    : TfrmBillCGXSBase(session, kShipment, mode, billNo, parent) {
    setObjectName(QStringLiteral("frmBillXSCHD"));
    m_lblGrossProfit = new QLabel(m_Panel1);
    m_lblGrossProfit->setObjectName(QStringLiteral("lblGrossProfit"));
    m_lblGrossProfit->setStyleSheet(QStringLiteral("QLabel { color: #004080; }"));
    m_lblGrossProfit->hide();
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
    runGuarded([&] { g = grossProfit(session(), document()); });
    m_lblGrossProfit->setVisible(g.has_value());
    if (!g) {
        m_lblGrossProfit->clear();
        return;
    }
    m_lblGrossProfit->setText(
        QStringLiteral("成本：%1    毛利：%2").arg(figureText(g->cost), figureText(g->profit)));
}

TfrmBillXSTHD::TfrmBillXSTHD(Session& session, int mode, const QString& billNo, QWidget* parent)
    : TfrmBillCGXSBase(session, kSalesReturn, mode, billNo, parent) {
    setObjectName(QStringLiteral("frmBillXSTHD"));
}

QString ShowBillCGSHD(Session& session, int mode, const QString& billNo) {
    return ShowBill(session, kReceipt, mode, billNo);
}
QString ShowBillCGTHD(Session& session, int mode, const QString& billNo) {
    return ShowBill(session, kReturn, mode, billNo);
}
QString ShowBillXSCHD(Session& session, int mode, const QString& billNo) {
    return ShowBill(session, kShipment, mode, billNo);
}
QString ShowBillXSTHD(Session& session, int mode, const QString& billNo) {
    return ShowBill(session, kSalesReturn, mode, billNo);
}

void registerTradeActions() {
    setBillWindowClass<TfrmBillCGSHD>(kReceipt);
    setBillWindowClass<TfrmBillCGTHD>(kReturn);
    setBillWindowClass<TfrmBillXSCHD>(kShipment);
    setBillWindowClass<TfrmBillXSTHD>(kSalesReturn);
    registerAction(QStringLiteral("actBillCGSHD"), [](Session& s) { ShowBillCGSHD(s, 1); });
    registerAction(QStringLiteral("actBillCGTHD"), [](Session& s) { ShowBillCGTHD(s, 1); });
    registerAction(QStringLiteral("actBillXSCHD"), [](Session& s) { ShowBillXSCHD(s, 1); });
    registerAction(QStringLiteral("actBillXSTHD"), [](Session& s) { ShowBillXSTHD(s, 1); });
}

}  // namespace lanyi
