#pragma once
// The date boxes' calendar from the keyboard: F4 and Alt+Down open the
// calendar of a date box that has one, as they open a combo box's list,
// instead of stepping the section under the cursor (the year, usually).

#include <QObject>

class QApplication;

namespace lanyi {

class DatePopupKeys : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// For every date box of the application.
void installDatePopupKeys(QApplication& app);

}  // namespace lanyi
