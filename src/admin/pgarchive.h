#pragma once
// PostgreSQL backups through the client tools. A backup is a pg_dump archive;
// a restore never runs the SQL an archive carries (a crafted archive could
// make the server run anything): it loads only the archive's table rows into
// a database built from this program's own schema.

#include <QByteArray>
#include <QString>
#include <QStringList>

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

// Loads the rows of every table of the archive into the database, which holds
// this program's tables, and moves the identity sequences past them. Refuses
// (Refusal) a table or a column the database does not have.
void loadArchiveRows(ServerAdmin& admin, const QString& archive, const QString& database);

}  // namespace lanyi
