#pragma once
// A small shop in an in-memory SQLite account set, made once per process for
// the readers that work on the books (`bill import`, `pos pay`): warehouses,
// products, partners, staff, a cash and a bank account, live in 2026 period 6.
// What an input changed is undone before the next one by copying the pages
// of the set as it was made back over it (SQLite's backup), which costs only
// when an input wrote something.

#include <sqlite3.h>

#include <QSqlDriver>
#include <memory>

#include "app/accountsets.h"
#include "app/booktypes.h"
#include "data/datamodule.h"
#include "documents/documenttype.h"
#include "fuzzsupport.h"
#include "ledger/consistency.h"
#include "period/golive.h"

namespace fuzz {

class Shop {
public:
    Shop() {
        initQt();
        lanyi::registerBookTypes();
        lanyi::ConnectionParams p;
        p.dialect = lanyi::Dialect::SQLite;
        p.database = QStringLiteral(":memory:");
        auto db = std::make_unique<lanyi::Database>(p);
        lanyi::AccountSets::buildAccountDatabase(*db, QString());
        m_dm = std::make_unique<lanyi::TDM>(std::move(db));
        m_dm->session().setUser(lanyi::TUser{1, QStringLiteral("管理员"), 1});
        stock();
        if (sqlite3_open(":memory:", &m_pristine) != SQLITE_OK) broken("pristine copy");
        copy(handle(), m_pristine);
        m_changes = changes();
    }

    lanyi::Database& db() { return m_dm->db(); }
    lanyi::Session& session() { return m_dm->session(); }

    // The set as it was made, if the last input changed anything.
    void reset() {
        if (changes() == m_changes) return;
        copy(m_pristine, handle());
        m_changes = changes();
    }

    // Every invariant the ledger keeps, or the first one broken.
    void requireConsistent() {
        QList<lanyi::PostingSource> sources;
        for (const lanyi::DocumentType* t : lanyi::DocumentTypes::all()) {
            sources << lanyi::PostingSource{t->headerTable, t->detailTable, t->ioFlags,
                                            t->journalRowsPerLine};
        }
        const auto issues = lanyi::checkLedger(db(), sources);
        if (!issues.isEmpty())
            broken("the ledger check", issues.first().rule + QStringLiteral(": ") + issues.first().detail);
    }

private:
    void stock() {
        lanyi::Database& d = db();
        auto id = [&](const char* sql, const QVariantList& binds) {
            return int(d.insert(QString::fromUtf8(sql), binds));
        };
        QList<int> houses;
        for (const char* w : {"总仓", "门店", "门市库"})
            houses << id("INSERT INTO 仓库表 (仓库名称, 排序) VALUES (?, 1)", {QString::fromUtf8(w)});
        QList<int> goods;
        for (const char* g : {"A01", "A02", "K01", "1001", "1002"}) {
            goods << id(
                "INSERT INTO 货品表 (货品编号, 货品名称, 单位, 采购价, 零售价, 排序) VALUES (?, ?, '个', 2, "
                "10, 1)",
                {QString::fromUtf8(g), QStringLiteral("货品") + QString::fromUtf8(g)});
        }
        for (const char* n : {"供应商甲", "客户乙"}) {
            id("INSERT INTO 往来单位表 (单位代码, 单位名称, 供应商, 客户, 排序) VALUES (?, ?, 1, 1, 1)",
               {QString::fromUtf8(n), QString::fromUtf8(n)});
        }
        const int cash =
            id("INSERT INTO 帐户表 (帐户代码, 帐户名称, 帐户类型, 排序) VALUES (?, ?, '现金', 1)",
               {QStringLiteral("现金"), QStringLiteral("现金")});
        id("INSERT INTO 帐户表 (帐户代码, 帐户名称, 帐户类型, 排序) VALUES (?, ?, '银行', 1)",
           {QStringLiteral("工商银行"), QStringLiteral("工商银行")});
        id("INSERT INTO 员工表 (员工代码, 员工姓名, 排序) VALUES (?, ?, 1)",
           {QStringLiteral("张三"), QStringLiteral("张三")});
        id("INSERT INTO 部门表 (部门代码, 部门名称, 排序) VALUES (?, ?, 1)",
           {QStringLiteral("仓储部"), QStringLiteral("仓储部")});
        d.exec(QStringLiteral("UPDATE 参数表 SET 零售仓库ID = ?, 零售帐户ID = ?, 抹零限额 = 1"),
               {houses[2], cash});
        lanyi::GoLive g(session());
        for (int w : houses) {
            for (int p : goods) {
                const auto o = g.saveOpening(0, lanyi::OpeningEntry{w, p, 50, 2, 100});
                if (!o.ok) broken("opening stock", o.message);
            }
        }
        const auto o = g.complete(2026, 6, QDate(2026, 6, 1));
        if (!o.ok) broken("go-live", o.message);
    }

    sqlite3* handle() {
        const QVariant v = db().handle().driver()->handle();
        sqlite3* h = v.isValid() ? *static_cast<sqlite3* const*>(v.constData()) : nullptr;
        if (!h) broken("the SQLite handle");
        return h;
    }

    int changes() { return sqlite3_total_changes(handle()); }

    static void copy(sqlite3* from, sqlite3* to) {
        sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
        if (!b) broken("backup", QString::fromUtf8(sqlite3_errmsg(to)));
        const int rc = sqlite3_backup_step(b, -1);
        sqlite3_backup_finish(b);
        if (rc != SQLITE_DONE) broken("backup step", QString::fromUtf8(sqlite3_errstr(rc)));
    }

    std::unique_ptr<lanyi::TDM> m_dm;
    sqlite3* m_pristine = nullptr;
    int m_changes = 0;
};

}  // namespace fuzz
