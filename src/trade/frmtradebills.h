#pragma once
// The windows of the purchase and sales documents: one class with the
// warehouse, partner, department and salesman of the declarations
// (trade/tradebills.cpp), four small ones that name their type. The line
// costs of a sale, and the shipment's cost and gross profit once approved,
// are shown only to a holder of 毛利查看.

#include <QLabel>
#include <QString>

#include "documents/frmbasebill.h"

namespace lanyi {

class Session;

class TfrmBillCGXSBase : public TfrmBaseBill {
    Q_OBJECT
public:
    TfrmBillCGXSBase(Session& session, const QString& typeName, int mode, const QString& billNo,
                     QWidget* parent = nullptr);

protected:
    // The line costs are for holders of "毛利查看" only.
    bool mayShowLineField(const QString& field) const override;

private:
    bool m_seesCost = false;
};

class TfrmBillCGSHD : public TfrmBillCGXSBase {
    Q_OBJECT
public:
    TfrmBillCGSHD(Session& session, int mode, const QString& billNo, QWidget* parent = nullptr);
};

class TfrmBillCGTHD : public TfrmBillCGXSBase {
    Q_OBJECT
public:
    TfrmBillCGTHD(Session& session, int mode, const QString& billNo, QWidget* parent = nullptr);
};

class TfrmBillXSCHD : public TfrmBillCGXSBase {
    Q_OBJECT
public:
    TfrmBillXSCHD(Session& session, int mode, const QString& billNo, QWidget* parent = nullptr);

protected:
    void LoadRecord() override;
    void ClearForNew() override;

private:
    void showGrossProfit();

    // "成本：… 毛利：…" for a holder of 毛利查看 once approved; hidden otherwise.
    QLabel* m_lblGrossProfit;
};

class TfrmBillXSTHD : public TfrmBillCGXSBase {
    Q_OBJECT
public:
    TfrmBillXSTHD(Session& session, int mode, const QString& billNo, QWidget* parent = nullptr);
};

// mode 1 new, 2 change, 3 view (approve / un-approve); the number the window ended on.
QString ShowBillCGSHD(Session& session, int mode, const QString& billNo = {});
QString ShowBillCGTHD(Session& session, int mode, const QString& billNo = {});
QString ShowBillXSCHD(Session& session, int mode, const QString& billNo = {});
QString ShowBillXSTHD(Session& session, int mode, const QString& billNo = {});

// The four windows for every opener, and actBillCGSHD, actBillCGTHD, actBillXSCHD, actBillXSTHD.
void registerTradeActions();

}  // namespace lanyi
