// Two workstations on two real connections, interleaved at a named step of
// the posting through the posting hook (never by sleeping and hoping).

#include <QSemaphore>
#include <QThread>
#include <atomic>

#include "data/session.h"
#include "ledger/ledger.h"
#include "support/books.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

class TwoWorkstations : public BooksTest {
protected:
    void TearDown() override {
        setPostingHook({});
        BooksTest::TearDown();
    }

    // While connection A stands at `step`, workstation B approves `otherNo`;
    // A goes on once B has started (on PostgreSQL: once B waits for A's lock).
    Outcome interleave(const QString& step, const QString& no, const QString& otherNo, Outcome* bOutcome) {
        const ConnectionParams params = server->admin().paramsFor(database);
        std::atomic<Database*> bDb{nullptr};
        QSemaphore bArrived;
        std::unique_ptr<QThread> b;
        bool launched = false;
        setPostingHook([&](const QString& s, Database& d) {
            if (&d == bDb.load() && s == QStringLiteral("before-begin")) bArrived.release();
            if (&d != &db() || s != step || launched) return;
            launched = true;
            b.reset(QThread::create([&] {
                Database own(params);
                bDb = &own;
                Session session(own, TUser{1, QStringLiteral("管理员"), 1});
                *bOutcome = DocumentService(session).approve(*DocumentTypes::forNumber(otherNo), otherNo);
                bDb = nullptr;
            }));
            b->start();
            bArrived.acquire();
            if (db().isPostgres()) waitForLockWaiter();
        });
        const Outcome a = approve(no);
        setPostingHook({});
        EXPECT_TRUE(launched);
        if (b) b->wait();
        return a;
    }

    void waitForLockWaiter() {
        test::waitForLockWaiter(server->admin().paramsFor(database),
                                "the second workstation never waited for the first");
    }
};

TEST_P(TwoWorkstations, ApprovingTheSameDocumentPostsItOnce) {
    const int w = warehouse("总仓"), g = product("A01");
    goLive();
    const QString no = slip(true, w, {{g, 5, 2}, {g, 1, 3}});
    Outcome b;
    const Outcome a = interleave("header-marked", no, no, &b);
    EXPECT_TRUE(a.ok) << a.message.toStdString();
    EXPECT_FALSE(b.ok);
    EXPECT_EQ(b.message, QStringLiteral("单据已被他人审核！"));
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 库存明细表 WHERE 单号 = ?", {no}).toInt(), 2);
    EXPECT_EQ(figures(w, g).closeQty, 6);
    expectConsistent();
}

TEST_P(TwoWorkstations, PostingTheSameProductAtOnceLosesNoUpdate) {
    const int w = warehouse("总仓"), g = product("A01");
    goLive({{w, g, 10, 1}});
    const QString first = slip(true, w, {{g, 5, 2}});
    const QString second = slip(false, w, {{g, 3, 1}});
    Outcome b;
    const Outcome a = interleave("stock-locked", first, second, &b);
    EXPECT_TRUE(a.ok) << a.message.toStdString();
    EXPECT_TRUE(b.ok) << b.message.toStdString();
    const Figures f = figures(w, g);
    EXPECT_EQ(f.inQty, 5);
    EXPECT_EQ(f.outQty, 3);
    EXPECT_EQ(f.closeQty, 12);
    EXPECT_EQ(f.closeAmt, 17);
    EXPECT_EQ(f.curAmt, 17);
    expectConsistent();
}

TEST_P(TwoWorkstations, TwoFirstMovementsOfTheSameProductMakeOneRow) {
    const int w = warehouse("总仓"), g = product("A01");
    goLive();
    const QString first = slip(true, w, {{g, 5, 2}});
    const QString second = slip(true, w, {{g, 1, 4}});
    // A has written the new summary row; B's own first movement waits on it,
    // then finds the row and posts into it.
    Outcome b;
    const Outcome a = interleave("posted", first, second, &b);
    EXPECT_TRUE(a.ok) << a.message.toStdString();
    EXPECT_TRUE(b.ok) << b.message.toStdString();
    EXPECT_EQ(figures(w, g).closeAmt, 14);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 期初库存表").toInt(), 1);
    expectConsistent();
}

LANYI_INSTANTIATE_ENGINES(TwoWorkstations);

}  // namespace
