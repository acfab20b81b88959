// lanyi-cli commands of purchasing, sales and finance: the balances of the
// partners and accounts, and the switch that offers these functions.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "app/booktypes.h"
#include "app/clicommand.h"
#include "data/datamodule.h"
#include "data/lookups.h"
#include "data/parameters.h"
#include "data/refusal.h"
#include "data/session.h"
#include "documents/document.h"
#include "documents/linefacts.h"

namespace lanyi {

namespace {

int cmdBalances(CliContext& c) {
    BookSession b = openBookSession(c);
    const Session& s = b.session();
    Database& db = s.db();
    Lookups look(db);
    const bool onePartner = c.isSet("partner"), oneAccount = c.isSet("account");
    // Without a choice both lists; with one, only what was asked for.
    const bool partners = onePartner || !oneAccount, accounts = oneAccount || !onePartner;
    QJsonObject json;
    if (partners) {
        requireRight(s, QStringLiteral("应收应付款"));
        QString where;
        QVariantList binds;
        if (onePartner) {
            const auto p = look.FindPartner(c.value("partner"));
            if (!p) throw Refusal(QStringLiteral("无此单位请检查输入！"));
            where = QStringLiteral(" WHERE b.单位ID = ?");
            binds << p->id;
        }
        const auto rows = db.rows(QStringLiteral("SELECT b.单位代码, b.往来单位, b.应收款, b.应付款 FROM "
                                                 "view当前应收应付表 b%1 ORDER BY b.单位代码, b.单位ID")
                                      .arg(where),
                                  binds);
        QJsonArray list;
        if (!c.isSet("json")) *c.out << QStringLiteral("单位代码\t往来单位\t应收款\t应付款") << Qt::endl;
        for (const QSqlRecord& r : rows) {
            list.append(QJsonObject{{"code", r.value(0).toString()},
                                    {"name", r.value(1).toString()},
                                    {"receivable", r.value(2).toDouble()},
                                    {"payable", r.value(3).toDouble()}});
            if (!c.isSet("json")) {
                *c.out << r.value(0).toString() << '\t' << r.value(1).toString() << '\t'
                       << figureText(r.value(2).toDouble()) << '\t' << figureText(r.value(3).toDouble())
                       << Qt::endl;
            }
        }
        json.insert("partners", list);
    }
    if (accounts) {
        requireRight(s, QStringLiteral("帐户余额"));
        QString where;
        QVariantList binds;
        if (oneAccount) {
            const auto a = look.FindAccount(c.value("account"));
            if (!a) throw Refusal(QStringLiteral("无此帐户请检查输入！"));
            where = QStringLiteral(" WHERE b.帐户ID = ?");
            binds << a->id;
        }
        const auto rows = db.rows(QStringLiteral("SELECT b.帐户代码, b.帐户, b.金额 FROM view当前帐户表 b%1 "
                                                 "ORDER BY b.帐户代码, b.帐户ID")
                                      .arg(where),
                                  binds);
        QJsonArray list;
        if (!c.isSet("json")) *c.out << QStringLiteral("帐户代码\t帐户\t余额") << Qt::endl;
        for (const QSqlRecord& r : rows) {
            list.append(QJsonObject{{"code", r.value(0).toString()},
                                    {"name", r.value(1).toString()},
                                    {"balance", r.value(2).toDouble()}});
            if (!c.isSet("json")) {
                *c.out << r.value(0).toString() << '\t' << r.value(1).toString() << '\t'
                       << figureText(r.value(2).toDouble()) << Qt::endl;
            }
        }
        json.insert("accounts", list);
    }
    if (c.isSet("json")) *c.out << QJsonDocument(json).toJson(QJsonDocument::Indented);
    return 0;
}

int cmdFeatures(CliContext& c) {
    const QString state = c.arg(1);
    if (!state.isEmpty() && state != "on" && state != "off")
        throw Refusal(QStringLiteral("用法：features [on|off]"));
    BookSession b = openBookSession(c);
    const Session& s = b.session();
    if (!state.isEmpty()) {
        requireRight(s, QStringLiteral("系统参数"));
        setTradeEnabled(s.db(), state == "on");
        s.log(QStringLiteral("系统参数"), state == "on" ? QStringLiteral("启用采购、销售与财务功能")
                                                        : QStringLiteral("停用采购、销售与财务功能"));
    }
    *c.out << QStringLiteral("启用采购、销售与财务功能：")
           << (Parameters::read(s.db()).tradeEnabled ? QStringLiteral("是") : QStringLiteral("否"))
           << Qt::endl;
    return 0;
}

}  // namespace

// What the line dialog proposes and shows for a product on a new document of
// the type: the price, the stock on hand in its warehouse, the last price
// with its partner.
int cmdLinePrice(CliContext& c) {
    registerBookTypes();
    BookSession b = openBookSession(c);
    const Session& s = b.session();
    const DocumentType* t = DocumentTypes::find(c.arg(1));
    if (!t || t->detailTable.isEmpty())
        throw UsageError{
            QStringLiteral("无此单据类型：%1（要给出有货品明细的单据，如 采购收货单）").arg(c.arg(1))};
    requireRight(s, t->module);
    Database& db = s.db();
    Lookups look(db);
    Document d(*t);
    if (c.isSet("warehouse")) {
        const QString field =
            !t->lineWarehouseField.isEmpty() ? t->lineWarehouseField : QStringLiteral("仓库ID");
        const auto w = look.FindWarehouse(c.value("warehouse"));
        if (!w) throw Refusal(QStringLiteral("无此仓库请检查输入！"));
        if (t->field(field)) d.set(field, w->id, w->name);
    }
    if (c.isSet("partner") && t->field(QStringLiteral("往来单位ID"))) {
        const auto p = look.FindTradingPartner(c.value("partner"));
        if (!p) throw Refusal(QStringLiteral("无此单位请检查输入！"));
        d.set(QStringLiteral("往来单位ID"), p->id, p->name);
    }
    const auto product = look.FindProduct(c.arg(2));
    if (!product) throw Refusal(QStringLiteral("无此商品编号！"));
    const Parameters params = s.parameters();
    *c.out << QStringLiteral("单价=")
           << figureText(params.round(LineDraft(db, d, params).proposedPrice(product->id))) << Qt::endl;
    const LineFacts f = lineFacts(db, d, product->id);
    auto shown = [&](const std::optional<double>& v) {
        return v ? figureText(params.round(*v)) : QStringLiteral("无");
    };
    if (documentWarehouse(d) > 0) *c.out << QStringLiteral("库存=") << shown(f.onHand) << Qt::endl;
    if (const QString caption = partnerPriceCaption(f.side); !caption.isEmpty())
        *c.out << caption << QLatin1Char('=') << shown(f.lastPrice) << Qt::endl;
    return 0;
}

QList<CliCommand> tradeCliCommands() {
    const CliOption partner{"partner", "balances: only this trading partner", "name"};
    const CliOption account{"account", "balances: only this cash or bank account", "name"};
    const CliOption json{"json", "bill show, stock, check, balances: JSON output", QString()};
    return {
        {"balances",
         "balances [--partner P] [--account A] [--json]",
         "receivables and payables of the trading partners, balances of the cash and bank accounts",
         0,
         0,
         cmdBalances,
         {partner, account, json}},
        {"features",
         "features [on|off]",
         "shows or sets the switch 启用采购、销售与财务功能 (purchasing, sales and finance in the menus)",
         0,
         1,
         cmdFeatures,
         {}},
        {"line-price",
         "line-price TYPE PRODUCT [--warehouse W] [--partner P]",
         "what the line dialog proposes and shows: the price, the stock on hand, the last price with the "
         "partner",
         2,
         2,
         cmdLinePrice,
         {{"warehouse", "line-price: the document's warehouse", "name"},
          {"partner", "line-price: the document's trading partner", "name"}}},
    };
}

}  // namespace lanyi
