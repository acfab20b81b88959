/*
 * Builds the list window and its search bar around a ListController, which owns the model and the
 * column, width and filter work. The constructor builds the title band, a hidden search panel, the
 * grid with its totals strip and the button band, wires the buttons, then reads the data. Each
 * action runs through guarded and the controller, then restores the current row and emits
 * rowsChanged, which redraws the totals. Browse windows delete themselves on close; the other
 * modes are modal and restore a stored placement. The print handler and the save-file chooser are
 * process-wide hooks shared by every list.
 */
#include "framework/gui_baselist.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QUrl>
#include <QVBoxLayout>

#include "data/database.h"
#include "data/messages.h"
#include "data/refusal.h"
#include "data/session.h"
#include "framework/gui_baseedit.h"
#include "framework/gui_common.h"
#include "framework/gui_filter.h"
#include "framework/gui_gridfit.h"
#include "framework/gui_gridsetup.h"
#include "framework/gui_host.h"

namespace lanyi {

namespace {

// A function-local static, so one handler serves every list; it stays empty until setPrintHandler
// is called.
std::function<void(TfrmBaseList&)>& printHandler() {
    static std::function<void(TfrmBaseList&)> h;
    return h;
}

// When left empty, ExportGrid falls back to QFileDialog.
TfrmBaseList::SaveFileChooser& saveFileChooser() {
    static TfrmBaseList::SaveFileChooser c;
    return c;
}

const QColor kBand(0xEA, 0xEA, 0xEA);
const QColor kOddRow(0xDD, 0xDE, 0xF0);
const QColor kSearchColumn(0xFF, 0xDE, 0xF0);

QString colourCss(const QColor& c) {
    return c.name();
}

// Tints the column the search bar looks in.
class SearchTint : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // The tinted column number lives as a property of the grid, which is the delegate's
        // parent; -1 tints nothing.
        if (parent() && index.column() == parent()->property("searchColumn").toInt()) {
            option->backgroundBrush = kSearchColumn;
        }
    }
};

}  // namespace

// ---- Search bar ----

TFamSearch::TFamSearch(TfrmBaseList& list, const QStringList& fields, const QString& proposed,
                       QWidget* parent)
    : QFrame(parent), m_list(list) {
    setObjectName(QStringLiteral("FamSearch"));
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(10, 2, 4, 2);
    h->addWidget(new QLabel(QStringLiteral("查找项目"), this));
    m_cbbItem = new QComboBox(this);
    m_cbbItem->setObjectName(QStringLiteral("cbbItem"));
    m_cbbItem->addItems(fields);
    // Nothing is chosen until the proposed field is set at the end of the constructor, after
    // currentIndexChanged is connected, so that field's column gets tinted.
    m_cbbItem->setCurrentIndex(-1);
    m_cbbItem->setMinimumWidth(140);
    h->addWidget(m_cbbItem);
    h->addSpacing(12);
    h->addWidget(new QLabel(QStringLiteral("查找内容"), this));
    m_edtValue = new QLineEdit(this);
    m_edtValue->setObjectName(QStringLiteral("edtValue"));
    m_edtValue->setMinimumWidth(180);
    // Like the grid, the edit carries kKeepEnter, and returnPressed below runs the search.
    m_edtValue->setProperty(KeyNavigator::kKeepEnter, true);
    h->addWidget(m_edtValue);
    m_btnSearch = new QPushButton(QStringLiteral("查找&S"), this);
    m_btnSearch->setObjectName(QStringLiteral("btnSearch"));
    h->addWidget(m_btnSearch);
    h->addStretch();
    connect(m_btnSearch, &QPushButton::clicked, this, &TFamSearch::search);
    connect(m_edtValue, &QLineEdit::returnPressed, this, &TFamSearch::search);
    connect(m_edtValue, &QLineEdit::textChanged, this, [this](const QString& t) {
        // Emptying the box jumps back to the first row.
        if (t.isEmpty() && m_list.model().rowCount() > 0) m_list.setCurrentRow(0);
    });
    connect(m_cbbItem, &QComboBox::currentIndexChanged, this, &TFamSearch::fieldChosen);
    // A proposed name not among the fields (for instance an empty name column) gives -1 and leaves
    // nothing chosen, so search() does nothing until the user picks a field.
    m_cbbItem->setCurrentIndex(int(fields.indexOf(proposed)));
}

