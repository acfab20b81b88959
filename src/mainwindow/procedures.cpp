/*
 * Keeps one process-wide map from action name to procedure; registering replaces an earlier entry,
 * and registering an empty function removes it.
 */
#include "mainwindow/procedures.h"

#include <QHash>

namespace lanyi {

namespace {
QHash<QString, Procedure>& registry() {
    static QHash<QString, Procedure> r;
    return r;
}
}  // namespace

void registerProcedure(const QString& actionName, Procedure procedure) {
    if (procedure) {
        registry().insert(actionName, std::move(procedure));
    } else {
        registry().remove(actionName);
    }
}

// An unknown name yields an empty Procedure.
Procedure procedure(const QString& actionName) { return registry().value(actionName); }

}  // namespace lanyi
