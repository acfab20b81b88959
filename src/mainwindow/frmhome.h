#pragma once
// The home page "首页": the blocks of HomePage the user may see, read again
// whenever its tab is shown, after the main window's actions that change the
// books, and on F5 while its tab is in front, wherever the focus is. A waiting document type opens its list
// with the waiting documents in it.

#include <QDate>
#include <QLabel>
#include <QList>
#include <QPointF>
#include <QPushButton>
#include <QTableWidget>

#include "framework/gui_keynav.h"

class QChartView;
class QFrame;
class QGroupBox;
class QLineSeries;
class QVBoxLayout;

namespace lanyi {

class Session;

inline const QString kHomeHelpTopic = QStringLiteral("报表\\首页.html");

class TfrmHome : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmHome(Session& session, QWidget* parent = nullptr);

    // Reads every block the user may see again.
    void Refresh();
    // Opens the list of the waiting documents of a type ("入库单").
    void OpenWaiting(const QString& typeName);
    // The day the figures are of: today unless a test sets it.
    void setToday(const QDate& d) { m_today = d; }
    // Inside the main window: read again whenever its tab comes to the front,
    // and on F5 while it is in front.
    void hookActivation();

    // The buttons of the waiting block, one per type with documents waiting.
    QList<QPushButton*> waitingButtons() const;
    // The points the sales chart shows (one a day).
    QList<QPointF> chartPoints() const;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // The blocks of the page, in the order they are built.
    QFrame* buildTitleBand();
    QGroupBox* buildSales(QWidget* body);
    QGroupBox* buildShortage(QWidget* body);
    QGroupBox* buildChart(QWidget* body);
    QGroupBox* buildReceivables(QWidget* body);
    QGroupBox* buildPayables(QWidget* body);
    QGroupBox* buildWaiting(QWidget* body);

    Session& m_session;
    QDate m_today;
    bool m_hooked = false;
    QWidget* m_profitCells[2] = {nullptr, nullptr};
    QVBoxLayout* m_waitingRows = nullptr;
    QLabel* m_noneWaiting = nullptr;

    QLabel* m_lblTitle;
    QLabel* m_lblDate;
    QPushButton* m_btnRefresh;
    QPushButton* m_btnHelp;
    QGroupBox* m_grpSales;
    QLabel* m_lblTodaySales;
    QLabel* m_lblTodayProfit;
    QLabel* m_lblTodayTickets;
    QLabel* m_lblMonthSales;
    QLabel* m_lblMonthProfit;
    QLabel* m_lblMonthTickets;
    QGroupBox* m_grpShortage;
    QTableWidget* m_gridShortage;
    QGroupBox* m_grpReceivables;
    QTableWidget* m_gridReceivables;
    QGroupBox* m_grpPayables;
    QTableWidget* m_gridPayables;
    QGroupBox* m_grpWaiting;
    QGroupBox* m_grpChart;
    QChartView* m_chartView;
    QLineSeries* m_chartSeries;
};

// Opens the home page (or brings it to the front).
void openHome(Session& session);
void registerHomeAction();

}  // namespace lanyi
