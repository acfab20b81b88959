#include "app/gui_appsetup.h"

#include <QFont>
#include <QIcon>
#include <QLocale>

#include "app/gui_filedialogs.h"
#include "app/gui_messages.h"
#include "app/version.h"
#include "data/database.h"
#include "data/messages.h"
#include "data/refusal.h"
#include "framework/gui_datepopup.h"

namespace lanyi {

void setupApplication(QApplication& app) {
    QApplication::setOrganizationName(QStringLiteral("lanyi"));
    QApplication::setApplicationName(QStringLiteral("lanyi"));
    QApplication::setApplicationVersion(QString::fromLatin1(kVersion));
    // No display name: Qt would append it to every window title ("提示 — …").
    // Ties the windows to the menu entry lanyi.desktop (its icon in the task bar).
    QGuiApplication::setDesktopFileName(QStringLiteral("lanyi"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/lanyi.svg")));
    // The program speaks Chinese whatever the locale: Qt's own dialogs and
    // context menus too (file dialogs, print dialogs, copy and paste).
    installQtChineseTranslations();
    installChineseFileDialogs(app);
    useChineseLocale();
    installDatePopupKeys(app);
    // With only Noto CJK and LANG=C Qt would pick Japanese glyph shapes; name the SC families.
    QFont f;
    f.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                   QStringLiteral("WenQuanYi Zen Hei")});
    f.setPointSize(10);
    app.setFont(f);
    static BoxMessages boxes;
    setMessages(&boxes);
}

void useChineseLocale() {
    // A Debian server install runs under C.UTF-8: without this the calendar
    // shows "December" and Mon…Sun. Figures are formatted by our own code
    // with the C locale; no group separator creeps into a spin box either.
    QLocale zh(QLocale::Chinese, QLocale::China);
    zh.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(zh);
}

bool LanyiApplication::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    deliverGuarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

void deliverGuarded(const std::function<void()>& deliver) {
    try {
        deliver();
    } catch (const Refusal& r) {
        ShowInfo(r.message());
    } catch (const DbError& e) {
        // A fault (server gone, books busy) says itself what happened.
        ShowInfo(e.fault() == DbFault::None ? QStringLiteral("操作出现错误：") + e.message() : e.message());
    } catch (const std::exception& e) {
        ShowInfo(QStringLiteral("操作出现错误：") + QString::fromUtf8(e.what()));
    }
}

}  // namespace lanyi
