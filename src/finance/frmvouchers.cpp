/*
 * Gives the payment and receipt vouchers their window: a base bill window with the amount box
 * right-aligned, and a reset for a new voucher that clears only the amount. registerFinanceActions
 * binds both type names to this window, then registers the common bill actions.
 */
#include "finance/frmvouchers.h"

#include "framework/gui_host.h"

namespace lanyi {

namespace {
const QString kPayment = QStringLiteral("付款单");
const QString kReceipt = QStringLiteral("收款单");
const QString kAmount = QStringLiteral("金额");
}  // namespace

TfrmBillVoucher::TfrmBillVoucher(Session& session, const QString& typeName, BillMode mode,
                                 const QString& billNo, QWidget* parent)
    : TfrmBaseBill(session, billType(typeName), mode, billNo, parent) {
    m_edtAmount = textBox(kAmount);
    m_edtAmount->setAlignment(Qt::AlignRight);
}

void TfrmBillVoucher::ClearForNew() {
    TfrmBaseBill::ClearForNew();
    // Everything else stays for the next voucher; the amount does not.
    const bool payment = type().name == kPayment;
    // The document and the box are set together so the field and what the clerk sees agree: a
    // payment starts at 0, a receipt with no value.
    document().set(kAmount, payment ? QVariant(0.0) : QVariant());
    m_edtAmount->setText(payment ? QStringLiteral("0") : QString());
}

void registerFinanceActions() {
    // Both types share one factory; the type's name decides the voucher kind.
    for (const QString& t : {kPayment, kReceipt}) {
        setBillWindow(
            t, [](Session& s, const DocumentType& type, BillMode mode, const QString& no, QWidget* parent) {
                // The cast hands the window back as its base type for the opener.
                return static_cast<TfrmBaseBill*>(new TfrmBillVoucher(s, type.name, mode, no, parent));
            });
    }
    registerBillActions();
}

}  // namespace lanyi
