#include <QApplication>

#include "app/gui_appsetup.h"
#include "app/gui_startup.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    lanyi::setupApplication(app);
    return lanyi::runProgram(app);
}
