#pragma once
// Which rows point at a product, a trading partner, an account or a
// warehouse. One list for every delete guard: a table that comes to refer to
// one of them (a new document type, say) is added here and every guard asks it.

#include <QList>

#include "framework/listcontroller.h"

namespace lanyi {

class Database;

enum class MasterKind { Product, Partner, Account, Warehouse };

const QList<ReferenceCheck>& referencesTo(MasterKind kind);

// Some row of the books still needs the record.
bool isInUse(Database& db, MasterKind kind, qint64 id);

}  // namespace lanyi
