// The month-end and year-end dialogs driven from the keyboard: what they
// show, a refusal that keeps the dialog open, the run with its progress, and
// the books afterwards.

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include "app/accountsets.h"
#include "period/frmmonthend.h"
#include "period/frmyearend.h"
#include "period/monthend.h"
#include "support/billkeys.h"
#include "support/books.h"
#include "support/modal.h"
#include "support/scriptedmessages.h"
#include "support/shots.h"
#include "support/widgets.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

class PeriodWindows : public BooksTest {
protected:
    // Key clicks are sent to whatever has the application's focus, so each step also checks where
    // the focus has moved.
    static QWidget* focus() { return QApplication::focusWidget(); }
    // The open period is returned as a pair so it compares directly with std::make_pair.
    std::pair<int, int> openPeriod() {
        const OpenPeriodInfo i = MonthEnd(session()).openPeriod();
        return {i.year, i.period};
    }
};

TEST_P(PeriodWindows, CloseAMonthThenReverseIt) {
    const int w = warehouse("总仓"), g = product("A01");
    goLive({{w, g, 5, 2}});
    ScriptedMessages msgs;
    int progress = 0;
    // The callback runs while RunMonthEnd has the dialog open; every check on the dialog happens
    // inside it.
    whenModal([&](QDialog* d) {
        auto* m = qobject_cast<TfrmMonthEndProc*>(d);
        ASSERT_TRUE(m);
        activate(m);
        // The dialog shows period 6 from its go-live date to today and proposes year 2026, period
        // 7.
        EXPECT_EQ(child<QLineEdit>(m, "edtDate1")->text(), QStringLiteral("2026-06-01"));
        EXPECT_EQ(child<QLineEdit>(m, "edtDate2")->text(), QDate::currentDate().toString("yyyy-MM-dd"));
        EXPECT_EQ(child<QLineEdit>(m, "edtMonth")->text(), QStringLiteral("6"));
        EXPECT_EQ(child<QSpinBox>(m, "edtYear")->value(), 2026);
        EXPECT_EQ(child<QSpinBox>(m, "Edit1")->value(), 7);
        EXPECT_EQ(focus(), child<QWidget>(m, "edtYear"));
        shot(m, "month-end");
        // Back to the open period: refused, and the dialog stays.
        QTest::keyClick(focus(), Qt::Key_Return);
        // Return moves the focus from the year to the period box.
        EXPECT_EQ(focus(), child<QWidget>(m, "Edit1"));
        // Down takes the period from 7 to 6, the open period, which the dialog must refuse.
        QTest::keyClick(focus(), Qt::Key_Down);
        EXPECT_EQ(child<QSpinBox>(m, "Edit1")->value(), 6);
        altKey(m, Qt::Key_O);
        EXPECT_EQ(msgs.infos, QStringList{"结存期间必须大于当前期间！"});
        EXPECT_TRUE(m->isVisible());
        child<QWidget>(m, "Edit1")->setFocus();
        // Up brings the period back to 7, so the second Alt+O runs the month-end.
        QTest::keyClick(focus(), Qt::Key_Up);
        altKey(m, Qt::Key_O);
        // The bar is read right after the run, while the dialog still exists.
        progress = child<QProgressBar>(m, "ProgressBar1")->value();
    });
    EXPECT_TRUE(RunMonthEnd(session()));
    EXPECT_EQ(progress, 100);
    EXPECT_EQ(openPeriod(), std::make_pair(2026, 7));
    // The fixture's period is moved to the new open period before it reads figures for it.
    period = 7;
    EXPECT_EQ(figures(w, g).openAmt, 10);
    expectConsistent();

    // The new period starts today; the test's documents are dated in June.
    db().exec("UPDATE 帐套信息表 SET 起始日期 = ? WHERE 期间 = 7", {sqlDate(QDate(2026, 6, 10))});
    receive(w, {{g, 1, 2}});
    msgs.infos.clear();
    whenModal([&](QDialog* d) {
        auto* c = qobject_cast<TfrmCancelMonthEndProc*>(d);
        ASSERT_TRUE(c);
        activate(c);
        EXPECT_EQ(child<QLineEdit>(c, "edtYear")->text(), QStringLiteral("2026"));
        EXPECT_EQ(child<QLineEdit>(c, "edtMonth")->text(), QStringLiteral("7"));
        shot(c, "cancel-month-end");
        altKey(c, Qt::Key_O);
        progress = child<QProgressBar>(c, "ProgressBar1")->value();
    });
    EXPECT_TRUE(RunCancelMonthEnd(session()));
    EXPECT_EQ(progress, 100);
    // A reversal that succeeds shows no information message.
    EXPECT_TRUE(msgs.infos.isEmpty());
    EXPECT_EQ(openPeriod(), std::make_pair(2026, 6));
    period = 6;
    EXPECT_EQ(figures(w, g).curQty, 5);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 入库单").toInt(), 0);

    // Nothing left to reverse: said, and Esc leaves the dialog as not done.
    whenModal([&](QDialog* d) {
        // The dialog is only activated, not cast; the checks need no fields of its own.
        activate(d);
        altKey(d, Qt::Key_O);
        EXPECT_EQ(msgs.infos, QStringList{"尚未结帐！"});
        QTest::keyClick(d, Qt::Key_Escape);
    });
    // Closing with Esc makes RunCancelMonthEnd report false.
    EXPECT_FALSE(RunCancelMonthEnd(session()));
    expectConsistent();
}

