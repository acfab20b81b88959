/*
 * Runs a retail till. PosCounter holds the ticket on screen and turns each typed input into a
 * change of that ticket, according to the current input mode; payment writes the ticket to the
 * books, parking writes it to the parked-ticket tables. Every change of lines goes through recalc,
 * which derives total, discount and due, and then through remember. m_current points at the line
 * that line commands work on, or is -1. Payment builds its posting with ticketPlan inside
 * runPosting's steps, and parking and fetching move a ticket to and from POS单 and POS单子表, with
 * m_fetchedID checked against a parked ticket that another till has taken.
 */
#include "trade/pos.h"

#include <QSet>
#include <QSettings>
#include <cmath>

#include "data/bookstate.h"
#include "data/database.h"
#include "data/figures.h"
#include "data/lookups.h"
#include "data/numbering.h"
#include "data/refusal.h"
#include "data/session.h"
#include "data/stockqueries.h"
#include "data/workstation.h"
#include "ledger/costing.h"
#include "ledger/postingunit.h"

namespace lanyi {

namespace {

const QString kTable = QStringLiteral("POS单");
const QString kPrefix = QStringLiteral("POS");

// The counter's own settings of this workstation sit under "Pos/" (the
// printer, the drawer); the account is per account set.
QString keptAccountKey(const Database& db) {
    // One key per account set, so an account ID kept under one set is never read as an account of
    // another set.
    return QStringLiteral("Pos/Account/") + accountSetKey(db);
}

}  // namespace

QString inputCaption(InputMode mode) {
    switch (mode) {
        case InputMode::Code:
            return QStringLiteral("货号/条码");
        case InputMode::LineDiscount:
        case InputMode::TicketDiscount:
            return QStringLiteral("输入折扣");
        case InputMode::Payment:
            return QStringLiteral("收款金额");
        case InputMode::RoundOff:
            return QStringLiteral("抹零金额");
        case InputMode::Quantity:
            return QStringLiteral("输入数量");
    }
    // Reached only for a value outside the enum; the caption is then empty.
    return {};
}

QString inputHint(InputMode mode) {
    switch (mode) {
        case InputMode::Code:
            return QStringLiteral("输入商品的编号或者条形码,然后按回车键");
        case InputMode::LineDiscount:
            return QStringLiteral("输入单品折扣(0-1),然后按回车键");
        case InputMode::TicketDiscount:
            return QStringLiteral("输入全单折扣(0-1),然后按回车键");
        case InputMode::Payment:
            return QStringLiteral("输入客户实收金额,然后按回车键");
        case InputMode::RoundOff:
            return QStringLiteral("输入本交易要抹零的金额,然后按回车键");
        case InputMode::Quantity:
            return QStringLiteral("输入商品的数量,然后按回车键");
    }
    return {};
}

QString posFigure(double v, int decimals) {
    // Fixed notation with the given decimals: posFigure(4.5, 2) gives "4.50".
    return QString::number(v, 'f', decimals);
}

PostingPlan ticketPlan(const PosTicket& t, const QString& billNo, const QDate& date) {
    const bool sale = t.kind == TicketKind::Sale;
    PostingPlan plan;
    plan.billNo = billNo;
    plan.date = date;
    for (const PosLine& l : t.lines) {
        StockMove m;
        // A sale takes goods out of the warehouse; a return brings them back in.
        m.direction = sale ? StockDirection::Out : StockDirection::In;
        m.warehouseID = t.warehouseID;
        m.productID = l.productID;
        m.quantity = l.quantity;
        // The cost as this posting finds it, line after line.
        m.valuation = Valuation::CostAtApproval;
        m.refusable = sale;  // goods taken back are never refused
        m.ioFlag = sale ? ioflag::PosSale : ioflag::PosReturn;
        m.businessType = sale ? QStringLiteral("前台销售") : QStringLiteral("前台退货");
        m.operatorID = t.cashierID;
        m.saleDiscount = l.discount;
        // A sale line's net price and amount go to the sale fields, a return line's to the return
        // fields; the other pair stays unset.
        if (sale) {
            m.salePrice = l.netPrice;
            m.saleAmount = l.amount;
        } else {
            m.returnPrice = l.netPrice;
            m.returnAmount = l.amount;
        }
        plan.stock << m;
    }
    // One account move per ticket, signed by the ticket kind: a return with due 15.5 moves -15.5.
    plan.accounts << AccountMove{t.accountID, sale ? t.due : -t.due};
    MoneyRow money;
    money.accountID = t.accountID;
    money.operatorID = t.cashierID;
    money.direction = sale ? QStringLiteral("收入") : QStringLiteral("支出");
    money.kind = sale ? QStringLiteral("前台售货") : QStringLiteral("前台退货");
    (sale ? money.income : money.expense) = t.due;
    (sale ? money.incomeRoundOff : money.expenseRoundOff) = t.roundOff;
    plan.money << money;
    return plan;
}

PosCounter::PosCounter(Session& session) : m_session(session) {
    Database& db = m_session.db();
    // Settings are read once per counter and give the default warehouse and account of every
    // ticket.
    m_settings = RetailSettings::read(db);
    m_ticket.warehouseID = m_settings.warehouseID;
    m_ticket.warehouseName = m_settings.warehouseName;
    m_ticket.accountID = m_settings.accountID;
    m_ticket.accountName = m_settings.accountName;
    // The account this workstation's cashier chose last, while it still exists.
    if (const int kept = QSettings().value(keptAccountKey(db), 0).toInt(); kept != 0) {
        const QVariant name = db.scalar(QStringLiteral("SELECT 帐户名称 FROM 帐户表 WHERE ID = ?"), {kept});
        // No row, or a null name, leaves the default account from the retail settings in place.
        if (name.isValid() && !name.isNull()) {
            m_ticket.accountID = kept;
            m_ticket.accountName = name.toString();
        }
    }
    // Called only after the header defaults are set, so the first ticket starts with them.
    newTicket();
}

void PosCounter::newTicket() {
    Database& db = m_session.db();
    // Parameters are fetched again for each ticket, so changed decimals or rounding take effect
    // from the next ticket on.
    m_params = m_session.parameters();
    m_ticket.date = QDate::currentDate();
    // The number is drawn for today; pay and park may still use another one if the day changes
    // before the ticket is finished.
    m_ticket.billNo = Numbering(db).NewBillNo(kTable, kPrefix, m_ticket.date);
    m_ticket.cashierID = m_session.user().UserID;
    m_ticket.cashierName = m_session.user().UserName;
    m_ticket.partnerID = 0;
    m_ticket.memo.clear();
    m_ticket.lines.clear();
    m_ticket.roundOff = 0;
    m_ticket.paid = 0;
    m_parkedLines.clear();
    m_fetchedID = 0;
    m_current = -1;
    m_mode = InputMode::Code;
    recalc();
    // recalc always marks the ticket as changed; a fresh ticket is not.
    m_changed = false;
    remember();
}

void PosCounter::setCurrentLine(int row) {
    // Out-of-range rows are ignored, and the current line stays as it was.
    if (row >= 0 && row < m_ticket.lines.size()) m_current = row;
}

namespace {

// A look-up of a typed text; a text no record could hold is a refusal of the input.
template <typename Find>
auto lookUp(Find find, QString* refused) -> decltype(find()) {
    try {
        // Only a Refusal is turned into a message and an empty result; any other exception passes
        // on to the caller.
        return find();
    } catch (const Refusal& r) {
        *refused = r.message();
        return std::nullopt;
    }
}

}  // namespace

PosResult PosCounter::setWarehouse(const QString& text) {
    QString tooLong;
    const auto w = lookUp([&] { return Lookups(m_session.db()).FindWarehouse(text.trimmed()); }, &tooLong);
    // A refused look-up reports its own message rather than the "no such warehouse" message.
    if (!tooLong.isEmpty()) return PosResult::refused(tooLong);
    // Blank or unknown text clears the warehouse, so enter refuses every input until a valid one
    // is set.
    if (text.trimmed().isEmpty() || !w) {
        setWarehouse(0, QString());
        return PosResult::refused(QStringLiteral("无此仓库请检查输入！"));
    }
    setWarehouse(w->id, w->name);
    return PosResult::done();
}

PosResult PosCounter::setAccount(const QString& text) {
    QString tooLong;
    const auto a = lookUp([&] { return Lookups(m_session.db()).FindAccount(text.trimmed()); }, &tooLong);
    if (!tooLong.isEmpty()) return PosResult::refused(tooLong);
    if (text.trimmed().isEmpty() || !a) {
        setAccount(0, QString());
        return PosResult::refused(QStringLiteral("无此帐户请检查输入！"));
    }
    setAccount(a->id, a->name);
    return PosResult::done();
}

QString PosCounter::headerMissing() const {
    // The account is checked first, so with both missing the cashier is asked for the account.
    if (m_ticket.accountID == 0) return QStringLiteral("请先选择收款帐户");
    if (m_ticket.warehouseID == 0) return QStringLiteral("请先设置出货的仓库!");
    return {};
}

void PosCounter::keepAccount() {
    QSettings s;
    s.setValue(keptAccountKey(m_session.db()), m_ticket.accountID);
    // sync writes the value out at once, so the next counter's constructor finds it even if the
    // program ends abruptly.
    s.sync();
}

void PosCounter::setWarehouse(int id, const QString& name) {
    m_ticket.warehouseID = id;
    m_ticket.warehouseName = name;
    remember();
}

void PosCounter::setAccount(int id, const QString& name) {
    m_ticket.accountID = id;
    m_ticket.accountName = name;
    remember();
}

void PosCounter::cashierChanged() {
    m_ticket.cashierID = m_session.user().UserID;
    m_ticket.cashierName = m_session.user().UserName;
    remember();
}

std::optional<double> PosCounter::number(const QString& text) const {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // "nan" and "inf" read as numbers, and no comparison would stop them.
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

void PosCounter::recalc() {
    m_changed = true;
    // Discount is the part of the list value the line discounts take off: price 10, quantity 2 and
    // discount 0.8 give total 20 and discount 4.
    double total = 0, discount = 0;
    for (const PosLine& l : m_ticket.lines) {
        total += l.price * l.quantity;
        discount += l.price * l.quantity * (1 - l.discount);
    }
    m_ticket.total = m_params.round(total);
    m_ticket.discount = m_params.round(discount);
    // With no round-off, that ticket is due 20 - 0 - 4 = 16.
    m_ticket.due = m_params.round(m_ticket.total - m_ticket.roundOff - m_ticket.discount);
}

PosResult PosCounter::enter(const QString& text) {
    // The header is checked before the blank check, so even an empty Enter is refused until both
    // account and warehouse are set.
    if (const QString m = headerMissing(); !m.isEmpty()) return PosResult::refused(m);
    // Blank input changes nothing and keeps the current mode.
    if (text.trimmed().isEmpty()) return PosResult::done();
    switch (m_mode) {
        case InputMode::Code:
            return scan(text);
        case InputMode::LineDiscount:
            return discountLine(text);
        case InputMode::TicketDiscount:
            return discountAll(text);
        case InputMode::Payment:
            return takePayment(text);
        case InputMode::RoundOff:
            return roundOff(text);
        case InputMode::Quantity:
            return setQuantity(text);
    }
    return PosResult::done();
}

PosResult PosCounter::scan(const QString& code) {
    Database& db = m_session.db();
    QString tooLong;
    const auto hit = lookUp([&] { return Lookups(db).FindProduct(code.trimmed()); }, &tooLong);
    if (!tooLong.isEmpty()) return PosResult::refused(tooLong);
    if (!hit) return PosResult::refused(QStringLiteral("无此商品编号！"));
    PosLine l;
    l.productID = hit->id;
    l.number = hit->number;
    l.name = hit->name;
    l.unit = hit->unit;
    // A new line starts at quantity 1 with no discount, so its net price is the retail price and
    // its amount that price rounded.
    l.quantity = 1;
    l.price = StockQueries(db, m_params.decimals).GetRetailPrice(hit->id);
    l.discount = 1;
    l.netPrice = l.price;
    l.amount = m_params.round(l.quantity * l.price);
    // What the till shows; the payment values the line again inside its transaction.
    l.cost = stockUnitCost(db, m_params, m_ticket.warehouseID, hit->id);
    l.costAmount = m_params.round(l.quantity * l.cost);
    m_ticket.lines << l;
    // The new line becomes current, so a following discount or quantity entry applies to it.
    m_current = m_ticket.lines.size() - 1;
    recalc();
    remember();
    return PosResult::done();
}

namespace {

// A typed figure the books cannot hold ("nan", "1e17"), as the refusal naming
// the field; nothing for a text that is no number at all (said elsewhere).
std::optional<QString> typedFigureProblem(const QString& field, const QString& text, int decimals) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? figureProblem(field, v, decimals) : std::nullopt;
}

std::optional<QString> discountRefusal(double d) {
    if (d > 1) return QStringLiteral("折扣不能大于1!");
    if (d < 0) return QStringLiteral("折扣不能小于0!");
    return std::nullopt;
}

}  // namespace

void PosCounter::discount(PosLine& l, double d) const {
    l.discount = d;
    // The amount is rounded from the full product, not from the rounded net price times the
    // quantity, so the two can differ by rounding.
    l.netPrice = m_params.round(l.price * d);
    l.amount = m_params.round(d * l.quantity * l.price);
}

PosResult PosCounter::lineChanged() {
    recalc();
    remember();
    // Every successful line change sends the input back to Code mode.
    m_mode = InputMode::Code;
    return PosResult::done();
}

PosResult PosCounter::discountLine(const QString& text) {
    // An empty refusal message: there is no current line, or, below, the text is not a number.
    if (m_current < 0) return PosResult::refused(QString());
    const auto d = number(text);
    if (!d) return PosResult::refused(QString());
    // Any discount from 0 to 1 inclusive is accepted; 0 makes the line free.
    if (auto m = discountRefusal(*d)) return PosResult::refused(*m);
    discount(m_ticket.lines[m_current], *d);
    return lineChanged();
}

PosResult PosCounter::discountAll(const QString& text) {
    if (m_ticket.lines.isEmpty()) return PosResult::refused(QString());
    const auto d = number(text);
    if (!d) return PosResult::refused(QString());
    if (auto m = discountRefusal(*d)) return PosResult::refused(*m);
    // The typed discount replaces every line's own discount.
    for (PosLine& l : m_ticket.lines) discount(l, *d);
    return lineChanged();
}

PosResult PosCounter::setQuantity(const QString& text) {
    if (m_current < 0) return PosResult::refused(QString());
    // This check runs before number(), so a figure the books cannot hold is refused with the field
    // named, not silently.
    if (auto m = typedFigureProblem(QStringLiteral("数量"), text, m_params.decimals))
        return PosResult::refused(*m);
    const auto q = number(text);
    if (!q) return PosResult::refused(QString());
    // A line of no goods (or of goods going the other way) is not a line of this ticket.
    if (m_params.round(*q) <= 0) return PosResult::refused(QStringLiteral("数量必须大于0!"));
    PosLine& l = m_ticket.lines[m_current];
    // Two figures in range may make an amount out of it.
    if (auto m = figureProblem(QStringLiteral("金额"),
                               m_params.round(l.discount * m_params.round(*q) * l.price), m_params.decimals))
        return PosResult::refused(*m);
    l.quantity = m_params.round(*q);
    // Cost amount follows the new quantity at the cost the line got from scan or fetch.
    l.costAmount = m_params.round(l.cost * l.quantity);
    l.amount = m_params.round(l.discount * l.quantity * l.price);
    return lineChanged();
}

PosResult PosCounter::roundOff(const QString& text) {
    if (m_ticket.lines.isEmpty()) return PosResult::refused(QString());
    const auto m = number(text);
    // A negative round-off is refused, with no message.
    if (!m || *m < 0) return PosResult::refused(QString());
    const double v = m_params.round(*m);
    // The limit is strict: with a limit of 1, 0.99 is accepted and 1 is refused.
    if (v >= m_settings.roundingLimit) {
        return PosResult::refused(QStringLiteral("抹零金额不能大于或等于") +
                                  posFigure(m_settings.roundingLimit, m_params.decimals));
    }
    // Rounding off more than is due would pay money out of a sale.
    if (v > m_params.round(m_ticket.total - m_ticket.discount)) {
        return PosResult::refused(QStringLiteral("抹零金额不能大于应收金额！"));
    }
    m_ticket.roundOff = v;
    return lineChanged();
}

PosResult PosCounter::giveAway() {
    if (m_current < 0) return PosResult::refused(QString());
    PosLine& l = m_ticket.lines[m_current];
    // Quantity and cost stay; with discount 0, recalc counts the whole list value as discount, so
    // price 10 by 2 lowers the due by 20.
    l.amount = 0;
    l.discount = 0;
    l.netPrice = 0;
    recalc();
    remember();
    return PosResult::done();
}

PosResult PosCounter::deleteLine() {
    if (m_current < 0) return PosResult::refused(QString());
    m_ticket.lines.removeAt(m_current);
    // Removing the last of three lines moves current from 2 to 1; removing the only line leaves
    // -1.
    if (m_current >= m_ticket.lines.size()) m_current = m_ticket.lines.size() - 1;
    recalc();
    remember();
    return PosResult::done();
}

void PosCounter::cancel() {
    // A fetched ticket gets back the lines it was parked with; the header and round-off stay as
    // they are now.
    m_ticket.lines = fetched() ? m_parkedLines : QList<PosLine>{};
    m_current = m_ticket.lines.size() - 1;
    recalc();
    m_changed = false;
    remember();
}

PosResult PosCounter::takePayment(const QString& text) {
    if (m_ticket.lines.isEmpty()) return PosResult::refused(QString());
    if (auto m = typedFigureProblem(QStringLiteral("实收金额"), text, m_params.decimals))
        return PosResult::refused(*m);
    const auto x = number(text);
    if (!x) return PosResult::refused(QString());
    // Totals are refreshed before the comparison, so the due checked is the due of the current
    // lines.
    recalc();
    // For a sale, a negative due means that round-off and discount together exceed the total.
    if (m_ticket.kind == TicketKind::Sale && m_ticket.due < 0) {
        return PosResult::refused(QStringLiteral("抹零金额不能大于应收金额！"));
    }
    const double paid = m_params.round(*x);
    // With due 15.5, typing 20 pays 20; typing 15 is refused.
    if (paid < m_ticket.due) return PosResult::refused(QStringLiteral("付款金额不够,请检查输入!"));
    return pay(paid);
}

PosResult PosCounter::pay(double paid) {
    // F10 may have handed the counter to a user without the right.
    if (!m_session.hasRight(QStringLiteral("前台零售")))
        return PosResult::refused(QStringLiteral("无此项目操作权限！"));
    if (m_ticket.lines.isEmpty()) return PosResult::refused(QStringLiteral("请输入货品"));
    // Checked again here, as well as in enter, since this check must also hold at the time the
    // ticket is paid.
    if (const QString m = headerMissing(); !m.isEmpty()) return PosResult::refused(m);
    Database& db = m_session.db();
    QString no;
    PostingSteps steps;
    // Tills drawing ticket numbers queue here until the one ahead commits
    // (SQLite's BEGIN IMMEDIATE already does this).
    steps.opened = [&] {
        // The advisory lock is keyed by the ticket table's number series and lasts until the
        // transaction ends.
        if (db.isPostgres()) {
            db.exec(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(?))"),
                    {QStringLiteral("单号:") + kTable});
        }
    };
    // The counter was opened on a live book outside stocktaking; that may
    // have changed since.
    steps.admit = [](const BookRow& book) -> std::optional<Outcome> {
        if (!book.live) return Outcome::refused(QStringLiteral("期初设置尚未完成！不能进行前台零售！"));
        if (book.counting) return Outcome::refused(QStringLiteral("盘点进行状态中！不能进行前台零售！"));
        return std::nullopt;
    };
    steps.claim = [&](const BookRow&) -> std::optional<Outcome> {
        // The ticket keeps the number on screen unless one of the cases below draws a new one.
        no = m_ticket.billNo;
        // A ticket on screen holds no reference another workstation's delete
        // guard could see: a product deleted meanwhile must not be posted.
        if (const QString gone = vanished(db); !gone.isEmpty()) return Outcome::refused(gone);
        if (fetched()) {
            // Still parked as fetched, or another till has paid or parked it meanwhile.
            const int n =
                db.run(QStringLiteral("DELETE FROM POS单 WHERE 单号 = ? AND ID = ?"), {no, m_fetchedID})
                    .numRowsAffected();
            if (n != 1) return Outcome::refused(QStringLiteral("该挂单已被其他收银台处理！"));
            // The parked lines are removed only after the header row has been claimed.
            db.run(QStringLiteral("DELETE FROM POS单子表 WHERE 单号 = ?"), {no});
        } else if (m_ticket.date != QDate::currentDate() || Numbering(db).TicketNumberTaken(no)) {
            // The number on screen is the ticket's unless another ticket
            // took it meanwhile or the day changed: only then a new one.
            no = Numbering(db).NewBillNo(kTable, kPrefix, QDate::currentDate());
        }
        return std::nullopt;
    };
    steps.plan = [&](const BookRow&, const ClosingFigures&) {
        // The ticket is posted under the number claimed and with today's date.
        return ticketPlan(m_ticket, no, QDate::currentDate());
    };
    // Should the program die between the commit and the next ticket, the
    // counter that picks up the crash file must know this one is paid.
    steps.beforeCommit = [&](const PostingPlan&) { remember(no); };
    // Any database failure during the posting gives the same refusal to the cashier.
    steps.failed = [](const DbError&) { return Outcome::refused(QStringLiteral("收款失败！")); };
    const Outcome done = runPosting(db, steps);
    if (!done.ok) return PosResult::refused(done.message);
    // The paid ticket is copied before newTicket clears it, with the number and date it was posted
    // under and the amount typed.
    m_lastPaid = m_ticket;
    m_lastPaid.billNo = no;
    m_lastPaid.date = QDate::currentDate();
    m_lastPaid.paid = paid;
    newTicket();
    return PosResult::done();
}

