// The ticket template: its text as the account set keeps it (打印表, "POS小票")
// and as it is rendered with a ticket's figures, then encoded for the
// printer. A template written to the books reads back the same text; the
// lines between [Band] and [EndBand] repeat once per ticket line, the others
// print once (a template of a band alone prints nothing for a ticket of no
// lines); the GB18030 bytes sent to the printer decode to the rendered text,
// a character GB18030 has no form for as "?" in its place.

#include <iconv.h>

#include <optional>

#include "booksupport.h"
#include "trade/posprint.h"

using namespace lanyi;
using fuzz::require;

namespace {

fuzz::Shop* shop = nullptr;

PosTicket ticketOf(int lines) {
    PosTicket t;
    t.billNo = QStringLiteral("POS20260615001");
    t.date = QDate(2026, 6, 15);
    t.cashierName = QStringLiteral("张三");
    t.total = 123.45;
    t.discount = 1.5;
    t.roundOff = 0.95;
    t.due = 121;
    t.paid = 200;
    for (int i = 0; i < lines; ++i) {
        PosLine l;
        l.number = QStringLiteral("100%1").arg(i);
        l.name = QStringLiteral("货品甲乙丙");
        l.unit = QStringLiteral("个");
        l.quantity = 2.5;
        l.price = 10;
        l.discount = 0.95;
        l.netPrice = 9.5;
        l.amount = 23.75;
        t.lines << l;
    }
    return t;
}

// Decoded by the library that encoded them: Qt's ICU tables and glibc differ
// on the characters the 2022 edition of GB18030 moved (龶 is FE66 in one and
// a four-byte code in the other), and the printer gets glibc's bytes.
std::optional<QString> fromGb18030(const QByteArray& gb) {
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    if (cd == reinterpret_cast<iconv_t>(-1)) fuzz::broken("GB18030 decoder");
    QByteArray out(gb.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(gb.constData());
    size_t inLeft = size_t(gb.size());
    char* to = out.data();
    size_t outLeft = size_t(out.size());
    const bool ok = iconv(cd, &in, &inLeft, &to, &outLeft) != size_t(-1) && inLeft == 0;
    iconv_close(cd);
    if (!ok) return std::nullopt;
    out.truncate(to - out.data());
    return QString::fromUtf8(out);
}

qsizetype lineCount(const QString& text) {
    return text.count('\n');
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    shop = new fuzz::Shop;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // No reset: the one row an input writes is written again by the next,
    // and copying the set back would make SQLite read its schema again.
    const QString tpl = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    saveTicketTemplate(shop->db(), tpl);
    const QString stored = ticketTemplate(shop->db());
    require(stored == (tpl.isEmpty() ? defaultTicketTemplate() : tpl), "the template reads back as written");

    TicketTexts texts;
    texts.head = QStringLiteral("欢迎光临");
    texts.foot = QStringLiteral("谢谢惠顾");
    texts.company = QStringLiteral("岚驿商店");
    const QString none = renderTicket(tpl, ticketOf(0), texts);
    const QString one = renderTicket(tpl, ticketOf(1), texts);
    const QString three = renderTicket(tpl, ticketOf(3), texts);
    for (const QString* t : {&none, &one, &three})
        require(t->isEmpty() || t->endsWith('\n'), "a ticket that prints anything ends with a line end");
    // The figures and names put in hold no line end: the band adds the same
    // number of lines for every ticket line.
    require(lineCount(three) - lineCount(none) == 3 * (lineCount(one) - lineCount(none)),
            "the band repeats per line",
            QStringLiteral("%1 %2 %3").arg(lineCount(none)).arg(lineCount(one)).arg(lineCount(three)));

    const QByteArray gb = encodeTicket(three, QStringLiteral("GB18030"));
    const std::optional<QString> back = fromGb18030(gb);
    // Character for character, but for those the printer's table lacks, which print as "?".
    require(back.has_value(), "GB18030 bytes decode");
    const QList<uint> want = three.toUcs4(), got = back->toUcs4();
    bool same = want.size() == got.size();
    for (qsizetype i = 0; same && i < want.size(); ++i) same = got[i] == want[i] || got[i] == '?';
    require(same, "GB18030 bytes decode to the ticket", *back);
    require(encodeTicket(three, QStringLiteral("UTF-8")) == three.toUtf8(), "UTF-8 as it is");
    return 0;
}
