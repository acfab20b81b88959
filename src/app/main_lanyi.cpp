/*
 * Reads the command line in two passes, then starts the program. The first pass looks at every
 * argument for --version or a help option and answers it before the application object exists, so
 * neither needs a display. The second pass lets Qt's own options through and stops with exit code
 * 2 and the usage text on any other option. Only then are LanyiApplication, setupApplication and
 * runProgram called, in that order.
 */
#include <QApplication>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "app/gui_appsetup.h"
#include "app/gui_startup.h"
#include "app/version.h"

namespace {

const char kUsage[] =
    "用法：lanyi [选项]\n"
    "岚驿进销存：进货、销售和库存管理的桌面程序。\n"
    "\n"
    "选项：\n"
    "  -h, --help     显示本说明并退出\n"
    "  --version      显示版本号并退出\n"
    "\n"
    "Qt 的通用选项（-platform、-style、-display 等）照常有效。\n"
    "命令行工具见 lanyi-cli --help 和 man lanyi-cli。\n";

// Qt's own options, which QApplication takes out of argv: the ones that take
// a value, then the flags.
constexpr std::string_view kQtWithValue[] = {"platform",
                                             "platformpluginpath",
                                             "platformtheme",
                                             "plugin",
                                             "qwindowgeometry",
                                             "qwindowicon",
                                             "qwindowtitle",
                                             "style",
                                             "stylesheet",
                                             "session",
                                             "display",
                                             "geometry",
                                             "qmljsdebugger",
                                             "title",
                                             "name",
                                             "visual",
                                             "ncols",
                                             "cmap",
                                             "font",
                                             "fn",
                                             "bg",
                                             "background",
                                             "fg",
                                             "foreground",
                                             "btn",
                                             "button",
                                             "im",
                                             "inputstyle"};
constexpr std::string_view kQtFlags[] = {"reverse", "widgetcount", "nograb",     "dograb",
                                         "sync",    "qdebug",      "testability"};

// A linear search: the lists are short and are checked once per argument.
template <std::size_t N>
bool listed(const std::string_view (&names)[N], std::string_view name) {
    for (std::string_view n : names) {
        if (n == name) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // Answered before the application object exists, so that they work
    // without a display.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // The first pass runs to the end before any option is rejected, so "--bogus --version"
        // still prints the version and returns 0.
        if (arg == "--version") {
            std::printf("lanyi %s\n", lanyi::kVersion);
            return 0;
        }
        if (arg == "--help" || arg == "-h" || arg == "-help" || arg == "-?") {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Plain arguments such as "file", and a lone "-", are passed over without complaint.
        if (arg.size() < 2 || arg[0] != '-') continue;
        // rfind with position 1 finds the last '-' at index 0 or 1, so one or two dashes go. For
        // "--style=fusion" it finds 1, giving "style=fusion" and then "style". For "-platform" it
        // finds 0, giving "platform".
        std::string_view name = arg.substr(arg.rfind('-', 1) + 1);
        if (const auto eq = name.find('='); eq != std::string_view::npos) name = name.substr(0, eq);
        if (listed(kQtWithValue, name)) {
            // Without '=' the value is the next element, so "-style fusion" skips "fusion". If the
            // option comes last, i passes argc and the loop ends.
            if (arg.find('=') == std::string_view::npos) ++i;  // its value
            continue;
        }
        if (listed(kQtFlags, name)) continue;
        // argv[i] is printed whole, with its dashes and any "=value", and the program ends before
        // any window opens.
        std::fprintf(stderr, "lanyi：未知的选项“%s”\n\n%s", argv[i], kUsage);
        return 2;
    }
    lanyi::LanyiApplication app(argc, argv);
    lanyi::setupApplication(app);
    return lanyi::runProgram(app);
}
