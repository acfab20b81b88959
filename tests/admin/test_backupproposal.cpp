// A new backup proposes its file: in the documents folder, named after the
// account set and the day, so that the clerk only confirms.

#include <QDate>
#include <QDir>
#include <QStandardPaths>
#include <QTest>

#include "admin/backupfixture.h"
#include "admin/frmlistbfhf.h"
#include "support/scriptedmessages.h"
#include "support/widgets.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

class BackupProposal : public BackupFixture {};

TEST_P(BackupProposal, ANewBackupProposesAFileNamedAfterTheSetAndTheDayInTheDocumentsFolder) {
    const QString today = QDate::currentDate().toString("yyyyMMdd");
    EXPECT_EQ(service->proposedFile(dir.path(), database, QDate(2026, 6, 15)),
              dir.filePath("books_20260615.QZB"));
    // A set the catalog does not name goes by its database; what no file name may hold becomes "_".
    EXPECT_EQ(service->proposedFile(dir.path(), "lost_set", QDate(2026, 6, 15)),
              dir.filePath("lost_set_20260615.QZB"));
    catalog->exec("UPDATE 岚驿帐套表 SET 帐套名称 = ? WHERE 数据库名称 = ?", {"岚驿 A/B", database});
    EXPECT_EQ(service->proposedFile(dir.path(), database, QDate(2026, 1, 2)),
              dir.filePath("岚驿_A_B_20260102.QZB"));

    ScriptedMessages msgs;
    TfrmEditBF d(*service, nullptr, database, std::nullopt);
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString proposed = child<QLineEdit>(d, "edtNumber")->text();
    EXPECT_EQ(QFileInfo(proposed).fileName(), "岚驿_A_B_" + today + ".QZB");
    EXPECT_EQ(QFileInfo(proposed).absolutePath(),
              QDir(docs.isEmpty() ? QDir::homePath() : docs).absolutePath());
    // A recorded backup shows its own path, not a proposal.
    const BackupRecord r = service->backup(database, dir.filePath("kept"), "旧的备份", "");
    TfrmEditBF change(*service, nullptr, database, r);
    EXPECT_EQ(child<QLineEdit>(change, "edtNumber")->text(), r.path);
}

}  // namespace

LANYI_INSTANTIATE_ENGINES(BackupProposal);
