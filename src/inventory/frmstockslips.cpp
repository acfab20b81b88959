#include "inventory/frmstockslips.h"

#include "framework/gui_host.h"
#include "inventory/frmassembly.h"
#include "inventory/frmstocktaking.h"
#include "inventory/frmtransfers.h"

namespace lanyi {

namespace {
const QString kIn = QStringLiteral("入库单");
const QString kOut = QStringLiteral("出库单");

const DocumentType& typeNamed(const QString& name) {
    const DocumentType* t = DocumentTypes::find(name);
    if (!t) qFatal("document type not registered: %s", qPrintable(name));
    return *t;
}
}  // namespace

TfrmBillinvoke::TfrmBillinvoke(Session& session, int mode, const QString& billNo, QWidget* parent)
    : TfrmBaseBill(session, typeNamed(kIn), mode, billNo, parent) {
    setObjectName(QStringLiteral("frmBillinvoke"));
}

TfrmBillOutVoke::TfrmBillOutVoke(Session& session, int mode, const QString& billNo, QWidget* parent)
    : TfrmBaseBill(session, typeNamed(kOut), mode, billNo, parent) {
    setObjectName(QStringLiteral("frmBillOutVoke"));
}

QString ShowBillInvoke(Session& session, int mode, const QString& billNo) {
    return ShowBill(session, kIn, mode, billNo);
}

QString ShowBillOutVoke(Session& session, int mode, const QString& billNo) {
    return ShowBill(session, kOut, mode, billNo);
}

void registerInventoryActions() {
    setBillWindowClass<TfrmBillinvoke>(kIn);
    setBillWindowClass<TfrmBillOutVoke>(kOut);
    registerAction(QStringLiteral("actInvoke"), [](Session& s) { ShowBillInvoke(s, 1); });
    registerAction(QStringLiteral("actOutvoke"), [](Session& s) { ShowBillOutVoke(s, 1); });
    registerTransferWindow();
    registerAssemblyWindow();
    registerStocktakingWindow();
}

}  // namespace lanyi
