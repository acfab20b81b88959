#include "app/gui_appsetup.h"

#include <QFont>

#include "app/gui_messages.h"

namespace lanyi {

void setupApplication(QApplication& app) {
    QApplication::setOrganizationName(QStringLiteral("lanyi"));
    QApplication::setApplicationName(QStringLiteral("lanyi"));
    QApplication::setApplicationDisplayName(QStringLiteral("岚驿进销存管理系统2009"));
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
