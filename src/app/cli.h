#pragma once
// lanyi-cli: the program's logic without windows, for administrators' scripts.

#include <QStringList>
#include <QTextStream>

namespace lanyi {

// Exit codes: 0 success, 1 refusal or failure, 2 usage error.
int runCli(const QStringList& args, QTextStream& out, QTextStream& err);

}  // namespace lanyi
