#pragma once
// Opening stock and go-live: the opening entries (期初库存表), completing the
// opening setup, cancelling it, and the system initialisation. Each runs in
// one transaction that starts by changing the company row under a condition
// (go-live only from 期初=0, cancellation only from 期初=1), so a second
// workstation doing the same at once waits for the first and is then refused.

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <optional>

#include "data/auditlog.h"
#include "data/parameters.h"
#include "ledger/outcome.h"

namespace lanyi {

class Database;
class Session;

// The header tables of the documents, each with its line table (empty where
// it has none): what go-live, its cancellation and the month-end reversal empty.
QList<QPair<QString, QString>> documentTables(Database& db);

// The step text and the progress (0–100) of a long operation.
using Progress = std::function<void(const QString& step, int percent)>;

struct OpeningEntry {
    int warehouseID = 0;
    int productID = 0;
    double quantity = 0;
    double cost = 0;    // 成本价
    double amount = 0;  // 金额
};

// What a file or a command names in an opening entry, matched exactly (a
// typing slip must not book stock to a warehouse or product whose name merely
// contains the text): a warehouse by name, a product by code or bar code.
std::optional<int> openingWarehouse(Database& db, const QString& name);
std::optional<int> openingProduct(Database& db, const QString& code);

// The row of the warehouse's opening entry of the product; 0 when there is none.
int openingEntryRow(Database& db, int warehouseID, int productID);
// The opening entries as their list shows them, in its order.
struct OpeningLine {
    QString warehouse;
    QString productNumber;
    QString productName;
    double quantity = 0;
    double cost = 0;
    double amount = 0;
};
QList<OpeningLine> openingLines(Database& db);

// The cost an opening entry proposes for a product: its 采购价, rounded.
double proposedOpeningCost(Database& db, const Parameters& params, int productID);

class GoLive {
public:
    explicit GoLive(const Session& session) : m_session(session) {}

    // Adds or changes one opening entry (row ID 0: new), before go-live only;
    // the log entry, when given, in the same transaction.
    Outcome saveOpening(int rowID, const OpeningEntry& entry, const AuditEntry* log = nullptr) const;
    // CSV lines "仓库,货品编号,数量,成本价[,金额]" (a heading line is skipped);
    // all entries or none, the first bad line named in the refusal.
    Outcome importOpening(const QString& csv, int* imported = nullptr) const;
    // Deletes one opening entry, before go-live only (checked in the delete's transaction).
    Outcome deleteOpening(int rowID, const AuditEntry* log = nullptr) const;

    // 期初设置完成: the entries become the first ledger rows of period (year, period).
    Outcome complete(int year, int period, const QDate& start, const Progress& progress = {}) const;
    // 取消期初库存设置完成: balances lose what approved documents added, the
    // ledgers and periods are emptied; documents are kept unapproved or deleted.
    Outcome cancel(bool keepBills, const Progress& progress = {}) const;
    // 系统初始化: every document, ledger row and master record goes.
    Outcome initialize(const Progress& progress = {}) const;

private:
    const Session& m_session;
};

}  // namespace lanyi
