#pragma once
// The program's start: server settings, account set, splash, main window,
// data module, log-in.

#include <QApplication>

namespace lanyi {

// The whole run; returns the exit code.
int runProgram(QApplication& app);

}  // namespace lanyi
