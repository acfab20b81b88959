/*
 * Turns a counter ticket into printer bytes through a text template and sends them to a device, a
 * plain file or a CUPS queue through lp; it also stores the template in the print store and the
 * printer choice in QSettings, and pulses the cash drawer. renderPieces fills the template's
 * fields, repeats its [Band] block once per ticket line, and keeps [Raw:…] command bytes apart
 * from text. ticketBytes puts a reset first, encodes each run of text between commands in the
 * printer's encoding, then adds feed and cut. printTicket writes the result to pos.txt and hands
 * that file to sendToPrinter; openCashDrawer does the same with drawer.bin.
 */
#include "trade/posprint.h"

#include <iconv.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTime>
#include <algorithm>
#include <cerrno>

#include "data/database.h"
#include "data/parameters.h"
#include "data/session.h"
#include "data/textutil.h"
#include "printing/printstore.h"

namespace lanyi {

namespace {

// This workstation's ticket-printer settings: ticketPrinter reads these keys and setTicketPrinter
// writes them.
const QString kPrinterKey = QStringLiteral("Pos/Printer");
const QString kEncodingKey = QStringLiteral("Pos/Encoding");
const QString kDrawerKey = QStringLiteral("Pos/Drawer");
const QString kFeedKey = QStringLiteral("Pos/Feed");
const QString kCutKey = QStringLiteral("Pos/Cut");

// A field's width from the template: "12" pads to 12 cells on the right,
// ">12" on the left (right-aligned); empty leaves the value as it is.
QString pad(const QString& value, const QString& widthFormat) {
    if (widthFormat.isEmpty()) return value;
    const bool right = widthFormat.startsWith('>');
    const int width = (right ? widthFormat.mid(1) : widthFormat).toInt();
    // Width is counted in display cells as displayColumns measures them, so a value already wider
    // than the width is returned whole, never cut. Example: ">6" with "12.5" (4 cells) gives two
    // spaces followed by "12.5".
    const int fill = width - displayColumns(value);
    if (fill <= 0) return value;
    return right ? QString(fill, ' ') + value : value + QString(fill, ' ');
}

QString quantityText(double q, int decimals) {
    QString s = QString::number(q, 'f', decimals);
    if (s.contains('.')) {
        while (s.endsWith('0')) s.chop(1);
        if (s.endsWith('.')) s.chop(1);
    }
    return s;
}

// Text as the printer gets it: no control character but the line end, so
// nothing typed or stored can give the printer a command.
QString printable(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Keeps the line end and every code point from 0x20 upward except 0x7F; tab, carriage
        // return and ESC are dropped.
        if (c == '\n' || (c.unicode() >= 0x20 && c.unicode() != 0x7F)) out += c;
    }
    return out;
}

// A piece of a rendered ticket: text, or the bytes of template commands.
struct Piece {
    QString text;
    QByteArray raw;
};

// One template line filled in: its pieces. *commandsOnly: the line holds
// nothing but commands (decided by the template, not by what values are
// empty, so every ticket line of a band prints as many lines).
QList<Piece> fillLine(const QString& line, const QHash<QString, QString>& vars, bool* commandsOnly) {
    *commandsOnly = !line.isEmpty();
    // Group 1 is the hex of a [Raw:…] tag; group 2 is a field name and group 3 its optional width
    // (an optional ">" and up to three digits).
    static const QRegularExpression field(
        QStringLiteral("\\[(?:Raw:([^\\]]*)|([A-Za-z]+)(?::(>?\\d{1,3}))?)\\]"));
    QList<Piece> out;
    QString text;
    const auto flush = [&] {
        if (!text.isEmpty()) out << Piece{text, {}};
        text.clear();
    };
    qsizetype at = 0;
    auto it = field.globalMatch(line);
    while (it.hasNext()) {
        const auto m = it.next();
        // Literal text between tags means the line prints text.
        if (m.capturedStart() > at) *commandsOnly = false;
        text += printable(line.mid(at, m.capturedStart() - at));
        at = m.capturedEnd();
        if (m.capturedStart(1) >= 0) {
            const QByteArray raw = templateCommandBytes(m.captured(1));
            // Hex that does not parse as allowed commands is printed literally as text, so a wrong
            // command shows up on the paper instead of reaching the printer.
            if (raw.isEmpty()) {
                *commandsOnly = false;
                text += printable(m.captured(0));
            } else {
                // Pending text is flushed first so that text and command pieces keep their order
                // in the line.
                flush();
                out << Piece{{}, raw};
            }
            continue;
        }
        *commandsOnly = false;
        const auto v = vars.constFind(m.captured(2));
        // An unknown field name is printed as written, so "[Foo]" prints "[Foo]"; a known value is
        // filtered before it is padded.
        text += v == vars.cend() ? printable(m.captured(0)) : pad(printable(*v), m.captured(3));
    }
    // Text after the last tag also makes the line a text line.
    if (at < line.size()) *commandsOnly = false;
    text += printable(line.mid(at));
    flush();
    return out;
}

// The rendered ticket: every line that prints text ends with its line end;
// a line of commands alone adds none.
QList<Piece> renderPieces(const QString& tpl, const PosTicket& t, const TicketTexts& texts) {
    const int d = texts.decimals;
    // Ticket-wide values; band lines see these as well, because each band line's table starts as a
    // copy of this one.
    const QHash<QString, QString> vars{
        {"PosHead", texts.head},
        {"PosFoot", texts.foot},
        {"Company", texts.company},
        {"BillNo", t.billNo},
        {"Opername", t.cashierName},
        {"Date", t.date.toString(QStringLiteral("yyyy-MM-dd"))},
        {"Time", QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))},
        {"Kind", t.kind == TicketKind::Sale ? QStringLiteral("销货") : QStringLiteral("退货")},
        {"ZJE", posFigure(t.total, d)},
        {"ZKJE", posFigure(t.discount, d)},
        {"MLJE", posFigure(t.roundOff, d)},
        {"YSJE", posFigure(t.due, d)},
        {"SSJE", posFigure(t.paid, d)},
        {"ZLJE", posFigure(t.change(), d)},
    };
    QList<Piece> out;
    const auto print = [&](const QString& line, const QHash<QString, QString>& v) {
        bool commandsOnly = false;
        out << fillLine(line, v, &commandsOnly);
        // A line made only of commands adds no line end, so it takes no paper row.
        if (!commandsOnly) out << Piece{QStringLiteral("\n"), {}};
    };
    QStringList band;
    bool inBand = false;
    const QStringList lines = tpl.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        // The marker must stand alone on its line, apart from surrounding spaces. A second [Band]
        // before [EndBand] discards the lines collected so far.
        if (line.trimmed() == QStringLiteral("[Band]")) {
            inBand = true;
            band.clear();
            continue;
        }
        // An [EndBand] outside a band does not match here; it falls through and prints literally
        // as an unknown field.
        if (line.trimmed() == QStringLiteral("[EndBand]") && inBand) {
            inBand = false;
            // The collected band lines are printed once per ticket line, so a ticket with no lines
            // prints none of them. A band without an [EndBand] prints nothing.
            for (const PosLine& l : t.lines) {
                QHash<QString, QString> lv = vars;
                lv.insert({{"Code", l.number},
                           {"Name", l.name},
                           {"Unit", l.unit},
                           {"Qty", quantityText(l.quantity, d)},
                           {"Price", posFigure(l.price, d)},
                           {"Discount", quantityText(l.discount, 4)},
                           {"NetPrice", posFigure(l.netPrice, d)},
                           {"Amount", posFigure(l.amount, d)}});
                for (const QString& b : band) print(b, lv);
            }
            continue;
        }
        // Nothing printed is nothing (not an empty line, which the end of
        // the template after its last line end would otherwise add).
        if (inBand) {
            band << line;
        } else if (i < lines.size() - 1 || !line.isEmpty()) {
            print(line, vars);
        }
    }
    return out;
}

}  // namespace

