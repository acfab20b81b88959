#pragma once
// What a receipt printer makes of a byte stream: ESC/POS commands with their
// parameters, and the text between them. Written from the command set a
// printer implements, not from our writer's table, so a command our writer
// gets wrong (a missing or extra parameter byte) shows up here as text
// where a command should be, or as a command this reader does not know.
// The text is decoded by iconv (an outside program), as the printer's code
// page would read it.

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <optional>

namespace lanyi::test {

struct EscPosItem {
    QString command;  // "ESC @", "GS V", …; empty: text; "?": a byte no printer takes
    QByteArray parameters;
    QByteArray text;
};

inline QList<EscPosItem> readEscPos(const QByteArray& bytes) {
    // Parameter bytes after each command; GS V takes one more in its feeding forms.
    struct Known {
        char prefix;
        char code;
        const char* name;
        int parameters;
    };
    static const Known known[] = {
        {0x1B, '@', "ESC @", 0}, {0x1B, 'd', "ESC d", 1}, {0x1B, 'J', "ESC J", 1}, {0x1B, 'E', "ESC E", 1},
        {0x1B, '-', "ESC -", 1}, {0x1B, 'a', "ESC a", 1}, {0x1B, '!', "ESC !", 1}, {0x1B, '2', "ESC 2", 0},
        {0x1B, '3', "ESC 3", 1}, {0x1B, 't', "ESC t", 1}, {0x1B, 'p', "ESC p", 3}, {0x1D, 'V', "GS V", 1},
        {0x1D, '!', "GS !", 1},  {0x1D, 'B', "GS B", 1},  {0x1C, '!', "FS !", 1},  {0x1C, '-', "FS -", 1},
        {0x1C, '&', "FS &", 0},  {0x1C, '.', "FS .", 0},
    };
    QList<EscPosItem> out;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const char b = bytes[i];
        if (b != 0x1B && b != 0x1D && b != 0x1C) {
            if (out.isEmpty() || !out.last().command.isEmpty()) out << EscPosItem{};
            out.last().text += b;
            ++i;
            continue;
        }
        const Known* k = nullptr;
        for (const Known& c : known) {
            if (i + 1 < bytes.size() && c.prefix == b && c.code == bytes[i + 1]) k = &c;
        }
        if (!k) {
            out << EscPosItem{QStringLiteral("?"), bytes.mid(i, 2), {}};
            i += 2;
            continue;
        }
        int n = k->parameters;
        // GS V m: m 65 and 66 feed to the cutter and take n; 0, 1, 48, 49 cut at once.
        if (QByteArray(k->name) == "GS V" && i + 2 < bytes.size()) {
            const auto m = static_cast<unsigned char>(bytes[i + 2]);
            n = m == 65 || m == 66 ? 2 : 1;
        }
        out << EscPosItem{QString::fromLatin1(k->name), bytes.mid(i + 2, n), {}};
        i += 2 + n;
    }
    return out;
}

// The stream as one line a failure message can show: "ESC @ | text(12) | ESC d 04 | …".
inline QString escPosOutline(const QList<EscPosItem>& items) {
    QStringList parts;
    for (const EscPosItem& it : items) {
        parts << (it.command.isEmpty()
                      ? QStringLiteral("text(%1)").arg(it.text.size())
                      : (it.command + ' ' + QString::fromLatin1(it.parameters.toHex(' '))).trimmed());
    }
    return parts.join(QStringLiteral(" | "));
}

// One ticket of the stream as the printer takes it: the reset that opens
// it, the text (with any commands in it), the feed and the cut that close
// it, and whether the drawer pulse follows.
struct PrintedTicket {
    QByteArray text;       // the text bytes, commands left out
    QStringList inner;     // the commands within the text, in order
    QByteArray feed, cut;  // ESC d's and GS V's parameters; empty: none sent
    QByteArray pulse;      // ESC p's parameters; empty: no pulse
};

// The stream cut into tickets; the order is checked on the way: a stream that
// does not open with ESC @, or has anything after a cut but the pulse or the
// next ESC @, gives the problem in *problem.
inline QList<PrintedTicket> printedTickets(const QList<EscPosItem>& items, QString* problem) {
    QList<PrintedTicket> out;
    enum { Between, InText, Fed, Cut, Pulsed } state = Between;
    const auto wrong = [&](const QString& what) {
        *problem = what + QStringLiteral(" in ") + escPosOutline(items);
        return out;
    };
    for (const EscPosItem& it : items) {
        if (it.command == QStringLiteral("ESC @")) {
            out << PrintedTicket{};
            state = InText;
        } else if (it.command == QStringLiteral("ESC p")) {
            if (state == Between || state == Pulsed)
                return wrong(QStringLiteral("a pulse not after a ticket"));
            out.last().pulse = it.parameters;
            state = Pulsed;
        } else if (it.command == QStringLiteral("ESC d") && state == InText) {
            out.last().feed = it.parameters;
            state = Fed;
        } else if (it.command == QStringLiteral("GS V")) {
            if (state != InText && state != Fed) return wrong(QStringLiteral("a cut not closing a ticket"));
            out.last().cut = it.parameters;
            state = Cut;
        } else if (state != InText) {
            return wrong(QStringLiteral("something outside a ticket"));
        } else if (it.command.isEmpty()) {
            out.last().text += it.text;
        } else if (it.command == QStringLiteral("?")) {
            return wrong(QStringLiteral("a command no printer knows"));
        } else {
            out.last().inner << (it.command + ' ' + QString::fromLatin1(it.parameters.toHex(' '))).trimmed();
        }
    }
    return out;
}

// GB18030 bytes as iconv reads them; no value when iconv refuses them.
inline std::optional<QString> iconvFromGb18030(const QByteArray& bytes) {
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("GB18030"),
                                          QStringLiteral("-t"), QStringLiteral("UTF-8")});
    if (!iconv.waitForStarted()) return std::nullopt;
    iconv.write(bytes);
    iconv.closeWriteChannel();
    if (!iconv.waitForFinished() || iconv.exitStatus() != QProcess::NormalExit || iconv.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(iconv.readAllStandardOutput());
}

}  // namespace lanyi::test
