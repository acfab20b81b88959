/*
 * Builds and drives the report window. The constructor stacks a title band, a query panel made
 * from the ReportDef's boxes and time kind, the grid over ReportModel with its totals row, and a
 * button band, then opens the model empty. Query collects currentParams, stops on checkParams or
 * unmatchedBox, then reopens the model and refits the columns. retarget writes parameters into the
 * controls and remembers drill-down BoxValues in m_carried before querying. DrillDown either opens
 * another report through openReport or shows the row's document and rereads the same parameters,
 * and registerReportActions binds each ReportDef's action to openReport.
 */
#include "reports/frmreport.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QUrl>
#include <QVBoxLayout>
#include <utility>

#include "data/messages.h"
#include "data/session.h"
#include "documents/frmbasebill.h"
#include "framework/gui_common.h"
#include "framework/gui_gridfit.h"
#include "framework/gui_gridsetup.h"
#include "framework/gui_host.h"
#include "printing/frmprint.h"
#include "printing/printdata.h"
#include "reports/gui_reorder.h"
#include "reports/gui_reportchart.h"

namespace lanyi {

namespace {

// Background of the title band, applied through the style sheet in buildTitleBand.
const QColor kBand(0xEA, 0xEA, 0xEA);
// The two tints RowTint paints: kOutRow for rows the model reports as leaving stock, kInRow for
// all other rows.
const QColor kOutRow(0xFF, 0x79, 0xFF);
const QColor kInRow(0xAC, 0xFF, 0xA9);

// A function-local static, so the chooser exists on first use; while it holds no function, Export
// falls back to QFileDialog.
TfrmReport::FileChooser& fileChooser() {
    static TfrmReport::FileChooser f;
    return f;
}

// Journal rows: what leaves stock in one colour, everything else in another.
class RowTint : public QStyledItemDelegate {
public:
    RowTint(const ReportModel& m, QObject* parent) : QStyledItemDelegate(parent), m_model(m) {}

protected:
    // Runs after the base fills the option, so the tint replaces whatever background the model
    // gave; declarations without tinted keep the default look.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!m_model.def().tinted) return;
        option->backgroundBrush = m_model.isOutRow(index.row()) ? kOutRow : kInRow;
    }

private:
    const ReportModel& m_model;
};

}  // namespace

// Replaces the chooser for every report window; passing an empty function brings the save dialog
// back.
void TfrmReport::setFileChooser(FileChooser chooser) {
    fileChooser() = std::move(chooser);
}

// The model is made in the initializer list, before any widget, because buildGrid and
// buildButtonBand (reportHasChart) consult it.
TfrmReport::TfrmReport(Session& session, const ReportDef& def, QWidget* parent)
    : TfrmBase(parent), m_session(session), m_def(def), m_model(std::make_unique<ReportModel>(session, def)) {
    setObjectName(def.formName);
    setWindowTitle(def.title);
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(635, 400);
    resize(900, 560);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(buildTitleBand());
    v->addWidget(buildQueryPanel());
    buildGrid();
    v->addWidget(m_dbgrd1, 1);
    v->addWidget(m_grdTotals);
    v->addWidget(buildButtonBand());
    connectButtons();

    // Opens the model with no rows so the grid has its columns before the first Query; fitColumns
    // then sizes and hides them from the model's layout.
    runGuarded([this] { m_model->openEmpty(); });
    fitColumns();
}

QFrame* TfrmReport::buildTitleBand() {
    auto* pnl2 = new QFrame(this);
    pnl2->setObjectName(QStringLiteral("pnl2"));
    pnl2->setFixedHeight(49);
    pnl2->setStyleSheet(QStringLiteral("#pnl2 { background: %1; }").arg(kBand.name()));
    auto* band = new QHBoxLayout(pnl2);
    band->setContentsMargins(4, 4, 8, 4);
    m_lblTitle = makeTitlePlate(m_def.title, pnl2);
    band->addWidget(m_lblTitle);
    band->addStretch();
    return pnl2;
}

