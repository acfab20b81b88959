// lanyi-cli stocktaking: start and end the count, and a new sheet filled
// with a warehouse's book figures.

#include "app/clicommand.h"
#include "app/clihandlers.h"
#include "data/datamodule.h"
#include "data/lookups.h"
#include "data/refusal.h"
#include "data/session.h"
#include "inventory/stocktaking.h"

namespace lanyi {

// Stocktaking commands. Starting and ending the count each make a single call and refuse with its
// Outcome message. Filling creates a new 盘点单 for the named warehouse, fills its lines with the
// book figures, saves it through DocumentService, logs it under the type's caption and prints the
// new bill number.
int cliStocktakingStart(CliContext& c) {
    const Outcome o = startStocktaking(c.session());
    if (!o.ok) throw Refusal(o.message);
    *c.out << QStringLiteral("盘点已启动!") << Qt::endl;
    return 0;
}

int cliStocktakingEnd(CliContext& c) {
    const Outcome o = endStocktaking(c.session());
    if (!o.ok) throw Refusal(o.message);
    *c.out << QStringLiteral("盘点已结束!可以进行日常操作了!") << Qt::endl;
    return 0;
}

int cliStocktakingFill(CliContext& c) {
    const Session& s = c.session();
    const auto w = Lookups(s.db()).FindWarehouse(c.arg(2));
    if (!w) throw Refusal(QStringLiteral("无此仓库请检查输入！"));
    const DocumentType& t = *DocumentTypes::find(QStringLiteral("盘点单"));
    DocumentService svc(s);
    Document d = svc.create(t);
    d.set(QStringLiteral("仓库ID"), w->id, w->name);
    // The lines are filled before the save, so the saved document already carries them.
    fillStocktakingLines(s.db(), s.parameters(), d, w->id);
    const Outcome o = svc.save(d);
    if (!o.ok) throw Refusal(o.message);
    s.log(t.caption, QStringLiteral("新增并保存单据"));
    *c.out << o.billNo << Qt::endl;
    return 0;
}

}  // namespace lanyi
