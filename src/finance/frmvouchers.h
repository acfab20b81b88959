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
    TfrmBillVoucher(Session& session, const QString& typeName, int mode, const QString& billNo,
                    QWidget* parent = nullptr);

protected:
    void ClearForNew() override;

    QLineEdit* m_edtAmount;
};

class TfrmBillFKD : public TfrmBillVoucher {
    Q_OBJECT
public:
    TfrmBillFKD(Session& session, int mode, const QString& billNo, QWidget* parent = nullptr);
};

class TfrmBillSKD : public TfrmBillVoucher {
    Q_OBJECT
public:
    TfrmBillSKD(Session& session, int mode, const QString& billNo, QWidget* parent = nullptr);
};

// mode 1 new, 2 change, 3 view (approve / un-approve); the number the window ended on.
QString ShowBillFKD(Session& session, int mode, const QString& billNo = {});
QString ShowBillSKD(Session& session, int mode, const QString& billNo = {});

// Both windows for every opener, and actFKD, actSKD.
void registerFinanceActions();

}  // namespace lanyi
