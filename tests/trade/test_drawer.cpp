// The cash drawer on the ticket printer: the pulse after a paid ticket and on
// the counter's "开钱箱" key, only where the workstation's settings say a
// drawer is there, logged; the printer a file that captures the bytes.

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "app/cli.h"
#include "data/session.h"
#include "support/cliargs.h"
#include "support/modal.h"
#include "support/scopedactions.h"
#include "support/scriptedmessages.h"
#include "support/shots.h"
#include "support/widgets.h"
#include "trade/escposreader.h"
#include "trade/frmbillpos.h"
#include "trade/frmpossetup.h"
#include "trade/posfixture.h"
#include "trade/posprint.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

const QByteArray kPulse("\x1b\x70\x00\x19\xfa", 5);

// This workstation's settings and data folder in a folder of the test's own.
class OwnWorkstation {
public:
    OwnWorkstation() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath("config"));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath("config"));
        dataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
    }
    ~OwnWorkstation() {
        if (dataHome.isEmpty()) {
            qunsetenv("XDG_DATA_HOME");
        } else {
            qputenv("XDG_DATA_HOME", dataHome);
        }
    }
    QByteArray printed() const {
        QFile f(printer());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString printer() const { return dir.filePath("till.prn"); }
    QTemporaryDir dir;
    QByteArray dataHome;
};

QWidget* focus() {
    return QApplication::focusWidget();
}
void activate(QWidget* w) {
    QApplication::setActiveWindow(w);
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));
}
void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    ASSERT_TRUE(focus());
    QTest::keyClick(focus(), k, m);
}

}  // namespace

TEST(DrawerPulse, IsEscPWithPinAndTimes) {
    EXPECT_EQ(drawerPulse(), kPulse);
    const struct {
        int pin, on, off;
        QByteArray bytes;
    } cases[] = {
        {1, 50, 100, QByteArray("\x1b\x70\x01\x32\x64", 5)},
        {7, 0, 999, QByteArray("\x1b\x70\x00\x01\xff", 5)},  // no such pin; times kept in range
    };
    for (const auto& c : cases) EXPECT_EQ(drawerPulse(c.pin, c.on, c.off), c.bytes) << c.pin;
}

class Drawer : public PosBooks {
protected:
    void SetUp() override {
        PosBooks::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        db().exec("UPDATE 帐户表 SET 帐户类型 = '现金' WHERE ID = ?", {cash});
        registerPosActions();
    }
    int logged() { return count("SELECT COUNT(*) FROM 系统日志 WHERE 操作 = '开钱箱'"); }
    ScopedActions actions;
};

