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

struct TicketTexts {
    QString head, foot, company;
    int decimals = 2;
};
QString renderTicket(const QString& tpl, const PosTicket& ticket, const TicketTexts& texts);

// The ticket printer of this workstation (QSettings "Pos/Printer",
// "Pos/Encoding" and "Pos/Drawer"). An empty target prints nothing.
struct TicketPrinter {
    QString target;              // "/dev/usb/lp0", "/var/spool/till.txt" or a CUPS queue name
    QString encoding = "UTF-8";  // "UTF-8" or "GB18030"
    bool drawer = false;         // a cash drawer hangs on the printer's drawer port
    bool isPath() const { return target.startsWith('/'); }
};
TicketPrinter ticketPrinter();
// Empty, or the reason the setting is refused.
QString setTicketPrinter(const TicketPrinter& printer);
bool validQueueName(const QString& name);

// The ticket's bytes for the printer: UTF-8, or GB18030 (a character it has
// no form for prints as "?").
QByteArray encodeTicket(const QString& text, const QString& encoding);
QString ticketFilePath();  // pos.txt in the user's data folder

// Sends a rendered file; empty on success, else what went wrong.
QString sendToPrinter(const QString& file, const TicketPrinter& printer);
// Renders the ticket into pos.txt and sends it. Nothing happens without a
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
