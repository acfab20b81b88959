#pragma once
// Which rows point at a product, a trading partner, an account, a
// warehouse, a department or an employee. One list for every delete guard: the ledger's tables are named
// here, the documents' columns come from the registered types, so every
// guard asks about a type registered later too.

#include <QList>

#include "framework/listcontroller.h"

namespace lanyi {

class Database;

enum class MasterKind { Product, Partner, Account, Warehouse, Department, Employee };

QList<ReferenceCheck> referencesTo(MasterKind kind);

// Some row of the books still needs the record.
bool isInUse(Database& db, MasterKind kind, qint64 id);

}  // namespace lanyi
