#pragma once
// What a unit of work on the books answers (success, or the refusal in the
// system's own words), the book state a posting reads inside its
// transaction, and which failures make the unit worth running again. The
// documents, the counter and the period operations share them.

#include <QString>

#include "data/bookstate.h"
#include "data/database.h"
#include "data/parameters.h"

namespace lanyi {

// The book state and the parameters as a posting sees them: read inside its
// transaction (on PostgreSQL the company row is held until the commit).
struct BookRow : BookStateRow {
    Parameters params;
};
BookRow readBook(Database& db);

// Another workstation got in between (a number taken, a first movement of the
// same product, a deadlock the server broke), or the connection broke inside
// the unit (rolled back whole): the whole unit runs again.
bool worthRetrying(const DbError& e);

struct Outcome {
    bool ok = false;
    QString message;  // the refusal; empty on success
    QString billNo;   // the document's number (a new one after the first save)
    // A refusal before anything was tried (no right, not live, stocktaking,
    // another period): the window shows it alone, without "审核失败！".
    bool precondition = false;

    static Outcome success(const QString& billNo = QString()) { return Outcome{true, QString(), billNo}; }
    static Outcome refused(const QString& message) { return Outcome{false, message, QString()}; }
    static Outcome stopped(const QString& message) { return Outcome{false, message, QString(), true}; }
};

}  // namespace lanyi
