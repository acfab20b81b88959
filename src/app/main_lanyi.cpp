#include <QApplication>
#include <cstdio>
#include <cstring>

#include "app/gui_appsetup.h"
#include "app/gui_startup.h"
#include "app/version.h"

int main(int argc, char** argv) {
    // Answered before the application object exists, so it works without a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("lanyi %s\n", lanyi::kVersion);
            return 0;
        }
    }
    lanyi::LanyiApplication app(argc, argv);
    lanyi::setupApplication(app);
    return lanyi::runProgram(app);
}
