// lanyi-cli pos: pays tickets from a JSON file through the counter's own
// logic, for scripted tests and for sales rung up on another till program.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

#include "app/clicommand.h"
#include "app/clihandlers.h"
#include "app/clijson.h"
#include "data/datamodule.h"
#include "data/refusal.h"
#include "data/session.h"
#include "trade/pos.h"
#include "trade/posprint.h"

namespace lanyi {

namespace {

QString numberText(const QJsonValue& v) {
    return v.isString() ? v.toString() : QString::number(v.toDouble(), 'g', 15);
}

}  // namespace

// One ticket, as the cashier would ring it up: the header boxes, every line
// scanned with its quantity and discount, the whole-ticket discount, the
// round-off, the money handed over.
PosTicket payTicket(PosCounter& counter, const QJsonObject& t) {
    auto check = [](const PosResult& r, const QString& fallback) {
        if (!r.ok) throw Refusal(r.message.isEmpty() ? fallback : r.message);
    };
    counter.newTicket();
    // A parked ticket comes back first; the lines of the file are added to it.
    if (t.contains("fetch")) check(counter.fetch(t.value("fetch").toString()), {});
    if (t.contains("warehouse")) check(counter.setWarehouse(t.value("warehouse").toString()), {});
    if (t.contains("account")) check(counter.setAccount(t.value("account").toString()), {});
    if (t.contains("type") || !t.contains("fetch")) {
        const QString kind = t.value("type").toString(QStringLiteral("销货"));
        if (kind != QStringLiteral("销货") && kind != QStringLiteral("退货"))
            throw Refusal(QStringLiteral("单据类型只能是销货或退货"));
        counter.setKind(kind == QStringLiteral("退货") ? TicketKind::Return : TicketKind::Sale);
    }
    const QJsonArray lines = t.value("lines").toArray();
    if (lines.isEmpty() && counter.ticket().lines.isEmpty()) throw Refusal(QStringLiteral("请输入货品"));
    const QString notANumber = QStringLiteral("数值不合法");
    for (const QJsonValue& v : lines) {
        const QJsonObject l = v.toObject();
        counter.setMode(InputMode::Code);
        check(counter.enter(l.value("code").toString()), {});
        if (l.contains("quantity")) {
            counter.setMode(InputMode::Quantity);
            check(counter.enter(numberText(l.value("quantity"))), notANumber);
        }
        if (l.contains("discount")) {
            counter.setMode(InputMode::LineDiscount);
            check(counter.enter(numberText(l.value("discount"))), notANumber);
        }
    }
    if (t.contains("discount")) {
        counter.setMode(InputMode::TicketDiscount);
        check(counter.enter(numberText(t.value("discount"))), notANumber);
    }
    if (t.contains("roundOff")) {
        counter.setMode(InputMode::RoundOff);
        check(counter.enter(numberText(t.value("roundOff"))), notANumber);
    }
    const QJsonValue park = t.value("park");
    if (!park.isUndefined() && !park.isNull() && !park.isBool())
        throw Refusal(QStringLiteral("park只能是true或false（%1）").arg(jsonText(park)));
    if (park.toBool()) {
        // Parked instead of paid: its number is the one the list shows.
        const PosResult r = counter.park();
        if (!r.ok) throw Refusal(r.message);
        PosTicket parked;
        parked.billNo = counter.lastParked();
        return parked;
    }
    counter.setMode(InputMode::Payment);
    const QString paid =
        t.contains("paid") ? numberText(t.value("paid")) : posFigure(counter.ticket().due, 6);
    check(counter.enter(paid), notANumber);
    return counter.lastPaid();
}

namespace {

bool onOff(CliContext& c, const QString& option) {
    const QString v = c.value(option).toLower();
    if (v != QStringLiteral("on") && v != QStringLiteral("off"))
        throw UsageError{QStringLiteral("--%1 只能是 on 或 off").arg(option)};
    return v == QStringLiteral("on");
}

}  // namespace

// This workstation's ticket printer: shown, or set ("" for none).
int cliPosPrinter(CliContext& c) {
    const QStringList options{QStringLiteral("encoding"), QStringLiteral("drawer"), QStringLiteral("feed"),
                              QStringLiteral("cut")};
    const bool setting = c.positional.size() > 2 || std::any_of(options.cbegin(), options.cend(),
                                                                [&](const QString& o) { return c.isSet(o); });
    if (setting) {
        TicketPrinter p = ticketPrinter();
        if (c.positional.size() > 2) p.target = c.arg(2);
        if (c.isSet("encoding")) p.encoding = c.value("encoding");
        if (c.isSet("drawer")) p.drawer = onOff(c, QStringLiteral("drawer"));
        if (c.isSet("cut")) p.cut = onOff(c, QStringLiteral("cut"));
        if (c.isSet("feed")) {
            bool ok = false;
            p.feed = c.value("feed").trimmed().toInt(&ok);
            if (!ok) throw UsageError{QStringLiteral("--feed 应为走纸行数（0到%1）").arg(kMaxTicketFeed)};
        }
        const QString problem = setTicketPrinter(p);
        if (!problem.isEmpty()) throw Refusal(problem);
    }
    const TicketPrinter p = ticketPrinter();
    *c.out << QStringLiteral("小票打印机：") << (p.target.isEmpty() ? QStringLiteral("（无）") : p.target)
           << Qt::endl;
    *c.out << QStringLiteral("编码：") << p.encoding << Qt::endl;
    *c.out << QStringLiteral("钱箱：") << (p.drawer ? QStringLiteral("有") : QStringLiteral("无"))
           << Qt::endl;
    *c.out << QStringLiteral("切纸前走纸：") << p.feed << QStringLiteral("行") << Qt::endl;
    *c.out << QStringLiteral("切纸：") << (p.cut ? QStringLiteral("是") : QStringLiteral("否")) << Qt::endl;
    return 0;
}

// "开钱箱" at the counter: the pulse to this workstation's printer, logged.
int cliPosOpenDrawer(CliContext& c) {
    Session& s = c.session();
    const DrawerResult r = openCashDrawer(s);
    if (r.outcome == DrawerOutcome::NoDrawer)
        throw Refusal(QStringLiteral("本工作站没有设置钱箱（pos printer --drawer on）"));
    if (r.outcome == DrawerOutcome::Failed) throw Refusal(QStringLiteral("钱箱打不开：") + r.problem);
    *c.out << QStringLiteral("已开钱箱") << Qt::endl;
    return 0;
}

// The account set's ticket template: printed, or replaced by a file's text.
int cliPosTemplate(CliContext& c) {
    Session& s = c.session();
    if (c.positional.size() > 2) {
        requireRight(s, QStringLiteral("前台零售"));
        QFile f(c.arg(2));
        if (!f.open(QIODevice::ReadOnly)) throw Refusal(QStringLiteral("无法打开文件：") + c.arg(2));
        const QString tpl = QString::fromUtf8(f.readAll());
        if (const QString problem = ticketTemplateProblem(tpl); !problem.isEmpty()) throw Refusal(problem);
        saveTicketTemplate(s.db(), tpl);
        s.log(QStringLiteral("前台零售"), QStringLiteral("修改小票模板"));
        return 0;
    }
    *c.out << ticketTemplate(s.db());
    return 0;
}

// The parked tickets, as the counter's list shows them.
int cliPosParked(CliContext& c) {
    Session& s = c.session();
    const int d = s.parameters().decimals;
    *c.out << QStringLiteral("单号\t日期\t收银员\t应收金额\t折扣金额\t单据类型") << Qt::endl;
    for (const ParkedTicket& p : PosCounter(s).parkedTickets()) {
        *c.out << p.billNo << '\t' << p.date.toString(QStringLiteral("yyyy-MM-dd")) << '\t' << p.cashier
               << '\t' << posFigure(p.due, d) << '\t' << posFigure(p.discount, d) << '\t' << p.kind
               << Qt::endl;
    }
    return 0;
}

// The ticket a crashed counter of this workstation left: shown, or dropped.
int cliPosOpenTicket(CliContext& c) {
    Session& s = c.session();
    PosCounter counter(s);
    if (!counter.keepOpenTicketIn(PosCounter::openTicketPath(s.db())))
        throw Refusal(QStringLiteral("本工作站的前台零售正在使用，不能读取未完成的交易！"));
    switch (counter.recoverOpenTicket()) {
        case PosCounter::Recovery::None:
            *c.out << QStringLiteral("本工作站没有未完成的前台交易") << Qt::endl;
            return 0;
        case PosCounter::Recovery::AlreadyPaid:
            *c.out << QStringLiteral("上次交易已收款，不再恢复") << Qt::endl;
            return 0;
        case PosCounter::Recovery::HandledElsewhere:
            *c.out << QStringLiteral("上次取出的挂单已被其他收银台处理，不再恢复") << Qt::endl;
            return 0;
        case PosCounter::Recovery::Recovered:
            break;
    }
    const PosTicket& t = counter.ticket();
    const int d = counter.decimals();
    *c.out << (counter.fetched() ? t.billNo : QStringLiteral("（新交易）")) << '\t'
           << (t.kind == TicketKind::Sale ? QStringLiteral("销货") : QStringLiteral("退货")) << '\t'
           << QStringLiteral("应收金额 ") << posFigure(t.due, d) << Qt::endl;
    *c.out << QStringLiteral("货品编号\t货品名称\t数量\t单价\t折扣\t金额") << Qt::endl;
    for (const PosLine& l : t.lines) {
        *c.out << l.number << '\t' << l.name << '\t' << QString::number(l.quantity) << '\t'
               << posFigure(l.price, d) << '\t' << QString::number(l.discount) << '\t'
               << posFigure(l.amount, d) << Qt::endl;
    }
    if (c.isSet("discard")) {
        // A fetched ticket stays parked as it was; a new one is gone.
        counter.cancel();
        s.log(QStringLiteral("前台零售"), QStringLiteral("丢弃未完成的交易"));
        *c.out << QStringLiteral("已丢弃未完成的交易") << Qt::endl;
    }
    return 0;
}

int cliPosPay(CliContext& c) {
    QFile f(c.arg(2));
    if (!f.open(QIODevice::ReadOnly)) throw Refusal(QStringLiteral("无法打开文件：") + c.arg(2));
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
    if (doc.isNull()) throw Refusal(QStringLiteral("JSON 格式错误：") + err.errorString());
    QJsonArray tickets;
    if (doc.isArray()) {
        tickets = doc.array();
    } else {
        tickets.append(doc.object());
    }
    Session& s = c.session();
    PosCounter counter(s);
    *c.out << QStringLiteral("单号\t应收\t实收\t找零") << Qt::endl;
    for (int i = 0; i < tickets.size(); ++i) {
        PosTicket paid;
        try {
            paid = payTicket(counter, tickets[i].toObject());
        } catch (const Refusal& r) {
            // The tickets before it are paid; say which one stopped.
            throw Refusal(QStringLiteral("第%1张小票：%2").arg(i + 1).arg(r.message()));
        }
        const int d = s.parameters().decimals;
        if (tickets[i].toObject().value("park").toBool()) {
            *c.out << paid.billNo << '\t' << QStringLiteral("挂起") << Qt::endl;
            continue;
        }
        *c.out << paid.billNo << '\t' << posFigure(paid.due, d) << '\t' << posFigure(paid.paid, d) << '\t'
               << posFigure(paid.change(), d) << Qt::endl;
        if (c.isSet("print")) {
            const QString problem = printTicket(s, paid);
            if (!problem.isEmpty()) *c.err << problem << Qt::endl;
            // The cash goes into the drawer as at the counter.
            const DrawerResult drawer = openCashDrawerAfterPayment(s, paid);
            if (!drawer.problem.isEmpty()) *c.err << drawer.problem << Qt::endl;
        }
    }
    return 0;
}

}  // namespace lanyi
