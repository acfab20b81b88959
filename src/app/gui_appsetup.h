#pragma once

#include <QApplication>
#include <functional>

namespace lanyi {

// Names, Simplified Chinese fonts and the message boxes for the whole program.
void setupApplication(QApplication& app);

// Chinese (China) as every widget's locale whatever the system's: calendars,
// spin boxes, Qt's own dialogs.
void useChineseLocale();

// The program's application object: whatever a window's handler throws is
// shown as a message instead of ending the program (an exception must never
// travel through the event loop).
class LanyiApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};

// Runs one delivery; a refusal, database error or other exception is shown.
void deliverGuarded(const std::function<void()>& deliver);

}  // namespace lanyi
