#pragma once
// The home page "首页": today's and this month's sales, the products short of
// their lower limit, the largest receivables and payables, the documents
// waiting for approval and the sales of the last thirty days. Each block is
// one statement and is read only for a user with the right to see it; the
// window shows what it is given.

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

namespace lanyi {

class Session;

inline const QString kHomeAction = QStringLiteral("actHome");
inline const QString kHomeRight = QStringLiteral("首页");

enum class HomeBlock { Sales, Shortage, Receivables, Payables, Waiting, Chart };

// The right a block needs besides 首页 (the waiting documents: each type's own).
QString homeBlockRight(HomeBlock block);
bool mayShowHomeBlock(const Session& session, HomeBlock block);

struct HomeSales {
    // Takings less refunds of sales documents and counter tickets.
    double todaySales = 0, monthSales = 0;
    // Only for a holder of 毛利查看.
    std::optional<double> todayProfit, monthProfit;
    // Sales documents and counter tickets (returns not counted).
    int todayTickets = 0, monthTickets = 0;
};

struct HomeShortage {
    int productID = 0, warehouseID = 0;
    QString warehouse, number, name, unit;
    double quantity = 0, lowerLimit = 0, shortage = 0;
};

struct HomeBalance {
    int partnerID = 0;
    QString name;
    double amount = 0;
};

struct HomeWaiting {
    QString typeName;    // "入库单"
    QString listAction;  // the list that shows them: "actInvokeList"
    int count = 0;
    QDate earliest, latest;  // the dates of the oldest and the newest
};

struct HomeDay {
    QDate day;
    double sales = 0;
};

// One statement as it is sent: for the benchmark's comparison with the bare SQL.
struct HomeStatement {
    QString sql;
    QVariantList binds;
};

class HomePage {
public:
    // `today` is the system date the status bar shows.
    HomePage(const Session& session, const QDate& today) : m_session(session), m_today(today) {}

    HomeSales sales() const;
    // The largest shortages first (the rows of 物资短缺表).
    QList<HomeShortage> shortages(int limit = 10) const;
    QList<HomeBalance> receivables(int limit = 5) const;
    QList<HomeBalance> payables(int limit = 5) const;
    // The types of the user's rights with unapproved documents, in list order.
    QList<HomeWaiting> waiting() const;
    // Every day of the span ending today, a day without sales at 0.
    QList<HomeDay> salesByDay(int days = 30) const;

    HomeStatement salesStatement() const;
    HomeStatement shortageStatement(int limit = 10) const;
    HomeStatement balanceStatement(bool receivable, int limit = 5) const;
    HomeStatement waitingStatement() const;
    HomeStatement chartStatement(int days = 30) const;

private:
    QList<HomeBalance> balances(bool receivable, int limit) const;

    const Session& m_session;
    QDate m_today;
};

}  // namespace lanyi
