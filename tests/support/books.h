#pragma once
// A small set of books for the posting tests: warehouses, products, the
// stock slips, go-live, and the ledger check after every scenario.

#include <QDate>
#include <QList>

#include "documents/documentservice.h"
#include "ledger/consistency.h"
#include "support/testdb.h"

namespace lanyi::test {

struct Figures {
    double openQty = 0, openAmt = 0, inQty = 0, inAmt = 0, outQty = 0, outAmt = 0, closeQty = 0, closeAmt = 0;
    double curQty = 0, curAmt = 0;  // 当前库存表
    bool exists = false;
};

struct SlipLine {
    int product;
    double quantity;
    double price;
    double amount = -1;  // -1: quantity × price, rounded
};

class BooksTest : public DbTest {
protected:
    void SetUp() override;

    int warehouse(const QString& name);
    int product(const QString& number, double purchasePrice = 0);
    void setNegativeStock(bool allowed);
    // Opening entries, then go-live in 2026 period 6 from 2026-06-01.
    void goLive(const QList<std::tuple<int, int, double, double>>& entries = {});

    // A saved stock-in (incoming) or stock-out slip; its number.
    QString slip(bool incoming, int warehouseID, const QList<SlipLine>& lines);
    Outcome approve(const QString& billNo);
    Outcome unapprove(const QString& billNo);
    QString receive(int w, const QList<SlipLine>& lines);  // saved and approved; fails the test otherwise
    QString issue(int w, const QList<SlipLine>& lines);

    Figures figures(int w, int g);
    // Every table the ledger keeps, as text, to compare before and after.
    QString ledgerSnapshot();
    // Fails the test with every broken invariant.
    void expectConsistent();

    DocumentService service() { return DocumentService(dm->session()); }
    int year = 2026, period = 6;
};

QList<PostingSource> postingSources();

}  // namespace lanyi::test
