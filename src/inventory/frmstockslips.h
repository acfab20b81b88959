#pragma once
// The windows of the stock-in and stock-out slips: their declarations
// (inventory/stockslips.cpp) over the document window, nothing more.

#include <QString>

#include "documents/frmbasebill.h"

namespace lanyi {

class Session;

class TfrmBillinvoke : public TfrmBaseBill {
    Q_OBJECT
public:
    TfrmBillinvoke(Session& session, int mode, const QString& billNo, QWidget* parent = nullptr);
};

class TfrmBillOutVoke : public TfrmBaseBill {
    Q_OBJECT
public:
    TfrmBillOutVoke(Session& session, int mode, const QString& billNo, QWidget* parent = nullptr);
};

// mode 1 new, 2 change, 3 view (approve / un-approve); the number the window ended on.
QString ShowBillInvoke(Session& session, int mode, const QString& billNo = {});
QString ShowBillOutVoke(Session& session, int mode, const QString& billNo = {});

// actInvoke and actOutvoke, and the slips' windows for every opener by type;
// likewise the transfer, assembly and stocktaking windows and their actions.
void registerInventoryActions();

}  // namespace lanyi
