#pragma once
// The windows of the payment and receipt vouchers (付款单, 收款单): one class
// for both twins over their declarations (finance/vouchers.cpp). A voucher
// has no lines: the document window shows its header alone. A new voucher
// keeps account, type, department, partner and memo of the one before; its
// amount starts at 0 (payment) or empty (receipt).

#include <QLineEdit>
#include <QString>

#include "documents/frmbasebill.h"

namespace lanyi {

class Session;

class TfrmBillVoucher : public TfrmBaseBill {
    Q_OBJECT
public:
    TfrmBillVoucher(Session& session, const QString& typeName, BillMode mode, const QString& billNo,
                    QWidget* parent = nullptr);

protected:
    void ClearForNew() override;

    QLineEdit* m_edtAmount;
};

// Both windows for every opener, and their actions.
void registerFinanceActions();

}  // namespace lanyi