// Used when the print store has no ticket style, or when its first style's design is empty.
QString defaultTicketTemplate() {
    return QStringLiteral(
        "[Company]\n"
        "[PosHead]\n"
        "单号：[BillNo]\n"
        "[Date] [Time]  收银员：[Opername]\n"
        "--------------------------------\n"
        "[Band]\n"
        "[Name]\n"
        "  [Qty:>6] x [NetPrice:>9] = [Amount:>9]\n"
        "[EndBand]\n"
        "--------------------------------\n"
        "合计：[ZJE:>8]  折扣：[ZKJE:>8]\n"
        "抹零：[MLJE:>8]  应收：[YSJE:>8]\n"
        "实收：[SSJE:>8]  找零：[ZLJE:>8]\n"
        "[PosFoot]\n");
}

QString ticketTemplate(Database& db) {
    // Only the first style of the ticket category is read; any others are ignored.
    const QList<PrintStyle> styles = PrintStore(db).styles(kTicketCategory);
    if (!styles.isEmpty()) {
        const QByteArray text = PrintStore(db).design(styles.first().id);
        if (!text.isEmpty()) return QString::fromUtf8(text);
    }
    return defaultTicketTemplate();
}

// Creates a system style named 小票 when the category has none. Otherwise it overwrites the first
// style's design, which is the one ticketTemplate reads.
void saveTicketTemplate(Database& db, const QString& text) {
    PrintStore store(db);
    const QList<PrintStyle> styles = store.styles(kTicketCategory);
    if (styles.isEmpty()) {
        PrintStyle s;
        s.category = kTicketCategory;
        s.name = QStringLiteral("小票");
        s.system = true;
        store.addStyle(s, text.toUtf8());
    } else {
        store.saveDesign(styles.first().id, text.toUtf8());
    }
}

