#pragma once
// Qt's own file dialog in Chinese: Qt's Chinese translations, and where Qt
// has no Chinese (the size in "bytes", the "Date Modified" heading, dates
// with English month names, "txt File") our own words, put into every file
// dialog the program opens, the static QFileDialog functions included.

#include <QIdentityProxyModel>

class QApplication;

namespace lanyi {

// Loads Qt's Chinese texts (qtbase_zh_CN from the qt6-translations-l10n
// package, in Qt's translations folder). False when they are missing.
bool installQtChineseTranslations();

// Every QFileDialog shown from now on gets the Chinese columns below.
void installChineseFileDialogs(QApplication& app);

// The file system model as the dialog's views show it: headings 名称, 大小,
// 类型, 修改日期; sizes "512 字节", "1.5 KB"; dates "2026-06-18 09:05";
// types "文件夹", "TXT 文件".
class ChineseFileColumns : public QIdentityProxyModel {
    Q_OBJECT
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    static QString sizeText(qint64 bytes);
};

}  // namespace lanyi
