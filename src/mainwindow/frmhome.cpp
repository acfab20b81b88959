/*
 * Builds the home tab: a title band with the date and refresh and help buttons, then group boxes
 * for sales figures, a stock-shortage table, a 30-day sales chart, receivable and payable
 * balances, and buttons for documents waiting for review. The constructor only lays the widgets
 * out empty. Refresh reads a HomePage for the session and m_today, shows each box only if
 * mayShowHomeBlock allows it, and refills it, wrapping every data read in runGuarded. Refresh runs
 * on show, on F5 and, once hookActivation has attached to the MDI area, whenever the tab comes to
 * the front. Each waiting button opens its type's document list through OpenWaiting.
 */
#include "mainwindow/frmhome.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineSeries>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QValueAxis>

#include "data/messages.h"
#include "data/session.h"
#include "documents/documenttype.h"
#include "framework/gui_common.h"
#include "framework/gui_host.h"
#include "reports/frmdocumentlist.h"
#include "reports/homepage.h"

namespace lanyi {

namespace {

// Background of the title band.
const QColor kBand(0xEA, 0xEA, 0xEA);

// Read-only grid with one stretched column per caption and whole-row selection. NoFocus keeps the
// grids from taking keyboard focus.
QTableWidget* makeGrid(const QStringList& captions, QWidget* parent) {
    auto* g = new QTableWidget(0, int(captions.size()), parent);
    g->setHorizontalHeaderLabels(captions);
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(22);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setFocusPolicy(Qt::NoFocus);
    g->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    g->horizontalHeader()->setHighlightSections(false);
    return g;
}

// Sets the row count to rows and fills every cell, replacing the items already there. Columns from
// firstNumber on are right-aligned as figures. For example, shortage rows pass 3, which aligns 数量,
// 库存下限 and 短缺数量.
void fillGrid(QTableWidget* g, const QList<QStringList>& rows, int firstNumber) {
    g->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            auto* item = new QTableWidgetItem(rows[r][c]);
            if (c >= firstNumber) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            g->setItem(r, c, item);
        }
    }
}

QGroupBox* group(const QString& title, const QString& name, QWidget* parent) {
    auto* g = new QGroupBox(title, parent);
    g->setObjectName(name);
    return g;
}

}  // namespace

TfrmHome::TfrmHome(Session& session, QWidget* parent)
    : TfrmBase(parent), m_session(session), m_today(QDate::currentDate()) {
    setObjectName(QStringLiteral("TfrmHome"));
    setWindowTitle(kHomeRight);
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(800, 520);
    resize(1200, 640);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(buildTitleBand());

    auto* body = new QWidget(this);
    auto* g = new QGridLayout(body);
    g->setContentsMargins(8, 6, 8, 8);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(6);
    v->addWidget(body, 1);
    // The sales box spans row 0. Row 1 holds the shortage table over two columns with the chart
    // beside it. Row 2 holds receivables, payables and the waiting box. Rows 1 and 2 share spare
    // height 3:2.
    g->addWidget(buildSales(body), 0, 0, 1, 3);
    g->addWidget(buildShortage(body), 1, 0, 1, 2);
    g->addWidget(buildChart(body), 1, 2);
    g->addWidget(buildReceivables(body), 2, 0);
    g->addWidget(buildPayables(body), 2, 1);
    g->addWidget(buildWaiting(body), 2, 2);

    g->setColumnStretch(0, 1);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(2, 1);
    g->setRowStretch(1, 3);
    g->setRowStretch(2, 2);

    connect(m_btnRefresh, &QPushButton::clicked, this, [this] { Refresh(); });
    connect(m_btnHelp, &QPushButton::clicked, this, [] {
        // A message appears only when showHelpTopic reports that it could not show the topic.
        if (!showHelpTopic(kHomeHelpTopic)) ShowInfo(QStringLiteral("帮助文件不可用！"));
    });
}

// The title plate, the day and the 刷新 and 帮助 buttons.
QFrame* TfrmHome::buildTitleBand() {
    auto* band = new QFrame(this);
    band->setObjectName(QStringLiteral("pnl2"));
    band->setFixedHeight(44);
    band->setStyleSheet(QStringLiteral("#pnl2 { background: %1; }").arg(kBand.name()));
    auto* bandRow = new QHBoxLayout(band);
    bandRow->setContentsMargins(4, 4, 8, 4);
    m_lblTitle = makeTitlePlate(kHomeRight, band);
    bandRow->addWidget(m_lblTitle);
    m_lblDate = new QLabel(band);
    m_lblDate->setObjectName(QStringLiteral("lblDate"));
    bandRow->addSpacing(12);
    bandRow->addWidget(m_lblDate);
    bandRow->addStretch();
    m_btnRefresh = new QPushButton(QStringLiteral("刷新(F5)"), band);
    m_btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    m_btnRefresh->setMinimumSize(75, 25);
    bandRow->addWidget(m_btnRefresh);
    m_btnHelp = new QPushButton(QStringLiteral("帮助&H"), band);
    m_btnHelp->setObjectName(QStringLiteral("btnHelp"));
    m_btnHelp->setMinimumSize(75, 25);
    bandRow->addWidget(m_btnHelp);
    return band;
}