QString PosCounter::vanished(Database& db) const {
    // Checks the warehouse, then the account, then the products, and reports only the first one
    // missing.
    Lookups look(db);
    if (look.existingIDs(QStringLiteral("仓库表"), {m_ticket.warehouseID}).isEmpty())
        return QStringLiteral("无此仓库请检查输入！");
    if (look.existingIDs(QStringLiteral("帐户表"), {m_ticket.accountID}).isEmpty())
        return QStringLiteral("无此帐户请检查输入！");
    QList<int> ids;
    for (const PosLine& l : m_ticket.lines) ids << l.productID;
    const QSet<int> found = look.existingIDs(QStringLiteral("货品表"), ids);
    for (const PosLine& l : m_ticket.lines) {
        if (!found.contains(l.productID))
            return QStringLiteral("货品%1已被删除，请删除该货品后再收款！").arg(l.number);
    }
    return {};
}

PosResult PosCounter::park() {
    // The ticket number, warehouse, account and lines are checked, in that order, before the
    // right.
    if (m_ticket.billNo.trimmed().isEmpty()) return PosResult::refused(QStringLiteral("请输入单号!"));
    if (m_ticket.warehouseID == 0) return PosResult::refused(QStringLiteral("请输入仓库！"));
    if (m_ticket.accountID == 0) return PosResult::refused(QStringLiteral("请输入帐户！"));
    if (m_ticket.lines.isEmpty()) return PosResult::refused(QStringLiteral("请输入货品"));
    if (!m_session.hasRight(QStringLiteral("前台零售")))
        return PosResult::refused(QStringLiteral("无此项目操作权限！"));
    Database& db = m_session.db();
    // Totals are refreshed so the stored header matches the lines.
    recalc();
    // t refers to m_ticket itself, so the date reset below is also the date that write and
    // SaveWithBillNo see.
    const PosTicket& t = m_ticket;
    auto write = [&](const QString& no) {
        // Parked rows name nothing another workstation deleted while the ticket was on screen.
        if (const QString gone = vanished(db); !gone.isEmpty())
            throw Refusal(QString(gone).replace(QStringLiteral("后再收款"), QStringLiteral("后再挂单")));
        if (fetched()) {
            // The same number-and-ID guard as at payment, so two tills cannot both re-park one
            // fetched ticket.
            const int n =
                db.run(QStringLiteral("DELETE FROM POS单 WHERE 单号 = ? AND ID = ?"), {no, m_fetchedID})
                    .numRowsAffected();
            if (n != 1) throw Refusal(QStringLiteral("该挂单已被其他收银台处理！"));
        }
        // Old lines under this number are cleared before the new lines are inserted.
        db.run(QStringLiteral("DELETE FROM POS单子表 WHERE 单号 = ?"), {no});
        // Year and period come from the book state at the moment of parking.
        const BookStateRow state = BookState(db).Read();
        const int year = state.year, period = state.period;
        // The partner is stored as 0 and the kind as its integer value, which fetch reads back.
        db.run(QStringLiteral(
                   "INSERT INTO POS单 (单号, 日期, 帐户ID, 仓库ID, 往来单位ID, 操作员ID, 年度, 期间, "
                   "总金额, 抹零金额, 应收金额, 折扣金额, 单据类型, 备注) VALUES (?, ?, ?, ?, ?, ?, ?, "
                   "?, ?, ?, ?, ?, ?, ?)"),
               {no, sqlDate(t.date), t.accountID, t.warehouseID, 0, t.cashierID, year, period, t.total,
                t.roundOff, t.due, t.discount, static_cast<int>(t.kind), t.memo});
        int sort = 0;
        for (const PosLine& l : t.lines) {
            db.run(
                QStringLiteral("INSERT INTO POS单子表 (单号, 货品ID, 数量, 单价, 折扣, 实价, 金额, 成本价, "
                               "成本金额, 排序) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {no, l.productID, l.quantity, l.price, l.discount, l.netPrice, l.amount, l.cost, l.costAmount,
                 ++sort});
        }
    };
    try {
        if (fetched()) {
            // A fetched ticket keeps its number, and the whole rewrite runs in one transaction
            // that is committed only when write returns.
            Transaction tx(db);
            write(t.billNo);
            tx.commit();
            m_lastParked = t.billNo;
        } else {
            // Parked under the number on screen, as a payment would be: the
            // cashier finds it again by that number.
            if (m_ticket.date != QDate::currentDate()) m_ticket.date = QDate::currentDate();
            // A new ticket is saved under the number on screen through write; the number returned
            // is recorded as the last parked.
            m_lastParked = Numbering(db).SaveWithBillNo(kTable, kPrefix, t.date, t.billNo, write);
        }
    } catch (const Refusal& r) {
        return PosResult::refused(r.message());
    } catch (const DbError&) {
        return PosResult::refused(QStringLiteral("保存出现错误!"));
    }
    // Only a successful park starts the next ticket; on refusal the ticket stays on screen.
    newTicket();
    return PosResult{true, QStringLiteral("保存成功！")};
}

