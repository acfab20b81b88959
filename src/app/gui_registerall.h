#pragma once
// The composition root: every subsystem's windows wired to the main
// window's actions, in one place above all of them.

#include <QStringList>

#include "admin/frmlistbfhf.h"
#include "data/serveradmin.h"

namespace lanyi {

// What the subsystems need from the running program.
struct ProgramContext {
    ServerConfig server;  // the server of the open account set
    BackupHooks backup;   // the open set, its reconnection and the program's exit
};

// Every subsystem's registrations, called once at start.
void registerAllActions(const ProgramContext& program);

// Names registered or used by the navigation panel that the action table
// does not have; empty when every name is right.
QStringList misspeltActionNames();

}  // namespace lanyi
