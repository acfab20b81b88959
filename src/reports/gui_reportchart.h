#pragma once
// A summary's chart in a window of its own: the panels of the report's chart
// (bars of the top subjects, the amount over time, the stacked stock per
// warehouse) with the report's title and range, printable and savable as
// PNG or PDF.

#include <QPushButton>
#include <QWidget>

#include "reports/reportchart.h"

namespace lanyi {

class TfrmReportChart : public QWidget {
    Q_OBJECT
public:
    explicit TfrmReportChart(ReportChart chart, QWidget* parent = nullptr);

    const ReportChart& chart() const { return m_chart; }
    // Writes the charts to a PNG or (by the suffix) PDF file; false on failure.
    bool saveTo(const QString& path);
    void Save();
    void Print();

private:
    ReportChart m_chart;

    QWidget* m_charts;
    QPushButton* m_btnSave;
    QPushButton* m_btnPrint;
    QPushButton* m_btnexit;
};

// Shows the chart of the report's current rows.
TfrmReportChart* showReportChart(const ReportChart& chart, QWidget* parent = nullptr);

}  // namespace lanyi
