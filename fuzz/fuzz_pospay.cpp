// The ticket reader of `pos pay`: one ticket or a list, each rung up through
// the counter's own logic (boxes, scanned lines, discounts, round-off, the
// money handed over, parking and fetching) against a small shop's books. A
// ticket it refuses says why; a ticket it takes is paid (or parked) under a
// number, its figures add up, and the ledger passes its check.

#include <QJsonDocument>
#include <cmath>

#include "app/clijson.h"
#include "booksupport.h"
#include "data/refusal.h"

using namespace lanyi;
using fuzz::require;

namespace {

fuzz::Shop* shop = nullptr;

bool finite(const PosTicket& t) {
    for (double v : {t.total, t.discount, t.roundOff, t.due, t.paid}) {
        if (!std::isfinite(v)) return false;
    }
    for (const PosLine& l : t.lines) {
        for (double v : {l.quantity, l.price, l.discount, l.netPrice, l.amount, l.cost, l.costAmount}) {
            if (!std::isfinite(v)) return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    shop = new fuzz::Shop;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    shop->reset();
    QJsonParseError err;
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), &err);
    if (doc.isNull()) return 0;
    QJsonArray tickets;
    if (doc.isArray()) {
        tickets = doc.array();
    } else {
        tickets.append(doc.object());
    }
    PosCounter counter(shop->session());
    bool changed = false;
    for (const QJsonValue& v : tickets) {
        PosTicket paid;
        try {
            paid = payTicket(counter, v.toObject());
        } catch (const Refusal& r) {
            fuzz::say(QStringLiteral("refused: ") + r.message());
            require(!r.message().trimmed().isEmpty(), "a refused ticket says why");
            break;
        }
        changed = true;
        fuzz::say(QStringLiteral("taken: %1 due %2 paid %3").arg(paid.billNo).arg(paid.due).arg(paid.paid));
        require(!paid.billNo.isEmpty(), "a ticket taken has its number");
        if (v.toObject().value("park").toBool()) continue;
        require(finite(paid), "the figures of a paid ticket are numbers");
        require(!paid.lines.isEmpty(), "a paid ticket has lines");
    }
    if (changed) shop->requireConsistent();
    return 0;
}
