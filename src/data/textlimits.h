#pragma once
// How long a text each column holds, read once from the schema: a
// VARCHAR(n) column holds n characters, a TEXT column kTextColumnLength. A
// longer text is refused where it enters, naming the field and its length,
// before an engine truncates it or chokes on it (a search through LIKE).

#include <QString>
#include <QStringList>
#include <optional>

namespace lanyi {

inline constexpr int kTextColumnLength = 255;

// The characters the column holds; 0 when the schema has no such text column.
int textColumnLength(const QString& table, const QString& column);

// Empty when the text fits; else "货品名称太长：最多255个字符，现有300个！".
// The field is the column's name unless given.
std::optional<QString> textProblem(const QString& table, const QString& column, const QString& text,
                                   const QString& field = QString());
// Throws Refusal with textProblem's text.
void requireText(const QString& table, const QString& column, const QString& text,
                 const QString& field = QString());

// A typed text looked up among columns of a table (a code, a bar code, a
// name): refused as "货品太长：最多255个字符，现有300个！" when it is longer
// than the longest of them holds, for no record could match it and an engine
// would answer it in words of its own (SQLite: "LIKE or GLOB pattern too
// complex"). Every look-up of a typed text asks this first.
void requireLookupText(const QString& table, const QStringList& columns, const QString& text,
                       const QString& field);

}  // namespace lanyi