// The declaration's boxes, then its time controls and "查询".
QFrame* TfrmReport::buildQueryPanel() {
    m_pnl1 = new QFrame(this);
    m_pnl1->setObjectName(QStringLiteral("pnl1"));
    m_pnl1->setFrameShape(QFrame::StyledPanel);
    auto* lines = new QVBoxLayout(m_pnl1);
    lines->setContentsMargins(8, 6, 8, 6);
    lines->setSpacing(4);
    auto* g = new QHBoxLayout;
    g->setSpacing(6);
    lines->addLayout(g);
    // The lambda captures g by reference, so labels go into whichever line is current, including
    // the second line started below.
    auto label = [&](const QString& t) {
        auto* l = new QLabel(t, m_pnl1);
        g->addWidget(l);
        return l;
    };
    // The preset only seeds the year, period and dates; the boxes always start blank.
    const ReportParams preset = defaultParams(m_session.db(), m_def);
    for (const ReportBox& b : m_def.boxes) {
        label(b.label);
        auto* c = new QComboBox(m_pnl1);
        c->setEditable(true);
        // Every box that is not a warehouse is named cbbDepart; the type and product boxes are
        // renamed below when both exist.
        c->setObjectName(b.subject == BoxSubject::Warehouse ? QStringLiteral("cbbCK")
                                                            : QStringLiteral("cbbDepart"));
        c->setMinimumWidth(130);
        // The lookup runs through runGuarded; if it fails, construction goes on and the box has no
        // choices.
        runGuarded([&] { c->addItems(boxChoices(m_session.db(), b.subject)); });
        // Index -1 together with empty edit text leaves the box blank, which currentParams reads
        // as an empty text.
        c->setCurrentIndex(-1);
        c->setEditText(QString());
        g->addWidget(c);
        m_boxes << c;
    }
    // A change of the type box offers the products of that type.
    int typeBox = -1, productBox = -1;
    // If a subject appears twice, the last box of that subject is the one linked.
    for (int i = 0; i < m_def.boxes.size(); ++i) {
        if (m_def.boxes[i].subject == BoxSubject::ProductType) typeBox = i;
        if (m_def.boxes[i].subject == BoxSubject::Product) productBox = i;
    }
    if (typeBox >= 0 && productBox >= 0) {
        QComboBox* product = m_boxes[productBox];
        product->setObjectName(QStringLiteral("cbbProduct"));
        m_boxes[typeBox]->setObjectName(QStringLiteral("cbbType"));
        // editTextChanged fires on typing as well as on picking, so each keystroke in the type box
        // reloads the product list and blanks the product box.
        connect(m_boxes[typeBox], &QComboBox::editTextChanged, this, [this, product](const QString& type) {
            product->clear();
            runGuarded([&] { product->addItems(productChoicesOfType(m_session.db(), type)); });
            product->setCurrentIndex(-1);
            product->setEditText(QString());
        });
    }
    if (m_def.boxes.size() >= 3) {
        // Three boxes fill a line of the narrowest window: the dates go below.
        g->addStretch();
        g = new QHBoxLayout;
        g->setSpacing(6);
        lines->addLayout(g);
    }
    if (m_def.time == ReportTime::Period) {
        label(QStringLiteral("年度："));
        m_edtYear = new QSpinBox(m_pnl1);
        m_edtYear->setObjectName(QStringLiteral("edtYear"));
        m_edtYear->setRange(2000, 3000);
        // A zero preset year or period counts as none, so the current year and period 1 are used
        // instead.
        m_edtYear->setValue(preset.year ? preset.year : QDate::currentDate().year());
        g->addWidget(m_edtYear);
        label(QStringLiteral("期间："));
        m_edtMonth = new QSpinBox(m_pnl1);
        m_edtMonth->setObjectName(QStringLiteral("edtMonth"));
        m_edtMonth->setRange(1, 100);  // as month-end allows
        m_edtMonth->setValue(preset.period ? preset.period : 1);
        g->addWidget(m_edtMonth);
    } else if (m_def.time == ReportTime::DateRange) {
        label(QStringLiteral("查询日期"));
        m_pdate1 = new QDateEdit(preset.from, m_pnl1);
        m_pdate1->setObjectName(QStringLiteral("pdate1"));
        m_pdate1->setCalendarPopup(true);
        m_pdate1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        g->addWidget(m_pdate1);
        label(QStringLiteral("至"));
        m_pdate2 = new QDateEdit(preset.to, m_pnl1);
        m_pdate2->setObjectName(QStringLiteral("pdate2"));
        m_pdate2->setCalendarPopup(true);
        m_pdate2->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        g->addWidget(m_pdate2);
    }
    // The query button ends the last line, after the time controls or after the boxes when there
    // are none.
    m_SpeedButton1 = new QPushButton(QStringLiteral("查询(&Q)"), m_pnl1);
    m_SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    m_SpeedButton1->setMinimumSize(75, 25);
    KeyNavigator::pressedByEnter(m_SpeedButton1);
    g->addWidget(m_SpeedButton1);
    g->addStretch();
    return m_pnl1;
}

