/*
 * The transfer window; it only changes where the focus goes after a refusal.
 */
#include "inventory/frmtransfers.h"

#include "framework/gui_lookupbox.h"

namespace lanyi {

namespace {
const QString kTransfer = QStringLiteral("调拨单");
}  // namespace

TfrmBillChangeStore::TfrmBillChangeStore(Session& session, BillMode mode, const QString& billNo,
                                         QWidget* parent)
    : TfrmBaseBill(session, billType(kTransfer), mode, billNo, parent) {}

void TfrmBillChangeStore::focusForMessage(const QString& message) {
    // Matched by exact text: the same-warehouse refusal puts the focus in the receiving warehouse
    // with its text selected, and any other message goes to the base window.
    if (message == QStringLiteral("调出仓与调入仓不能相同！")) {
        if (TLookupBox* in = lookup(QStringLiteral("调入仓库ID"))) {
            in->lineEdit()->setFocus();
            in->lineEdit()->selectAll();
        }
        return;
    }
    TfrmBaseBill::focusForMessage(message);
}

void registerTransferWindow() {
    setBillWindowClass<TfrmBillChangeStore>(kTransfer);
}

}  // namespace lanyi
