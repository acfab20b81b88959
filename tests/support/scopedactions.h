#pragma once
// Action registrations made during a test go when the test ends, so the
// cases of one test program can run in one process.

#include <QHash>

#include "framework/gui_host.h"

namespace lanyi::test {

class ScopedActions {
public:
    ScopedActions() {
        for (const QString& n : registeredActionNames()) m_before.insert(n, *actionRegistration(n));
    }
    ~ScopedActions() {
        for (const QString& n : registeredActionNames()) unregisterAction(n);
        for (auto it = m_before.cbegin(); it != m_before.cend(); ++it) registerAction(it.key(), it.value());
    }
    ScopedActions(const ScopedActions&) = delete;
    ScopedActions& operator=(const ScopedActions&) = delete;

private:
    QHash<QString, ActionRegistration> m_before;
};

}  // namespace lanyi::test
