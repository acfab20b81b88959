#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "admin/frmlistbfhf.h"
#include "app/login.h"
#include "support/scriptedmessages.h"
#include "support/testdb.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {
void shot(QWidget* w, const QString& name) {
    const QString dir = qEnvironmentVariable("LANYI_SHOTS");
    if (!dir.isEmpty()) w->grab().save(dir + "/" + name + ".png");
}
}  // namespace

class BackupWindows : public ::testing::TestWithParam<Dialect> {
protected:
    void SetUp() override {
        LANYI_REQUIRE_ENGINE(GetParam());
        server = std::make_unique<TestServer>(GetParam());
        server->newAccountDatabase("books", &database);
        catalog = server->admin().openCatalog();
        server->admin().ensureCatalog(*catalog);
        service = std::make_unique<BackupService>(server->admin(), *catalog);
        setTerminateHandler([this] { ++terminated; });
    }
    void TearDown() override { setTerminateHandler({}); }
    QString company() {
        return server->admin().openDatabase(database)->scalar("SELECT 公司名称 FROM 企业信息表").toString();
    }
    void setCompany(const QString& n) {
        server->admin().openDatabase(database)->exec("UPDATE 企业信息表 SET 公司名称 = ?", {n});
    }

    QTemporaryDir dir;
    std::unique_ptr<TestServer> server;
    QString database;
    std::unique_ptr<Database> catalog;
    std::unique_ptr<BackupService> service;
    ScriptedMessages msgs;
    int terminated = 0;
};

TEST_P(BackupWindows, TwoBackupsIntoOneFileFromTheDialog) {
    TfrmEditBF d(*service, database, std::nullopt);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_TRUE(d.edtName->text().endsWith("[备份]"));
    QTest::mouseClick(d.Button1, Qt::LeftButton);
    EXPECT_EQ(msgs.infos, QStringList{"请输入备份路径"});
    EXPECT_TRUE(d.edtNumber->hasFocus());

    QTest::keyClicks(d.edtNumber, dir.filePath("bak"));
    QTest::keyClick(d.edtNumber, Qt::Key_Return);
    EXPECT_TRUE(d.edtName->hasFocus());
    QTest::keyClick(d.edtName, Qt::Key_Return);
    EXPECT_TRUE(d.edtPWD->hasFocus());
    QTest::keyClicks(d.edtPWD, "pw");
    shot(&d, "backup-dialog");
    msgs.answers << true << false;  // continue with a second backup, then stop
    QTest::mouseClick(d.Button1, Qt::LeftButton);
    EXPECT_EQ(d.edtNumber->text(), dir.filePath("bak.QZB"));
    EXPECT_TRUE(d.isVisible());
    setCompany("乙");
    QTest::mouseClick(d.Button1, Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(msgs.questions, (QStringList{"保存成功是否继续新增！", "保存成功是否继续新增！"}));
    EXPECT_EQ(d.saved, 2);
    EXPECT_EQ(readBackupEntries(dir.filePath("bak.QZB")).size(), 2);
    const QList<BackupRecord> rows = service->list(database);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0].hasPassword);

    // A path the backup cannot be written to: nothing is recorded.
    TfrmEditBF bad(*service, database, std::nullopt);
    bad.edtNumber->setText(dir.filePath("no/such/dir/x"));
    QTest::mouseClick(bad.Button1, Qt::LeftButton);
    EXPECT_EQ(msgs.infos.last(), "备份出现错误!");
    EXPECT_EQ(service->list(database).size(), 2);
}

TEST_P(BackupWindows, RestoreNeedsThePasswordAndEndsTheProgram) {
    const BackupRecord r = service->backup(database, dir.filePath("a"), "甲的备份", "pw");
    setCompany("乙");
    TfrmEditHF d(*service, server->admin(), r);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    shot(&d, "restore-dialog");
    EXPECT_FALSE(d.Button1->isEnabled());
    EXPECT_EQ(d.Edit2->text(), r.path);
    EXPECT_TRUE(d.Edit1->isReadOnly());
    d.edtPWD->setFocus();
    QTest::keyClicks(d.edtPWD, "pw");
    EXPECT_TRUE(d.Button1->isEnabled());
    // Changed after the right one: stays enabled, but the button checks again.
    QTest::keyClick(d.edtPWD, Qt::Key_Backspace);
    EXPECT_TRUE(d.Button1->isEnabled());
    QTest::mouseClick(d.Button1, Qt::LeftButton);
    EXPECT_EQ(msgs.infos, QStringList{"还原密码不正确！"});
    EXPECT_EQ(d.edtPWD->selectedText(), "p");
    EXPECT_EQ(company(), "乙");
    EXPECT_EQ(terminated, 0);

    QTest::keyClicks(d.edtPWD, "pw");
    QTest::mouseClick(d.Button1, Qt::LeftButton);
    EXPECT_EQ(msgs.infos.last(), "数据恢复完成,请重新启动系统！");
    EXPECT_EQ(company(), "岚驿公司");
    EXPECT_EQ(terminated, 1);
}

TEST_P(BackupWindows, TheListShowsKindDeletesAndNeverShowsThePassword) {
    const BackupRecord a = service->backup(database, dir.filePath("one"), "一", "pw");
    const BackupRecord b = service->backup(database, dir.filePath("two"), "二", "");
    TfrmListBFHF list(database, server->admin(), *catalog, 2);
    list.setKind(1);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    shot(&list, "backup-list");
    EXPECT_FALSE(list.btnAddNew->isVisible());
    EXPECT_TRUE(list.btnEdit->isVisible());
    ASSERT_EQ(list.dbgrd1->rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(list.dbgrd1->item(row, 0)->text(), QString::number(row + 1));
        EXPECT_EQ(list.dbgrd1->item(row, 5)->text(), "******");
    }
    list.setKind(0);
    EXPECT_TRUE(list.btnAddNew->isVisible());
    EXPECT_FALSE(list.btnEdit->isVisible());

    // A row whose file is gone stays, silently.
    QFile::remove(b.path);
    list.dbgrd1->selectRow(1);
    msgs.answers << true;
    QTest::mouseClick(list.btnDelete, Qt::LeftButton);
    EXPECT_EQ(msgs.questions, QStringList{"确定要删除吗"});
    EXPECT_EQ(list.dbgrd1->rowCount(), 2);
    EXPECT_TRUE(msgs.infos.isEmpty());

    list.dbgrd1->selectRow(0);
    msgs.answers << true;
    QTest::mouseClick(list.btnDelete, Qt::LeftButton);
    ASSERT_EQ(list.dbgrd1->rowCount(), 1);
    EXPECT_EQ(list.dbgrd1->item(0, 3)->text(), "二");
    EXPECT_FALSE(QFile::exists(a.path));
}

LANYI_INSTANTIATE_ENGINES(BackupWindows);
