/*
 * Sizes grid columns to fit their header caption and the display text of the first rows.
 * firstPageWidth measures one column of the grid's model, and fitColumnsToFirstPage applies it to
 * every visible column.
 */
#include "framework/gui_gridfit.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>
#include <algorithm>

namespace lanyi {

namespace {
constexpr int kPadding = 18;   // the cell's margins and a little air
constexpr int kMinWidth = 40;  // a one-digit 序号 is still a target
constexpr int kMaxWidth = 420;
}  // namespace

int firstPageWidth(const QTableView* grid, int column, int rows) {
    const QAbstractItemModel* m = grid->model();
    // With no model there is nothing to measure, so the column gets the minimum width.
    if (!m) return kMinWidth;
    const QFontMetrics cell(grid->font());
    QFont bold = grid->horizontalHeader()->font();
    const QFontMetrics head(bold);
    // The caption is measured in the header font and gets 8 pixels more than the cells' padding.
    int w = head.horizontalAdvance(m->headerData(column, Qt::Horizontal).toString()) + kPadding + 8;
    const int n = std::min(rows, m->rowCount());
    for (int r = 0; r < n; ++r)
        w = std::max(w, cell.horizontalAdvance(m->index(r, column).data().toString()) + kPadding);
    // For example, a 30-pixel caption gives 56, and a 600-pixel memo text is held to 420.
    return std::clamp(w, kMinWidth, kMaxWidth);
}

void fitColumnsToFirstPage(QTableView* grid, int rows) {
    const QAbstractItemModel* m = grid->model();
    if (!m) return;
    for (int c = 0; c < m->columnCount(); ++c) {
        if (!grid->isColumnHidden(c)) grid->setColumnWidth(c, firstPageWidth(grid, c, rows));
    }
}

}  // namespace lanyi