// A figure under each caption, today's above this month's.
QGroupBox* TfrmHome::buildSales(QWidget* body) {
    m_grpSales = group(QStringLiteral("销售"), QStringLiteral("grpSales"), body);
    auto* sales = new QGridLayout(m_grpSales);
    sales->setHorizontalSpacing(24);
    QFont big = font();
    // Figures are bold at 1.4 times the form's font size.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    // Places a caption and its figure in the column pair col*2 and col*2+1. With col 0 to 2, three
    // figures fill grid columns 0 to 5, and column 6 takes the spare width.
    auto figure = [&](int row, int col, const QString& caption, const QString& name) {
        auto* c = new QLabel(caption, m_grpSales);
        auto* f = new QLabel(QStringLiteral("0"), m_grpSales);
        f->setObjectName(name);
        f->setFont(big);
        f->setMinimumWidth(110);
        sales->addWidget(c, row, col * 2);
        sales->addWidget(f, row, col * 2 + 1);
        return std::make_pair(c, f);
    };
    m_lblTodaySales = figure(0, 0, QStringLiteral("今日销售额："), QStringLiteral("lblTodaySales")).second;
    // The profit captions are kept in m_profitCells, so Refresh can hide them together with their
    // figures.
    auto todayProfit = figure(0, 1, QStringLiteral("今日毛利："), QStringLiteral("lblTodayProfit"));
    m_lblTodayProfit = todayProfit.second;
    m_lblTodayTickets = figure(0, 2, QStringLiteral("今日单数："), QStringLiteral("lblTodayTickets")).second;
    m_lblMonthSales = figure(1, 0, QStringLiteral("本月销售额："), QStringLiteral("lblMonthSales")).second;
    auto monthProfit = figure(1, 1, QStringLiteral("本月毛利："), QStringLiteral("lblMonthProfit"));
    m_lblMonthProfit = monthProfit.second;
    m_lblMonthTickets = figure(1, 2, QStringLiteral("本月单数："), QStringLiteral("lblMonthTickets")).second;
    sales->setColumnStretch(6, 1);
    m_profitCells[0] = todayProfit.first;
    m_profitCells[1] = monthProfit.first;
    return m_grpSales;
}

QGroupBox* TfrmHome::buildShortage(QWidget* body) {
    m_grpShortage = group(QStringLiteral("库存短缺（前10种）"), QStringLiteral("grpShortage"), body);
    m_gridShortage =
        makeGrid({QStringLiteral("仓库"), QStringLiteral("货品编号"), QStringLiteral("货品名称"),
                  QStringLiteral("数量"), QStringLiteral("库存下限"), QStringLiteral("短缺数量")},
                 m_grpShortage);
    m_gridShortage->setObjectName(QStringLiteral("gridShortage"));
    (new QVBoxLayout(m_grpShortage))->addWidget(m_gridShortage);
    return m_grpShortage;
}

QGroupBox* TfrmHome::buildChart(QWidget* body) {
    m_grpChart = group(QStringLiteral("近30天销售额"), QStringLiteral("grpChart"), body);
    // The view takes ownership of the chart, and the chart takes ownership of its series and axes,
    // so none of them needs deleting here.
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setMargins(QMargins(2, 2, 2, 2));
    m_chartSeries = new QLineSeries;
    chart->addSeries(m_chartSeries);
    auto* x = new QDateTimeAxis;
    x->setFormat(QStringLiteral("MM-dd"));
    x->setTickCount(6);
    x->setLabelsFont(font());
    chart->addAxis(x, Qt::AlignBottom);
    m_chartSeries->attachAxis(x);
    auto* y = new QValueAxis;
    // Y labels show whole numbers, with no decimals.
    y->setLabelFormat(QStringLiteral("%.0f"));
    y->setLabelsFont(font());
    chart->addAxis(y, Qt::AlignLeft);
    m_chartSeries->attachAxis(y);
    m_chartView = new QChartView(chart, m_grpChart);
    m_chartView->setObjectName(QStringLiteral("chartView"));
    m_chartView->setRenderHint(QPainter::Antialiasing);
    m_chartView->setMinimumHeight(200);
    (new QVBoxLayout(m_grpChart))->addWidget(m_chartView);
    return m_grpChart;
}

