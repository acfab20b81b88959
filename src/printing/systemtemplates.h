#pragma once
// Templates built by the program: the system styles every new account set
// receives (lists, documents, the retail ticket, the generic fallbacks) and
// the on-the-fly template of "print the grid as it is".

#include <QList>
#include <QString>

#include "printing/printdata.h"
#include "printing/printtemplate.h"

namespace lanyi {

struct TemplateColumn {
    QString field;
    QString caption;  // empty: the field name
    double width = 25;  // mm before fitting to the page width
    HAlign align = HAlign::Left;
    QString format;
    bool sum = false;  // totalled in the summary row
};

// A list: company and title, headings repeated on every page, bordered rows,
// totals, printed by and when, "第 x 页 共 y 页". Widths are scaled to fill the page.
PrintTemplate buildListTemplate(const QString& title, const QList<TemplateColumn>& columns, bool landscape = false,
                                bool conditions = false);
// A list whose columns are generated from the data when it prints.
PrintTemplate buildAutoListTemplate(const QString& title, bool conditions = false);

struct BillField {
    QString label;
    QString field;
    QString format;
};

struct BillLayout {
    QString category;  // header table
    QString title;
    QList<BillField> header;   // three to a row
    QList<TemplateColumn> lines;   // empty: a document without lines
};

PrintTemplate buildBillTemplate(const BillLayout& layout);
// Product labels: three to a row on A4, 62 × 34 mm, name, code and unit,
// retail price and the bar code of 条形码.
PrintTemplate buildLabelTemplate();
// The point-of-sale ticket: 58 mm paper, one endless page, fit for text output.
PrintTemplate buildTicketTemplate();

// "Print the grid as it is": the visible columns with their captions and
// widths (pixels), the list's title. Numeric columns of the data align right.
struct GridColumn {
    QString field;
    QString caption;
    int width = 80;
};
PrintTemplate buildGridTemplate(const QString& title, const QList<GridColumn>& columns,
                                const PrintDataSet* data = nullptr);

struct SystemStyleSeed {
    QString category;
    PrintTemplate design;
};
// Every category the system prints, with its system style.
QList<SystemStyleSeed> systemStyleSeeds();
// The seed file resources/seed/print/system.json as the loader reads it.
QByteArray systemStyleSeedFile();

}  // namespace lanyi
