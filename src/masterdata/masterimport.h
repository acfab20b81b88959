#pragma once
// Importing products, trading partners or accounts from a table read from a
// file. The header row names the columns in Chinese as the table does
// (product type, currency and account type by name). Either every row goes
// in, in one transaction, or none does and every bad row is reported. A row
// whose code (货品编号, 单位代码, 帐户代码) is already there updates that
// record instead of adding another.

#include <QList>
#include <QString>
#include <functional>

#include "masterdata/importfile.h"
#include "masterdata/masterrecords.h"

namespace lanyi {

class Session;

struct ImportProblem {
    int line = 0;    // the file's line or row; the header's for a header fault
    QString column;  // the header's text
    QString reason;
};

struct ImportOutcome {
    int inserted = 0;
    int updated = 0;
    QList<ImportProblem> problems;
    bool ok() const { return problems.isEmpty(); }
};

// done/total while the rows are written; called every few rows.
using ImportProgress = std::function<void(int done, int total)>;

ImportOutcome importMasterData(Session& session, const MasterTableDecl& decl, const ImportTable& table,
                               const ImportProgress& progress = {});

// The captions a file of this kind must have: its header is the first of the
// file's first rows that holds them all (a title may stand above it).
QStringList requiredCaptions(const MasterTableDecl& decl);
// The file read for this kind of import. Throws ImportFileError.
ImportTable readMasterImportFile(const MasterTableDecl& decl, const QString& path,
                                 TextEncoding encoding = TextEncoding::Auto);

// "第3行 条形码：…" lines for a report, every character in them visible.
QString describeProblem(const ImportProblem& p);

}  // namespace lanyi
