#pragma once
// The windows of the purchase and sales documents: one class with the
// warehouse, partner, department and salesman of the declarations
// (trade/tradebills.cpp), and the shipment's own. The line costs of a sale,
// and the shipment's cost and gross profit once approved, are shown only to
// a holder of 毛利查看.

#include <QLabel>
#include <QString>

#include "documents/frmbasebill.h"

namespace lanyi {

class Session;

class TfrmBillCGXSBase : public TfrmBaseBill {
    Q_OBJECT
public:
    TfrmBillCGXSBase(Session& session, const QString& typeName, BillMode mode, const QString& billNo,
                     QWidget* parent = nullptr);

protected:
    // The line costs are for holders of "毛利查看" only.
    bool mayShowLineField(const QString& field) const override;

private:
    bool m_seesCost = false;
};

class TfrmBillXSCHD : public TfrmBillCGXSBase {
    Q_OBJECT
public:
    TfrmBillXSCHD(Session& session, BillMode mode, const QString& billNo, QWidget* parent = nullptr);

protected:
    void LoadRecord() override;
    void ClearForNew() override;

private:
    void showGrossProfit();

    // "成本：… 毛利：…" for a holder of 毛利查看 once approved; hidden otherwise.
    QLabel* m_lblGrossProfit;
};

// The four windows for every opener, and their actions.
void registerTradeActions();

}  // namespace lanyi
