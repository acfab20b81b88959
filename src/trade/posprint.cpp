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

const QString kPrinterKey = QStringLiteral("Pos/Printer");
const QString kEncodingKey = QStringLiteral("Pos/Encoding");
const QString kDrawerKey = QStringLiteral("Pos/Drawer");

// Columns a character takes on a ticket printer: two for Chinese and other wide characters.
// A field's width from the template: "12" pads to 12 cells on the right,
// ">12" on the left (right-aligned); empty leaves the value as it is.
QString pad(const QString& value, const QString& widthFormat) {
    if (widthFormat.isEmpty()) return value;
    const bool right = widthFormat.startsWith('>');
    const int width = (right ? widthFormat.mid(1) : widthFormat).toInt();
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

QString fill(const QString& line, const QHash<QString, QString>& vars) {
    static const QRegularExpression field(QStringLiteral("\\[([A-Za-z]+)(?::(>?\\d{1,3}))?\\]"));
    QString out;
    qsizetype at = 0;
    auto it = field.globalMatch(line);
    while (it.hasNext()) {
        const auto m = it.next();
        out += line.mid(at, m.capturedStart() - at);
        const auto v = vars.constFind(m.captured(1));
        out += v == vars.cend() ? m.captured(0) : pad(*v, m.captured(2));
        at = m.capturedEnd();
    }
    return out + line.mid(at);
}

}  // namespace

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
    const QList<PrintStyle> styles = PrintStore(db).styles(kTicketCategory);
    if (!styles.isEmpty()) {
        const QByteArray text = PrintStore(db).design(styles.first().id);
        if (!text.isEmpty()) return QString::fromUtf8(text);
    }
    return defaultTicketTemplate();
}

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

QString renderTicket(const QString& tpl, const PosTicket& t, const TicketTexts& texts) {
    const int d = texts.decimals;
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
    QStringList out;
    QStringList band;
    bool inBand = false;
    const QStringList lines = tpl.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.trimmed() == QStringLiteral("[Band]")) {
            inBand = true;
            band.clear();
            continue;
        }
        if (line.trimmed() == QStringLiteral("[EndBand]") && inBand) {
            inBand = false;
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
                for (const QString& b : band) out << fill(b, lv);
            }
            continue;
        }
        if (inBand) {
            band << line;
        } else if (i < lines.size() - 1 || !line.isEmpty()) {
            out << fill(line, vars);
        }
    }
    // Every printed line ends with its line end; nothing printed is nothing
    // (not an empty line, which a band of no lines would otherwise add).
    QString text;
    for (const QString& line : std::as_const(out)) text += line + '\n';
    return text;
}

TicketPrinter ticketPrinter() {
    QSettings s;
    TicketPrinter p;
    p.target = s.value(kPrinterKey).toString().trimmed();
    p.encoding = s.value(kEncodingKey, QStringLiteral("UTF-8")).toString();
    p.drawer = s.value(kDrawerKey, false).toBool();
    return p;
}

bool validQueueName(const QString& name) {
    // A CUPS queue name; never one lp could read as an option.
    static const QRegularExpression ok(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.@-]{0,126}$"));
    return ok.match(name).hasMatch();
}

QString setTicketPrinter(const TicketPrinter& p) {
    const QString target = p.target.trimmed();
    if (!target.isEmpty() && !target.startsWith('/') && !validQueueName(target))
        return QStringLiteral("打印机应为设备或文件的完整路径，或打印队列名称：") + target;
    const QString enc = p.encoding.toUpper();
    if (enc != QStringLiteral("UTF-8") && enc != QStringLiteral("GB18030"))
        return QStringLiteral("编码只能是 UTF-8 或 GB18030：") + p.encoding;
    QSettings s;
    s.setValue(kPrinterKey, target);
    s.setValue(kEncodingKey, enc);
    s.setValue(kDrawerKey, p.drawer);
    s.sync();
    return {};
}

QByteArray encodeTicket(const QString& text, const QString& encoding) {
    const QByteArray utf8 = text.toUtf8();
    if (encoding.toUpper() != QStringLiteral("GB18030")) return utf8;
    iconv_t cd = iconv_open("GB18030", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return utf8;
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
            const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            const size_t skipped = std::min(length, inLeft);
            in += skipped;
            inLeft -= skipped;
            if (outLeft == 0) grow();
            *to++ = '?';
            --outLeft;
        }
    }
    iconv_close(cd);
    out.truncate(to - out.data());
    return out;
}

QString ticketFilePath() {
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
    if (!validQueueName(p.target)) return QStringLiteral("打印队列名称不正确：") + p.target;
    QProcess lp;
    lp.start(QStringLiteral("lp"), {QStringLiteral("-d"), p.target, QStringLiteral("-o"),
                                    QStringLiteral("raw"), QStringLiteral("--"), file});
    if (!lp.waitForStarted(5000)) return QStringLiteral("无法运行 lp");
    if (!lp.waitForFinished(15000) || lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0) {
        return QStringLiteral("lp 打印失败：") + QString::fromLocal8Bit(lp.readAllStandardError()).trimmed();
    }
    return {};
}

QString printTicket(Session& session, const PosTicket& ticket) {
    const TicketPrinter p = ticketPrinter();
    if (p.target.isEmpty() || ticket.lines.isEmpty()) return {};
    Database& db = session.db();
    const RetailSettings rs = RetailSettings::read(db);
    const TicketTexts texts{rs.slipHeader, rs.slipFooter, companyName(db), session.parameters().decimals};
    const QString text = renderTicket(ticketTemplate(db), ticket, texts);
    const QString path = ticketFilePath();
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QStringLiteral("无法写入小票文件：") + path;
    const QByteArray bytes = encodeTicket(text, p.encoding);
    if (f.write(bytes) != bytes.size()) return QStringLiteral("无法写入小票文件：") + path;
    f.close();
    return sendToPrinter(path, p);
}

QByteArray drawerPulse(int pin, int onUnits, int offUnits) {
    QByteArray b;
    b.append(char(0x1B)).append('p').append(char(pin == 1 ? 1 : 0));
    b.append(char(std::clamp(onUnits, 1, 255))).append(char(std::clamp(offUnits, 1, 255)));
    return b;
}

DrawerResult openCashDrawer(Session& session) {
    const TicketPrinter p = ticketPrinter();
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
    session.log(QStringLiteral("前台零售"), QStringLiteral("开钱箱"));
    return {DrawerOutcome::Opened, {}};
}

DrawerResult openCashDrawerAfterPayment(Session& session, const PosTicket& paid) {
    const QString type =
        session.db()
            .scalar(QStringLiteral("SELECT 帐户类型 FROM 帐户表 WHERE ID = ?"), {paid.accountID})
            .toString();
    if (type.trimmed() != QStringLiteral("现金")) return {};
    return openCashDrawer(session);
}

}  // namespace lanyi
