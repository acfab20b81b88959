/*
 * Shows a ReportChart as a scrolling column of Qt Charts views, one per panel, under the chart's
 * title and subtitle, with print, save and exit buttons. makeChart builds each panel as lines,
 * grouped bars or stacked bars over a category axis and a value axis whose range covers the
 * values. Save and Print render the same m_charts widget: grabbed to PNG, or scaled onto a PDF or
 * printer page. showReportChart turns the widget into a top-level window and shows it.
 */
#include "reports/gui_reportchart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QStackedBarSeries>
#include <QVBoxLayout>
#include <QValueAxis>

#include "data/messages.h"
#include "framework/gui_common.h"

namespace lanyi {

namespace {

QChart* makeChart(const ChartPanel& panel, const QFont& font) {
    auto* chart = new QChart;
    chart->setTitle(panel.title);
    QFont titleFont = font;
    titleFont.setBold(true);
    chart->setTitleFont(titleFont);
    chart->legend()->setFont(font);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setAnimationOptions(QChart::NoAnimation);

    auto* x = new QBarCategoryAxis;
    x->append(panel.categories);
    x->setLabelsFont(font);
    // More than eight categories tilt the labels so long names do not overlap.
    x->setLabelsAngle(panel.categories.size() > 8 ? -45 : 0);
    auto* y = new QValueAxis;
    y->setTitleText(panel.unit);
    y->setTitleFont(font);
    y->setLabelsFont(font);
    y->setLabelFormat(QStringLiteral("%.2f"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);

    // Both bounds start at zero, so the axis always includes zero; for example, values 3 and 7
    // give lo 0 and hi 7.
    double lo = 0, hi = 0;
    for (const ChartSeries& s : panel.series) {
        for (double v : s.values) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    if (panel.kind == ChartPanel::Line) {
        for (const ChartSeries& s : panel.series) {
            auto* line = new QLineSeries;
            line->setName(s.name);
            // Each point's x is its category index, lining it up with the category axis.
            for (int i = 0; i < s.values.size(); ++i) line->append(i, s.values[i]);
            chart->addSeries(line);
            line->attachAxis(x);
            line->attachAxis(y);
        }
    } else {
        QAbstractBarSeries* bars = panel.kind == ChartPanel::StackedBars
                                       ? static_cast<QAbstractBarSeries*>(new QStackedBarSeries)
                                       : static_cast<QAbstractBarSeries*>(new QBarSeries);
        if (panel.kind == ChartPanel::StackedBars) {
            // Stacked: the axis reaches the tallest warehouse.
            hi = 0;
            for (int c = 0; c < panel.categories.size(); ++c) {
                double t = 0;
                for (const ChartSeries& s : panel.series) t += s.values.value(c);
                hi = std::max(hi, t);
            }
        }
        for (const ChartSeries& s : panel.series) {
            auto* set = new QBarSet(s.name);
            for (double v : s.values) *set << v;
            bars->append(set);
        }
        chart->addSeries(bars);
        bars->attachAxis(x);
        bars->attachAxis(y);
    }
    // This adds ten percent headroom above the top; when nothing exceeds lo, as with all zeros,
    // the range runs from lo to lo+1 so it is never empty, and applyNiceNumbers then rounds the
    // bounds.
    y->setRange(lo, hi > lo ? hi * 1.1 : lo + 1);
    y->applyNiceNumbers();
    return chart;
}

}  // namespace

TfrmReportChart::TfrmReportChart(ReportChart chart, QWidget* parent)
    : QWidget(parent), m_chart(std::move(chart)) {
    setObjectName(QStringLiteral("frmReportChart"));
    setWindowTitle(m_chart.title + QStringLiteral(" - 图表"));
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(635, 400);
    // Two panels are taller than a small screen: the charts scroll, the
    // buttons under them stay in sight.
    resize(sizeOnScreen(this, QSize(900, 300 + 260 * int(std::max<qsizetype>(1, m_chart.panels.size())))));

    auto* v = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("chartScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_charts = new QWidget(scroll);
    m_charts->setObjectName(QStringLiteral("charts"));
    m_charts->setAutoFillBackground(true);
    // The white fill makes saved and printed images white instead of taking the window palette.
    m_charts->setPalette(QPalette(Qt::white));
    auto* cv = new QVBoxLayout(m_charts);
    auto* title = new QLabel(m_chart.title, m_charts);
    QFont big = font();
    big.setPointSizeF(font().pointSizeF() * 1.5);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    cv->addWidget(title);
    auto* sub = new QLabel(m_chart.subtitle, m_charts);
    sub->setAlignment(Qt::AlignCenter);
    cv->addWidget(sub);
    // An empty chart still shows the title, the subtitle and this notice, so Save and Print have
    // something to render.
    if (m_chart.panels.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("没有可以绘制的数据"), m_charts);
        none->setAlignment(Qt::AlignCenter);
        cv->addWidget(none, 1);
    }
    for (const ChartPanel& p : m_chart.panels) {
        auto* view = new QChartView(makeChart(p, font()), m_charts);
        view->setRenderHint(QPainter::Antialiasing);
        // The 240 minimum per view is what pushes two or more panels into the scroll area.
        view->setMinimumHeight(240);
        cv->addWidget(view, 1);
    }
    scroll->setWidget(m_charts);
    v->addWidget(scroll, 1);

    auto* row = new QHBoxLayout;
    auto button = [&](const QString& caption, const QString& name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setMinimumSize(75, 25);
        row->addWidget(b);
        return b;
    };
    m_btnPrint = button(QStringLiteral("打印&P"), QStringLiteral("btnPrint"));
    m_btnSave = button(QStringLiteral("保存&S"), QStringLiteral("btnSave"));
    m_btnexit = button(QStringLiteral("退出&X"), QStringLiteral("btnexit"));
    row->addStretch();
    v->addLayout(row);
    connect(m_btnPrint, &QPushButton::clicked, this, [this] { Print(); });
    connect(m_btnSave, &QPushButton::clicked, this, [this] { Save(); });
    connect(m_btnexit, &QPushButton::clicked, this, [this] { close(); });
}

bool TfrmReportChart::saveTo(const QString& path) {
    // The suffix picks the format: pdf in any case gives a PDF, and every other name is written as
    // PNG whatever its extension.
    if (QFileInfo(path).suffix().compare(QStringLiteral("pdf"), Qt::CaseInsensitive) == 0) {
        QPdfWriter pdf(path);
        pdf.setTitle(m_chart.title);
        pdf.setPageOrientation(QPageLayout::Landscape);
        QPainter p;
        if (!p.begin(&pdf)) return false;
        const QRect page = p.viewport();
        // One scale for both directions keeps the proportions; for example, a 900x820 widget on a
        // 9000x6000 viewport scales by min(10, 7.32) = 7.32.
        const double scale =
            std::min(double(page.width()) / m_charts->width(), double(page.height()) / m_charts->height());
        p.scale(scale, scale);
        m_charts->render(&p);
        // end() tells whether the PDF was finished, which Save turns into its error message.
        return p.end();
    }
    return m_charts->grab().save(path, "PNG");
}

void TfrmReportChart::Save() {
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("另存为"), documentsFilePath(m_chart.title),
                                     QStringLiteral("PNG 图片 (*.png);;PDF 文件 (*.pdf)"));
    if (path.isEmpty()) return;
    if (!saveTo(path)) ShowInfo(QStringLiteral("文件写入失败：%1").arg(path));
}

void TfrmReportChart::Print() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(m_chart.title);
    QPrintDialog dlg(&printer, this);
    // Cancelling the dialog prints nothing.
    if (dlg.exec() != QDialog::Accepted) return;
    QPainter p;
    if (!p.begin(&printer)) {
        ShowInfo(QStringLiteral("打印机不可用！"));
        return;
    }
    const QRect page = p.viewport();
    const double scale =
        std::min(double(page.width()) / m_charts->width(), double(page.height()) / m_charts->height());
    p.scale(scale, scale);
    m_charts->render(&p);
    p.end();
}

TfrmReportChart* showReportChart(const ReportChart& chart, QWidget* parent) {
    auto* w = new TfrmReportChart(chart, parent);
    // Qt::Window makes it a separate top-level window even though it has a parent;
    // WA_DeleteOnClose frees it when it closes.
    w->setWindowFlag(Qt::Window);
    w->show();
    w->raise();
    return w;
}

}  // namespace lanyi