void TFamSearch::fieldChosen() {
    // The searched column is tinted, the others plain.
    const int col = m_list.model().fieldIndex(m_cbbItem->currentText());
    m_list.grid()->setProperty("searchColumn", col);
    m_list.grid()->viewport()->update();
}

void TFamSearch::search() {
    // Nothing happens on an empty list or while no field is chosen.
    if (m_list.model().rowCount() == 0 || m_cbbItem->currentIndex() < 0) return;
    const auto row =
        m_list.controller().searchNext(m_cbbItem->currentText(), m_edtValue->text(), m_list.currentRow());
    if (row) {
        m_list.setCurrentRow(*row);
    } else {
        ShowInfo(QStringLiteral("没有找到符合条件的记录！"));
    }
}

// ---- The list window ----

void TfrmBaseList::setPrintHandler(std::function<void(TfrmBaseList&)> handler) {
    printHandler() = std::move(handler);
}
void TfrmBaseList::setSaveFileChooser(SaveFileChooser chooser) {
    saveFileChooser() = std::move(chooser);
}

QToolButton* TfrmBaseList::pictureButton(BandPicture picture, const QString& text, const QString& hint) {
    // Parented to the title band; the caller adds it to the band layout.
    auto* b = new QToolButton(m_pnl2);
    // The caption stays as the accessible name; the band shows only the picture.
    b->setText(text);
    b->setAccessibleName(text);
    b->setToolTip(hint);
    const qreal ratio = devicePixelRatioF();
    QIcon icon;
    // The pixmaps are made at this widget's pixel ratio when the button is built; the greyed form
    // serves the Disabled state that enableWriting can set.
    icon.addPixmap(bandPicture(picture, 20, ratio), QIcon::Normal);
    icon.addPixmap(bandPicture(picture, 20, ratio, false), QIcon::Disabled);
    b->setIcon(icon);
    b->setIconSize(QSize(20, 20));
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b->setAutoRaise(true);
    b->setFixedSize(30, 30);
    // Tab focus only, so clicking a picture does not take the focus from the grid.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

TfrmBaseList::TfrmBaseList(QWidget* parent, Session& session, const QString& tableName,
                           const ListQuery& query, ListMode mode, const QString& formName)
    : TfrmBaseList(parent, session.db(), &session, tableName, query, mode, formName) {}

// db may differ from the session's database (a catalog list), and session may be null; both
// constructors end here.
TfrmBaseList::TfrmBaseList(QWidget* parent, Database& db, Session* session, const QString& tableName,
                           const ListQuery& query, ListMode mode, const QString& formName)
    : TfrmBase(parent), m_table(tableName), m_formName(formName), m_mode(mode), m_db(db), m_session(session) {
    setObjectName(formName);
    // Created before buildGrid, which hands the controller's model to the grid.
    m_controller = std::make_unique<ListController>(db, tableName, query);
    m_controller->setSession(session);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    buildTitleBand(v);
    buildSearchPanel(v);
    buildGrid(v);
    buildButtons(v);
    wireButtons();

    if (mode == ListMode::Browse) {
        setAttribute(Qt::WA_DeleteOnClose);
    } else {
        setModal(true);
        if (auto place = FormPlacementStore(m_db).load(m_formName)) {
            // The flag keeps showEvent from overwriting the restored placement with the current
            // geometry.
            m_placementKnown = true;
            resize(place->size());
            move(place->topLeft());
        }
    }
    // The first read runs through runGuarded, as every later action does.
    guarded([this] { OpenData(); });
}

TfrmBaseList::~TfrmBaseList() {
    // Members such as m_controller, which owns the model, are destroyed before the QWidget base
    // deletes the child grid, so the grid is detached from the model first.
    m_dbgrd1->setModel(nullptr);
}

// The band on top: the title plate and the picture buttons.
void TfrmBaseList::buildTitleBand(QVBoxLayout* v) {
    m_pnl2 = new QFrame(this);
    m_pnl2->setObjectName(QStringLiteral("pnl2"));
    m_pnl2->setFixedHeight(49);
    m_pnl2->setAutoFillBackground(true);
    m_pnl2->setStyleSheet(QStringLiteral("#pnl2 { background: %1; }").arg(colourCss(kBand)));
    auto* band = new QHBoxLayout(m_pnl2);
    band->setContentsMargins(4, 4, 8, 4);
    m_lblTitle = makeTitlePlate(QString(), m_pnl2);
    band->addWidget(m_lblTitle);
    band->addStretch();
    m_btnSelect = pictureButton(BandPicture::Select, QStringLiteral("选择"), QStringLiteral("选择"));
    m_btnFilter = pictureButton(BandPicture::Filter, QStringLiteral("筛选"), QStringLiteral("筛选"));
    m_btnAsSave = pictureButton(BandPicture::SaveAs, QStringLiteral("另存"), QStringLiteral("另存为"));
    m_btnUP = pictureButton(BandPicture::Up, QStringLiteral("▲"), QStringLiteral("向上移"));
    m_btnDown = pictureButton(BandPicture::Down, QStringLiteral("▼"), QStringLiteral("向下移"));
    m_btnColSet = pictureButton(BandPicture::Columns, QStringLiteral("列"), QStringLiteral("列配置"));
    m_lblFiltered = new QLabel(QStringLiteral("已筛选"), m_pnl2);
    m_lblFiltered->setObjectName(QStringLiteral("lblFiltered"));
    m_lblFiltered->setStyleSheet(QStringLiteral("QLabel { color: #c00000; font-weight: bold; }"));
    m_lblFiltered->hide();
    band->addWidget(m_lblFiltered);
    m_btnClearFilter = pictureButton(BandPicture::ClearFilter, QStringLiteral("全部"),
                                     QStringLiteral("清除筛选，显示全部记录（F5）"));
    m_btnClearFilter->setObjectName(QStringLiteral("btnClearFilter"));
    m_btnClearFilter->hide();
    band->addWidget(m_btnClearFilter);
    for (auto* b : {m_btnSelect, m_btnFilter, m_btnAsSave, m_btnUP, m_btnDown, m_btnColSet})
        band->addWidget(b);
    m_btnSelect->setObjectName(QStringLiteral("btnSelect"));
    m_btnFilter->setObjectName(QStringLiteral("btnFilter"));
    m_btnAsSave->setObjectName(QStringLiteral("btnAsSave"));
    m_btnUP->setObjectName(QStringLiteral("btnUP"));
    m_btnDown->setObjectName(QStringLiteral("btnDown"));
    m_btnColSet->setObjectName(QStringLiteral("btnColSet"));
    // 选择 shows only in Select mode here (or after showAsPicker); 筛选 starts hidden.
    m_btnSelect->setVisible(m_mode == ListMode::Select);
    m_btnFilter->hide();
    v->addWidget(m_pnl2);
}

// The place of the search bar, hidden until a search opens it.
void TfrmBaseList::buildSearchPanel(QVBoxLayout* v) {
    m_pnl1 = new QFrame(this);
    m_pnl1->setObjectName(QStringLiteral("pnl1"));
    m_pnl1->setFixedHeight(33);
    m_pnl1->setFrameShape(QFrame::StyledPanel);
    m_pnl1->setFrameShadow(QFrame::Sunken);
    m_pnl1->setStyleSheet(QStringLiteral("#pnl1 { background: white; }"));
    // Empty layout; Search() puts the bar into it.
    new QHBoxLayout(m_pnl1);
    m_pnl1->layout()->setContentsMargins(0, 0, 0, 0);
    m_pnl1->hide();
    v->addWidget(m_pnl1);
}

void TfrmBaseList::buildGrid(QVBoxLayout* v) {
    m_dbgrd1 = new QTableView(this);
    m_dbgrd1->setObjectName(QStringLiteral("dbgrd1"));
    // The model belongs to the controller, which outlives the grid's use of it (see the
    // destructor).
    m_dbgrd1->setModel(&m_controller->model());
    m_dbgrd1->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_dbgrd1->setSelectionMode(QAbstractItemView::SingleSelection);
    m_dbgrd1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_dbgrd1->setAlternatingRowColors(true);
    QPalette pal = m_dbgrd1->palette();
    pal.setColor(QPalette::AlternateBase, kOddRow);
    m_dbgrd1->setPalette(pal);
    m_dbgrd1->verticalHeader()->hide();
    m_dbgrd1->verticalHeader()->setDefaultSectionSize(22);
    m_dbgrd1->horizontalHeader()->setHighlightSections(false);
    m_dbgrd1->setCursor(Qt::PointingHandCursor);
    m_dbgrd1->setProperty(KeyNavigator::kKeepEnter, true);
    m_dbgrd1->setProperty("searchColumn", -1);
    // Parented to the grid, so the delegate's parent() is the widget whose searchColumn property
    // it reads.
    m_dbgrd1->setItemDelegate(new SearchTint(m_dbgrd1));
    // Enter and a double-click both go to doubleClicked: edit in Browse mode, select otherwise.
    onEnter(m_dbgrd1, [this] { doubleClicked(); });
    connect(m_dbgrd1, &QTableView::doubleClicked, this, &TfrmBaseList::doubleClicked);
    v->addWidget(m_dbgrd1, 1);
    m_grdTotals = new TGridTotals(m_dbgrd1, this);
    // Hidden until showTotals, which runs on every rowsChanged.
    m_grdTotals->hide();
    v->addWidget(m_grdTotals);
    connect(this, &TfrmBaseList::rowsChanged, this, &TfrmBaseList::showTotals);
}

// The button band under the grid.
void TfrmBaseList::buildButtons(QVBoxLayout* v) {
    m_pnl3 = makeButtonBand(this);
    auto button = [&](const QString& caption, const QString& name) {
        return addBandButton(m_pnl3, caption, name);
    };
    m_btnAddNew = button(QStringLiteral("新增&N"), QStringLiteral("btnAddNew"));
    m_btnEdit = button(QStringLiteral("修改&E"), QStringLiteral("btnEdit"));
    m_btnDelete = button(QStringLiteral("删除&D"), QStringLiteral("btnDelete"));
    m_btnHelp = button(QStringLiteral("帮助&H"), QStringLiteral("btnHelp"));
    m_btnPrint = button(QStringLiteral("打印&P"), QStringLiteral("btnPrint"));
    m_btnexit = button(QStringLiteral("退出&X"), QStringLiteral("btnexit"));
    static_cast<QHBoxLayout*>(m_pnl3->layout())->addStretch();
    // Print is shown only when a handler was set before this list was built.
    m_btnPrint->setVisible(bool(printHandler()));
    v->addWidget(m_pnl3);
}

void TfrmBaseList::wireButtons() {
    connect(m_btnAddNew, &QPushButton::clicked, this, [this] { AddNew(); });
    connect(m_btnEdit, &QPushButton::clicked, this, [this] { Edit(); });
    connect(m_btnDelete, &QPushButton::clicked, this, [this] { Delete(); });
    connect(m_btnHelp, &QPushButton::clicked, this, [this] { ShowHelp(); });
    connect(m_btnPrint, &QPushButton::clicked, this, [this] { Print(); });
    connect(m_btnexit, &QPushButton::clicked, this, [this] { Exit(); });
    connect(m_btnSelect, &QToolButton::clicked, this, [this] { Select(); });
    connect(m_btnFilter, &QToolButton::clicked, this, [this] { Filter(); });
    connect(m_btnClearFilter, &QToolButton::clicked, this, [this] { ClearFilter(); });
    // F5 works anywhere inside this window, including its children.
    auto* refresh = new QShortcut(QKeySequence(Qt::Key_F5), this);
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QShortcut::activated, this, [this] { RefreshByKey(); });
    connect(m_btnAsSave, &QToolButton::clicked, this, [this] { ExportGrid(); });
    connect(m_btnUP, &QToolButton::clicked, this, [this] { MoveUp(); });
    connect(m_btnDown, &QToolButton::clicked, this, [this] { MoveDown(); });
    connect(m_btnColSet, &QToolButton::clicked, this, [this] { SetupColumns(); });
}

