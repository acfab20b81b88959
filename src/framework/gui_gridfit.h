#pragma once
// Column widths a grid starts with when none were stored: as wide as the
// caption and the widest value on the first page, so numbers, dates and
// paths are read whole at first sight.

class QTableView;

namespace lanyi {

// The width column `column` needs for its caption and the display texts of
// the first `rows` rows (within reason: a long memo does not take the grid).
int firstPageWidth(const QTableView* grid, int column, int rows = 50);
// Sets every column so, except hidden ones.
void fitColumnsToFirstPage(QTableView* grid, int rows = 50);

}  // namespace lanyi
