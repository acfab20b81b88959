#pragma once
// The printed ticket: a small text template of our own, kept with the
// account set's print templates (打印表, category "POS小票") and editable
// there; rendered with the ticket's figures into pos.txt in the user's data
// folder and sent to the ticket printer this workstation names: a device or
// file path opened for writing, or a CUPS queue (lp -d QUEUE -o raw, run
// with an argument list, no shell), in UTF-8 or GB18030.
//
// Template: "[Name]" is replaced by a variable; "[Name:12]" pads it to 12
// columns, "[Name:>12]" right-aligns it (a Chinese character takes two). The
// lines between a line "[Band]" and a line "[EndBand]" repeat for every line
// of the ticket. Variables: PosHead, PosFoot, BillNo, Opername, Date, Time,
// Kind, Company, ZJE (total), ZKJE (discount), MLJE (round-off), YSJE (due),
// SSJE (paid), ZLJE (change); in the band Code, Name, Unit, Qty, Price,
// Discount, NetPrice, Amount. Anything else in brackets is printed as typed.
//
// Printer commands go in "[Raw:1B 45 01]" (hexadecimal bytes), and only the
// ones that shape the text (templateCommands()); a line of nothing but
// commands adds no line. Control characters typed into the template or held
// by a value never reach the printer: a product name cannot cut the paper or
// open the drawer. The program frames every ticket itself: ESC @ first, then
// the text, ESC d N (feed N lines past the foot) and GS V 66 0 (partial cut).

#include <QByteArray>
#include <QString>

#include "trade/pos.h"

namespace lanyi {

class Database;
class Session;

inline const QString kTicketCategory = QStringLiteral("POS小票");

QString defaultTicketTemplate();
// The account set's ticket template, or the default when it has none.
QString ticketTemplate(Database& db);
void saveTicketTemplate(Database& db, const QString& text);

// A printer command a template may carry: its bytes up to its parameters
// and how many parameter bytes follow.
struct TicketCommand {
    QByteArray bytes;
    int parameters = 0;
    QString meaning;
};
const QList<TicketCommand>& templateCommands();
// The bytes of "[Raw:HEX]"'s HEX when they are a run of those commands; empty otherwise.
QByteArray templateCommandBytes(const QString& hex);
// Empty, or why the template cannot be saved (a "[Raw:…]" that is no run of those commands).
QString ticketTemplateProblem(const QString& tpl);

struct TicketTexts {
    QString head, foot, company;
    int decimals = 2;
};
// The ticket's text (commands left out).
QString renderTicket(const QString& tpl, const PosTicket& ticket, const TicketTexts& texts);

// The ticket printer of this workstation (QSettings "Pos/Printer",
// "Pos/Encoding", "Pos/Drawer", "Pos/Feed" and "Pos/Cut"). An empty target
// prints nothing.
struct TicketPrinter {
    QString target;              // "/dev/usb/lp0", "/var/spool/till.txt" or a CUPS queue name
    QString encoding = "UTF-8";  // "UTF-8" or "GB18030"
    bool drawer = false;         // a cash drawer hangs on the printer's drawer port
    int feed = 4;                // lines fed past the foot, so the cut leaves none inside
    bool cut = true;             // a partial cut after each ticket
    bool isPath() const { return target.startsWith('/'); }
};
inline constexpr int kMaxTicketFeed = 30;
TicketPrinter ticketPrinter();
// Empty, or the reason the setting is refused.
QString setTicketPrinter(const TicketPrinter& printer);
bool validQueueName(const QString& name);

// The ticket's bytes for the printer: UTF-8, or GB18030 (a character it has
// no form for prints as "?").
QByteArray encodeTicket(const QString& text, const QString& encoding);
// What the printer receives for a ticket: ESC @, the text in the printer's
// encoding with the template's commands in place, ESC d feed (none for 0)
// and, when it cuts, GS V 66 0.
QByteArray ticketBytes(const QString& tpl, const PosTicket& ticket, const TicketTexts& texts,
                       const TicketPrinter& printer);
QString ticketFilePath();  // pos.txt in the user's data folder

// Sends a rendered file; empty on success, else what went wrong.
QString sendToPrinter(const QString& file, const TicketPrinter& printer);
// Renders the ticket's bytes into pos.txt and sends them. Nothing happens without a
// printer or lines. Empty, or the problem (the counter stays silent about it).
QString printTicket(Session& session, const PosTicket& ticket);

// The cash drawer on the ticket printer's drawer port. The printer passes the
// pulse ESC p m t1 t2 on to the drawer: pin m (0: pin 2, 1: pin 5), on for
// t1 × 2 ms, off for t2 × 2 ms; 25 and 250 open every common drawer.
QByteArray drawerPulse(int pin = 0, int onUnits = 25, int offUnits = 250);

enum class DrawerOutcome { NoDrawer, Opened, Failed };
struct DrawerResult {
    DrawerOutcome outcome = DrawerOutcome::NoDrawer;
    QString problem;  // why it failed
};
// Sends the pulse to this workstation's ticket printer when its settings say
// a drawer is there, and logs "开钱箱" once it went out.
DrawerResult openCashDrawer(Session& session);
// After a paid ticket: the drawer opens when the money went into (or, for a
// return, out of) a cash account (帐户类型 "现金"); a ticket paid into a bank
// account (a card) leaves it shut (NoDrawer).
DrawerResult openCashDrawerAfterPayment(Session& session, const PosTicket& paid);

}  // namespace lanyi