void TfrmBaseList::SetMinWidth(int w) {
    setMinimumWidth(w);
    // The window grows to the new minimum but is never shrunk.
    if (width() < w) resize(w, height());
}

void TfrmBaseList::SetMinHeight(int h) {
    setMinimumHeight(h);
    if (height() < h) resize(width(), h);
}

void TfrmBaseList::SetTitle(const QString& title) {
    m_title = title;
    m_lblTitle->setText(title);
    setWindowTitle(title);
    m_controller->setTitle(title);
}

bool TfrmBaseList::guarded(const std::function<void()>& work) {
    return runGuarded(work);
}

int TfrmBaseList::currentRow() const {
    const QModelIndex i = m_dbgrd1->currentIndex();
    // With no current index, row 0 stands for the current row when rows exist, and -1 when the
    // list is empty.
    return i.isValid() ? i.row() : (m_controller->model().rowCount() > 0 ? 0 : -1);
}

void TfrmBaseList::setCurrentRow(int row) {
    ListModel& m = m_controller->model();
    // Rows out of range, including -1, are ignored and the current row stays.
    if (row < 0 || row >= m.rowCount()) return;
    const QList<int> vis = m.visibleColumns();
    // The index goes in the first visible column so that scrollTo reaches a shown cell; column 0
    // is used when none is visible.
    const QModelIndex i = m.index(row, vis.isEmpty() ? 0 : vis.first());
    m_dbgrd1->setCurrentIndex(i);
    m_dbgrd1->scrollTo(i);
}

