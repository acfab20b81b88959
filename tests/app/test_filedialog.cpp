// Qt's own file dialog speaks Chinese: Qt's translations for its labels and
// buttons, our words for the columns Qt leaves in English.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "app/gui_filedialogs.h"

using namespace lanyi;

namespace {

// The cast takes the running core application for a QApplication, which installChineseFileDialogs
// is handed by reference.
QApplication& app() {
    return *static_cast<QApplication*>(QCoreApplication::instance());
}

// Words of English a clerk would see (file patterns such as "*.xlsx" aside).
const QRegularExpression kEnglish(
    QStringLiteral("\\b(?!xlsx|csv|txt|htm|html|rtf|QZB|KB|MB)[A-Za-z]{3,}\\b"));
// Matches English month abbreviations and AM/PM anywhere in a cell. An English date format would
// leave these in the date column even when the headings are Chinese.
const QRegularExpression kMonth(QStringLiteral("Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec|AM|PM"));

// Fails at once, naming the package to install, when Qt's Chinese translations cannot be loaded,
// since every later check would fail for that reason alone.
TEST(FileDialog, ShowsItsColumnsLabelsAndButtonsInChinese) {
    ASSERT_TRUE(installQtChineseTranslations()) << "Qt's Chinese texts (qt6-translations-l10n) are missing";
    installChineseFileDialogs(app());
    QTemporaryDir dir;
    QFile f(dir.filePath("库存.csv"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(2000, 'x'));
    f.flush();  // else closing writes and stamps the file again
    const QDateTime june(QDate(2026, 6, 18), QTime(9, 5));
    // A fixed modification time gives the date column a known text to compare with below.
    ASSERT_TRUE(f.setFileTime(june, QFileDevice::FileModificationTime));
    f.close();
    QFile small(dir.filePath("a.txt"));
    ASSERT_TRUE(small.open(QIODevice::WriteOnly));
    small.write("12345");
    small.close();

    QFileDialog d(nullptr, QStringLiteral("另存为"), dir.path(), QStringLiteral("文本文件 (*.csv *.txt)"));
    // Without this the platform's own dialog may open, and Qt's widget tree, with its "treeView",
    // would not exist to inspect.
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setViewMode(QFileDialog::Detail);
    d.resize(800, 500);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    auto* tree = d.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_TRUE(tree);
    // The dialog's model fills in the background, so the rows are polled for up to 5000 ms until
    // both files are listed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree->model()->rowCount(tree->rootIndex()) == 2; }, 5000));
    QStringList headings;
    // Only the first four columns are read: name, size, type and date.
    for (int c = 0; c < 4; ++c) headings << tree->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headings, (QStringList{"名称", "大小", "类型", "修改日期"}));
    QHash<QString, QStringList> rows;
    for (int r = 0; r < 2; ++r) {
        QStringList cells;
        for (int c = 0; c < 4; ++c) cells << tree->model()->index(r, c, tree->rootIndex()).data().toString();
        // Rows are keyed by file name, so the checks do not depend on the order the model sorts
        // them in.
        rows.insert(cells.first(), cells);
    }
    // The 2000-byte file must read "2.0 KB", the 5-byte one "5 字节", and the date must be the stamp
    // set above in yyyy-MM-dd HH:mm.
    EXPECT_EQ(rows.value("库存.csv"), (QStringList{"库存.csv", "2.0 KB", "CSV 文件", "2026-06-18 09:05"}));
    EXPECT_EQ(rows.value("a.txt").value(1), "5 字节");
    // Read whole, not cut to "2026-0…".
    const QFontMetrics fm(tree->font());
    // The date column must be at least as wide as the full date drawn in the tree's font.
    EXPECT_GE(tree->header()->sectionSize(3), fm.horizontalAdvance("2026-06-18 09:05"));
    for (const QStringList& cells : rows) {
        for (const QString& cell : cells) EXPECT_FALSE(cell.contains(kMonth)) << qPrintable(cell);
    }
    // Qt's translations: "查看：", "文件名称：", "保存", "取消" …
    for (QLabel* l : d.findChildren<QLabel*>()) {
        // Only visible labels count, since hidden widgets a clerk never sees may keep English
        // text.
        if (l->isVisible()) {
            EXPECT_FALSE(l->text().contains(kEnglish)) << qPrintable(l->text());
        }
    }
    for (QAbstractButton* b : d.findChildren<QAbstractButton*>()) {
        if (b->isVisible()) {
            EXPECT_FALSE(b->text().contains(kEnglish)) << qPrintable(b->text());
        }
    }
    // Setting LANYI_SHOTS to a folder saves a picture of the dialog there.
    if (!qEnvironmentVariableIsEmpty("LANYI_SHOTS"))
        d.grab().save(qEnvironmentVariable("LANYI_SHOTS") + "/filedialog.png");
}

TEST(FileDialog, TheStaticDialogsGetTheChineseColumnsToo) {
    installQtChineseTranslations();
    installChineseFileDialogs(app());
    QTemporaryDir dir;
    bool chinese = false;
    // A zero-delay timer fires once the static call's modal loop is running, so the dialog it made
    // can be found as the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        // The proxy model being ChineseFileColumns shows that the Chinese columns reach dialogs
        // built inside QFileDialog's static functions too.
        chinese = qobject_cast<ChineseFileColumns*>(d->proxyModel()) != nullptr;
        // Rejecting ends getSaveFileName, which then returns an empty path.
        d->reject();
    });
    const QString path =
        QFileDialog::getSaveFileName(nullptr, QStringLiteral("另存为"), dir.filePath("x.csv"), QString(),
                                     nullptr, QFileDialog::DontUseNativeDialog);
    EXPECT_TRUE(path.isEmpty());
    EXPECT_TRUE(chinese);
}

}  // namespace