PosResult PosCounter::fetch(const QString& billNo) {
    // Fetching is allowed only onto an empty ticket, so no lines on screen are lost.
    if (!m_ticket.lines.isEmpty()) return PosResult::refused(QStringLiteral("当前交易未完成!"));
    Database& db = m_session.db();
    const auto h = db.row(QStringLiteral("SELECT * FROM viewPOS单 WHERE 单号 = ?"), {billNo});
    if (!h) return PosResult::refused(QStringLiteral("单据不存在！"));
    PosTicket t;
    t.billNo = fieldText(*h, "单号");
    t.date = toDate(h->value("日期"));
    // 0 is a sale and any other value a return, the same mapping as the CASE in parkedTickets.
    t.kind = fieldInt(*h, "单据类型") == 0 ? TicketKind::Sale : TicketKind::Return;
    t.warehouseID = fieldInt(*h, "仓库ID");
    t.warehouseName = fieldText(*h, "仓库");
    t.accountID = fieldInt(*h, "帐户ID");
    t.accountName = fieldText(*h, "帐户");
    t.partnerID = fieldInt(*h, "往来单位ID");
    t.memo = fieldText(*h, "备注");
    t.roundOff = fieldDouble(*h, "抹零金额");
    // The till's own user takes the money and answers for it.
    t.cashierID = m_session.user().UserID;
    t.cashierName = m_session.user().UserName;
    for (const QSqlRecord& r :
         db.rows(QStringLiteral("SELECT * FROM viewPOS单子表 WHERE 单号 = ? ORDER BY 排序, ID"), {billNo})) {
        PosLine l;
        l.productID = fieldInt(r, "货品ID");
        l.number = fieldText(r, "货品编号");
        l.name = fieldText(r, "货品名称");
        l.unit = fieldText(r, "单位");
        l.quantity = fieldDouble(r, "数量");
        l.price = fieldDouble(r, "单价");
        l.discount = fieldDouble(r, "折扣");
        l.netPrice = fieldDouble(r, "实价");
        l.amount = fieldDouble(r, "金额");
        l.cost = fieldDouble(r, "成本价");
        l.costAmount = fieldDouble(r, "成本金额");
        t.lines << l;
    }
    m_ticket = t;
    // Kept so that cancel can restore the ticket as fetched.
    m_parkedLines = t.lines;
    // The row ID is what the deletes in pay and park check against.
    m_fetchedID = fieldInt(*h, "ID");
    m_current = m_ticket.lines.size() - 1;
    m_mode = InputMode::Code;
    // Total, discount and due are recomputed from the lines; only the round-off is taken from the
    // stored header.
    recalc();
    m_changed = false;
    remember();
    return PosResult::done();
}

QList<ParkedTicket> PosCounter::parkedTickets() const {
    QList<ParkedTicket> out;
    for (const QSqlRecord& r : m_session.db().rows(QStringLiteral(
             "SELECT 单号, 日期, 收银员, 应收金额, 折扣金额, (CASE 单据类型 WHEN 0 THEN '销货' ELSE "
             "'退货' END) AS 单据类型 FROM viewPOS单 ORDER BY 单号"))) {
        // Columns are read by position, in the order of the SELECT.
        out << ParkedTicket{r.value(0).toString(), toDate(r.value(1)),    r.value(2).toString(),
                            r.value(3).toDouble(), r.value(4).toDouble(), r.value(5).toString()};
    }
    return out;
}

}  // namespace lanyi
