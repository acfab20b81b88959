// The counter's ticket number on screen is the number the ticket is paid
// under, however long the cashier took; only a number another ticket took
// meanwhile gives way to a new one.

#include <QTest>
#include <QTime>

#include "data/database.h"
#include "data/numbering.h"
#include "trade/pos.h"
#include "trade/posfixture.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

class TicketNumber : public PosBooks {
protected:
    void pay(PosCounter& c, const QString& code, const QString& paid) {
        c.setMode(InputMode::Code);
        ASSERT_TRUE(c.enter(code).ok);
        c.setMode(InputMode::Payment);
        const PosResult r = c.enter(paid);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
    }
    // A ticket number carries the second it was drawn: let the clock pass it.
    static void nextSecond() {
        const QTime start = QTime::currentTime();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QTime::currentTime().second() != start.second(); }, 2000));
    }
};

TEST_P(TicketNumber, TheNumberShownIsTheNumberPaidUnder) {
    PosCounter c(session());
    const QString shown = c.ticket().billNo;
    nextSecond();
    pay(c, "1001", "10");
    EXPECT_EQ(c.lastPaid().billNo, shown);
    EXPECT_EQ(db().scalar("SELECT 单号 FROM 帐户收支明细表").toString(), shown);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 库存明细表 WHERE 单号 = ?", {shown}), 1);
    // The next ticket shows a number of its own.
    EXPECT_NE(c.ticket().billNo, shown);
    expectConsistent();
}

TEST_P(TicketNumber, ANumberTakenMeanwhileGivesWayToANewOne) {
    PosCounter c(session());
    const QString shown = c.ticket().billNo;
    // Another till parked a ticket under the same number meanwhile.
    db().exec("INSERT INTO POS单子表 (单号, 货品ID, 数量) VALUES (?, ?, 1)", {shown, b});
    nextSecond();
    pay(c, "1001", "10");
    const QString paid = c.lastPaid().billNo;
    EXPECT_NE(paid, shown);
    EXPECT_TRUE(paid.startsWith("POS"));
    EXPECT_EQ(db().scalar("SELECT 单号 FROM 帐户收支明细表").toString(), paid);
    expectConsistent();
}

// Tickets in the same second: the next suffix after those taken, however
// many there are, whichever table holds the number.
TEST_P(TicketNumber, TheSameSecondGivesTheNextSuffixAfterThoseTaken) {
    const QDate day(2026, 6, 15);
    const QTime at(9, 30, 5);
    const QString base = QStringLiteral("POS20260615093005");
    Numbering n(db());
    EXPECT_EQ(n.NewBillNo("POS单", "POS", day, at), base);
    db().exec("INSERT INTO POS单子表 (单号, 货品ID, 数量) VALUES (?, ?, 1)", {base, b});
    EXPECT_EQ(n.NewBillNo("POS单", "POS", day, at), base + "01");
    for (int taken = 1; taken <= 102; ++taken) {
        const QString no = base + QString::number(taken).rightJustified(2, '0');
        if (taken % 10 == 0) {
            db().exec("INSERT INTO 帐户收支明细表 (年度, 期间, 单号, 帐户ID, 收支) VALUES (2026, 6, ?, ?, '收入')",
                      {no, cash});
        } else {
            db().exec("INSERT INTO POS单子表 (单号, 货品ID, 数量) VALUES (?, ?, 1)", {no, b});
        }
        EXPECT_EQ(n.NewBillNo("POS单", "POS", day, at), base + QString::number(taken + 1).rightJustified(2, '0'))
            << taken << " taken";
    }
}

LANYI_INSTANTIATE_ENGINES(TicketNumber);

}  // namespace
