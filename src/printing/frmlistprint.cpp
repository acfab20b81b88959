#include "printing/frmlistprint.h"

#include "framework/gui_baselist.h"
#include "printing/frmprint.h"
#include "printing/printdata.h"

namespace lanyi {

void installListPrinting() {
    TfrmBaseList::setPrintHandler([](TfrmBaseList& list) {
        if (!list.session()) return;
        ListModel& model = list.model();
        // Field names, not captions: the templates name fields.
        const ModelDataSet rows(&model, list.currentRow(), model.fieldNames());
        PrintDataSets(*list.session(), list.tableName(), rows, nullptr, list.title(), {}, {}, {}, {}, &list);
    });
}

}  // namespace lanyi