const QList<TicketCommand>& templateCommands() {
    // Commands that shape the text and leave the printer as the next ticket
    // expects it: no reset, cut, drawer pulse or code page (the program
    // sends the first three itself; a code page would garble the text).
    static const QList<TicketCommand> commands{
        {QByteArray("\x0A", 1), 0, QStringLiteral("LF：换行")},
        {QByteArray("\x1B\x21", 2), 1, QStringLiteral("ESC ! n：字符样式（粗体、倍高、倍宽）")},
        {QByteArray("\x1B\x45", 2), 1, QStringLiteral("ESC E n：粗体 开/关")},
        {QByteArray("\x1B\x2D", 2), 1, QStringLiteral("ESC - n：下划线 0/1/2")},
        {QByteArray("\x1B\x61", 2), 1, QStringLiteral("ESC a n：左/中/右对齐 0/1/2")},
        {QByteArray("\x1B\x64", 2), 1, QStringLiteral("ESC d n：走纸n行")},
        {QByteArray("\x1B\x32", 2), 0, QStringLiteral("ESC 2：默认行距")},
        {QByteArray("\x1B\x33", 2), 1, QStringLiteral("ESC 3 n：行距")},
        {QByteArray("\x1D\x21", 2), 1, QStringLiteral("GS ! n：字符放大")},
        {QByteArray("\x1D\x42", 2), 1, QStringLiteral("GS B n：反白 开/关")},
        {QByteArray("\x1C\x21", 2), 1, QStringLiteral("FS ! n：汉字样式")},
        {QByteArray("\x1C\x2D", 2), 1, QStringLiteral("FS - n：汉字下划线")},
    };
    return commands;
}

