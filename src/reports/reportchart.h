#pragma once
// What a summary's chart shows, taken from the report's own result (never a
// second query that could disagree): bars of the top subjects by amount (and
// by gross profit where the report has it), a line of the amount by day or
// month where the rows carry their date, and for the stock distribution a
// stacked bar per warehouse. The chart window only draws this.

#include <QList>
#include <QString>
#include <QStringList>

namespace lanyi {

class ReportModel;

struct ChartSeries {
    QString name;          // "销售金额", or a product's name in a stacked bar
    QList<double> values;  // one per category
};

struct ChartPanel {
    enum Kind { Bars, StackedBars, Line };
    Kind kind = Bars;
    QString title;           // "销售金额前 10 名"
    QStringList categories;  // subjects, days or months, warehouses
    QList<ChartSeries> series;
    QString unit;  // "元", "数量"
};

struct ReportChart {
    QString title;     // the report's title
    QString subtitle;  // its range and boxes: "2026-06-01 至 2026-06-30"
    QList<ChartPanel> panels;
};

// Whether a report has a chart (the summaries and the distribution).
bool reportHasChart(const ReportModel& model);
// The chart of the model's current rows; at most `top` subjects per bar panel,
// the rest added up as "其他".
ReportChart reportChart(const ReportModel& model, int top = 10);

}  // namespace lanyi
