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
#include "data/figures.h"
#include "data/refusal.h"
#include "data/session.h"
#include "trade/pos.h"
#include "trade/posprint.h"

namespace lanyi {

const QList<TicketField>& ticketFields() {
    static const QList<TicketField> fields = {
        {"fetch", "挂单号", TicketValue::Text, {}},
        {"type", "单据类型", TicketValue::Choice, {"销货", "退货"}},
        {"warehouse", "仓库", TicketValue::Text, {}},
        {"account", "帐户", TicketValue::Text, {}},
        {"lines", "货品", TicketValue::Lines, {}},
        {"discount", "全单折扣", TicketValue::Figure, {}},
        {"roundOff", "抹零金额", TicketValue::Figure, {}},
        {"park", "挂单", TicketValue::Flag, {}},
        {"paid", "实收金额", TicketValue::Figure, {}},
    };
    return fields;
}

const QList<TicketField>& ticketLineFields() {
    static const QList<TicketField> fields = {
        {"code", "货品编号", TicketValue::Text, {}},
        {"quantity", "数量", TicketValue::Figure, {}},
        {"discount", "折扣", TicketValue::Figure, {}},
    };
    return fields;
}

namespace {

// The values of one object of the file as its declaration types them: a
// text, a figure, a flag or the values of each line. A value of another JSON
// type is refused naming the line (`row`) and the field, never read as 0 or
// "" (a discount of true must not sell for nothing). A key left out is left
// out; null is no value of any field.
QVariantHash readFields(const QJsonObject& o, const QList<TicketField>& fields, const QString& row,
                        int decimals) {
    QVariantHash out;
    for (const TicketField& f : fields) {
        const QString key = QString::fromUtf8(f.key);
        const QJsonValue v = o.value(key);
        if (v.isUndefined()) continue;
        const QString field = row + QString::fromUtf8(f.caption);
        switch (f.kind) {
            case TicketValue::Text:
                if (!v.isString()) throw Refusal(QStringLiteral("%1不是文字：%2").arg(field, jsonText(v)));
                out.insert(key, v.toString());
                break;
            case TicketValue::Choice: {
                QStringList choices;
                for (const char* c : f.choices) choices << QString::fromUtf8(c);
                if (!v.isString() || !choices.contains(v.toString().trimmed())) {
                    throw Refusal(QStringLiteral("%1只能是%2：%3")
                                      .arg(field, choices.join(QStringLiteral("或")), jsonText(v)));
                }
                out.insert(key, v.toString().trimmed());
                break;
            }
            case TicketValue::Figure:
                out.insert(key, *jsonFigure(o, key, field, decimals, JsonNull::Refused));
                break;
            case TicketValue::Flag:
                if (!v.isBool())
                    throw Refusal(QStringLiteral("%1只能是true或false：%2").arg(field, jsonText(v)));
                out.insert(key, v.toBool());
                break;
            case TicketValue::Lines: {
                if (!v.isArray())
                    throw Refusal(QStringLiteral("%1不是货品行的列表：%2").arg(field, jsonText(v)));
                const QJsonArray a = v.toArray();
                QVariantList lines;
                for (int i = 0; i < a.size(); ++i) {
                    const QString line = QStringLiteral("第%1行").arg(i + 1);
                    if (!a[i].isObject())
                        throw Refusal(QStringLiteral("%1不是一个货品行：%2").arg(line, jsonText(a[i])));
                    lines << readFields(a[i].toObject(), ticketLineFields(), line, decimals);
                }
                out.insert(key, lines);
                break;
            }
        }
    }
    return out;
}

// A figure of the file as the counter's input box takes it.
QString figureText(const QVariant& v) {
    return QString::number(v.toDouble(), 'g', kFigureDigits);
}

// One checked ticket, as the cashier would ring it up: the header boxes,
// every line scanned with its quantity and discount, the whole-ticket
// discount, the round-off, the money handed over.
PosTicket payValues(PosCounter& counter, const QVariantHash& t) {
    auto check = [](const PosResult& r, const QString& fallback) {
        if (!r.ok) throw Refusal(r.message.isEmpty() ? fallback : r.message);
    };
    counter.newTicket();
    // A parked ticket comes back first; the lines of the file are added to it.
    if (t.contains("fetch")) check(counter.fetch(t.value("fetch").toString()), {});
    if (t.contains("warehouse")) check(counter.setWarehouse(t.value("warehouse").toString()), {});
    if (t.contains("account")) check(counter.setAccount(t.value("account").toString()), {});
    if (t.contains("type") || !t.contains("fetch")) {
        counter.setKind(t.value("type").toString() == QStringLiteral("退货") ? TicketKind::Return
                                                                             : TicketKind::Sale);
    }
    const QVariantList lines = t.value("lines").toList();
    if (lines.isEmpty() && counter.ticket().lines.isEmpty()) throw Refusal(QStringLiteral("请输入货品"));
    const QString notANumber = QStringLiteral("数值不合法");
    for (const QVariant& v : lines) {
        const QVariantHash l = v.toHash();
        counter.setMode(InputMode::Code);
        check(counter.enter(l.value("code").toString()), {});
        if (l.contains("quantity")) {
            counter.setMode(InputMode::Quantity);
            check(counter.enter(figureText(l.value("quantity"))), notANumber);
        }
        if (l.contains("discount")) {
            counter.setMode(InputMode::LineDiscount);
            check(counter.enter(figureText(l.value("discount"))), notANumber);
        }
    }
    if (t.contains("discount")) {
        counter.setMode(InputMode::TicketDiscount);
        check(counter.enter(figureText(t.value("discount"))), notANumber);
    }
    if (t.contains("roundOff")) {
        counter.setMode(InputMode::RoundOff);
        check(counter.enter(figureText(t.value("roundOff"))), notANumber);
    }
    if (t.value("park").toBool()) {
        // Parked instead of paid: its number is the one the list shows.
        const PosResult r = counter.park();
        if (!r.ok) throw Refusal(r.message);
        PosTicket parked;
        parked.billNo = counter.lastParked();
        return parked;
    }
    counter.setMode(InputMode::Payment);
    const QString paid =
        t.contains("paid") ? figureText(t.value("paid")) : posFigure(counter.ticket().due, 6);
    check(counter.enter(paid), notANumber);
    return counter.lastPaid();
}

}  // namespace

QVariantHash readTicket(const QJsonValue& ticket, int decimals) {
    if (!ticket.isObject()) throw Refusal(QStringLiteral("不是一张小票：%1").arg(jsonText(ticket)));
    return readFields(ticket.toObject(), ticketFields(), QString(), decimals);
}

PosTicket payTicket(PosCounter& counter, const QJsonObject& t) {
    return payValues(counter, readTicket(t, counter.decimals()));
}

namespace {

bool onOff(CliContext& c, const QString& option) {
    const QString v = c.value(option).toLower();
    if (v != QStringLiteral("on") && v != QStringLiteral("off"))
        throw UsageError{QStringLiteral("--%1 只能是 on 或 off").arg(option)};
    return v == QStringLiteral("on");
}

}  // namespace

// The account this workstation's counter takes the money into: shown, or
// chosen as the counter's 收款帐户 box chooses it (code or name) and kept
// for the workstation.
int cliPosAccount(CliContext& c) {
    PosCounter counter(c.session());
    if (c.positional.size() > 2) {
        const PosResult r = counter.setAccount(c.arg(2));
        if (!r.ok) throw Refusal(r.message);
        counter.keepAccount();
    }
    const PosTicket& t = counter.ticket();
    *c.out << (t.accountID ? t.accountName : QStringLiteral("请先选择收款帐户")) << Qt::endl;
    return t.accountID ? 0 : 1;
}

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
    // The whole file is read before the first ticket is paid: a value of the
    // wrong type anywhere in it leaves the books as they were.
    QList<QVariantHash> read;
    for (int i = 0; i < tickets.size(); ++i) {
        try {
            read << readTicket(tickets[i], counter.decimals());
        } catch (const Refusal& r) {
            throw Refusal(QStringLiteral("第%1张小票：%2").arg(i + 1).arg(r.message()));
        }
    }
    *c.out << QStringLiteral("单号\t应收\t实收\t找零") << Qt::endl;
    for (int i = 0; i < read.size(); ++i) {
        PosTicket paid;
        try {
            paid = payValues(counter, read[i]);
        } catch (const Refusal& r) {
            // The tickets before it are paid; say which one stopped.
            throw Refusal(QStringLiteral("第%1张小票：%2").arg(i + 1).arg(r.message()));
        }
        const int d = s.parameters().decimals;
        if (read[i].value("park").toBool()) {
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
