/*
 * Makes Qt's file dialogs speak Chinese. Qt's zh_CN translations are loaded once, and an
 * application-wide event filter gives each QFileDialog a ChineseFileColumns proxy when it is first
 * shown. That proxy rewrites headings, sizes, types and dates over the QFileSystemModel. Both
 * installers keep static state, so later calls add nothing.
 */
#include "app/gui_filedialogs.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QTreeView>

namespace lanyi {

// The translator is static so it lives as long as the program. A failed load is tried again on the
// next call; after a success, calls return true at once.
bool installQtChineseTranslations() {
    static QTranslator qtTexts;
    static bool loaded = false;
    if (loaded) return true;
    loaded = qtTexts.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (loaded) QCoreApplication::installTranslator(&qtTexts);
    return loaded;
}

// Below 1024 bytes the exact count is shown. Above that, the value is divided by 1024 until it is
// below 1024 or reaches TB, with one decimal under 10. Examples: 1536 gives "1.5 KB"; 5,000,000
// gives 4.77 MB, shown as "4.8 MB"; 20 MiB gives "20 MB". The C locale keeps the decimal point a
// dot.
QString ChineseFileColumns::sizeText(qint64 bytes) {
    if (bytes < 1024) return QStringLiteral("%1 字节").arg(bytes);
    static const char* const units[] = {"KB", "MB", "GB", "TB"};
    double v = double(bytes);
    int u = -1;
    // The cap u < 3 keeps the index inside units, so huge sizes stay in TB.
    while (v >= 1024 && u < 3) {
        v /= 1024;
        ++u;
    }
    return QStringLiteral("%1 %2").arg(QLocale::c().toString(v, 'f', v < 10 ? 1 : 0),
                                       QLatin1String(units[u]));
}

QVariant ChineseFileColumns::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        switch (section) {
            case 0:
                return QStringLiteral("名称");
            case 1:
                return QStringLiteral("大小");
            case 2:
                return QStringLiteral("类型");
            case 3:
                return QStringLiteral("修改日期");
            default:
                break;
        }
    }
    return QIdentityProxyModel::headerData(section, orientation, role);
}

// The name column and every role other than display pass through unchanged. The other columns are
// rebuilt from QFileInfo, but only when the source really is a QFileSystemModel.
QVariant ChineseFileColumns::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || index.column() == 0) return QIdentityProxyModel::data(index, role);
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (!files) return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    const QFileInfo info = files->fileInfo(source);
    switch (index.column()) {
        case 1:
            return info.isDir() ? QString() : sizeText(info.size());
        case 2:
            if (info.isDir()) return QStringLiteral("文件夹");
            return info.suffix().isEmpty() ? QStringLiteral("文件")
                                           : QStringLiteral("%1 文件").arg(info.suffix().toUpper());
        case 3:
            return info.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        default:
            return QIdentityProxyModel::data(index, role);
    }
}

namespace {

// Gives a file dialog the Chinese columns before it is first shown.
class FileDialogWatcher : public QObject {
public:
    using QObject::QObject;
    // Acts only on Show events. A dialog that already has a proxy keeps it, so showing the same
    // dialog again never stacks proxies. Each proxy is owned by its dialog.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show) {
            if (auto* d = qobject_cast<QFileDialog*>(o); d && !d->proxyModel()) {
                d->setProxyModel(new ChineseFileColumns(d));
                // The date and the size whole.
                if (auto* tree = d->findChild<QTreeView*>(QStringLiteral("treeView"))) {
                    const QFontMetrics fm(tree->font());
                    // Widens the size and date sections to fit sample texts plus a margin.
                    tree->header()->resizeSection(1, fm.horizontalAdvance(QStringLiteral("1023 字节")) + 20);
                    tree->header()->resizeSection(
                        3, fm.horizontalAdvance(QStringLiteral("2026-06-18 09:05")) + 24);
                }
            }
        }
        return QObject::eventFilter(o, e);
    }
};

}  // namespace

// One watcher, parented to the application; later calls return early.
void installChineseFileDialogs(QApplication& app) {
    static FileDialogWatcher* watcher = nullptr;
    if (watcher) return;
    watcher = new FileDialogWatcher(&app);
    app.installEventFilter(watcher);
}

}  // namespace lanyi
