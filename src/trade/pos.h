#pragma once
// The point-of-sale counter without its window: the ticket on screen, what
// each key and input mode does to it, parking and fetching, and the payment
// that posts it through the ledger. The window (frmbillpos) only passes
// typed texts in and shows what comes back; lanyi-cli pos pay drives the
// same object.
//
// A ticket is open (on screen), parked (header and lines in POS单 and
// POS单子表) or paid (in the stock and money journals, nothing in POS单).
// Fetching a parked ticket deletes nothing: the parked rows go only inside
// the transaction that pays the ticket or parks it again, so leaving the
// counter or a crash never loses a ticket. Two tills that fetched the same
// ticket cannot both pay it: the parked header must still be the one fetched.

#include <QDate>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "data/parameters.h"
#include "ledger/postingplan.h"

namespace lanyi {

class Session;
class Database;

enum class TicketKind { Sale = 0, Return = 1 };

struct PosLine {
    int productID = 0;
    QString number, name, unit;
    double quantity = 1;
    double price = 0;     // 单价: the retail price
    double discount = 1;  // 折扣: the share of the price charged, 0..1
    double netPrice = 0;  // 实价
    double amount = 0;    // 金额
    double cost = 0;      // 成本价 when scanned (the payment values again)
    double costAmount = 0;
};

struct PosTicket {
    QString billNo;
    QDate date;
    TicketKind kind = TicketKind::Sale;
    int warehouseID = 0;
    QString warehouseName;
    int accountID = 0;
    QString accountName;
    int cashierID = 0;
    QString cashierName;
    int partnerID = 0;
    QString memo;
    QList<PosLine> lines;
    double total = 0;     // 总金额
    double discount = 0;  // 折扣金额
    double roundOff = 0;  // 抹零金额
    double due = 0;       // 应收金额
    double paid = 0;      // 实收金额
    double change() const { return paid - due; }
};

// A parked ticket as the list of parked tickets shows it.
struct ParkedTicket {
    QString billNo;
    QDate date;
    QString cashier;
    double due = 0;
    double discount = 0;
    QString kind;  // "销货" / "退货"
};

// What an operation answers: done, or the refusal in the system's words.
struct PosResult {
    bool ok = true;
    QString message;
    static PosResult done() { return {}; }
    static PosResult refused(const QString& m) { return {false, m}; }
};

// The prompts of the input box.
enum class InputMode {
    Code = 0,
    LineDiscount = 1,
    TicketDiscount = 2,
    Payment = 3,
    RoundOff = 4,
    Quantity = 5
};
QString inputCaption(InputMode mode);  // LabCaption
QString inputHint(InputMode mode);     // LabHit

class PosCounter {
public:
    explicit PosCounter(Session& session);

    const PosTicket& ticket() const { return m_ticket; }
    const RetailSettings& settings() const { return m_settings; }
    // The account set's decimals as this ticket reads them.
    int decimals() const { return m_params.decimals; }
    int currentLine() const { return m_current; }
    void setCurrentLine(int row);
    InputMode mode() const { return m_mode; }
    void setMode(InputMode mode) { m_mode = mode; }
    // The parked ticket on screen came from POS单.
    bool fetched() const { return m_fetchedID != 0; }
    // Lines on screen that are not parked as they stand: leaving would lose them.
    bool unsaved() const { return !m_ticket.lines.isEmpty() && (!fetched() || m_changed); }

    // A new empty ticket: a proposed number, today, the session's user as cashier.
    void newTicket();
    void setKind(TicketKind kind) {
        m_changed = m_changed || kind != m_ticket.kind;
        m_ticket.kind = kind;
        remember();
    }
    PosResult setWarehouse(const QString& text);
    PosResult setAccount(const QString& text);
    // What the ticket still needs before it takes a scan ("请先选择收款帐户"), or empty.
    QString headerMissing() const;
    // The account the cashier chose at this counter: kept for this
    // workstation's next counter on the same account set.
    void keepAccount();
    void setWarehouse(int id, const QString& name);
    void setAccount(int id, const QString& name);
    // F10: the session's user is the cashier from now on.
    void cashierChanged();

