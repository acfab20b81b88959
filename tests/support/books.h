#pragma once
// A small set of books for the posting tests: warehouses, products, the
// stock slips, go-live, and the ledger check after every scenario.

#include <QDate>
#include <QList>
#include <optional>
#include <utility>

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

    // Document lines of these products, amounts rounded as the books round them.
    QList<DocumentLine> documentLines(const QList<SlipLine>& lines);
    // A saved stock-in (incoming) or stock-out slip; its number.
    QString slip(bool incoming, int warehouseID, const QList<SlipLine>& lines);
    Outcome approve(const QString& billNo);
    Outcome unapprove(const QString& billNo);
    QString receive(int w, const QList<SlipLine>& lines);  // saved and approved; fails the test otherwise
    QString issue(int w, const QList<SlipLine>& lines);

    // Master data of the trade and money documents.
    int partner(const QString& name);
    int account(const QString& name);
    int employee(const QString& name);
    int department(const QString& name);
    // A saved purchase or sales document of the named type (采购收货单 …); its number.
    QString tradeBill(const QString& type, int w, int partnerID, const QList<SlipLine>& lines,
                      int salesmanID = 0, int departmentID = 0);
    // A saved payment or receipt voucher; the amount as the box holds it.
    QString voucher(const QString& type, int accountID, int partnerID, const QVariant& amount,
                    const QString& kind = QStringLiteral("付货款"));
    // 应收款 and 应付款 of a partner; nullopt when it has no row.
    std::optional<std::pair<double, double>> partnerBalance(int partnerID);
    std::optional<double> accountBalance(int accountID);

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
