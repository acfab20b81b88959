// A 5,000-line stocktaking sheet through its window (offscreen): filled from
// the warehouse, counted (every other line short by one), saved and reopened,
// approved and reloaded; beside the same work done by the document service
// alone, without the window, and the ratio. PostgreSQL runs when
// LANYI_TEST_PG names a server.

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>

#include "app/accountsets.h"
#include "app/booktypes.h"
#include "data/database.h"
#include "data/serveradmin.h"
#include "data/session.h"
#include "documents/documentservice.h"
#include "framework/gui_lookupbox.h"
#include "inventory/frmstocktaking.h"
#include "inventory/stocktaking.h"
#include "ledger/batch.h"
#include "livebooks.h"
#include "period/golive.h"

using namespace lanyi;
using namespace lanyi::bench;

namespace {

// Also the line count that the output reports for the sheet.
constexpr int kProducts = 5000;

// Two warehouses, so the window's sheet (warehouse 1) and the service's sheet (warehouse 2) count
// separate stock.
void fill(Database& db, Session& session) {
    addWarehouses(db, {QStringLiteral("窗口仓"), QStringLiteral("对照仓")});
    addProducts(db, kProducts);
    openAndGoLive(db, session, 2, kProducts, 1000.0, 1.25);
}

void count(Document& d) {
    for (int i = 0; i < d.lines.size(); i += 2) {
        d.lines[i].quantity -= 1;
        d.lines[i].amount = d.lines[i].quantity * d.lines[i].price;
    }
}

struct Figures {
    double fill = 0, save = 0, approve = 0;
    double total() const { return fill + save + approve; }
};

// Save includes reopening the saved sheet, approval its reload: the window does both.
Figures throughWindow(Session& session) {
    Figures f;
    TfrmBillPDD w(session, BillMode::New, QString());
    // The window is shown and its pending events are processed before the clock starts, so opening
    // the window is not timed.
    w.start();
    w.show();
    QApplication::processEvents();
    QElapsedTimer t;
    t.start();
    w.lookup(QStringLiteral("仓库ID"))->setChoice(1, QStringLiteral("窗口仓"));
    w.FillLines(1);
    f.fill = lap(t);
    // count edits the document directly, so refreshLines brings the table up to date; restarting
    // the clock after both leaves them out of the save figure.
    count(w.document());
    w.refreshLines();
    t.restart();
    if (!w.SaveBill()) std::printf("window save failed\n");
    f.save = lap(t);
    w.ApproveOrUnapprove();
    f.approve = lap(t);
    if (!w.document().approved) std::printf("window approval failed\n");
    w.hide();
    return f;
}

// Repeats the window's work on warehouse 2 through DocumentService alone; the loads after saving
// and after approving stand for the window's reopen and reload.
Figures withoutWindow(Session& session) {
    Figures f;
    const DocumentType& t = *DocumentTypes::find("盘点单");
    DocumentService svc(session);
    QElapsedTimer timer;
    timer.start();
    Document d = svc.create(t);
    d.set("仓库ID", 2);
    fillStocktakingLines(session.db(), session.parameters(), d, 2);
    f.fill = lap(timer);
    count(d);
    timer.restart();
    const Outcome o = svc.save(d);
    (void)svc.load(t, o.billNo);
    f.save = lap(timer);
    if (!svc.approve(t, o.billNo).ok) std::printf("approve failed\n");
    (void)svc.load(t, o.billNo);
    f.approve = lap(timer);
    return f;
}

void run(const ServerConfig& config, const char* engine) {
    ScratchBooks books(config);
    {
        auto& db = books.db;
        Session session(*db, TUser{1, QStringLiteral("管理员"), 1});
        fill(*db, session);
        // Stocktaking is started once for both sheets; a failure is printed and the runs go on.
        if (!startStocktaking(session).ok) std::printf("start failed\n");
        const Figures win = throughWindow(session);
        const Figures svc = withoutWindow(session);
        std::printf(
            "%-10s %d-line sheet in its window: fill %.2f s, save+open %.2f s, approve+reload %.2f s\n",
            engine, kProducts, win.fill, win.save, win.approve);
        std::printf(
            "%-10s the same without the window:   fill %.2f s, save+open %.2f s, approve+reload %.2f s\n",
            engine, svc.fill, svc.save, svc.approve);
        std::printf("%-10s window %.2f s   service alone %.2f s   ratio %.2f\n", engine, win.total(),
                    svc.total(), win.total() / svc.total());
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Offscreen is set only when no platform has been chosen, and before QApplication is built,
    // since it picks the platform at construction.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerBookTypes();
    onBothEngines(run);
    return 0;
}
