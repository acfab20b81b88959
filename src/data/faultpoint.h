#pragma once
// Named steps of the long operations (backup, restore, creating an account
// set) at which a test can stop the program, so that what an interruption
// leaves behind can be checked without relying on timing.
//
// The environment variable LANYI_FAULT_AT names one step, optionally with an
// action after a colon:
//   "backup-append-half"          the process is killed there (SIGKILL, as a power cut)
//   "backup-append-half:stop"     the process stops itself (SIGSTOP) until continued
//   "backup-append-half:ENOSPC"   the step fails with that error (ENOSPC, EACCES, EIO, EROFS)
// In-process tests set a hook instead, which runs at every step.

#include <QString>
#include <functional>

namespace lanyi {

// Returns 0, or the errno the step is to fail with.
int faultPoint(const char* step);

// The hook sees every step by name and may throw, or do work of its own
// (another process's part in a race) before the step goes on.
using FaultHook = std::function<void(const QString& step)>;
void setFaultHook(FaultHook hook);

}  // namespace lanyi
