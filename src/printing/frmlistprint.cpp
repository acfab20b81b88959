#include "printing/frmlistprint.h"

#include "data/database.h"
#include "data/session.h"
#include "framework/gui_baselist.h"
#include "printing/frmprint.h"
#include "printing/printdata.h"
#include "printing/printstore.h"

namespace lanyi {

void installListPrinting() {
    TfrmBaseList::setPrintHandler([](TfrmBaseList& list) {
        if (!list.session()) return;
        ListModel& model = list.model();
        // Field names, not captions: the templates name fields.
        const ModelDataSet rows(&model, list.currentRow(), model.fieldNames());
        // A list shown from a view has its styles under the view's name.
        QString category = list.tableName();
        try {
            PrintStore store(list.session()->db());
            category = listPrintCategory(store, category, model.query().from);
        } catch (const DbError&) {
            // The print window reports what cannot be read.
        }
        // "按表格打印": the visible columns with their captions and widths.
        auto grid = [&list, &model](QWidget* parent) {
            QList<GridColumn> columns;
            for (int c : model.visibleColumns()) {
                if (list.grid()->isColumnHidden(c)) continue;
                columns << GridColumn{model.columns()[c].field, model.columns()[c].caption,
                                      list.grid()->columnWidth(c)};
            }
            PrintGrid(PrintIdentity::of(list.session()), list.title(), columns, &model, parent);
        };
        PrintDataSets(*list.session(), category, rows, nullptr, list.title(), {}, {}, {}, {}, &list, grid);
    });
}

}  // namespace lanyi
