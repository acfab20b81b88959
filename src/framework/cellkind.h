#pragma once

namespace lanyi {

// How a grid shows a cell, and so how an export writes it: a figure with its
// decimals, a whole number, a date (or a date and time), or text, which is
// what codes, names and 是/否 stay even when they look like numbers.
enum class CellKind { Text, Integer, Figure, Date };

}  // namespace lanyi
