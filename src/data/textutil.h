#pragma once

#include <QString>
#include <QStringList>

namespace lanyi {

// Splits at every occurrence of a one-character delimiter; a trailing
// delimiter gives an empty last piece.
QStringList SplitString(const QString& text, QChar delimiter);

// How many character cells a text takes on a fixed-pitch device or in a
// spreadsheet column: Chinese (wide) characters take two.
int displayColumns(const QString& text);

}  // namespace lanyi