TEST_P(Drawer, OpensAfterACashPaymentAndOnItsKeyOnlyWhenThereIsOne) {
    // The ticket printer receives the ticket, then the pulse; a card payment gets no pulse.
    OwnWorkstation ws;
    ScriptedMessages msgs;
    bool ran = false;
    whenModal([&](QDialog* d) {
        auto* pos = qobject_cast<TfrmBillPOS*>(d);
        ASSERT_TRUE(pos);
        activate(pos);
        ran = true;
        // F12: the printer, and the drawer ticked with the keyboard.
        whenModal([&](QDialog* d) {
            auto* setup = qobject_cast<TfrmPosSetup*>(d);
            ASSERT_TRUE(setup);
            activate(setup);
            QTest::keyClicks(focus(), ws.printer());
            key(Qt::Key_Tab);
            key(Qt::Key_Tab);
            EXPECT_EQ(focus(), child<QCheckBox>(setup, "chkDrawer"));
            key(Qt::Key_Space);
            EXPECT_TRUE(child<QCheckBox>(setup, "chkDrawer")->isChecked());
            shot(setup, "pos-setup-drawer");
            key(Qt::Key_O, Qt::AltModifier);
        });
        key(Qt::Key_F12);
        activate(pos);
        EXPECT_TRUE(ticketPrinter().drawer);

        // A sale paid in cash: the ticket, then the pulse; F2 in the change
        // window prints it again, without a pulse.
        QTest::keyClicks(focus(), "1002");
        key(Qt::Key_Return);
        key(Qt::Key_Home);
        whenModal([](QDialog* d) {
            activate(d);
            QTest::keyClick(d, Qt::Key_F2);
            QTest::keyClick(d, Qt::Key_Escape);
        });
        QTest::keyClicks(focus(), "5");
        key(Qt::Key_Return);
        activate(pos);
        const QByteArray afterSale = ws.printed();
        QString problem;
        const QList<PrintedTicket> tickets = printedTickets(readEscPos(afterSale), &problem);
        EXPECT_EQ(problem, QString()) << problem.toStdString();
        ASSERT_EQ(tickets.size(), 2);
        static const QRegularExpression number(QStringLiteral("单号：(\\S+)"));
        const QString sale = QString::fromUtf8(tickets[0].text), again = QString::fromUtf8(tickets[1].text);
        EXPECT_TRUE(sale.contains(QStringLiteral("货品1002"))) << sale.toStdString();
        EXPECT_TRUE(number.match(sale).hasMatch()) << sale.toStdString();
        EXPECT_EQ(number.match(again).captured(1), number.match(sale).captured(1)) << again.toStdString();
        for (const PrintedTicket& t : tickets) {
            EXPECT_EQ(t.feed, QByteArray("\x04", 1));
            EXPECT_EQ(t.cut, QByteArray("\x42\x00", 2));
        }
        EXPECT_EQ(tickets[0].pulse, kPulse.mid(2));
        EXPECT_EQ(tickets[1].pulse, QByteArray());
        EXPECT_EQ(afterSale.count(kPulse), 1);
        EXPECT_EQ(logged(), 1);

        // "开钱箱" with no ticket on screen.
        key(Qt::Key_Insert);
        EXPECT_EQ(ws.printed(), afterSale + kPulse);
        EXPECT_EQ(logged(), 2);
        EXPECT_EQ(focus(), child<QLineEdit>(pos, "edtCodeBar"));
        shot(pos, "pos-drawer");

        // A ticket paid into a bank account (a card) leaves the drawer shut.
        db().exec("UPDATE 帐户表 SET 帐户类型 = '银行' WHERE ID = ?", {cash});
        QTest::keyClicks(focus(), "1001");
        key(Qt::Key_Return);
        key(Qt::Key_Home);
        whenModal([](QDialog* d) {
            activate(d);
            QTest::keyClick(d, Qt::Key_Escape);
        });
        QTest::keyClicks(focus(), "10");
        key(Qt::Key_Return);
        activate(pos);
        const QByteArray afterCard = ws.printed();
        EXPECT_GT(afterCard.size(), afterSale.size() + kPulse.size());  // the ticket printed
        EXPECT_FALSE(afterCard.endsWith(kPulse));
        EXPECT_EQ(afterCard.count(kPulse), 2);
        EXPECT_EQ(logged(), 2);

        // Without a drawer the key says so and sends nothing.
        TicketPrinter p = ticketPrinter();
        p.drawer = false;
        ASSERT_EQ(setTicketPrinter(p), QString());
        key(Qt::Key_Insert);
        EXPECT_EQ(ws.printed(), afterCard);
        EXPECT_EQ(logged(), 2);
        key(Qt::Key_Escape);
    });
    actionRegistration("actPOS")->handler(session());
    EXPECT_TRUE(ran);
    ASSERT_EQ(msgs.infos.size(), 1) << msgs.infos.join('|').toStdString();
    EXPECT_TRUE(msgs.infos[0].contains("没有设置钱箱"));
}

TEST_P(Drawer, AFailingPrinterIsReportedAndNotLogged) {
    OwnWorkstation ws;
    // A path that cannot be opened for writing: the folder does not exist.
    ASSERT_EQ(setTicketPrinter({ws.dir.filePath("gone/till.prn"), "UTF-8", true}), QString());
    const DrawerResult r = openCashDrawer(session());
    EXPECT_EQ(r.outcome, DrawerOutcome::Failed);
    EXPECT_FALSE(r.problem.isEmpty());
    EXPECT_EQ(logged(), 0);
    ASSERT_EQ(setTicketPrinter({"", "UTF-8", true}), QString());  // a drawer but no printer: nothing to send
    EXPECT_EQ(openCashDrawer(session()).outcome, DrawerOutcome::NoDrawer);
}

LANYI_INSTANTIATE_ENGINES(Drawer);

// lanyi-cli: the setting and the command that opens the drawer.
class DrawerCli : public CliBooksTest {};

TEST_P(DrawerCli, TheSettingAndTheCommand) {
    OwnWorkstation ws;
    QString out;
    auto run = [&](const QStringList& args) { return cli->onBooks(args, &out); };
    ASSERT_EQ(run({"pos", "printer", ws.printer()}), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("钱箱：无"));
    EXPECT_EQ(run({"pos", "open-drawer"}), 1);
    EXPECT_TRUE(out.contains("没有设置钱箱")) << out.toStdString();
    EXPECT_EQ(run({"pos", "printer", "--drawer", "maybe"}), 2);
    ASSERT_EQ(run({"pos", "printer", "--drawer", "on"}), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("钱箱：有"));
    EXPECT_EQ(ticketPrinter().target, ws.printer());  // the target stays as it was
    ASSERT_EQ(run({"pos", "open-drawer"}), 0) << out.toStdString();
    EXPECT_EQ(ws.printed(), kPulse);
    EXPECT_EQ(cli->openBooks()->scalar("SELECT COUNT(*) FROM 系统日志 WHERE 操作 = '开钱箱'").toInt(), 1);
    ASSERT_EQ(run({"pos", "printer", "--drawer", "off"}), 0);
    EXPECT_FALSE(ticketPrinter().drawer);
}

LANYI_INSTANTIATE_ENGINES(DrawerCli);