// Spaces are removed and an even count of hex digits is required. The bytes are then walked so
// that each step starts with a listed prefix followed by all of its parameter bytes. Example: "1B
// 45 01" passes as three bytes; "1B 45" alone needs 2+1=3 bytes but has 2, so it returns empty.
QByteArray templateCommandBytes(const QString& hex) {
    QString digits = hex;
    digits.remove(' ');
    if (digits.isEmpty() || digits.size() % 2 != 0) return {};
    static const QRegularExpression hexOnly(QStringLiteral("^[0-9A-Fa-f]+$"));
    if (!hexOnly.match(digits).hasMatch()) return {};
    const QByteArray bytes = QByteArray::fromHex(digits.toLatin1());
    qsizetype at = 0;
    while (at < bytes.size()) {
        bool known = false;
        for (const TicketCommand& c : templateCommands()) {
            if (bytes.mid(at, c.bytes.size()) != c.bytes) continue;
            const qsizetype length = c.bytes.size() + c.parameters;
            if (at + length > bytes.size()) return {};
            at += length;
            known = true;
            break;
        }
        // One unknown byte rejects the whole tag, not just that byte.
        if (!known) return {};
    }
    return bytes;
}

// Reports the first [Raw:…] tag that templateCommandBytes rejects, with its 1-based line number;
// unknown field names are not checked. Returns empty when there is none.
QString ticketTemplateProblem(const QString& tpl) {
    static const QRegularExpression raw(QStringLiteral("\\[Raw:([^\\]]*)\\]"));
    const QStringList lines = tpl.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        auto it = raw.globalMatch(lines[i]);
        while (it.hasNext()) {
            const auto m = it.next();
            if (templateCommandBytes(m.captured(1)).isEmpty())
                return QStringLiteral("小票模板第%1行：%2 不是小票模板可用的打印机指令")
                    .arg(i + 1)
                    .arg(m.captured(0));
        }
    }
    return {};
}

// Text only, with command bytes dropped: the ticket as it reads, without the printer's styling.
QString renderTicket(const QString& tpl, const PosTicket& t, const TicketTexts& texts) {
    QString text;
    for (const Piece& p : renderPieces(tpl, t, texts)) text += p.text;
    return text;
}

QByteArray ticketBytes(const QString& tpl, const PosTicket& t, const TicketTexts& texts,
                       const TicketPrinter& printer) {
    // ESC @ first: whatever the last job left set (a size, a code page) is reset.
    QByteArray out("\x1B\x40", 2);
    QString text;
    for (const Piece& p : renderPieces(tpl, t, texts)) {
        if (p.raw.isEmpty()) {
            text += p.text;
            continue;
        }
        // Text collected since the last command is encoded as one run before the command's bytes
        // are added.
        out += encodeTicket(text, printer.encoding);
        text.clear();
        out += p.raw;
    }
    out += encodeTicket(text, printer.encoding);
    // ESC d n prints what is left and feeds n lines, so the foot passes the cutter.
    const int feed = std::clamp(printer.feed, 0, kMaxTicketFeed);
    if (feed > 0) out.append(char(0x1B)).append('d').append(char(feed));
    // GS V 66 0: feed to the cutting position, then a partial cut.
    if (printer.cut) out.append(char(0x1D)).append('V').append(char(66)).append(char(0));
    return out;
}

TicketPrinter ticketPrinter() {
    QSettings s;
    TicketPrinter p;
    // An empty target (the default) turns printing and the drawer off in printTicket,
    // openCashDrawer and sendToPrinter. Other defaults: UTF-8, drawer off, four feed lines, cut
    // on.
    p.target = s.value(kPrinterKey).toString().trimmed();
    p.encoding = s.value(kEncodingKey, QStringLiteral("UTF-8")).toString();
    p.drawer = s.value(kDrawerKey, false).toBool();
    p.feed = std::clamp(s.value(kFeedKey, 4).toInt(), 0, kMaxTicketFeed);
    p.cut = s.value(kCutKey, true).toBool();
    return p;
}

bool validQueueName(const QString& name) {
    // A CUPS queue name; never one lp could read as an option.
    static const QRegularExpression ok(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.@-]{0,126}$"));
    return ok.match(name).hasMatch();
}

