/*
 * Adds the reorder button to the low-stock report and carries out its work. makePurchaseReceipts
 * turns each selected row's 货品ID and 仓库ID into a ShortageKey, checks the kReorderType right, and
 * plans and saves the receipts in one guarded step. It then reports the count and opens each
 * document: saved ones by bill number, those without a supplier as unsaved drafts. The report is
 * queried again at the end.
 */
#include "reports/gui_reorder.h"

#include <QBoxLayout>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QSet>

#include "data/messages.h"
#include "data/session.h"
#include "documents/frmbasebill.h"
#include "framework/gui_common.h"
#include "reports/frmreport.h"
#include "reports/reorder.h"

namespace lanyi {

QPushButton* addReorderButton(TfrmReport& report, QWidget* bar, QBoxLayout* row) {
    auto* b = new QPushButton(QStringLiteral("生成采购单&G"), bar);
    b->setObjectName(QStringLiteral("btnReorder"));
    b->setMinimumSize(90, 25);
    row->addWidget(b);
    // Switches the grid to extended selection so several shortages can go into one run.
    report.allowManyRows();
    return b;
}

void makePurchaseReceipts(Session& session, TfrmReport& report) {
    QList<ShortageKey> keys;
    for (int r : report.selectedRows()) {
        keys << ShortageKey{report.model().value(r, QStringLiteral("货品ID")).toInt(),
                            report.model().value(r, QStringLiteral("仓库ID")).toInt()};
    }
    if (keys.isEmpty()) {
        ShowInfo(QStringLiteral("请先查询并选择要采购的货品！"));
        return;
    }
    if (!session.hasRight(kReorderType)) {
        ShowInfo(QStringLiteral("无此项目操作权限！"));
        return;
    }
    ReorderPlan plan;
    ReorderOutcome saved;
    const QDate today = QDate::currentDate();
    if (!runGuarded([&] {
            plan = planReorder(session, keys);
            // Nothing is saved for an empty plan, so the no-shortage message below is what the
            // user sees.
            if (!plan.empty()) saved = saveReorder(session, plan, today);
        }))
        return;
    if (plan.empty()) {
        ShowInfo(QStringLiteral("所选货品已不再短缺！"));
        return;
    }
    if (!saved.ok) {
        ShowInfo(saved.message);
        return;
    }
    int drafts = 0;
    // The draft count only decides whether the hint about missing suppliers is added to the
    // message.
    for (const ReorderDocument& d : plan.documents) drafts += d.supplierID ? 0 : 1;
    QString text = QStringLiteral("已生成%1张采购收货单（未审核）").arg(saved.billNos.size());
    if (drafts) text += QStringLiteral("；没有供应商的货品另开一张单据，请补充供应商后保存");
    ShowInfo(text + QStringLiteral("。"));
    for (const ReorderDocument& d : plan.documents) {
        if (d.supplierID) {
            // Saved already: it opens ready for 审核, and 修改 is a key away.
            ShowBill(session, kReorderType, BillMode::View, d.billNo, &report);
        } else {
            std::optional<Document> draft;
            runGuarded([&] { draft = reorderDocument(session, d, today); });
            if (draft) ShowDraftBill(session, *draft, &report);
        }
    }
    report.Query();
}

}  // namespace lanyi
