/*
 * Checks that source files include only downwards through a fixed order of the folders under src.
 * levels() holds that order, levelOf turns a folder name into its index, and the test walks every
 * .h and .cpp file below src, takes the first path segment of each quoted include and records it
 * unless it is the file's own folder or sits at a greater index. A file in a folder the list does
 * not name is recorded as well, and all records are reported together at the end.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

// The folders of src/ from the top down. A folder includes only itself and
// folders below it; the subsystems on one level stay out of each other.
namespace {

const QList<QStringList>& levels() {
    // The index in this list is the level, 0 at the top. Folders sharing one inner list share a
    // level, so one of them including another counts as wrong because the check is level <= own:
    // trade including finance gives 2 <= 2.
    static const QList<QStringList> l = {
        {"app"},       {"mainwindow"}, {"inventory", "trade", "finance", "period", "reports", "admin"},
        {"documents"}, {"masterdata"}, {"ledger"},
        {"printing"},  {"framework"},  {"data"},
    };
    return l;
}

int levelOf(const QString& folder) {
    for (int i = 0; i < levels().size(); ++i) {
        if (levels()[i].contains(folder)) return i;
    }
    // An include of an unnamed folder also gets -1, which is never above a file's own level, so it
    // is always reported.
    return -1;
}

QString sourceRoot() {
    return QDir(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../src")).absolutePath();
}

}  // namespace

TEST(Layers, EveryIncludeRunsDownwards) {
    const QDir root(sourceRoot());
    ASSERT_TRUE(root.exists()) << root.path().toStdString();
    // Captures only the first segment of a quoted include made of lowercase letters and
    // underscores followed by a slash; angle-bracket includes and includes without a folder do not
    // match.
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s+\"([a-z_]+)/[^\"]+\""),
                                            QRegularExpression::MultilineOption);
    QStringList wrong;
    int files = 0;
    QDirIterator it(root.path(), {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // A file lying directly in src yields its own file name here, which levelOf does not know,
        // so it is reported.
        const QString folder = root.relativeFilePath(path).section('/', 0, 0);
        const int own = levelOf(folder);
        if (own < 0) {
            wrong << root.relativeFilePath(path) + ": a folder the layers do not name";
            continue;
        }
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        ++files;
        auto m = include.globalMatch(QString::fromUtf8(f.readAll()));
        while (m.hasNext()) {
            const QString target = m.next().captured(1);
            if (target == folder) continue;
            const int level = levelOf(target);
            // A file in ledger (5) may include framework (7), but including documents (3) is
            // recorded.
            if (level <= own) wrong << root.relativeFilePath(path) + " includes " + target;
        }
    }
    // Guards against the walk finding almost nothing and the empty list passing with no real check
    // done.
    EXPECT_GT(files, 50);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join('\n').toStdString();
}
