#include "finance/frmvouchers.h"

#include "framework/gui_host.h"

namespace lanyi {

namespace {
const QString kPayment = QStringLiteral("付款单");
const QString kReceipt = QStringLiteral("收款单");
const QString kAmount = QStringLiteral("金额");
}  // namespace

TfrmBillVoucher::TfrmBillVoucher(Session& session, const QString& typeName, int mode, const QString& billNo,
                                 QWidget* parent)
    : TfrmBaseBill(session, billType(typeName), mode, billNo, parent) {
    m_edtAmount = textBox(kAmount);
    m_edtAmount->setAlignment(Qt::AlignRight);
}

void TfrmBillVoucher::ClearForNew() {
    TfrmBaseBill::ClearForNew();
    // Everything else stays for the next voucher; the amount does not.
    const bool payment = type().name == kPayment;
    document().set(kAmount, payment ? QVariant(0.0) : QVariant());
    m_edtAmount->setText(payment ? QStringLiteral("0") : QString());
}

TfrmBillFKD::TfrmBillFKD(Session& session, int mode, const QString& billNo, QWidget* parent)
    : TfrmBillVoucher(session, kPayment, mode, billNo, parent) {
    setObjectName(QStringLiteral("frmBillFKD"));
}

TfrmBillSKD::TfrmBillSKD(Session& session, int mode, const QString& billNo, QWidget* parent)
    : TfrmBillVoucher(session, kReceipt, mode, billNo, parent) {
    setObjectName(QStringLiteral("frmBillSKD"));
}

QString ShowBillFKD(Session& session, int mode, const QString& billNo) {
    return ShowBill(session, kPayment, mode, billNo);
}

QString ShowBillSKD(Session& session, int mode, const QString& billNo) {
    return ShowBill(session, kReceipt, mode, billNo);
}

void registerFinanceActions() {
    setBillWindowClass<TfrmBillFKD>(kPayment);
    setBillWindowClass<TfrmBillSKD>(kReceipt);
    registerAction(QStringLiteral("actFKD"), [](Session& s) { ShowBillFKD(s, 1); });
    registerAction(QStringLiteral("actSKD"), [](Session& s) { ShowBillSKD(s, 1); });
}

}  // namespace lanyi
