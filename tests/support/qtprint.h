/*
 * Makes Qt strings printable in gtest messages: operator<< for streamed text, and PrintTo for
 * assertion values, with lists shown in brackets and joined by commas.
 */
#pragma once
// Lets gtest print Qt strings in failure messages.

#include <QString>
#include <QStringList>
#include <ostream>

inline std::ostream& operator<<(std::ostream& os, const QString& s) { return os << s.toStdString(); }
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '[' << l.join(QStringLiteral(", ")).toStdString() << ']';
}
