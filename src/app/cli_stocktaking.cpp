// lanyi-cli stocktaking: start and end the count, and a new sheet filled
// with a warehouse's book figures.

#include "app/booktypes.h"
#include "app/clicommand.h"
#include "data/datamodule.h"
#include "data/lookups.h"
#include "data/refusal.h"
#include "data/session.h"
#include "inventory/stocktaking.h"

namespace lanyi {

namespace {

int cmdStocktaking(CliContext& c) {
    registerBookTypes();
    BookSession b = openBookSession(c);
    const Session& s = b.session();
    const QString sub = c.arg(1);
    if ((sub == "start" || sub == "end") && c.positional.size() == 2) {
        const Outcome o = sub == "start" ? startStocktaking(s) : endStocktaking(s);
        if (!o.ok) throw Refusal(o.message);
        *c.out << (sub == "start" ? QStringLiteral("盘点已启动!")
                                  : QStringLiteral("盘点已结束!可以进行日常操作了!"))
               << Qt::endl;
        return 0;
    }
    if (sub == "fill" && c.positional.size() == 3) {
        requireRight(s, QStringLiteral("盘点单"));
        const auto w = Lookups(s.db()).FindWarehouse(c.arg(2));
        if (!w) throw Refusal(QStringLiteral("无此仓库请检查输入！"));
        const DocumentType& t = *DocumentTypes::find(QStringLiteral("盘点单"));
        DocumentService svc(s);
        Document d = svc.create(t);
        d.set(QStringLiteral("仓库ID"), w->id, w->name);
        fillStocktakingLines(s.db(), s.parameters(), d, w->id);
        const Outcome o = svc.save(d);
        if (!o.ok) throw Refusal(o.message);
        s.log(t.caption, QStringLiteral("新增并保存单据"));
        *c.out << o.billNo << Qt::endl;
        return 0;
    }
    throw Refusal(QStringLiteral("用法：stocktaking start|end|fill WAREHOUSE"));
}

}  // namespace

QList<CliCommand> stocktakingCliCommands() {
    return {
        {"stocktaking",
         "stocktaking start | end | fill WAREHOUSE",
         "start or end the count (only sheets are approved meanwhile); a new sheet with a warehouse's "
         "book figures (prints its number)",
         1,
         2,
         cmdStocktaking,
         {}},
    };
}

}  // namespace lanyi
