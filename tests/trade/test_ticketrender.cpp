// The ticket template rendered: the band's lines once per ticket line, every
// printed line with its line end, and nothing added where nothing prints
// (commands left out of the text).

#include <gtest/gtest.h>

#include "trade/posprint.h"

using namespace lanyi;

namespace {

PosTicket ticketOf(int lines) {
    PosTicket t;
    t.billNo = QStringLiteral("POS001");
    for (int i = 0; i < lines; ++i) {
        PosLine l;
        l.name = QStringLiteral("货品%1").arg(i + 1);
        t.lines << l;
    }
    return t;
}

TEST(TicketRender, TheBandRepeatsPerLineAndAddsNoEmptyLine) {
    struct Case {
        const char* tpl;
        const char* none;   // a ticket of no lines
        const char* three;  // of three
    } cases[] = {
        {"[Band]\n[Name]\n[EndBand]", "", "货品1\n货品2\n货品3\n"},
        {"[Band]\n[Name]\n[EndBand]\n", "", "货品1\n货品2\n货品3\n"},
        {"[BillNo]\n[Band]\n[Name]\n[EndBand]\n合计", "POS001\n合计\n",
         "POS001\n货品1\n货品2\n货品3\n合计\n"},
        {"\n[Band]\n[Name]\n[EndBand]", "\n", "\n货品1\n货品2\n货品3\n"},
        {"[Band]\n[Name]\n\n[EndBand]", "", "货品1\n\n货品2\n\n货品3\n\n"},
        {"", "", ""},
        {"单号[BillNo]", "单号POS001\n", "单号POS001\n"},
        // A line of commands alone prints none; one with a value prints its
        // line even where the value is empty; a command no template may carry prints as typed.
        {"[Raw:1B 45 01]\n[Band]\n[Raw:1B 45 00][Unit]\n[EndBand]", "", "\n\n\n"},
        {"[Raw:1D 56 00]", "[Raw:1D 56 00]\n", "[Raw:1D 56 00]\n"},
    };
    for (const Case& c : cases) {
        const QString tpl = QString::fromUtf8(c.tpl);
        EXPECT_EQ(renderTicket(tpl, ticketOf(0), {}), QString::fromUtf8(c.none)) << c.tpl;
        EXPECT_EQ(renderTicket(tpl, ticketOf(3), {}), QString::fromUtf8(c.three)) << c.tpl;
    }
}

// A character the printer's table lacks prints as "?" in its place: glibc's
// GB18030-2022 has no form for the private-use points the 2022 edition moved.
TEST(TicketRender, ACharacterGb18030LacksPrintsAsAQuestionMark) {
    const QString lacking = QString::fromUtf8("价\uE792格\uE78D");
    EXPECT_EQ(encodeTicket(lacking, QStringLiteral("GB18030")),
              encodeTicket(QString::fromUtf8("价?格?"), QStringLiteral("GB18030")));
    EXPECT_EQ(encodeTicket(lacking, QStringLiteral("UTF-8")), lacking.toUtf8());
}

}  // namespace