// Everything is checked before anything is written, so a refusal leaves the stored settings as
// they were. An empty target is accepted, and a leading '/' marks a path. The encoding is stored
// in upper case; success returns empty.
QString setTicketPrinter(const TicketPrinter& p) {
    const QString target = p.target.trimmed();
    if (!target.isEmpty() && !target.startsWith('/') && !validQueueName(target))
        return QStringLiteral("打印机应为设备或文件的完整路径，或打印队列名称：") + target;
    const QString enc = p.encoding.toUpper();
    if (enc != QStringLiteral("UTF-8") && enc != QStringLiteral("GB18030"))
        return QStringLiteral("编码只能是 UTF-8 或 GB18030：") + p.encoding;
    if (p.feed < 0 || p.feed > kMaxTicketFeed)
        return QStringLiteral("走纸行数只能是0到%1：%2").arg(kMaxTicketFeed).arg(p.feed);
    QSettings s;
    s.setValue(kPrinterKey, target);
    s.setValue(kEncodingKey, enc);
    s.setValue(kDrawerKey, p.drawer);
    s.setValue(kFeedKey, p.feed);
    s.setValue(kCutKey, p.cut);
    s.sync();
    return {};
}

// Any encoding other than GB18030, or an iconv_open failure, yields the UTF-8 bytes unchanged.
QByteArray encodeTicket(const QString& text, const QString& encoding) {
    const QByteArray utf8 = text.toUtf8();
    if (encoding.toUpper() != QStringLiteral("GB18030")) return utf8;
    iconv_t cd = iconv_open("GB18030", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return utf8;
    // The buffer starts at twice the input plus 16 bytes; grow doubles it and keeps the write
    // position at the same offset.
    QByteArray out(utf8.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(utf8.constData());
    size_t inLeft = size_t(utf8.size());
    char* to = out.data();
    size_t outLeft = size_t(out.size());
    const auto grow = [&] {
        const qsizetype used = to - out.data();
        out.resize(out.size() * 2);
        to = out.data() + used;
        outLeft = size_t(out.size() - used);
    };
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &to, &outLeft) == size_t(-1)) {
            if (errno == E2BIG) {
                grow();
                continue;
            }
            // A character the printer's table lacks (glibc's GB18030-2022 maps
            // none of the private-use points the 2022 edition moved) prints as
            // "?", in its place, rather than vanishing.
            const auto lead = static_cast<unsigned char>(*in);
            // The skip length comes from the UTF-8 lead byte: one byte below 0x80, two from 0xC0,
            // three from 0xE0, four from 0xF0. A stray continuation byte counts as one. Example:
            // an unmappable three-byte character is skipped whole and one '?' is written.
            const size_t length = lead < 0x80    ? 1
                                  : lead >= 0xF0 ? 4
                                  : lead >= 0xE0 ? 3
                                  : lead >= 0xC0 ? 2
                                                 : 1;
            // Capped at what is left, so a sequence cut short at the end of the input never moves
            // past it.
            const size_t skipped = std::min(length, inLeft);
            in += skipped;
            inLeft -= skipped;
            if (outLeft == 0) grow();
            *to++ = '?';
            --outLeft;
        }
    }
    iconv_close(cd);
    // Only the bytes actually written are kept.
    out.truncate(to - out.data());
    return out;
}

QString ticketFilePath() {
    // Each ticket replaces the one before in this file; the drawer file is placed beside it.
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dir);
    return QDir(dir).filePath(QStringLiteral("pos.txt"));
}

