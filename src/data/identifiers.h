#pragma once
// Table and column names only ever come from code constants; these checks
// keep anything else out of the SQL text.

#include <QString>

namespace lanyi {

// A letter or underscore, then letters, digits or underscores (Chinese included).
bool isSqlName(const QString& name);
// Throws DbError naming the bad name.
void requireSqlName(const QString& name);

}  // namespace lanyi
