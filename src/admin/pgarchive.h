#pragma once
// PostgreSQL backups through the client tools. A backup is a pg_dump archive;
// a restore never runs the SQL an archive carries (a crafted archive could
// make the server run anything): it loads only the archive's table rows into
// a database built from this program's own schema.

#include <QByteArray>
#include <QHash>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <utility>

#include "data/serveradmin.h"

namespace lanyi {

// Runs a client tool to its end and returns what it wrote; throws DbError with
// its error text. The tool ends with this process. The fault step, if given,
// is reached while the tool runs.
QByteArray runPgTool(const ServerConfig& c, const QString& tool, const QStringList& args,
                     const char* faultStep = nullptr);

// Refuses (Refusal) an archive whose table of contents holds anything but the
// kinds of objects an account set has: tables and their rows, sequences,
// defaults, constraints, indexes and views, all in the schema public.
void checkArchiveContents(const ServerConfig& c, const QString& archive);
// The same check on the table of contents as pg_restore --list writes it.
void checkArchiveList(const QString& list);

// The rows of an archive on their way to psql (pg_restore --data-only, line
// by line): only a COPY written here from names the database has, the rows of
// that COPY and its end marker pass; everything else is dropped. Refuses
// (Refusal) a table or a column the database does not have.
class ArchiveRowFilter {
public:
    // The database's tables and their columns: the only names that reach SQL.
    explicit ArchiveRowFilter(QHash<QString, QSet<QString>> columns) : m_columns(std::move(columns)) {}
    // What goes to psql for one line (without its line end); often nothing.
    QByteArray line(const QByteArray& raw);
    // A COPY is open: its end marker has not come.
    bool inRows() const { return m_inRows; }
    const QHash<QString, QSet<QString>>& columns() const { return m_columns; }
    // The sequence positions the archive records: value and whether it was called.
    const QHash<QString, QPair<qint64, bool>>& sequences() const { return m_sequences; }

private:
    QHash<QString, QSet<QString>> m_columns;
    QHash<QString, QPair<qint64, bool>> m_sequences;
    bool m_inRows = false;
};

// Loads the rows of every table of the archive into the database, which holds
// this program's tables, and moves the identity sequences past them. Refuses
// (Refusal) a table or a column the database does not have.
void loadArchiveRows(ServerAdmin& admin, const QString& archive, const QString& database);

}  // namespace lanyi
