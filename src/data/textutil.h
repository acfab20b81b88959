#pragma once

#include <QString>
#include <QStringList>

namespace lanyi {

// Splits at every occurrence of a one-character delimiter; a trailing
// delimiter gives an empty last piece.
QStringList SplitString(const QString& text, QChar delimiter);

}  // namespace lanyi
