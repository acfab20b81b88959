/*
 * Keeps one process-wide list of document table sets, one entry per header table. Names are
 * checked as SQL names when a set registers, and columnsNaming searches every registered set.
 */
#include "data/billtables.h"

#include "data/identifiers.h"

namespace lanyi {

namespace {
// A function-local static, so the list is built on first use, whenever registering code runs.
QList<BillTables>& tables() {
    static QList<BillTables> t;
    return t;
}
}  // namespace

void registerBillTables(const BillTables& t) {
    requireSqlName(t.header);
    if (!t.lines.isEmpty()) requireSqlName(t.lines);
    for (const NamedRecord& n : t.names) {
        requireSqlName(n.table);
        requireSqlName(n.column);
    }
    // A header already present is replaced in place and keeps its position in the order.
    for (BillTables& old : tables()) {
        if (old.header == t.header) {
            old = t;
            return;
        }
    }
    tables() << t;
}

void unregisterBillTables(const QString& header) {
    tables().removeIf([&](const BillTables& t) { return t.header == header; });
}

QList<BillTables> registeredBillTables() {
    return tables();
}

QList<NamedRecord> columnsNaming(const QString& records) {
    QList<NamedRecord> out;
    for (const BillTables& t : tables()) {
        for (const NamedRecord& n : t.names) {
            if (n.records == records) out << n;
        }
    }
    return out;
}

}  // namespace lanyi
