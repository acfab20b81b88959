// lanyi-cli report and list: every report by its title, and the document
// lists ("入库单查询" …), with the conditions of their windows.

#include <QFile>
#include <utility>

#include "app/clicommand.h"
#include "app/clihandlers.h"
#include "data/datamodule.h"
#include "data/refusal.h"
#include "data/session.h"
#include "documents/billprint.h"
#include "framework/listcontroller.h"
#include "framework/listmodel.h"
#include "printing/printdata.h"
#include "printing/printsession.h"
#include "printing/systemtemplates.h"
#include "reports/documentlists.h"
#include "reports/reportmodel.h"
#include "reports/reportoutput.h"

namespace lanyi {

namespace {

CliPdfOutput& pdfOutput() {
    static CliPdfOutput out;
    return out;
}

// What a PDF through a print style is asked with: the category, the rows,
// var1 … var4 and who prints.
PrintRequest styleRequest(const Session& s, const QString& category, const PrintDataSet* master,
                          const QStringList& vars) {
    PrintRequest r;
    r.category = category;
    r.master = master;
    r.var1 = vars.value(0);
    r.var2 = vars.value(1);
    r.var3 = vars.value(2);
    r.var4 = vars.value(3);
    r.identity = PrintIdentity::of(&s);
    return r;
}

// The report through its print style (the last of its category, as the
// print window proposes), or, for the distribution, the grid as it stands.
void writeReportPdf(Session& s, const ReportModel& m, const ReportParams& p, const QString& path) {
    if (!pdfOutput()) throw Refusal(QStringLiteral("此程序不能输出 PDF"));
    const ReportDef& def = m.def();
    const ModelDataSet rows(&m, 0, m.fieldNames());
    const PrintRequest r = styleRequest(s, def.layoutKey(), &rows, printVariables(s.db(), def, p));
    if (def.shape != ReportShape::CrossTab) {
        writeStylePdf(s, r, path, def.title);
        return;
    }
    QList<GridColumn> cols;
    for (const ReportColumn& c : m.columns()) {
        if (c.visible) cols << GridColumn{c.field, c.caption, 80};
    }
    PrintSession ps(s.db(), r);
    if (!pdfOutput()(ps, buildGridTemplate(def.title, cols, &rows), path, def.title))
        throw Refusal(QStringLiteral("PDF 文件写入失败：%1").arg(path));
}

QDate dateOption(const CliContext& c, const QString& name) {
    const QDate d = QDate::fromString(c.value(name), Qt::ISODate);
    if (!d.isValid()) throw UsageError{QStringLiteral("日期“%1”无效（YYYY-MM-DD）").arg(c.value(name))};
    return d;
}

int intOption(const CliContext& c, const QString& name) {
    bool ok = false;
    const int v = c.value(name).toInt(&ok);
    if (!ok) throw UsageError{QStringLiteral("--%1 “%2”不是数字").arg(name, c.value(name))};
    return v;
}

}  // namespace

bool writeExportFiles(const CliContext& c, const ExportTable& t) {
    bool wrote = false;
    for (const auto& [option, format] :
         {std::pair{"xlsx", ExportFormat::Xlsx}, std::pair{"csv", ExportFormat::Text}}) {
        if (!c.isSet(option)) continue;
        try {
            writeExport(c.value(option), format, t);
        } catch (const std::runtime_error& e) {
            throw Refusal(QString::fromStdString(e.what()));
        }
        wrote = true;
    }
    return wrote;
}

namespace {

// The files asked for, then JSON on standard output, or CSV there (without a
// byte-order mark) when nothing else was asked for.
int printTable(CliContext& c, const ExportTable& t) {
    const bool wrote = writeExportFiles(c, t);
    if (c.isSet("json")) {
        *c.out << QString::fromUtf8(tableJson(t));
    } else if (!wrote) {
        *c.out << tableCsv(t);
    }
    return 0;
}

}  // namespace

int cliReport(CliContext& c) {
    const ReportDef* def = findReport(c.arg(1));
    if (!def) {
        QStringList titles;
        for (const ReportDef& r : reportDefs()) titles << r.title;
        throw Refusal(QStringLiteral("没有这个报表：%1\n可用的报表：%2")
                          .arg(c.arg(1), titles.join(QStringLiteral("、"))));
    }
    Session& s = c.session();
    requireRight(s, def->module);
    ReportParams p = defaultParams(s.db(), *def);
    if (c.isSet("from")) p.from = dateOption(c, "from");
    if (c.isSet("to")) p.to = dateOption(c, "to");
    if (c.isSet("year")) p.year = intOption(c, "year");
    if (c.isSet("period")) p.period = intOption(c, "period");
    for (const ReportBox& box : def->boxes) {
        if (c.isSet(box.key)) p.set(box.key, c.value(box.key));
    }
    // A condition the report has no box for would be dropped without a word
    // and every row printed: it is refused, naming the boxes there are.
    QStringList own;
    for (const ReportBox& box : def->boxes) own << QStringLiteral("--") + box.key;
    for (const ReportDef& other : reportDefs()) {
        for (const ReportBox& box : other.boxes) {
            if (c.isSet(box.key) && !def->box(box.key)) {
                throw Refusal(QStringLiteral("报表“%1”没有 --%2 条件（它的条件：%3）")
                                  .arg(def->title, box.key,
                                       own.isEmpty() ? QStringLiteral("无") : own.join(QLatin1Char(' '))));
            }
        }
    }
    if (const auto msg = checkParams(*def, p)) {
        // The window points at its box; here the option to give is named.
        for (const ReportBox& box : def->boxes) {
            if (box.requiredMessage == *msg) {
                QString subject = box.label;
                subject.remove(QStringLiteral("："));
                throw Refusal(
                    QStringLiteral("%1请用 --%2 给出%3（代码或名称）。").arg(*msg, box.key, subject));
            }
        }
        throw Refusal(*msg);
    }
    if (const auto msg = unmatchedBox(s.db(), *def, p)) throw Refusal(*msg);
    ReportModel m(s, *def);
    m.open(p);
    if (c.isSet("pdf")) {
        writeReportPdf(s, m, p, c.value("pdf"));
        s.log(def->title, QStringLiteral("打印"));
        return 0;
    }
    return printTable(c, m.exportTable());
}

int cliList(CliContext& c) {
    const DocumentListDef* def = findDocumentList(c.arg(1));
    if (!def) {
        // The titles there are, so a script's typo is mended at once.
        QStringList titles;
        for (const DocumentListDef& d : documentListDefs()) titles << d.title;
        throw Refusal(QStringLiteral("没有这个单据查询：%1\n可用的单据查询：%2")
                          .arg(c.arg(1), titles.join(QStringLiteral("、"))));
    }
    Session& s = c.session();
    requireRight(s, def->typeName);
    DocListParams p;
    p.from = p.to = QDate::currentDate();
    if (c.isSet("from")) p.from = dateOption(c, "from");
    if (c.isSet("to")) p.to = dateOption(c, "to");
    for (const DocListBox& box : def->boxes) {
        if (c.isSet(box.key)) p.boxes.insert(box.key, c.value(box.key));
    }
    p.approved = c.isSet("approved");
    if (c.isSet("approver")) p.approver = c.value("approver");
    // Read as the list window reads it: its stored columns, the set's decimals.
    ListQuery q = documentListQuery(*def);
    q.filter = documentListCondition(s.db(), *def, p);
    ListController list(s.db(), def->title, q);
    list.setSession(&s);
    list.open();
    const ListModel& m = list.model();
    if (c.isSet("pdf")) {
        // The document list's window prints under its title with the two dates.
        PrintStore store(s.db());
        writeListPdf(s, m, listPrintCategory(store, def->title, m.query().from), def->title, c.value("pdf"),
                     {p.from.toString(Qt::ISODate), p.to.toString(Qt::ISODate)});
        s.log(def->title, QStringLiteral("打印"));
        *c.out << c.value("pdf") << Qt::endl;
        return 0;
    }
    return printTable(c, exportTableOf(m, def->title, documentListRangeText(p)));
}

void setCliPdfOutput(CliPdfOutput output) {
    pdfOutput() = std::move(output);
}

QStringList writeStylePdf(const Session& s, const PrintRequest& request, const QString& path,
                          const QString& title) {
    if (!pdfOutput()) throw Refusal(QStringLiteral("此程序不能输出 PDF"));
    PrintSession ps(s.db(), request);
    ps.loadStyles();
    if (!ps.loadTemplate()) throw Refusal(QStringLiteral("获取报表出现错误！"));
    if (!pdfOutput()(ps, ps.currentTemplate(), path, title))
        throw Refusal(QStringLiteral("PDF 文件写入失败：%1").arg(path));
    // A bar code's fit depends on its box and its text alone, not on how the
    // fonts measure: the estimate lays it out as the PDF has it.
    const PrintTemplate& tpl = ps.currentTemplate();
    return hasBarcodes(tpl) ? barcodeProblems(ps.prepare(tpl, false)) : QStringList();
}

void writeListPdf(const Session& s, const ListModel& m, const QString& category, const QString& title,
                  const QString& path, const QStringList& vars) {
    if (!pdfOutput()) throw Refusal(QStringLiteral("此程序不能输出 PDF"));
    // As the window's 打印: nothing to print, nothing printed.
    if (m.rowCount() == 0) throw Refusal(QStringLiteral("没有可打印的记录！"));
    // Field names, not captions: the templates name fields.
    const ModelDataSet rows(&m, 0, m.fieldNames());
    writeStylePdf(s, styleRequest(s, category, &rows, vars), path, title);
}

// A document through the print style its window's 打印 proposes (the last of
// its type's category), with the data that window prints.
void writeBillPdf(const Session& s, const DocumentType& type, const Document& d, const QString& path) {
    const BillPrintData data = billPrintData(type, d, d.total(s.parameters()));
    PrintRequest r = styleRequest(s, type.headerTable, &data.master, {});
    r.detail = &data.detail;
    writeStylePdf(s, r, path, type.name);
}

}  // namespace lanyi
