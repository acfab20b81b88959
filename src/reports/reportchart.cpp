/*
 * Builds a ReportChart from the rows a ReportModel has already read, with no second query.
 * reportChart chooses the path by the report's shape. A cross-tab becomes one stacked-bar panel:
 * the warehouse columns are its categories and the products, ranked by total, are its series. A
 * grouped summary is totalled per subject by addUp and cut to the top entries by topBars. It can
 * add a second bar panel for 销售毛利, and a line panel by day or month when its rows carry 日期 over a
 * date range. Rows-shaped reports get only a title and subtitle.
 */
#include "reports/reportchart.h"

#include <QMap>
#include <algorithm>

#include "data/database.h"
#include "reports/reportmodel.h"

namespace lanyi {

namespace {

// Columns that describe the product or the row rather than a group. 日期 and 序号 are listed so that
// subjectColumn never takes a by-date summary's date or the row number as the subject.
const char* const kProductColumns[] = {"货品编号", "货品名称", "单位", "日期", "序号"};

bool isProductColumn(const QString& field) {
    for (const char* c : kProductColumns) {
        if (field == QString::fromUtf8(c)) return true;
    }
    return false;
}

// Uses the declared figures' aliases, or the same four stock figures that groupedSummarySql sums
// when none are declared, so the chart looks up exactly the column names the query produced.
QStringList figureNames(const ReportDef& def) {
    QStringList out;
    for (const ReportFigure& f : def.figures) out << f.alias;
    if (out.isEmpty()) out = {"入库数量", "入库金额", "出库数量", "出库金额"};
    return out;
}

// The column naming a row's subject: the group's name, or the product's.
QString subjectColumn(const ReportModel& m) {
    const QStringList figures = figureNames(m.def());
    // Returns the first visible column that is neither product data nor a figure. With a group,
    // the group's caption column (for example 部门) sits ahead of 货品编号, while the hidden 货品ID is
    // skipped. When only product columns and figures remain, 货品名称 is used, so an ungrouped summary
    // is charted per product.
    for (const ReportColumn& c : m.columns()) {
        if (!c.visible || isProductColumn(c.field) || figures.contains(c.field)) continue;
        return c.field;
    }
    return QStringLiteral("货品名称");
}

// The amounts a bar shows: every summed 金额 but the returns'.
QStringList amountFigures(const ReportDef& def) {
    QStringList out;
    for (const QString& f : figureNames(def)) {
        // Only money columns are kept, so quantities never share an axis in 元 with amounts. An
        // empty result makes reportChart stop after the subtitle.
        if (f.endsWith(QStringLiteral("金额")) && f != QStringLiteral("退货金额")) out << f;
    }
    return out;
}

// Subjects by their total of the first series, largest first; the rest as 其他.
ChartPanel topBars(const QString& title, const QStringList& subjects, const QList<ChartSeries>& all,
                   int top) {
    QList<int> order(subjects.size());
    for (int i = 0; i < order.size(); ++i) order[i] = i;
    // Sorts subject indices by the first series, largest first; stable_sort keeps equal totals in
    // their first-appearance order. Precondition: all holds at least one series, each with one
    // value per subject.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return all[0].values[a] > all[0].values[b]; });
    ChartPanel p;
    p.kind = ChartPanel::Bars;
    p.title = title;
    p.unit = QStringLiteral("元");
    for (const ChartSeries& s : all) p.series << ChartSeries{s.name, {}};
    for (int k = 0; k < order.size(); ++k) {
        const int i = order[k];
        // The first top subjects get their own category, and every later one is summed into one 其他
        // category opened when k reaches top. Example with top 2 and first-series totals 50, 80,
        // 30, 10: the categories are the 80 and 50 subjects, then 其他 holding 40. Every other
        // series sums the same subjects into its 其他.
        if (k < top) {
            p.categories << subjects[i];
            for (int s = 0; s < all.size(); ++s) p.series[s].values << all[s].values[i];
        } else {
            if (k == top) {
                p.categories << QStringLiteral("其他");
                for (ChartSeries& s : p.series) s.values << 0;
            }
            for (int s = 0; s < all.size(); ++s) p.series[s].values.last() += all[s].values[i];
        }
    }
    return p;
}

// Totals per subject, in the order the subjects first appear.
void addUp(const ReportModel& m, const QString& subjectField, const QStringList& figures,
           QStringList& subjects, QList<ChartSeries>& series) {
    QMap<QString, int> index;
    for (const QString& f : figures) series << ChartSeries{f, {}};
    for (int r = 0; r < m.rowCount(); ++r) {
        const QString subject = m.value(r, subjectField).toString();
        // subjects and series are appended to, so callers pass them empty. A subject text seen for
        // the first time appends a zero to every series, which keeps each series exactly as long
        // as subjects.
        auto it = index.find(subject);
        if (it == index.end()) {
            it = index.insert(subject, int(subjects.size()));
            subjects << subject;
            for (ChartSeries& s : series) s.values << 0;
        }
        // Example: rows (甲, 100), (乙, 40), (甲, 25) give subjects 甲, 乙 with values 125 and 40.
        for (int f = 0; f < figures.size(); ++f) series[f].values[*it] += m.value(r, figures[f]).toDouble();
    }
}

QString subtitleOf(const ReportModel& m) {
    const ReportDef& def = m.def();
    const ReportParams& p = m.params();
    QStringList parts;
    if (def.time == ReportTime::DateRange) {
        // The subtitle is the range as two ISO dates joined by 至, or the year and period. Each
        // non-empty box follows as its label and typed text, and all parts are joined by two
        // spaces.
        parts << QStringLiteral("%1 至 %2").arg(p.from.toString(Qt::ISODate), p.to.toString(Qt::ISODate));
    } else if (def.time == ReportTime::Period) {
        parts << QStringLiteral("%1年%2期").arg(p.year).arg(p.period);
    }
    for (const ReportBox& b : def.boxes) {
        // Only the shown text is used, so a box filled by a drill-down shows the record's name,
        // not its ID.
        const QString t = p.text(b.key).trimmed();
        if (!t.isEmpty()) parts << b.label + t;
    }
    return parts.join(QStringLiteral("  "));
}

}  // namespace

bool reportHasChart(const ReportModel& model) {
    // Only Grouped and CrossTab reports chart; Rows reports do not.
    return model.def().shape == ReportShape::Grouped || model.def().shape == ReportShape::CrossTab;
}

ReportChart reportChart(const ReportModel& m, int top) {
    ReportChart chart;
    chart.title = m.def().title;
    chart.subtitle = subtitleOf(m);
    // A report without a chart still gets its title and subtitle, just no panels.
    if (!reportHasChart(m)) return chart;

    if (m.def().shape == ReportShape::CrossTab) {
        // A bar per warehouse, stacked by product.
        ChartPanel p;
        p.kind = ChartPanel::StackedBars;
        p.title = QStringLiteral("各仓库库存数量");
        p.unit = QStringLiteral("数量");
        QList<int> warehouses;
        for (int c = 0; c < m.columns().size(); ++c) {
            const ReportColumn& col = m.columns()[c];
            // Warehouse columns are recognised by the alias the cross-tab query gives them, w
            // followed by a digit. Their caption is the warehouse name, which becomes the bar's
            // category.
            if (col.field.startsWith('w', Qt::CaseInsensitive) && col.field.size() > 1 &&
                col.field[1].isDigit()) {
                warehouses << c;
                p.categories << col.caption;
            }
        }
        QStringList products;
        QList<ChartSeries> perProduct;
        // Each product row becomes a series with one quantity per warehouse column. Products are
        // then ranked by their quantity summed over all warehouses.
        for (int r = 0; r < m.rowCount(); ++r) {
            ChartSeries s{m.value(r, QStringLiteral("货品名称")).toString(), {}};
            for (int c : warehouses) s.values << m.value(r, c).toDouble();
            perProduct << s;
        }
        auto total = [](const ChartSeries& s) {
            double t = 0;
            for (double v : s.values) t += v;
            return t;
        };
        std::stable_sort(perProduct.begin(), perProduct.end(),
                         [&](const ChartSeries& a, const ChartSeries& b) { return total(a) > total(b); });
        // The top products get series of their own. The rest are added warehouse by warehouse into
        // one 其他 series created when i reaches top, so each stacked bar still sums to all products
        // in that warehouse.
        for (int i = 0; i < perProduct.size(); ++i) {
            if (i < top) {
                p.series << perProduct[i];
                continue;
            }
            if (i == top)
                p.series << ChartSeries{QStringLiteral("其他"), QList<double>(warehouses.size(), 0)};
            for (int w = 0; w < warehouses.size(); ++w) p.series.last().values[w] += perProduct[i].values[w];
        }
        chart.panels << p;
        return chart;
    }

    const QStringList amounts = amountFigures(m.def());
    // A summary with no money figure has nothing to show in 元, so the chart has no panels.
    if (amounts.isEmpty()) return chart;
    const QString subject = subjectColumn(m);
    QStringList subjects;
    QList<ChartSeries> series;
    addUp(m, subject, amounts, subjects, series);
    // The first panel ranks subjects by the first amount and carries every amount as a series,
    // with a title such as 销售金额前 10 名.
    chart.panels << topBars(QStringLiteral("%1前 %2 名").arg(amounts[0]).arg(top), subjects, series, top);
    // The gross-profit panel appears only where the result has a 销售毛利 column. It builds its own
    // subject order, ranked by profit.
    if (m.fieldIndex(QStringLiteral("销售毛利")) >= 0) {
        QStringList s2;
        QList<ChartSeries> profit;
        addUp(m, subject, {QStringLiteral("销售毛利")}, s2, profit);
        chart.panels << topBars(QStringLiteral("销售毛利前 %1 名").arg(top), s2, profit, top);
    }
    if (m.fieldIndex(QStringLiteral("日期")) >= 0 && m.def().time == ReportTime::DateRange) {
        // The amount over the range, by day or (over two months) by month.
        const ReportParams& p = m.params();
        // A range whose ends are more than 62 days apart is keyed by month (yyyy-MM). For example,
        // 90 days apart goes by month and 31 days apart goes by day.
        const bool byMonth = p.from.daysTo(p.to) > 62;
        auto key = [&](const QDate& d) {
            return d.toString(byMonth ? QStringLiteral("yyyy-MM") : QStringLiteral("yyyy-MM-dd"));
        };
        ChartPanel line;
        line.kind = ChartPanel::Line;
        line.title =
            QStringLiteral("%1按%2").arg(amounts[0], byMonth ? QStringLiteral("月") : QStringLiteral("日"));
        line.unit = QStringLiteral("元");
        ChartSeries s{amounts[0], {}};
        QMap<QString, int> at;
        // Categories are every key met while walking day by day through the range, so days or
        // months with no rows still appear with 0. The at map skips repeated month keys, and an
        // invalid start date gives no categories.
        for (QDate d = p.from; d.isValid() && d <= p.to; d = d.addDays(1)) {
            const QString k = key(d);
            if (at.contains(k)) continue;
            at.insert(k, int(line.categories.size()));
            line.categories << k;
            s.values << 0;
        }
        for (int r = 0; r < m.rowCount(); ++r) {
            // A row whose date key matches no category is left out of the line.
            const auto it = at.constFind(key(toDate(m.value(r, QStringLiteral("日期")))));
            if (it != at.constEnd()) s.values[*it] += m.value(r, amounts[0]).toDouble();
        }
        line.series << s;
        chart.panels << line;
    }
    return chart;
}

}  // namespace lanyi