// The rows, drill-down on Enter or a double click, and the 合计 row below them.
void TfrmReport::buildGrid() {
    m_dbgrd1 = new QTableView(this);
    m_dbgrd1->setObjectName(QStringLiteral("dbgrd1"));
    m_dbgrd1->setModel(m_model.get());
    m_dbgrd1->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_dbgrd1->setSelectionMode(QAbstractItemView::SingleSelection);
    m_dbgrd1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_dbgrd1->verticalHeader()->hide();
    m_dbgrd1->verticalHeader()->setDefaultSectionSize(22);
    // Marks the grid to keep Enter for itself, where onEnter turns it into DrillDown.
    m_dbgrd1->setProperty(KeyNavigator::kKeepEnter, true);
    m_dbgrd1->setItemDelegate(new RowTint(*m_model, m_dbgrd1));
    onEnter(m_dbgrd1, [this] { DrillDown(); });
    connect(m_dbgrd1, &QTableView::doubleClicked, this, [this] { DrillDown(); });
    // The totals row starts hidden; showTotals decides when it is visible.
    m_grdTotals = new TGridTotals(m_dbgrd1, this);
    m_grdTotals->hide();
}

QFrame* TfrmReport::buildButtonBand() {
    QFrame* pnl3 = makeButtonBand(this);
    auto* row = static_cast<QHBoxLayout*>(pnl3->layout());
    auto button = [&](const QString& caption, const QString& name) {
        return addBandButton(pnl3, caption, name);
    };
    // drillTo gives the 明细 button and documents gives 单据; both are stored in m_Button1, which
    // connectButtons wires to DrillDown.
    if (!m_def.drillTo.isEmpty()) m_Button1 = button(QStringLiteral("明细&M"), QStringLiteral("Button1"));
    if (m_def.documents) m_Button1 = button(QStringLiteral("单据&B"), QStringLiteral("Button1"));
    if (reportHasChart(*m_model)) m_btnChart = button(QStringLiteral("图表&T"), QStringLiteral("btnChart"));
    // Only the low-stock action gets the reorder button, and adding it also switches the grid to
    // multi-row selection.
    if (m_def.action == QLatin1String("actListLowStore")) {
        m_btnReorder = addReorderButton(*this, pnl3, row);
        connect(m_btnReorder, &QPushButton::clicked, this,
                [this] { makePurchaseReceipts(m_session, *this); });
    }
    m_btnAsSave = button(QStringLiteral("导出&O"), QStringLiteral("btnAsSave"));
    m_btnColSet = button(QStringLiteral("列设置&L"), QStringLiteral("btnColSet"));
    m_btnPrint = button(QStringLiteral("打印&P"), QStringLiteral("btnPrint"));
    m_btnHelp = button(QStringLiteral("帮助&H"), QStringLiteral("btnHelp"));
    m_btnexit = button(QStringLiteral("退出&X"), QStringLiteral("btnexit"));
    row->addStretch();
    return pnl3;
}

