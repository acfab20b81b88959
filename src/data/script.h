#pragma once
// Creation scripts: batches separated by "GO" lines, with engine type words in braces.

#include <QList>
#include <QString>
#include <functional>

#include "data/database.h"

namespace lanyi {

struct ScriptBatch {
    QString sql;
    int firstLine = 0;  // 1-based line of the batch in the script, for error messages
};

// Splits at lines that hold only "GO" (any case). Line breaks inside a batch are
// kept, so a "--" comment ends at its line. Batches holding only comments are dropped.
QList<ScriptBatch> splitScriptBatches(const QString& script);

// Number of statements in one batch (";" outside strings and comments separate them).
int countStatements(const QString& sql);

// Replaces {ID}, {MONEY}, {DATE}, {DATETIME} and {BLOB} with the engine's types.
QString applyDialect(const QString& sql, Dialect dialect);

// Reads a script compiled into the program (":/schema/account.sql").
QString loadScript(const QString& resourcePath);

// The table a "CREATE TABLE x" batch creates, or empty.
QString createdTable(const QString& sql);

using ProgressFn = std::function<void(int done, int total)>;

// Runs every batch in order, one statement each; throws DbError naming the
// batch's line on the first failure. Runs inside the caller's transaction if any.
void runScript(Database& db, const QString& script, const ProgressFn& progress = {});

}  // namespace lanyi