    // Enter in the input box: the action of the current mode on the typed text.
    PosResult enter(const QString& text);
    PosResult scan(const QString& code);
    PosResult discountLine(const QString& text);
    PosResult discountAll(const QString& text);
    PosResult setQuantity(const QString& text);
    PosResult roundOff(const QString& text);
    // Checks the amount handed over and pays: the ticket is posted, then the
    // paid ticket is kept in lastPaid() and a new one started.
    PosResult takePayment(const QString& text);
    PosResult giveAway();    // F2
    PosResult deleteLine();  // F3
    // F9: a new ticket loses its lines, a fetched one returns to what was parked.
    void cancel();

    // F4.
    PosResult park();
    PosResult fetch(const QString& billNo);
    QList<ParkedTicket> parkedTickets() const;

    const PosTicket& lastPaid() const { return m_lastPaid; }
    // The number the last park() stored the ticket under: the number it was
    // shown with, unless another ticket took that meanwhile or the day changed.
    const QString& lastParked() const { return m_lastParked; }

    // Crash safety of the ticket on screen: after every change the open
    // ticket is written to `path` (replaced whole, never half-written), and
    // removed once it is paid, parked or emptied, so a crash of the program or
    // the machine loses none of it. False when another counter of this
    // workstation holds the file; this counter then keeps nothing.
    bool keepOpenTicketIn(const QString& path);
    // Puts the ticket a crashed counter left in the file back on screen.
    // A ticket whose payment was committed before the crash is not brought
    // back (its number, account, cashier and amount are in the money
    // journal); nor is a fetched ticket that is no longer parked as fetched.
    enum class Recovery { None, Recovered, AlreadyPaid, HandledElsewhere };
    Recovery recoverOpenTicket();
    // This workstation's file for the counter of the account set `db` is
    // connected to (in the user's data folder).
    static QString openTicketPath(const Database& db);

    // The payment itself (after takePayment's checks): stock journal rows 9
    // "前台销售" / 10 "前台退货", the warehouse's stock, the cash account and
    // one money-journal row in one transaction.
    PosResult pay(double paid);

private:
    void recalc();
    // A line discounted to the share d of its price.
    void discount(PosLine& line, double d) const;
    // After an input changed the ticket: totals, the crash file, back to codes.
    PosResult lineChanged();
    std::optional<double> number(const QString& text) const;
    // Why the ticket names a warehouse, account or product another workstation
    // deleted while it was on screen (nothing stored referred to them yet), or empty.
    QString vanished(Database& db) const;
    // Writes the open ticket to the crash file, or removes the file when
    // nothing on screen would be lost. `paying`: the number a payment in
    // progress posts under.
    void remember(const QString& paying = QString());

    Session& m_session;
    RetailSettings m_settings;
    Parameters m_params;
    PosTicket m_ticket;
    QList<PosLine> m_parkedLines;  // what a fetched ticket was parked with
    qint64 m_fetchedID = 0;        // the parked header's ID; 0: a new ticket
    bool m_changed = false;        // changed since fetched
    int m_current = -1;
    InputMode m_mode = InputMode::Code;
    PosTicket m_lastPaid;
    QString m_lastParked;
    QString m_keepPath;
    std::shared_ptr<void> m_keepLock;
};

// What paying a ticket moves: its lines out of (a return: into) the
// ticket's warehouse at the cost found when posted, the amount due into (out
// of) the cash account, one money-journal row.
PostingPlan ticketPlan(const PosTicket& ticket, const QString& billNo, const QDate& date);

// The text of an amount on the counter and the ticket: fixed decimals.
QString posFigure(double v, int decimals = 2);

}  // namespace lanyi