QList<PrintColumn> TfrmBaseList::printColumns() const {
    QList<PrintColumn> out;
    const ListModel& m = m_controller->model();
    for (int c : m.visibleColumns())
        out << PrintColumn{m.columns()[c].field, m.columns()[c].caption, m_dbgrd1->columnWidth(c)};
    return out;
}

void TfrmBaseList::applyColumnLayout() {
    ListModel& m = m_controller->model();
    for (int c = 0; c < m.columnCount(); ++c) m_dbgrd1->setColumnHidden(c, !m.columns()[c].visible);
}

void TfrmBaseList::showTotals() {
    const ListModel& m = m_controller->model();
    // Widths fitted while the list was empty fitted only the captions, so the first time rows
    // arrive the visible columns are fitted again, once; stored widths are never refitted.
    if (m_fittedWidths && m_fittedEmpty && m.rowCount() > 0) {
        m_fittedEmpty = false;
        for (int c = 0; c < m.columnCount(); ++c) {
            if (!m_dbgrd1->isColumnHidden(c)) m_dbgrd1->setColumnWidth(c, firstPageWidth(m_dbgrd1, c));
        }
    }
    m_grdTotals->showTotals([&m](int c) { return m.totalText(c); }, m.hasTotals());
}

void TfrmBaseList::OpenData() {
    m_controller->open();
    applyColumnLayout();
    ListModel& m = m_controller->model();
    // Stored widths come back only when they were stored for this column count.
    const auto widths = m_controller->widthStore().load(m.columnCount());
    m_fittedWidths = !widths;
    m_fittedEmpty = m.rowCount() == 0;
    for (int c = 0; c < m.columnCount(); ++c) {
        // Without a stored width a column shows its caption and its first page whole.
        int w = widths ? widths->at(c) : firstPageWidth(m_dbgrd1, c);
        // A stored or fitted width of 0 becomes 90.
        if (w <= 0) w = 90;
        m_dbgrd1->setColumnWidth(c, w);
    }
    if (m.rowCount() > 0 && !m_dbgrd1->currentIndex().isValid()) setCurrentRow(0);
    emit rowsChanged();
}