TEST_P(PeriodWindows, YearEndMakesTheNewSetFromTheDialog) {
    const int w = warehouse("总仓"), g = product("A01");
    goLive({{w, g, 5, 2}});
    auto catalog = server->admin().openCheckedCatalog();
    const QString next = server->uniqueName("next");
    ScriptedMessages msgs;
    int progress = 0;
    bool barHidden = false;
    whenModal([&](QDialog* d) {
        auto* y = qobject_cast<TfrmYearEnd*>(d);
        ASSERT_TRUE(y);
        activate(y);
        // Whether the bar is hidden is recorded before any save and checked only after exec
        // returns.
        barHidden = !child<QProgressBar>(y, "ProgressBar1")->isVisible();
        EXPECT_EQ(focus(), child<QLineEdit>(y, "edtNo"));
        QTest::keyClicks(focus(), "002");
        QTest::keyClick(focus(), Qt::Key_Return);
        EXPECT_EQ(focus(), child<QLineEdit>(y, "edtName"));
        // The name is left empty: said, and the focus goes back to it.
        altKey(y, Qt::Key_S);
        EXPECT_EQ(msgs.infos, QStringList{"帐套名称不能为空！"});
        EXPECT_EQ(focus(), child<QLineEdit>(y, "edtName"));
        child<QLineEdit>(y, "edtName")->insert(QStringLiteral("岚驿2027"));
        QTest::keyClick(focus(), Qt::Key_Return);
        EXPECT_EQ(focus(), child<QLineEdit>(y, "edtDbName"));
        // 9bad starts with a digit, which the database name rule refuses.
        QTest::keyClicks(focus(), "9bad");
        altKey(y, Qt::Key_S);
        EXPECT_EQ(msgs.infos.last(),
                  QStringLiteral("数据库名称只能由字母、数字和下划线组成，并以字母开头！"));
        EXPECT_EQ(focus(), child<QLineEdit>(y, "edtDbName"));
        EXPECT_FALSE(child<QProgressBar>(y, "ProgressBar1")->isVisible());
        QTest::keyClicks(focus(), next);
        shot(y, "year-end");
        altKey(y, Qt::Key_S);
        progress = child<QProgressBar>(y, "ProgressBar1")->value();
    });
    // This dialog is built and executed directly, with the admin connection, the catalog and the
    // check for new sets.
    TfrmYearEnd dialog(session(), server->admin(), *catalog, newAccountSetCheck());
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(barHidden);
    EXPECT_EQ(progress, 100);
    // Two refusals were shown: the empty name and the bad database name.
    EXPECT_EQ(msgs.infos.size(), 2);
    auto nu = server->admin().openDatabase(next);
    // The new set's opening stock is the 5 units of the go-live.
    EXPECT_EQ(nu->scalar("SELECT 数量 FROM 期初库存表 WHERE 货品ID = ?", {g}).toDouble(), 5);
    EXPECT_EQ(catalog->scalar("SELECT 帐套名称 FROM 岚驿帐套表 WHERE 帐套编号 = '002'").toString(),
              QStringLiteral("岚驿2027"));
}

LANYI_INSTANTIATE_ENGINES(PeriodWindows);

}  // namespace