void TfrmReport::connectButtons() {
    connect(m_SpeedButton1, &QPushButton::clicked, this, [this] { Query(); });
    // F5 reads the rows again with what the boxes say now.
    auto* again = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // WidgetWithChildrenShortcut limits F5 to this window while it or a child has focus, so each
    // open report queries only itself.
    again->setContext(Qt::WidgetWithChildrenShortcut);
    connect(again, &QShortcut::activated, this, [this] { Query(); });
    if (m_Button1) connect(m_Button1, &QPushButton::clicked, this, [this] { DrillDown(); });
    if (m_btnChart) connect(m_btnChart, &QPushButton::clicked, this, [this] { ShowChart(); });
    connect(m_btnAsSave, &QPushButton::clicked, this, [this] { Export(); });
    connect(m_btnPrint, &QPushButton::clicked, this, [this] { Print(); });
    connect(m_btnColSet, &QPushButton::clicked, this, [this] { SetupColumns(); });
    connect(m_btnHelp, &QPushButton::clicked, this, [] {
        // The help topic is the same for every report; a false return shows the unavailable
        // notice.
        if (!showHelpTopic(QStringLiteral("报表\\报表与帐簿.html")))
            ShowInfo(QStringLiteral("帮助文件不可用！"));
    });
    connect(m_btnexit, &QPushButton::clicked, this, [this] { close(); });
}

void TfrmReport::showEvent(QShowEvent* event) {
    TfrmBase::showEvent(event);
    // std::exchange returns the previous flag, so focus is placed only on the first show and not
    // each time the window is shown again.
    if (std::exchange(m_shown, true)) return;
    // A report opens to be asked: the keys start in its first box.
    QWidget* first = m_SpeedButton1;
    // Preference order: the first box, then the year, then the start date, and otherwise the query
    // button.
    if (!m_boxes.isEmpty()) {
        first = m_boxes.first();
    } else if (m_edtYear) {
        first = m_edtYear;
    } else if (m_pdate1) {
        first = m_pdate1;
    }
    first->setFocus(Qt::TabFocusReason);
}

TfrmReport::~TfrmReport() {
    // The grid is a child widget that Qt deletes only after the members, m_model included, are
    // destroyed, so the model is detached first.
    m_dbgrd1->setModel(nullptr);
}

ReportParams TfrmReport::currentParams() const {
    // Starts from the defaults so any field without a control in this window still carries its
    // preset value.
    ReportParams p = defaultParams(m_session.db(), m_def);
    if (m_edtYear) p.year = m_edtYear->value();
    if (m_edtMonth) p.period = m_edtMonth->value();
    if (m_pdate1) p.from = m_pdate1->date();
    if (m_pdate2) p.to = m_pdate2->date();
    for (int i = 0; i < m_def.boxes.size(); ++i) {
        const QString key = m_def.boxes[i].key;
        // m_boxes parallels m_def.boxes by index, since buildQueryPanel adds one combo per
        // declared box in order.
        const QString text = m_boxes[i]->currentText();
        // Example: a drill-down carried {text "A", byId}; while the box still reads "A" that
        // record is passed, but after the user types "B" a plain BoxValue{"B"} is sent.
        const BoxValue carried = m_carried.value(key);
        // A drill-down's record stands while its name is left as it was.
        p.boxes.insert(key, m_carried.contains(key) && carried.text == text ? carried : BoxValue{text});
    }
    return p;
}

void TfrmReport::retarget(const ReportParams& params) {
    // Zero years or periods and invalid dates leave their controls untouched, so partial
    // parameters only change what they name.
    if (m_edtYear && params.year) m_edtYear->setValue(params.year);
    if (m_edtMonth && params.period) m_edtMonth->setValue(params.period);
    if (m_pdate1 && params.from.isValid()) m_pdate1->setDate(params.from);
    if (m_pdate2 && params.to.isValid()) m_pdate2->setDate(params.to);
    // Earlier carried records are dropped first so none survive a retarget that names other boxes.
    m_carried.clear();
    for (int i = 0; i < m_def.boxes.size(); ++i) {
        const BoxValue v = params.boxes.value(m_def.boxes[i].key);
        // Boxes are filled in declaration order; setting the type box fires its product reload and
        // blanks the product box, so a product value holds only if it is set after its type.
        m_boxes[i]->setEditText(v.text);
        // Only values that identify a record (byId or match) are remembered; plain text is only
        // shown in the box.
        if (v.byId || v.match) m_carried.insert(m_def.boxes[i].key, v);
    }
    Query();
}