QString sendToPrinter(const QString& file, const TicketPrinter& p) {
    if (p.target.isEmpty()) return {};
    if (p.isPath()) {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly)) return QStringLiteral("无法读取小票文件：") + file;
        const QByteArray bytes = in.readAll();
        QFile out(p.target);
        // A device takes it as written; a file collects the tickets one after the other.
        if (!out.open(QIODevice::WriteOnly | QIODevice::Append)) {
            return QStringLiteral("无法打开小票打印机：") + p.target;
        }
        if (out.write(bytes) != bytes.size() || !out.flush())
            return QStringLiteral("小票打印机写入失败：") + p.target;
        return {};
    }
    // Checked again because this printer need not have passed setTicketPrinter. The "--" keeps the
    // file name from being read as an option, and "raw" makes CUPS pass the bytes unchanged.
    if (!validQueueName(p.target)) return QStringLiteral("打印队列名称不正确：") + p.target;
    QProcess lp;
    lp.start(QStringLiteral("lp"), {QStringLiteral("-d"), p.target, QStringLiteral("-o"),
                                    QStringLiteral("raw"), QStringLiteral("--"), file});
    // Waits up to 5 s for lp to start and 15 s for it to finish; the failure text carries lp's
    // error output.
    if (!lp.waitForStarted(5000)) return QStringLiteral("无法运行 lp");
    if (!lp.waitForFinished(15000) || lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0) {
        return QStringLiteral("lp 打印失败：") + QString::fromLocal8Bit(lp.readAllStandardError()).trimmed();
    }
    return {};
}

QString printTicket(Session& session, const PosTicket& ticket) {
    const TicketPrinter p = ticketPrinter();
    // With no printer or an empty ticket, nothing is printed and no error is returned.
    if (p.target.isEmpty() || ticket.lines.isEmpty()) return {};
    Database& db = session.db();
    const RetailSettings rs = RetailSettings::read(db);
    // Header and footer come from the retail settings, and decimals from the session's parameters,
    // so the slip shows amounts the way the counter does.
    const TicketTexts texts{rs.slipHeader, rs.slipFooter, companyName(db), session.parameters().decimals};
    const QByteArray bytes = ticketBytes(ticketTemplate(db), ticket, texts, p);
    const QString path = ticketFilePath();
    QFile f(path);
    // The file is written whole and closed before sendToPrinter reads it or lp is handed it.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QStringLiteral("无法写入小票文件：") + path;
    if (f.write(bytes) != bytes.size()) return QStringLiteral("无法写入小票文件：") + path;
    f.close();
    return sendToPrinter(path, p);
}

QByteArray drawerPulse(int pin, int onUnits, int offUnits) {
    QByteArray b;
    // Pin 1 selects 1 and any other value selects 0. The on and off times are clamped to 1..255 so
    // each fits in one byte.
    b.append(char(0x1B)).append('p').append(char(pin == 1 ? 1 : 0));
    b.append(char(std::clamp(onUnits, 1, 255))).append(char(std::clamp(offUnits, 1, 255)));
    return b;
}

DrawerResult openCashDrawer(Session& session) {
    const TicketPrinter p = ticketPrinter();
    // When the drawer is switched off or there is no printer, it returns a default result without
    // doing anything.
    if (!p.drawer || p.target.isEmpty()) return {};
    // The pulse goes the way the tickets go: a file for lp, or straight to the device.
    const QString path = QFileInfo(ticketFilePath()).dir().filePath(QStringLiteral("drawer.bin"));
    QFile f(path);
    const QByteArray pulse = drawerPulse();
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(pulse) != pulse.size())
        return {DrawerOutcome::Failed, QStringLiteral("无法写入钱箱指令文件：") + path};
    f.close();
    const QString problem = sendToPrinter(path, p);
    if (!problem.isEmpty()) return {DrawerOutcome::Failed, problem};
    // Logged only after the pulse was sent without a problem.
    session.log(QStringLiteral("前台零售"), QStringLiteral("开钱箱"));
    return {DrawerOutcome::Opened, {}};
}

DrawerResult openCashDrawerAfterPayment(Session& session, const PosTicket& paid) {
    const QString type =
        session.db()
            .scalar(QStringLiteral("SELECT 帐户类型 FROM 帐户表 WHERE ID = ?"), {paid.accountID})
            .toString();
    // Only an account whose type, trimmed, is 现金 opens the drawer; a payment to any other account
    // type leaves it shut.
    if (type.trimmed() != QStringLiteral("现金")) return {};
    return openCashDrawer(session);
}

}  // namespace lanyi