QGroupBox* TfrmHome::buildReceivables(QWidget* body) {
    m_grpReceivables = group(QStringLiteral("应收款（前5名）"), QStringLiteral("grpReceivables"), body);
    m_gridReceivables = makeGrid({QStringLiteral("往来单位"), QStringLiteral("应收款")}, m_grpReceivables);
    m_gridReceivables->setObjectName(QStringLiteral("gridReceivables"));
    (new QVBoxLayout(m_grpReceivables))->addWidget(m_gridReceivables);
    return m_grpReceivables;
}

QGroupBox* TfrmHome::buildPayables(QWidget* body) {
    m_grpPayables = group(QStringLiteral("应付款（前5名）"), QStringLiteral("grpPayables"), body);
    m_gridPayables = makeGrid({QStringLiteral("往来单位"), QStringLiteral("应付款")}, m_grpPayables);
    m_gridPayables->setObjectName(QStringLiteral("gridPayables"));
    (new QVBoxLayout(m_grpPayables))->addWidget(m_gridPayables);
    return m_grpPayables;
}

// One button per type with documents waiting, filled by Refresh.
QGroupBox* TfrmHome::buildWaiting(QWidget* body) {
    m_grpWaiting = group(QStringLiteral("待审核单据"), QStringLiteral("grpWaiting"), body);
    m_waitingRows = new QVBoxLayout(m_grpWaiting);
    m_noneWaiting = new QLabel(QStringLiteral("没有待审核的单据"), m_grpWaiting);
    m_waitingRows->addWidget(m_noneWaiting);
    m_waitingRows->addStretch();
    return m_grpWaiting;
}

QList<QPushButton*> TfrmHome::waitingButtons() const {
    // Only push buttons that are direct children of the box are returned, which are the ones
    // Refresh adds. The "none waiting" label is not among them.
    return m_grpWaiting->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly);
}