void TfrmReport::Query() {
    const ReportParams p = currentParams();
    // On failure checkParams returns a message; a box whose requiredMessage is the same text gets
    // the focus, so the match depends on identical strings.
    if (const auto msg = checkParams(m_def, p)) {
        ShowInfo(*msg);
        for (int i = 0; i < m_def.boxes.size(); ++i) {
            if (m_def.boxes[i].requiredMessage == *msg) m_boxes[i]->setFocus();
        }
        return;
    }
    std::optional<QString> unmatched;
    // A failed lookup or a message from unmatchedBox stops before the model is reopened, so the
    // previous rows stay on the grid.
    if (!runGuarded([&] { unmatched = unmatchedBox(m_session.db(), m_def, p); })) return;
    if (unmatched) {
        ShowInfo(*unmatched);
        return;
    }
    // Columns are refitted only after a successful open, and the first row becomes current so
    // Enter can drill down at once.
    if (runGuarded([&] { m_model->open(p); })) {
        fitColumns();
        if (m_model->rowCount() > 0) m_dbgrd1->setCurrentIndex(m_model->index(0, 0));
    }
}

void TfrmReport::allowManyRows() {
    m_dbgrd1->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

QSet<int> TfrmReport::selectedRows() const {
    QSet<int> rows;
    // selectedIndexes has one entry per cell, and the set folds them into rows; with nothing
    // selected, the current row stands in.
    for (const QModelIndex& i : m_dbgrd1->selectionModel()->selectedIndexes()) rows.insert(i.row());
    if (rows.isEmpty() && currentRow() >= 0) rows.insert(currentRow());
    return rows;
}

int TfrmReport::currentRow() const {
    const QModelIndex i = m_dbgrd1->currentIndex();
    // With no current index, the first row counts when rows exist, so DrillDown and Print work
    // right after a query; -1 means the grid is empty.
    return i.isValid() ? i.row() : (m_model->rowCount() > 0 ? 0 : -1);
}

void TfrmReport::DrillDown() {
    const int row = currentRow();
    if (row < 0) return;
    // A drill target takes precedence; only a row without one falls back to its document number.
    if (const auto drill = m_model->drillDown(row)) {
        // The detail is a report of its own, read with its own right.
        if (!m_session.hasRight(drill->report->module)) {
            ShowInfo(QStringLiteral("无此项目操作权限！"));
            return;
        }
        // openReport brings up the target report's window, creating it if needed, and retargets it
        // with the drilled parameters.
        openReport(m_session, *drill->report, &drill->params);
        return;
    }
    const auto no = m_model->documentAt(row);
    if (!no) return;
    if (const auto refusal = documentOpenRefusal(m_session, *no)) {
        ShowInfo(*refusal);
        return;
    }
    ShowBillByNumber(m_session, BillMode::View, *no, this);
    // Approval or un-approval there changes the journal: read it again.
    if (runGuarded([&] { m_model->open(m_model->params()); })) {
        showTotals();
        // The same row index is made current again if it still exists after the reread.
        if (row < m_model->rowCount()) m_dbgrd1->setCurrentIndex(m_model->index(row, 0));
    }
}

void TfrmReport::Export() {
    // Filter indexes are 1-based; the default 1 stands when an injected chooser leaves it
    // unchanged.
    int index = 1;
    QString path;
    if (fileChooser()) {
        path = fileChooser()(this, m_def.title, &index);
    } else {
        QString selected;
        const QStringList filters = exportFilters();
        path = QFileDialog::getSaveFileName(this, QStringLiteral("另存为"), documentsFilePath(m_def.title),
                                            filters.join(QStringLiteral(";;")), &selected);
        // indexOf gives -1 for an unlisted filter, which becomes 0; an index without a format
        // returns below without writing.
        index = int(filters.indexOf(selected)) + 1;
    }
    if (path.isEmpty()) return;
    const auto format = exportFormatForFilter(index);
    if (!format) return;
    // exportFileName adjusts the path for the format, and that adjusted path is also the one
    // opened afterwards.
    path = exportFileName(path, *format);
    try {
        // Write errors arrive as exceptions whose text is shown, and the open prompt is then
        // skipped.
        writeExport(path, *format, m_model->exportTable());
    } catch (const std::exception& e) {
        ShowInfo(QString::fromStdString(e.what()));
        return;
    }
    if (AskYesNo(QStringLiteral("导出完成，是否打开查阅导出文件？")))
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void TfrmReport::Print() {
    // An empty result is neither printed nor logged.
    if (m_model->rowCount() == 0) return;
    if (m_def.shape == ReportShape::CrossTab) {
        // The grid as it stands, one column per warehouse.
        QList<GridColumn> cols;
        // Hidden columns are skipped and on-screen widths are passed, so the printout follows the
        // current column setup.
        for (int c = 0; c < m_model->columnCount(); ++c) {
            if (!m_dbgrd1->isColumnHidden(c))
                cols << GridColumn{m_model->columns()[c].field, m_model->columns()[c].caption,
                                   m_dbgrd1->columnWidth(c)};
        }
        PrintGrid(PrintIdentity::of(&m_session), m_def.layoutKey(), cols, m_model.get(), this);
    } else {
        // Up to four variables fill the print call; QStringList::value gives an empty string for
        // any that are missing.
        const QStringList vars = printVariables(m_session.db(), m_def, m_model->params());
        const ModelDataSet rows(m_model.get(), currentRow(), m_model->fieldNames());
        PrintDataSets(m_session, m_def.layoutKey(), rows, nullptr, vars.value(0), vars.value(1),
                      vars.value(2), vars.value(3), {}, this);
    }
    // Logged after either print branch returns.
    m_session.log(m_def.title, QStringLiteral("打印"));
}

TfrmReportChart* TfrmReport::ShowChart() {
    // Drawn from the rows on the grid, so the picture never disagrees with them.
    return showReportChart(reportChart(*m_model), this);
}

void TfrmReport::SetupColumns() {
    runGuarded([this] {
        m_model->applyStoredLayout();  // the rows exist before the dialog lists them
        GridColumnStore store(m_session.db(), m_def.layoutKey());
        TfrmGridSetup dlg(store, this);
        dlg.exec();
        // Applied again after the dialog so whatever it stored reaches the model before the
        // columns are refitted.
        m_model->applyStoredLayout();
        fitColumns();
    });
}

void TfrmReport::fitColumns() {
    // Each column as wide as its caption and the widest value on the first page.
    for (int c = 0; c < m_model->columnCount(); ++c) {
        m_dbgrd1->setColumnHidden(c, !m_model->columns()[c].visible);
        // Minimum widths are 40 for the first column and 60 for the rest; for example, a
        // first-page width of 25 in column 3 becomes 60.
        m_dbgrd1->setColumnWidth(c, std::max(firstPageWidth(m_dbgrd1, c), c == 0 ? 40 : 60));
    }
    showTotals();
}

void TfrmReport::showTotals() {
    const ReportModel& m = *m_model;
    // The totals row shows only once the model is queried and has totals; each column's text is
    // fetched through the lambda.
    m_grdTotals->showTotals([&m](int c) { return m.totalText(c); }, m.isQueried() && m.hasTotals());
}

TfrmReport* openReport(Session& session, const ReportDef& def, const ReportParams* params) {
    bool created = false;
    // showOrCreateChild looks the window up by formName, and the factory runs only when none is
    // found.
    QWidget* w = showOrCreateChild(def.formName, [&]() -> QWidget* {
        created = true;
        return new TfrmReport(session, def);
    });
    // qobject_cast gives null if the widget found is not a TfrmReport, and then nothing is
    // retargeted.
    auto* r = qobject_cast<TfrmReport*>(w);
    if (r && params) r->retarget(*params);
    (void)created;
    return r;
}

void registerReportActions() {
    for (const ReportDef& d : reportDefs()) {
        // The lambda keeps a pointer into the reportDefs() container, which must stay in place for
        // as long as the actions can fire.
        const ReportDef* def = &d;
        registerAction(d.action, [def](Session& s) { openReport(s, *def); });
    }
}

}  // namespace lanyi
