/*
 * A one-row view that mirrors a grid's columns so the totals line up beneath it. The constructor
 * ties its column widths and horizontal scrolling to the grid's header and scroll bar. follow
 * copies the column count, hidden flags and widths on demand. showTotals rebuilds the single row
 * from a per-column text callback, and textAt reads the shown text back.
 */
#include "framework/gui_gridtotals.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>

namespace lanyi {

TGridTotals::TGridTotals(QTableView* grid, QWidget* parent)
    : QTableView(parent), m_grid(grid), m_model(new QStandardItemModel(this)) {
    setObjectName(QStringLiteral("grdTotals"));
    setModel(m_model);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both views scroll by pixel, so the same scroll value is the same offset in each.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setStyleSheet(QStringLiteral("QTableView { background: #f4f4e8; font-weight: bold; }"));
    // Uses the grid's row height; the fixed height holds exactly one row plus the frame.
    const int rowHeight = m_grid->verticalHeader()->defaultSectionSize();
    verticalHeader()->setDefaultSectionSize(rowHeight);
    setFixedHeight(rowHeight + 2 * frameWidth());
    // Each live resize in the grid's header is copied to the same column here.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int size) { setColumnWidth(column, size); });
    connect(m_grid->horizontalScrollBar(), &QScrollBar::valueChanged, horizontalScrollBar(),
            &QScrollBar::setValue);
    connect(m_grid->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        // The grid's vertical scroll bar takes width the row does not have: let it scroll as far.
        setViewportMargins(
            0, 0, m_grid->verticalScrollBar()->isVisible() ? m_grid->verticalScrollBar()->width() : 0, 0);
        // Set again after the range change, because a value outside the old range would have been
        // clamped.
        horizontalScrollBar()->setValue(m_grid->horizontalScrollBar()->value());
    });
}

void TGridTotals::follow() {
    const QAbstractItemModel* g = m_grid->model();
    const int n = g ? g->columnCount() : 0;
    // The count is changed only when it differs, so the existing items stay.
    if (m_model->columnCount() != n) m_model->setColumnCount(n);
    for (int c = 0; c < n; ++c) {
        setColumnHidden(c, m_grid->isColumnHidden(c));
        setColumnWidth(c, m_grid->columnWidth(c));
    }
    horizontalScrollBar()->setValue(m_grid->horizontalScrollBar()->value());
}

void TGridTotals::showTotals(const TextOf& text, bool shown) {
    const QAbstractItemModel* g = m_grid->model();
    const int n = g ? g->columnCount() : 0;
    // Clearing also drops the column count, which is set again below.
    m_model->clear();
    m_model->setRowCount(1);
    m_model->setColumnCount(n);
    int first = -1;
    // Finds the first visible column; when all columns are hidden, first stays -1 and no 合计
    // appears.
    for (int c = 0; c < n && first < 0; ++c) {
        if (!m_grid->isColumnHidden(c)) first = c;
    }
    for (int c = 0; c < n; ++c) {
        // The 合计 label takes the place of whatever text() would give for that column.
        const QString t = c == first ? QStringLiteral("合计") : text(c);
        auto* item = new QStandardItem(t);
        item->setTextAlignment(c == first ? Qt::AlignCenter : Qt::AlignRight | Qt::AlignVCenter);
        m_model->setItem(0, c, item);
    }
    follow();
    // Hidden when the caller asks, and also when the grid has no model or no columns.
    setVisible(shown && n > 0);
}

QString TGridTotals::textAt(int column) const {
    return m_model->data(m_model->index(0, column)).toString();
}

}  // namespace lanyi