void TfrmBaseList::RefreshAndKeep() {
    // The key of the current row, not its position, is kept, so the same record is found again
    // after the re-read.
    const int row = currentRow();
    const qint64 key = m_controller->model().keyAt(row);
    try {
        // setCurrentRow ignores an out-of-range result, keeping the row as it is.
        setCurrentRow(m_controller->refreshKeeping(key));
        applyColumnLayout();
        emit rowsChanged();
    } catch (const DbError&) {
        // A failed re-read keeps what is shown.
    }
}

void TfrmBaseList::Refresh() {
    guarded([this] { OpenData(); });
}

void TfrmBaseList::Filter() {
    const auto cond = RunFilter(this, m_controller->model());
    // No condition means the filter dialog was cancelled, and nothing changes.
    if (!cond) return;
    guarded([&] {
        const int row = m_controller->applyFilter(*cond, m_controller->model().keyAt(currentRow()));
        applyColumnLayout();
        setCurrentRow(row);
        emit rowsChanged();
    });
    // Runs even when the filter failed, so the label and button follow the model's actual filter.
    showFilterState();
}

void TfrmBaseList::showAsPicker() {
    m_btnSelect->setVisible(true);
    for (QWidget* b : {static_cast<QWidget*>(m_btnAddNew), static_cast<QWidget*>(m_btnEdit),
                       static_cast<QWidget*>(m_btnDelete), static_cast<QWidget*>(m_btnUP),
                       static_cast<QWidget*>(m_btnDown)}) {
        b->setVisible(false);
    }
}

