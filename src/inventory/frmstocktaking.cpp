/*
 * The stocktaking sheet's window. Choosing a warehouse while the sheet is new or being edited
 * refills the lines from that warehouse's stock. m_filledWarehouse remembers which warehouse the
 * lines came from, so choosing it again keeps the counts; clearing resets it and loading takes it
 * from the saved sheet.
 */
#include "inventory/frmstocktaking.h"

#include "data/session.h"
#include "framework/gui_common.h"
#include "framework/gui_host.h"
#include "framework/gui_lookupbox.h"
#include "inventory/stocktaking.h"

namespace lanyi {

namespace {
const QString kSheet = QStringLiteral("盘点单");
const QString kWarehouse = QStringLiteral("仓库ID");
}  // namespace

TfrmBillPDD::TfrmBillPDD(Session& session, BillMode mode, const QString& billNo, QWidget* parent)
    : TfrmBaseBill(session, billType(kSheet), mode, billNo, parent) {
    resize(900, 600);
    TLookupBox* w = lookup(kWarehouse);
    connect(w, &TLookupBox::chosen, this, [this](qint64 id) {
        // Only a real warehouse (id > 0) refills, and only in New or Edit mode; viewing never
        // changes the lines.
        if (id > 0 && (Mode == BillMode::New || Mode == BillMode::Edit)) FillLines(int(id));
    });
}

void TfrmBillPDD::FillLines(int warehouseID) {
    if (warehouseID == m_filledWarehouse) return;
    Document& d = document();
    const TLookupBox* w = lookup(kWarehouse);
    // The warehouse goes into the document before the lines are filled, with the box's text as its
    // shown value.
    d.set(kWarehouse, warehouseID, w ? w->text() : QString());
    bool filled = false;
    runLong(QStringLiteral("正在读取仓库的库存……"), [&] {
        filled =
            runGuarded([&] { fillStocktakingLines(session().db(), session().parameters(), d, warehouseID); });
    });
    // On failure m_filledWarehouse stays unchanged, so choosing the same warehouse again retries
    // the fill.
    if (!filled) return;
    m_filledWarehouse = warehouseID;
    refreshLines();
}

void TfrmBillPDD::EditLine(bool) {
    TfrmBaseBill::EditLine(false);
}

void TfrmBillPDD::ClearForNew() {
    TfrmBaseBill::ClearForNew();
    // The next sheet is filled afresh, even for the same warehouse.
    m_filledWarehouse = 0;
    if (TLookupBox* w = lookup(kWarehouse)) w->clearChoice();
    document().set(kWarehouse, QVariant());
}

void TfrmBillPDD::LoadRecord() {
    TfrmBaseBill::LoadRecord();
    m_filledWarehouse = document().id(kWarehouse);
}

void registerStocktakingWindow() {
    setBillWindowClass<TfrmBillPDD>(kSheet);
}

}  // namespace lanyi
