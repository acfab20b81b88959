#pragma once
// Schema versions. Every account set and the catalog record the version of
// the schema they were made or last upgraded with (数据库版本). A database made
// by an older release is brought up to this program's version step by step,
// one transaction per step; one made by a newer release is refused.
//
// Every later change of resources/schema/account.sql or catalog.sql adds a
// step here, so that upgrading an older database gives what a fresh one has
// (a test compares the two).

#include <QString>
#include <QStringList>
#include <functional>

namespace lanyi {

class Database;

enum class SchemaKind { Account, Catalog };

struct UpgradeStep {
    int version = 0;      // the version the step leaves behind
    QString description;  // what it does, in the user's words
    std::function<void(Database&)> run;
};

// The version this program makes and works with.
int currentSchemaVersion(SchemaKind kind);
const QList<UpgradeStep>& upgradeSteps(SchemaKind kind);

// The recorded version; 0 for a database made before versions were recorded.
int storedSchemaVersion(Database& db);
// Records the version (a fresh database is made at the current one).
void recordSchemaVersion(Database& db, int version);

class SchemaUpgrade {
public:
    SchemaUpgrade(Database& db, SchemaKind kind);
    int stored() const { return m_stored; }
    int target() const { return currentSchemaVersion(m_kind); }
    bool isCurrent() const { return m_stored == target(); }
    bool needsUpgrade() const { return m_stored < target(); }
    // Made by a newer release: this program must not touch it.
    bool isNewer() const { return m_stored > target(); }
    // "帐套数据库的版本(3)比本程序支持的版本(2)新，请先升级程序！"
    QString newerMessage() const;
    // The descriptions of the steps still to run, in order.
    QStringList pendingDescriptions() const;
    // Runs the pending steps, each in its own transaction; progress gets the
    // step just finished. Throws DbError (the steps done so far stay done)
    // or Refusal for a newer database.
    void run(const std::function<void(int done, int total, const QString& step)>& progress = {});

private:
    Database& m_db;
    SchemaKind m_kind;
    int m_stored = 0;
};

}  // namespace lanyi
