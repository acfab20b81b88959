#pragma once
// An account set and the catalog's backup service on a server of the test's own.

#include <QTemporaryDir>

#include "admin/backupservice.h"
#include "support/testdb.h"

namespace lanyi::test {

class BackupFixture : public ::testing::TestWithParam<Dialect> {
protected:
    void SetUp() override {
        LANYI_REQUIRE_ENGINE(GetParam());
        server = std::make_unique<TestServer>(GetParam());
        server->newAccountDatabase("books", &database);
        catalog = server->admin().openCheckedCatalog();
        service = std::make_unique<BackupService>(server->admin(), *catalog);
    }
    // Every check opens a connection of its own: a restore may replace the database.
    void setCompany(const QString& name) {
        server->admin().openDatabase(database)->exec("UPDATE 企业信息表 SET 公司名称 = ?", {name});
    }
    QString company() {
        return server->admin().openDatabase(database)->scalar("SELECT 公司名称 FROM 企业信息表").toString();
    }

    QTemporaryDir dir;
    std::unique_ptr<TestServer> server;
    QString database;
    std::unique_ptr<Database> catalog;
    std::unique_ptr<BackupService> service;
};

}  // namespace lanyi::test
