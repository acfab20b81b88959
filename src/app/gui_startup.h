#pragma once
// The program's start: server settings, account set, splash, main window,
// data module, log-in.

#include <QApplication>
#include <QMainWindow>

namespace lanyi {

// THE MAIN WINDOW of the program. Until the real one is wired in, a plain
// window captioned "岚驿库管2009" that logs in when it is first shown, closes
// when the log-in fails and writes "进入" when it succeeds.
QMainWindow* makeMainWindow();

// The whole run; returns the exit code.
int runProgram(QApplication& app);

}  // namespace lanyi
