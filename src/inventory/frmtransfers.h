#pragma once
// The window of the warehouse transfer (调拨单): its declaration
// (inventory/transfers.cpp) over the document window; the refusal of one
// warehouse on both sides points at the receiving warehouse.

#include <QString>

#include "documents/frmbasebill.h"

namespace lanyi {

class Session;

class TfrmBillChangeStore : public TfrmBaseBill {
    Q_OBJECT
public:
    TfrmBillChangeStore(Session& session, BillMode mode, const QString& billNo, QWidget* parent = nullptr);

protected:
    void focusForMessage(const QString& message) override;
};

// The transfer's window for every opener.
void registerTransferWindow();

}  // namespace lanyi
