#pragma once
// The 合计 row under a grid: one fixed row that keeps the grid's column
// widths, hidden columns and horizontal scrolling, so each sum stands under
// its own column whatever the user does to the grid.

#include <QTableView>
#include <functional>

class QStandardItemModel;

namespace lanyi {

class TGridTotals : public QTableView {
    Q_OBJECT
public:
    // text(column): what stands under the grid's column (empty: nothing).
    using TextOf = std::function<QString(int column)>;
    TGridTotals(QTableView* grid, QWidget* parent);

    // Shows the texts for the grid's current columns ("合计" goes into the
    // first visible column); hides the row when `shown` is false.
    void showTotals(const TextOf& text, bool shown = true);
    // Follows the grid's widths and hidden columns again (after a layout change).
    void follow();
    // The text under a column of the grid, as shown.
    QString textAt(int column) const;

private:
    QTableView* m_grid;
    QStandardItemModel* m_model;
};

}  // namespace lanyi
