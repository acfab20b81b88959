#pragma once
// The year-end carry-forward (年终结存): a new account set on the same server,
// built from the program's schema without the seed rows, holding a copy of
// the master data, settings, layouts, print templates and money balances of
// the open set with their IDs, and the open set's current stock as its
// opening stock. It is left before go-live; the open set is not changed.
//
// The new database is built aside in one transaction and named only when
// complete; its catalog row is written last. Any failure removes what was
// made and registers nothing, so the same name can be tried again.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "ledger/outcome.h"
#include "period/golive.h"

namespace lanyi {

class Database;
class ServerAdmin;
class Session;

// The checks the account-set manager makes on a new set (code, name and
// database free and well-formed): its refusal, or nothing.
using NewSetCheck =
    std::function<std::optional<QString>(ServerAdmin& admin, Database& catalog, const QString& code,
                                         const QString& name, const QString& database)>;

class YearEnd {
public:
    // session: the open account set; admin and catalog: its server.
    YearEnd(const Session& session, ServerAdmin& admin, Database& catalog, NewSetCheck check = {})
        : m_session(session), m_admin(admin), m_catalog(catalog), m_check(std::move(check)) {}

    // Makes and registers the new set (not as the default). Refusals come
    // back as stopped() with nothing done; a failure on the way as
    // refused("年终结存失败！") with nothing left behind.
    Outcome CarryForward(const QString& code, const QString& name, const QString& database,
                         const Progress& progress = {}) const;

    // The tables copied into the new set, in copying order, and those that
    // start empty there (documents, ledgers, the log); together every table.
    // A document type's tables are where its registration's year-end rule puts them.
    static QStringList carriedTables();
    static QStringList tablesLeftBehind();
    // The bank book and the bank statement: only their items not yet ticked
    // off against each other go into the new year, to be reconciled there.
    static const QStringList& openItemTables();

private:
    void build(Database& target, const Progress& progress) const;

    const Session& m_session;
    ServerAdmin& m_admin;
    Database& m_catalog;
    NewSetCheck m_check;
};

}  // namespace lanyi
