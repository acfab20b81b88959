#pragma once
// The window of the stocktaking sheet (盘点单): choosing another warehouse
// fills one line per product the warehouse holds, counted = book; the clerk
// corrects the counts (the product of a line stays), lines added by hand
// record the book figures. A sheet of thousands of lines fills, loads, saves
// and approves under a progress bar.

#include <QString>

#include "documents/frmbasebill.h"

namespace lanyi {

class Session;

class TfrmBillPDD : public TfrmBaseBill {
    Q_OBJECT
public:
    TfrmBillPDD(Session& session, BillMode mode, const QString& billNo, QWidget* parent = nullptr);

    // Counting changes the figures, never the product.
    void EditLine(bool productChangeable = true) override;
    // The sheet's lines from the warehouse's current stock (a warehouse other
    // than the sheet's: choosing the same one again keeps the counts).
    void FillLines(int warehouseID);

protected:
    bool withBookQty() const override { return true; }
    bool largeDocuments() const override { return true; }
    void ClearForNew() override;
    void LoadRecord() override;

private:
    int m_filledWarehouse = 0;
};

// The sheet's window for every opener.
void registerStocktakingWindow();

}  // namespace lanyi
