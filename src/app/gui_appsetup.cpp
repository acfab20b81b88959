#include "app/gui_appsetup.h"

#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

#include "app/gui_messages.h"
#include "app/version.h"

namespace lanyi {

void setupApplication(QApplication& app) {
    QApplication::setOrganizationName(QStringLiteral("lanyi"));
    QApplication::setApplicationName(QStringLiteral("lanyi"));
    QApplication::setApplicationVersion(QString::fromLatin1(kVersion));
    QApplication::setApplicationDisplayName(QStringLiteral("岚驿进销存管理系统2009"));
    // Ties the windows to the menu entry lanyi.desktop (its icon in the task bar).
    QGuiApplication::setDesktopFileName(QStringLiteral("lanyi"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/lanyi.svg")));
    // The program speaks Chinese whatever the locale: Qt's own dialogs and
    // context menus too (file dialogs, print dialogs, copy and paste).
    static QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&qtTexts);
    }
    // With only Noto CJK and LANG=C Qt would pick Japanese glyph shapes; name the SC families.
    QFont f;
    f.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                   QStringLiteral("WenQuanYi Zen Hei")});
    f.setPointSize(10);
    app.setFont(f);
    static BoxMessages boxes;
    setMessages(&boxes);
}

}  // namespace lanyi