void TfrmHome::Refresh() {
    // Built once per refresh; every block below reads through it.
    const HomePage page(m_session, m_today);
    m_lblDate->setText(m_today.toString(QStringLiteral("yyyy年M月d日")));
    int decimals = 2;
    // Money keeps 2 decimals unless the guarded read of the session's parameters sets the value.
    runGuarded([&] { decimals = m_session.parameters().decimals; });
    const auto money = [decimals](double v) { return QString::number(v, 'f', decimals); };
    // A block counts as hidden unless the guarded permission check sets it on.
    const auto shows = [this](HomeBlock b) {
        bool on = false;
        runGuarded([&] { on = mayShowHomeBlock(m_session, b); });
        return on;
    };

    m_grpSales->setVisible(shows(HomeBlock::Sales));
    // isVisibleTo(this) tests the box relative to the form, so the block is filled even before the
    // form itself is on screen.
    if (m_grpSales->isVisibleTo(this)) {
        HomeSales s;
        runGuarded([&] { s = page.sales(); });
        m_lblTodaySales->setText(money(s.todaySales));
        m_lblMonthSales->setText(money(s.monthSales));
        m_lblTodayTickets->setText(QString::number(s.todayTickets));
        m_lblMonthTickets->setText(QString::number(s.monthTickets));
        // Whether todayProfit is present decides both rows. Both captions and both figures show or
        // hide together, and hidden figures are emptied.
        const bool profit = s.todayProfit.has_value();
        for (QWidget* w : {m_profitCells[0], m_profitCells[1], static_cast<QWidget*>(m_lblTodayProfit),
                           static_cast<QWidget*>(m_lblMonthProfit)})
            w->setVisible(profit);
        m_lblTodayProfit->setText(profit ? money(*s.todayProfit) : QString());
        m_lblMonthProfit->setText(profit ? money(*s.monthProfit) : QString());
    }

    m_grpShortage->setVisible(shows(HomeBlock::Shortage));
    if (m_grpShortage->isVisibleTo(this)) {
        QList<QStringList> rows;
        runGuarded([&] {
            for (const HomeShortage& r : page.shortages())
                rows << QStringList{
                    r.warehouse,           r.number, r.name, figureText(r.quantity), figureText(r.lowerLimit),
                    figureText(r.shortage)};
        });
        // Columns from 数量 on are right-aligned.
        fillGrid(m_gridShortage, rows, 3);
    }

    // Shared by the receivables and payables boxes. The flag receivable chooses which HomePage
    // list is read; both fill name and amount columns, with the amount right-aligned.
    const auto balances = [&](HomeBlock b, QGroupBox* box, QTableWidget* grid, bool receivable) {
        box->setVisible(shows(b));
        if (!box->isVisibleTo(this)) return;
        QList<QStringList> rows;
        runGuarded([&] {
            for (const HomeBalance& r : receivable ? page.receivables() : page.payables())
                rows << QStringList{r.name, money(r.amount)};
        });
        fillGrid(grid, rows, 1);
    };
    balances(HomeBlock::Receivables, m_grpReceivables, m_gridReceivables, true);
    balances(HomeBlock::Payables, m_grpPayables, m_gridPayables, false);

    m_grpWaiting->setVisible(shows(HomeBlock::Waiting));
    // Buttons from the last refresh are deleted every time, even when the box is now hidden, so
    // stale counts do not remain.
    qDeleteAll(waitingButtons());
    if (m_grpWaiting->isVisibleTo(this)) {
        QList<HomeWaiting> waiting;
        runGuarded([&] { waiting = page.waiting(); });
        m_noneWaiting->setVisible(waiting.isEmpty());
        // Buttons are inserted from index 0 in order, ahead of the "none" label and the stretch,
        // which keeps the list packed at the top.
        int at = 0;
        for (const HomeWaiting& w : waiting) {
            // A type with 3 waiting documents reads "<type name>：3 张".
            auto* b = new QPushButton(QStringLiteral("%1：%2 张").arg(w.typeName).arg(w.count), m_grpWaiting);
            b->setObjectName(QStringLiteral("btnWaiting"));
            b->setProperty("typeName", w.typeName);
            b->setStyleSheet(QStringLiteral("text-align: left; padding: 2px 8px;"));
            // The type name is copied into the lambda, so the button does not depend on the loop's
            // HomeWaiting after this refresh.
            connect(b, &QPushButton::clicked, this, [this, t = w.typeName] { OpenWaiting(t); });
            m_waitingRows->insertWidget(at++, b);
        }
    }

    m_grpChart->setVisible(shows(HomeBlock::Chart));
    if (m_grpChart->isVisibleTo(this)) {
        QList<HomeDay> days;
        runGuarded([&] { days = page.salesByDay(); });
        QList<QPointF> points;
        double top = 0;
        for (const HomeDay& d : days) {
            // Each X value is the day's local midnight in milliseconds since the epoch, the form
            // QDateTimeAxis plots.
            points << QPointF(double(QDateTime(d.day, QTime(0, 0)).toMSecsSinceEpoch()), d.sales);
            top = std::max(top, d.sales);
        }
        m_chartSeries->replace(points);
        const auto axes = m_chartView->chart()->axes();
        for (QAbstractAxis* a : axes) {
            // With no days, the X range is left as it was.
            if (auto* x = qobject_cast<QDateTimeAxis*>(a); x && !days.isEmpty()) {
                x->setRange(QDateTime(days.first().day, QTime(0, 0)),
                            QDateTime(days.last().day, QTime(0, 0)));
            } else if (auto* y = qobject_cast<QValueAxis*>(a)) {
                // Y runs from 0 to 10% above the highest day, or from 0 to 1 when there are no
                // sales. The bounds are then rounded to nice ticks; for example, a top of 920
                // gives 0 to 1012 before rounding.
                y->setRange(0, top > 0 ? top * 1.1 : 1);
                y->applyNiceNumbers();
            }
        }
    }
}

void TfrmHome::OpenWaiting(const QString& typeName) {
    const DocumentListDef* def = nullptr;
    // The last definition with a matching type name wins.
    for (const DocumentListDef& d : documentListDefs()) {
        if (d.typeName == typeName) def = &d;
    }
    const DocumentType* type = DocumentTypes::find(typeName);
    // A type without a list definition or a document type opens nothing.
    if (!def || !type) return;
    // Inside the main window, the child host's gate decides access to the module. A form without a
    // host checks the session's right itself and tells the user when it is missing.
    if (ChildHost* host = childHost()) {
        if (!host->gate(type->module)) return;
    } else if (!m_session.hasRight(type->module)) {
        ShowInfo(QStringLiteral("无此项目操作权限！"));
        return;
    }
    HomeWaiting found;
    // The waiting dates are read again rather than taken from the button. If the type has nothing
    // waiting now, found keeps invalid dates.
    runGuarded([&] {
        for (const HomeWaiting& w : HomePage(m_session, m_today).waiting()) {
            if (w.typeName == typeName) found = w;
        }
    });
    // The list is looked up by the name frmList_ plus the definition's action, so an open list for
    // this type is reused rather than duplicated.
    auto* list = qobject_cast<TfrmDocumentList*>(
        showOrCreateChild(QStringLiteral("frmList_") + def->action,
                          [&]() -> QWidget* { return new TfrmDocumentList(m_session, *def); }));
    // Without a list nothing more happens. The range runs from the earliest waiting date, or today
    // when there is none, to the latest date if it is after today, and otherwise to today. For
    // example, earliest three days ago and latest yesterday gives three days ago to today.
    if (!list) return;
    // The waiting ones, whatever the boxes held before.
    list->showWaiting(found.earliest.isValid() ? found.earliest : m_today,
                      found.latest.isValid() && found.latest > m_today ? found.latest : m_today);
}

