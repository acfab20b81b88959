#pragma once
// One posting: the unit of work in which an approval, an un-approval or a
// counter's payment reaches the books. The callers say only what differs
// (whether the book state allows it, what they claim, the plan); the unit
// runs the steps in one order, in one transaction:
//
//   "before-begin", BEGIN, the caller's opening, the book row (read and, on
//   PostgreSQL, held until the commit), the caller's check of it, the
//   caller's claim (the header from unapproved to approved in one statement
//   that must find it, the parked ticket out of the parked list),
//   "header-marked", the plan, its write-backs, the ledger (the plan posted,
//   or the document's journal rows taken back), "posted", the caller's last
//   writes, COMMIT, "committed".
//
// A refusal anywhere rolls the whole unit back. A failure worth retrying
// (another workstation took the number, a serialisation failure, a deadlock
// the server broke, a connection lost inside the unit) runs it again from
// the start, four times in all.

#include <functional>
#include <optional>

#include "ledger/outcome.h"
#include "ledger/postingplan.h"

namespace lanyi {

struct PostingSteps {
    // Right after BEGIN, before the book row is read.
    std::function<void()> opened;
    // Whether the book state allows it: a refusal, or nothing to go on.
    std::function<std::optional<Outcome>(const BookRow&)> admit;
    // Takes what is posted so that no other workstation can: a refusal, or nothing to go on.
    std::function<std::optional<Outcome>(const BookRow&)> claim;
    // The plan, from what was claimed and the books as this posting sees them.
    std::function<PostingPlan(const BookRow&, const ClosingFigures&)> plan;
    // Un-approval: the document's journal rows of these codes go back, and
    // the plan's balances with them, instead of the plan being posted.
    std::optional<QList<int>> takeBack;
    // The last writes inside the transaction, once the plan is applied.
    std::function<void(const PostingPlan&)> beforeCommit;
    // The answer when the database failed (after the retries).
    std::function<Outcome(const DbError&)> failed;
};

// Runs the unit. On success the Outcome carries the plan's number, and the
// plan applied is handed back in `applied`.
Outcome runPosting(Database& db, const PostingSteps& steps, PostingPlan* applied = nullptr);

// A plan's write-backs, inside the caller's transaction: the rows of one
// table with the same columns in one statement.
void writeBack(Database& db, const QList<WriteBack>& rows);

}  // namespace lanyi
