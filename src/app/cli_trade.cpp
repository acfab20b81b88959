// lanyi-cli commands of purchasing, sales and finance: the balances of the
// partners and accounts, and the switch that offers these functions.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "app/clicommand.h"
#include "app/clihandlers.h"
#include "data/datamodule.h"
#include "data/lookups.h"
#include "data/parameters.h"
#include "data/refusal.h"
#include "data/session.h"
#include "documents/document.h"
#include "documents/linefacts.h"
#include "masterdata/balances.h"

namespace lanyi {

// Trade commands that read the session's database. Balances lists partner and account balances,
// each list gated by its own right and optionally narrowed to one partner or account. Features
// shows the purchasing, sales and finance switch and can change it. Line price shows what a new
// line of a document type would propose for a product. Output goes to c.out as tab-separated text
// with figureText amounts, or, for balances only, as one indented JSON object when --json is
// given.
int cliBalances(CliContext& c) {
    const Session& s = c.session();
    Database& db = s.db();
    Lookups look(db);
    const bool onePartner = c.isSet("partner"), oneAccount = c.isSet("account");
    // Without a choice both lists; with one, only what was asked for.
    const bool partners = onePartner || !oneAccount, accounts = oneAccount || !onePartner;
    QJsonObject json;
    if (partners) {
        requireRight(s, QStringLiteral("应收应付款"));
        // Left empty, the optional asks partnerBalances for every partner.
        std::optional<qint64> only;
        if (onePartner) {
            const auto p = look.FindPartner(c.value("partner"));
            if (!p) throw Refusal(QStringLiteral("无此单位请检查输入！"));
            only = p->id;
        }
        QJsonArray list;
        // Text rows are printed as they are read, while the JSON array is always built and written
        // only at the end.
        if (!c.isSet("json")) *c.out << QStringLiteral("单位代码\t往来单位\t应收款\t应付款") << Qt::endl;
        for (const PartnerBalance& b : partnerBalances(db, only)) {
            list.append(QJsonObject{
                {"code", b.code}, {"name", b.name}, {"receivable", b.receivable}, {"payable", b.payable}});
            if (!c.isSet("json")) {
                *c.out << b.code << '\t' << b.name << '\t' << figureText(b.receivable) << '\t'
                       << figureText(b.payable) << Qt::endl;
            }
        }
        json.insert("partners", list);
    }
    if (accounts) {
        requireRight(s, QStringLiteral("帐户余额"));
        std::optional<qint64> only;
        if (oneAccount) {
            const auto a = look.FindAccount(c.value("account"));
            if (!a) throw Refusal(QStringLiteral("无此帐户请检查输入！"));
            only = a->id;
        }
        QJsonArray list;
        if (!c.isSet("json")) *c.out << QStringLiteral("帐户代码\t帐户\t余额") << Qt::endl;
        for (const AccountBalance& b : accountBalances(db, only)) {
            list.append(QJsonObject{{"code", b.code}, {"name", b.name}, {"balance", b.balance}});
            if (!c.isSet("json"))
                *c.out << b.code << '\t' << b.name << '\t' << figureText(b.balance) << Qt::endl;
        }
        json.insert("accounts", list);
    }
    // With --json nothing was printed before this point, so this object holding the requested
    // lists is the whole output.
    if (c.isSet("json")) *c.out << QJsonDocument(json).toJson(QJsonDocument::Indented);
    return 0;
}

int cliFeatures(CliContext& c) {
    const QString state = c.arg(1);
    // With no argument the command only reports the state; anything other than on or off is
    // refused before any right is checked.
    if (!state.isEmpty() && state != "on" && state != "off")
        throw Refusal(QStringLiteral("用法：features [on|off]"));
    const Session& s = c.session();
    if (!state.isEmpty()) {
        // Only a change needs the 系统参数 right.
        requireRight(s, QStringLiteral("系统参数"));
        // The reply below re-reads Parameters from the database, so it shows the stored value, not
        // the requested one.
        setTradeEnabled(s.db(), state == "on");
        s.log(QStringLiteral("系统参数"), state == "on" ? QStringLiteral("启用采购、销售与财务功能")
                                                        : QStringLiteral("停用采购、销售与财务功能"));
    }
    *c.out << QStringLiteral("启用采购、销售与财务功能：")
           << (Parameters::read(s.db()).tradeEnabled ? QStringLiteral("是") : QStringLiteral("否"))
           << Qt::endl;
    return 0;
}

// What the line dialog proposes and shows for a product on a new document of
// the type: the price, the stock on hand in its warehouse, the last price
// with its partner.
int cliLinePrice(CliContext& c) {
    const Session& s = c.session();
    const DocumentType* t = DocumentTypes::find(c.arg(1));
    // A type without a detail table has no product lines, so it is rejected as a usage error.
    if (!t || t->detailTable.isEmpty())
        throw UsageError{
            QStringLiteral("无此单据类型：%1（要给出有货品明细的单据，如 采购收货单）").arg(c.arg(1))};
    requireRight(s, t->module);
    Database& db = s.db();
    Lookups look(db);
    Document d(*t);
    if (c.isSet("warehouse")) {
        // The type's per-line warehouse field is used when it has one, otherwise 仓库ID; the value
        // is set only if the type really has that field.
        const QString field =
            !t->lineWarehouseField.isEmpty() ? t->lineWarehouseField : QStringLiteral("仓库ID");
        const auto w = look.FindWarehouse(c.value("warehouse"));
        if (!w) throw Refusal(QStringLiteral("无此仓库请检查输入！"));
        if (t->field(field)) d.set(field, w->id, w->name);
    }
    // A partner is applied only to types with a 往来单位ID field; on other types --partner is ignored
    // without a message.
    if (c.isSet("partner") && t->field(QStringLiteral("往来单位ID"))) {
        const auto p = look.FindTradingPartner(c.value("partner"));
        if (!p) throw Refusal(QStringLiteral("无此单位请检查输入！"));
        d.set(QStringLiteral("往来单位ID"), p->id, p->name);
    }
    const auto product = look.FindProduct(c.arg(2));
    if (!product) throw Refusal(QStringLiteral("无此商品编号！"));
    // The proposed price is rounded through the same parameters before figureText formats it.
    const Parameters params = s.parameters();
    *c.out << QStringLiteral("单价=")
           << figureText(params.round(LineDraft(db, d, params).proposedPrice(product->id))) << Qt::endl;
    const LineFacts f = lineFacts(db, d, product->id);
    auto shown = [&](const std::optional<double>& v) {
        return v ? figureText(params.round(*v)) : QStringLiteral("无");
    };
    // Stock is printed only when the document has a warehouse above 0; a missing figure prints as
    // 无.
    if (documentWarehouse(d) > 0) *c.out << QStringLiteral("库存=") << shown(f.onHand) << Qt::endl;
    // An empty caption for the line's side means no last-price line is printed at all.
    if (const QString caption = partnerPriceCaption(f.side); !caption.isEmpty())
        *c.out << caption << QLatin1Char('=') << shown(f.lastPrice) << Qt::endl;
    return 0;
}

}  // namespace lanyi