QList<QPointF> TfrmHome::chartPoints() const {
    return m_chartSeries->points();
}

namespace {

// F5 anywhere in the main window while the home tab is in front: on the tab
// strip, in the menu, with no focus at all. Dialogs over the main window are
// windows of their own and keep their F5.
class TabF5 : public QObject {
public:
    // Parented to the home form, so the filter goes away with it.
    TabF5(QMdiSubWindow* tab, std::function<void()> refresh, QObject* parent)
        : QObject(parent), m_tab(tab), m_refresh(std::move(refresh)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        // ShortcutOverride arrives before the key press. Accepting it makes Qt send F5 on as an
        // ordinary key press instead of firing a shortcut.
        if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return false;
        if (!watched->isWidgetType()) return false;
        const auto* ke = static_cast<QKeyEvent*>(event);
        if (ke->key() != Qt::Key_F5 || ke->modifiers() != Qt::NoModifier) return false;
        // Only keys aimed at the home tab's own top-level window count.
        if (static_cast<QWidget*>(watched)->window() != m_tab->window()) return false;
        // Only while this tab is the active sub-window of its MDI area.
        if (!m_tab->mdiArea() || m_tab->mdiArea()->activeSubWindow() != m_tab) return false;
        if (type == QEvent::ShortcutOverride) {
            // Delivered as a key press here, not to a shortcut of another tab.
            event->accept();
        } else {
            m_refresh();
        }
        // Returning true consumes both events, so the widget they were aimed at never sees this
        // F5.
        return true;
    }

private:
    QMdiSubWindow* m_tab;
    std::function<void()> m_refresh;
};

}  // namespace

void TfrmHome::showEvent(QShowEvent* e) {
    TfrmBase::showEvent(e);
    // hookActivation does nothing after its first successful hook. Refresh runs on every show.
    hookActivation();
    Refresh();
}

void TfrmHome::keyPressEvent(QKeyEvent* e) {
    // Plain F5 with the focus inside the form. This is the path when the form has no MDI tab and
    // so no filter.
    if (e->key() == Qt::Key_F5 && e->modifiers() == Qt::NoModifier) {
        Refresh();
        return;
    }
    TfrmBase::keyPressEvent(e);
}

// Inside the main window the tab strip activates the sub-window: the figures
// are read again each time the page comes to the front.
void TfrmHome::hookActivation() {
    // The hook is made once. Until the form has an MDI parent, each later show tries again.
    if (m_hooked) return;
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!sub || !sub->mdiArea()) return;
    m_hooked = true;
    // Key presses go to the focus widget, wherever in the main window it is.
    qApp->installEventFilter(new TabF5(
        sub, [this] { Refresh(); }, this));
    // Clicks on the tab strip activate sub-windows, and only activating this one refreshes.
    connect(sub->mdiArea(), &QMdiArea::subWindowActivated, this, [this, sub](QMdiSubWindow* active) {
        if (active == sub) Refresh();
    });
}

void openHome(Session& session) {
    auto* home = qobject_cast<TfrmHome*>(
        showOrCreateChild(QStringLiteral("TfrmHome"), [&]() -> QWidget* { return new TfrmHome(session); }));
    if (!home) return;
    // Hooked at once, since a form not yet shown has not passed through showEvent.
    home->hookActivation();
    // Shown, it has just read its figures; a main window not on screen yet shows none.
    if (!home->isVisible()) home->Refresh();
}

void registerHomeAction() {
    // Registers openHome under kHomeAction, so running that action opens the home tab for the
    // session it is given.
    registerAction(kHomeAction, [](Session& s) { openHome(s); });
}

}  // namespace lanyi
