#pragma once
// "生成采购单" under 物资短缺表: the selected rows become unapproved purchase
// receipts, which open in their window one after another; the one without a
// supplier opens unsaved for the clerk to complete.

class QBoxLayout;
class QPushButton;
class QWidget;

namespace lanyi {

class Session;
class TfrmReport;

// The button in the report's button row (the grid then takes several rows).
QPushButton* addReorderButton(TfrmReport& report, QWidget* bar, QBoxLayout* row);
// The button's work on the grid's selected rows.
void makePurchaseReceipts(Session& session, TfrmReport& report);

}  // namespace lanyi
