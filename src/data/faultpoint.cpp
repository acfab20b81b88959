/*
 * Lets a test interrupt a named step. The hook sees every step first; then LANYI_FAULT_AT selects
 * one step and kills it, stops it, or fails it with an errno.
 */
#include "data/faultpoint.h"

#include <QByteArray>
#include <cerrno>
#include <csignal>

namespace lanyi {

namespace {

FaultHook& hook() {
    static FaultHook h;
    return h;
}

// An unknown action name gives 0, so the step goes on as if it were not selected.
int errnoNamed(const QByteArray& name) {
    if (name == "ENOSPC") return ENOSPC;
    if (name == "EACCES") return EACCES;
    if (name == "EROFS") return EROFS;
    if (name == "EIO") return EIO;
    return 0;
}

}  // namespace

void setFaultHook(FaultHook h) {
    hook() = std::move(h);
}

int faultPoint(const char* step) {
    if (hook()) hook()(QString::fromLatin1(step));
    const QByteArray wanted = qgetenv("LANYI_FAULT_AT");
    if (wanted.isEmpty()) return 0;
    const qsizetype colon = wanted.indexOf(':');
    // Without a colon the whole value is the step name, which must match exactly.
    if ((colon < 0 ? wanted : wanted.left(colon)) != step) return 0;
    const QByteArray action = colon < 0 ? QByteArray() : wanted.mid(colon + 1);
    if (action.isEmpty()) {
        ::raise(SIGKILL);
    } else if (action == "stop") {
        ::raise(SIGSTOP);
        return 0;
    }
    return errnoNamed(action);
}

}  // namespace lanyi