void TfrmBaseList::ClearFilter() {
    guarded([&] {
        // An empty condition removes the filter while keeping the current record by key.
        const int row = m_controller->applyFilter({}, m_controller->model().keyAt(currentRow()));
        applyColumnLayout();
        setCurrentRow(row);
        emit rowsChanged();
    });
    showFilterState();
}

void TfrmBaseList::showFilterState() {
    const bool filtered = !m_controller->model().query().filter.isEmpty();
    m_lblFiltered->setVisible(filtered);
    m_btnClearFilter->setVisible(filtered);
}

void TfrmBaseList::Delete() {
    if (!mayWrite()) return;
    guarded([this] {
        int row = -1;
        // The current row moves and the totals redraw only when the row was really deleted.
        if (m_controller->deleteRow(currentRow(), &row) == DeleteOutcome::Deleted) {
            setCurrentRow(row);
            emit rowsChanged();
        }
    });
}

void TfrmBaseList::Select() {
    const int row = currentRow();
    if (row < 0) return;
    // SelectedID and SelectedName stay set for the caller; in Browse mode they are set but the
    // window stays open.
    SelectedID = m_controller->model().keyAt(row);
    // Without a name column SelectedName keeps whatever it held before.
    if (!m_nameColumn.isEmpty()) SelectedName = m_controller->model().value(row, m_nameColumn).toString();
    if (m_mode == ListMode::Select) accept();
}

void TfrmBaseList::Print() {
    // Nothing is printed from an empty list.
    if (!printHandler() || m_controller->model().rowCount() == 0) return;
    printHandler()(*this);
    if (m_session) m_session->log(m_title, QStringLiteral("打印"));
}

void TfrmBaseList::Exit() {
    close();
}

void TfrmBaseList::ShowHelp() {
    if (!showHelpTopic(m_helpTopic)) ShowInfo(QStringLiteral("帮助文件不可用！"));
}

void TfrmBaseList::AddNew() {
    if (!mayWrite()) return;
    ShowEditForm(EditMode::Add);
}

void TfrmBaseList::Edit() {
    if (!mayWrite() || m_controller->model().rowCount() == 0) return;
    ShowEditForm(EditMode::Change);
}

void TfrmBaseList::ShowEditForm(EditMode mode) {
    // One edit dialog at a time, and none without a factory; a factory that returns null also does
    // nothing.
    if (!m_editFactory || m_editDialog) return;
    m_editDialog = m_editFactory(*this, mode);
    if (!m_editDialog) return;
    m_editDialog->start();
    // exec blocks until the dialog closes; whether it was saved or cancelled, the list is re-read
    // keeping the current record.
    m_editDialog->exec();
    RefreshAndKeep();
    delete m_editDialog;
    m_editDialog = nullptr;
}

void TfrmBaseList::Search(const QString& name) {
    Q_UNUSED(name);  // the search runs on the list's own query
    // Each search replaces the previous bar; deleting a null pointer does nothing.
    delete m_searchBar;
    m_searchBar = new TFamSearch(*this, m_controller->searchFields(), m_nameColumn, m_pnl1);
    m_pnl1->layout()->addWidget(m_searchBar);
    m_pnl1->show();
}

void TfrmBaseList::ExportGrid() {
    // Starts at 1, so a chooser that leaves the index alone gets the first format.
    int index = 1;
    QString path;
    if (saveFileChooser()) {
        path = saveFileChooser()(this, windowTitle(), &index);
    } else {
        QString selected;
        const QStringList filters = exportFilters();
        path = QFileDialog::getSaveFileName(this, QStringLiteral("另存为"), documentsFilePath(windowTitle()),
                                            filters.join(QStringLiteral(";;")), &selected);
        // The chosen filter's position counted from 1; a filter not in the list gives 0.
        index = int(filters.indexOf(selected)) + 1;
    }
    if (path.isEmpty()) return;
    const auto format = exportFormatForFilter(index);
    if (!format) return;
    // The format's extension is appended unless the name already ends with it.
    path = exportFileName(path, *format);
    // The offer to open the file comes only after a successful write.
    if (exportTo(path, *format) && AskYesNo(QStringLiteral("导出完成，是否打开查阅导出文件？"))) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
}

