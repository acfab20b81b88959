// lanyi-cli commands on master data: importing products, trading partners
// and accounts from a CSV or .xlsx file; product labels as a PDF.

#include "app/clicommand.h"
#include "app/clihandlers.h"
#include "data/datamodule.h"
#include "data/refusal.h"
#include "data/session.h"
#include "masterdata/masterimport.h"
#include "masterdata/masterrecords.h"
#include "masterdata/productlabels.h"
#include "printing/printdata.h"
#include "printing/printsession.h"
#include "printing/printstore.h"

namespace lanyi {

int cliImport(CliContext& c) {
    const MasterTableDecl* decl = masterTable(c.arg(1));
    if (!decl) {
        *c.err << QStringLiteral("不能导入“%1”：可以导入 products、partners 或 accounts").arg(c.arg(1))
               << Qt::endl;
        return 2;
    }
    TextEncoding encoding = TextEncoding::Auto;
    if (c.isSet("encoding") && !parseTextEncoding(c.value("encoding"), encoding)) {
        *c.err << QStringLiteral("未知的编码：%1（可用 auto、utf-8、gb18030、utf-16le、utf-16be）")
                      .arg(c.value("encoding"))
               << Qt::endl;
        return 2;
    }
    ImportTable table;
    try {
        table = readMasterImportFile(*decl, c.arg(2), encoding);
    } catch (const ImportFileError& e) {
        throw Refusal(e.message());
    }
    Session& s = c.session();
    requireRight(s, decl->title);
    const ImportOutcome out = importMasterData(s, *decl, table);
    if (!out.ok()) {
        for (const ImportProblem& p : out.problems) *c.err << describeProblem(p) << Qt::endl;
        *c.err << QStringLiteral("导入失败，没有导入任何记录：共有%1处错误").arg(out.problems.size())
               << Qt::endl;
        return 1;
    }
    *c.out << QStringLiteral("导入完成：新增%1条，修改%2条").arg(out.inserted).arg(out.updated) << Qt::endl;
    return 0;
}

// The labels of the products, through the last style of 货品标签 as the
// product list's "打印标签" proposes it. A bar code that cannot be printed
// (no symbology holds it, too long for its box) leaves its label with the
// code as text: the rest still print, the file is written, and the exit code
// 1 tells a script that some labels do not scan.
int cliLabels(CliContext& c) {
    if (!c.isSet("pdf")) throw UsageError{QStringLiteral("用法：labels CODE... --pdf FILE")};
    Session& s = c.session();
    QStringList missing;
    const QList<QSqlRecord> rows = productLabelRowsByCode(s.db(), c.positional.mid(1), &missing);
    if (!missing.isEmpty())
        throw Refusal(QStringLiteral("货品编号不存在：%1").arg(missing.join(QStringLiteral("、"))));
    const RecordDataSet data(rows);
    PrintRequest r;
    r.category = kProductLabelCategory;
    r.master = &data;
    r.identity = PrintIdentity::of(&s);
    const QStringList problems = writeStylePdf(s, r, c.value("pdf"), kProductLabelCategory);
    s.log(productTable().title, QStringLiteral("打印标签"));
    *c.out << c.value("pdf") << Qt::endl;
    for (const QString& p : problems) *c.err << QStringLiteral("标签没有条码：%1").arg(p) << Qt::endl;
    return problems.isEmpty() ? 0 : 1;
}

}  // namespace lanyi
