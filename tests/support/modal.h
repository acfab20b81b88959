#pragma once
// Driving modal dialogs from a test: f runs on the next modal dialog that
// opens, inside the dialog's own event loop. A handler still waiting when
// its test ends is dropped then, so it can never act on a later test's dialog.

#include <QDialog>
#include <functional>

namespace lanyi::test {

void whenModal(std::function<void(QDialog*)> f, QWidget* notThis = nullptr);
// Drops every handler still waiting (called after each test by the test main).
void cancelPendingModalHandlers();

}  // namespace lanyi::test