bool TfrmBaseList::exportTo(const QString& path, ExportFormat format) {
    try {
        // The table is built from the model's visible columns; a std::runtime_error from
        // writeExport, or any other std::exception, is shown as its message.
        writeExport(path, format, exportTableOf(m_controller->model(), m_title, exportRange()));
        return true;
    } catch (const std::exception& e) {
        ShowInfo(QString::fromStdString(e.what()));
        return false;
    }
}

void TfrmBaseList::MoveUp() {
    if (!mayWrite()) return;
    guarded([this] {
        if (auto r = m_controller->moveUp(currentRow())) setCurrentRow(*r);
    });
}

void TfrmBaseList::MoveDown() {
    if (!mayWrite()) return;
    guarded([this] {
        if (auto r = m_controller->moveDown(currentRow())) setCurrentRow(*r);
    });
}

void TfrmBaseList::enableWriting() {
    // Only these six buttons follow mayWrite; print, export and filter stay as they are.
    const bool write = mayWrite();
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{m_btnAddNew, m_btnEdit, m_btnDelete,
                                                                      m_btnUP, m_btnDown, m_btnColSet}) {
        b->setEnabled(write);
    }
}

void TfrmBaseList::SetupColumns() {
    if (!mayWrite()) return;
    guarded([this] {
        // The dialog edits the stored rows; after it closes, whatever the result, the layout is
        // read again and applied to the model and the grid.
        TfrmGridSetup dlg(m_controller->columnStore(), this);
        dlg.exec();
        m_controller->model().setColumnLayout(
            m_controller->columnStore().layoutFor(m_controller->model().columns()));
        applyColumnLayout();
        showTotals();
    });
}

void TfrmBaseList::doubleClicked() {
    if (m_controller->model().rowCount() == 0) return;
    if (m_mode == ListMode::Browse) {
        Edit();
    } else {
        Select();
    }
}

void TfrmBaseList::saveLayout() {
    // The account set's lists stop writing once the program has let go of it.
    if (m_layoutSaved) return;
    m_layoutSaved = true;
    ListModel& m = m_controller->model();
    QList<int> widths;
    for (int c = 0; c < m.columnCount(); ++c) {
        // A hidden column is stored as 90 (0 becomes 90), so showing it again gives it a usable
        // width.
        const int w = m_dbgrd1->isColumnHidden(c) ? 0 : m_dbgrd1->columnWidth(c);
        widths << (w > 0 ? w : 90);
    }
    if (!widths.isEmpty()) m_controller->widthStore().save(widths);
    // Pickers remember where they were; a Browse list logs its exit instead.
    if (m_mode == ListMode::Select) FormPlacementStore(m_db).save(m_formName, QRect(pos(), size()));
    if (m_mode == ListMode::Browse && m_session) m_session->log(m_title, QStringLiteral("退出"));
}

void TfrmBaseList::showEvent(QShowEvent* e) {
    TfrmBase::showEvent(e);
    // Only the first showing logs the entry, stores the first placement and re-arms saveLayout.
    if (m_shown) return;
    m_shown = true;
    m_layoutSaved = false;
    if (m_session) m_session->log(m_title, QStringLiteral("进入"));
    // A picker with no stored placement writes its first geometry, so the next one opens in the
    // same place.
    if (m_mode == ListMode::Select && !m_placementKnown) {
        FormPlacementStore(m_db).save(m_formName, QRect(pos(), size()));
        m_placementKnown = true;
    }
    m_dbgrd1->setFocus();
}

void TfrmBaseList::closeEvent(QCloseEvent* e) {
    saveLayout();
    if (m_mode == ListMode::Browse) {
        e->accept();
        // A Browse list closes as a plain widget and deletes itself through WA_DeleteOnClose;
        // other modes go through TfrmBase's handling.
        QWidget::closeEvent(e);
    } else {
        TfrmBase::closeEvent(e);
    }
}

void TfrmBaseList::reject() {
    if (m_mode == ListMode::Browse) {
        // Esc in a Browse list closes the window instead of ending a dialog.
        close();
    } else {
        TfrmBase::reject();
    }
}

void TfrmBaseList::done(int r) {
    // Accept and reject of a modal list end here without a closeEvent, so the layout is saved on
    // this path too.
    saveLayout();
    TfrmBase::done(r);
}

}  // namespace lanyi
