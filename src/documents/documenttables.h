#pragma once
// The header tables of the document types, registered with the book state so
// that "any document waiting for approval" covers every type there is.

namespace lanyi {

// Called once at start by each program (the windows, lanyi-cli, the tests).
void registerDocumentTables();

}  // namespace lanyi
