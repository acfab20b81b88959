#pragma once
// Reaching a window's controls from a test by their object names, as a user
// reaches them by their place: the window keeps its widgets to itself. A
// control that is missing (or of another kind) fails the test with its name.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QObject>
#include <QString>
#include <stdexcept>

#include "framework/gui_lookupbox.h"

namespace lanyi::test {

inline const QObject* objectOf(const QObject& o) {
    return &o;
}
inline const QObject* objectOf(const QObject* o) {
    return o;
}
// Smart and guarded pointers to a window.
template <class P>
auto objectOf(const P& p) -> decltype(objectOf(&*p)) {
    return &*p;
}

// The child of window named name, of kind T; fails the test when there is none.
template <class T, class W>
T* child(const W& window, const QString& name) {
    const QObject* w = objectOf(window);
    if (w == nullptr) {
        ADD_FAILURE() << "no window to look for \"" << name.toStdString() << "\" in";
        throw std::runtime_error("no window");
    }
    auto* found = w->findChild<T*>(name);
    if (found == nullptr) {
        const std::string what = "no " + std::string(T::staticMetaObject.className()) + " named \"" +
                                 name.toStdString() + "\" in " + w->objectName().toStdString();
        ADD_FAILURE() << what;
        throw std::runtime_error(what);
    }
    return found;
}

// The look-up box whose line edit is named editName.
template <class W>
TLookupBox* lookupBox(const W& window, const QString& editName) {
    auto* box = qobject_cast<TLookupBox*>(child<QLineEdit>(window, editName)->parentWidget());
    if (box == nullptr) {
        const std::string what = "\"" + editName.toStdString() + "\" is not the box of a look-up";
        ADD_FAILURE() << what;
        throw std::runtime_error(what);
    }
    return box;
}

}  // namespace lanyi::test
