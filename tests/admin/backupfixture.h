#pragma once
// An account set, registered in the catalog, and the catalog's backup service
// on a server of the test's own.

#include <QTemporaryDir>

#include "admin/backupservice.h"
#include "support/testdb.h"

namespace lanyi::test {

class BackupFixture : public ::testing::TestWithParam<Dialect> {
protected:
    void SetUp() override {
        LANYI_REQUIRE_ENGINE(GetParam());
        server = std::make_unique<TestServer>(GetParam());
        catalog = server->admin().openCheckedCatalog();
        database = newSet("books", "01");
        service = std::make_unique<BackupService>(server->admin(), *catalog);
    }
    // A complete account set, listed in the catalog.
    QString newSet(const QString& stem, const QString& code) {
        QString name;
        server->newAccountDatabase(stem, &name);
        catalog->exec(
            "INSERT INTO 岚驿帐套表 (帐套编号, 帐套名称, 数据库名称, 帐套类型, 默认帐套) VALUES (?, ?, ?, ?, "
            "0)",
            {code, stem, name, "进销存"});
        return name;
    }
    // Every check opens a connection of its own: a restore may replace the database.
    void setCompany(const QString& name, const QString& db = {}) {
        server->admin()
            .openDatabase(db.isEmpty() ? database : db)
            ->exec("UPDATE 企业信息表 SET 公司名称 = ?", {name});
    }
    QString company(const QString& db = {}) {
        return server->admin()
            .openDatabase(db.isEmpty() ? database : db)
            ->scalar("SELECT 公司名称 FROM 企业信息表")
            .toString();
    }

    QTemporaryDir dir;
    std::unique_ptr<TestServer> server;
    QString database;
    std::unique_ptr<Database> catalog;
    std::unique_ptr<BackupService> service;
};

}  // namespace lanyi::test
