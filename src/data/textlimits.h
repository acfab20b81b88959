#pragma once
// How long a text each column holds, read once from the schema: a
// VARCHAR(n) column holds n characters, a TEXT column kTextColumnLength. A
// longer text is refused where it enters, naming the field and its length,
// before an engine truncates it or chokes on it (a search through LIKE).

#include <QString>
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

}  // namespace lanyi
