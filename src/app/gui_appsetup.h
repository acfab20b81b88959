#pragma once

#include <QApplication>

namespace lanyi {

// Names, Simplified Chinese fonts and the message boxes for the whole program.
void setupApplication(QApplication& app);

}  // namespace lanyi
