#include "ledger/outcome.h"

namespace lanyi {

// The book state and the parameters, read once inside the posting's
// transaction; on PostgreSQL the company row is held so that go-live, its
// cancellation or a month-end cannot change it meanwhile.
BookRow readBook(Database& db) {
    BookRow b;
    static_cast<BookStateRow&>(b) = BookState(db).HoldForPosting(b.params);
    return b;
}

bool worthRetrying(const DbError& e) {
    // A connection that broke inside the unit rolled all of it back; the
    // unit runs again from its start on the connection opened again.
    return e.isUniqueViolation() || e.nativeCode() == QStringLiteral("40P01") ||
           e.nativeCode() == QStringLiteral("40001") || e.fault() == DbFault::ConnectionLost;
}

}  // namespace lanyi
